#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vimo/support/message_service.h"
#include "vimo/target/binding_settings.h"
#include "vimo/target/codec.h"

namespace vimo::target {

// The parts every property page model shares (the control pages and the graph page): its combo
// boxes as data, the fields it moves the focus to, and the outcome of OK. Plain values, used on
// the page's thread (the user-interface thread).

// One entry of a property page's combo box: its caption and its item data (a stored code).
struct PageComboItem {
    std::string text;
    std::uint32_t code = 0;
};

// A property page's combo box as data: entries, selection (-1 none) and whether the user may
// change it.
struct PageCombo {
    std::vector<PageComboItem> items;
    int selected = -1;
    bool enabled = true;

    std::optional<std::uint32_t> SelectedCode() const;
    bool Has(std::uint32_t code) const;
    // Selects the entry of code; false (selection unchanged) when there is none.
    bool Select(std::uint32_t code);
    void Add(std::string text, std::uint32_t code);
    void Remove(std::uint32_t code);
};

// Where a page puts the keyboard focus after a check.
enum class PageField {
    kNone,
    kAddress,
    kUpperLimit,  // also the TRUE value of a boolean
    kLowerLimit,  // also the FALSE value of a boolean
    kArrowIncrement,
    kPageIncrement,
    kSymbolTree,     // graph page: the symbol tree
    kFirstIndex,     // graph page: "First Index:"
    kSampleCount,    // graph page: "Sample Count:"
    kHistoryLength,  // graph page: "History Buffer Length:"
    kLabel,          // user input pages: "Label Text:"
    kGroupName,      // user input group page: "Group Name:"
};

// What OK on a page led to.
enum class PageOutcome {
    kAccepted,  // every check passed: write the working copy back
    kStay,      // the user chose to correct: keep the sheet open on `focus`
    kClosed,    // the user cancelled after a failed check: close the sheet, the copy as it stands
};

struct PageApplyResult {
    PageOutcome outcome = PageOutcome::kAccepted;
    PageField focus = PageField::kNone;

    friend bool operator==(const PageApplyResult&, const PageApplyResult&) = default;
};

// Where the focus goes after Tab or Enter in the address edit.
enum class FocusMove { kStay, kNext, kBack };

// The range text beside "Range:" for the memory a page's absolute address lies in.
std::string AddressRangeText(const MemoryLimits& memory);

// Where Tab (enter false) or Enter in the address edit moves the focus after the address check:
// Enter moves on from a valid address, Tab goes back from an invalid one, otherwise it stays.
FocusMove FocusAfterAddressKey(const AddressValidation& check, bool enter);

// What OK leads to after a failed check and the user's answer to its question: OK keeps the page
// open with the focus on field, any other answer closes the sheet.
PageApplyResult AfterFailedCheck(support::MessageAnswer answer, PageField field);

}  // namespace vimo::target
