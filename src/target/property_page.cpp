/*
 * Holds the logic of a property page that needs no window: a combo box model that pairs texts with
 * codes, the address range text, and the choice of focus or outcome after a check.
 */
#include "vimo/target/property_page.h"

#include <algorithm>

namespace vimo::target {

std::optional<std::uint32_t> PageCombo::SelectedCode() const {
    if (selected < 0 || selected >= static_cast<int>(items.size())) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(selected)].code;
}

bool PageCombo::Has(std::uint32_t code) const {
    return std::any_of(items.begin(), items.end(),
                       [code](const PageComboItem& i) { return i.code == code; });
}

bool PageCombo::Select(std::uint32_t code) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].code == code) {
            selected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void PageCombo::Add(std::string text, std::uint32_t code) {
    items.push_back(PageComboItem{std::move(text), code});
}

void PageCombo::Remove(std::uint32_t code) {
    // The selection is remembered by code because erasing shifts indexes: with codes 1, 2, 3 and 3
    // selected, removing 1 moves the selection from index 2 to 1. Removing the selected code
    // leaves nothing selected.
    const std::optional<std::uint32_t> kept = SelectedCode();
    std::erase_if(items, [code](const PageComboItem& i) { return i.code == code; });
    selected = -1;
    if (kept && *kept != code) {
        Select(*kept);
    }
}

std::string AddressRangeText(const MemoryLimits& memory) {
    // memoryEnd is inclusive, hence the added 1: 0x100 to 0x1FF gives a length of 0x100.
    return FormatAddressRange(memory.memoryStart, memory.memoryEnd,
                              memory.memoryEnd - memory.memoryStart + 1);
}

FocusMove FocusAfterAddressKey(const AddressValidation& check, bool enter) {
    if (enter) {
        return check.valid ? FocusMove::kNext : FocusMove::kStay;
    }
    return check.valid ? FocusMove::kStay : FocusMove::kBack;
}

PageApplyResult AfterFailedCheck(support::MessageAnswer answer, PageField field) {
    if (answer == support::IDOK) {
        return {PageOutcome::kStay, field};
    }
    return {PageOutcome::kClosed, PageField::kNone};
}

}  // namespace vimo::target
