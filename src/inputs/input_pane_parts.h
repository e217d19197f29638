#pragma once

// The pane's private parts shared by its source files (not a public header).

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vimo/inputs/input_pane.h"
#include "vimo/support/operation_frame.h"

namespace vimo::inputs {

// What an operation leaves to do once the lock is released.
struct InputPane::Pending {
    Caller caller = Caller::kUi;
    std::vector<int> messages;  // string ids, shown with OK under "VIMO - Vimolux"
    // CheckIncomplete(boxId, false, inputId) for inputs ShowGroup found enabled and unconfigured.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> incomplete;
    bool repaint = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> sheet;  // group, position
    bool resetMenu = false;
    std::vector<std::uint32_t> forwards;  // messages for the open sheet's pages
    bool configModified = false;

    void Warn(int textId) {
        // A batch may check twice (host, then the link): each warning still shows once.
        for (const int id : messages) {
            if (id == textId) {
                return;
            }
        }
        messages.push_back(textId);
    }
};

// The displayed state of every group and input, compared before and after an operation.
struct InputPane::Snapshot {
    struct Shown {
        std::string caption, captionToolTip, label;
        bool checked, fieldEnabled, shownInFull;
        std::string fieldText;
        bool readOnly;
        std::uint32_t filterFormat;
        std::vector<SequenceItem> comboItems;
        int comboSelection;
        std::string fieldToolTip;
        bool error;
    };
    std::vector<std::string> names;
    std::vector<Shown> inputs;  // group by group
};

template <typename Operation>
auto InputPane::Operate(Caller caller, Operation operation) {
    Pending pending;
    pending.caller = caller;
    return support::RunInFrame(
        mutex_, pending, operation, [this] { return Take(); },
        [this](std::unique_lock<std::mutex>& lock, Pending& p, const Snapshot& before) {
            Flush(lock, p, before);
        });
}

// An input that the target operations and automation take: enabled and configured.
inline bool Eligible(const UserInputConfig& c) {
    return c.enabled != 0 && c.configured != 0;
}

// A value of the input's variable as its binding holds it (elementSize bytes, little-endian) to
// the input's integer, and back: a float or double variable is converted, any other is the raw
// integer (sign-extended from 32 bits when read).
std::uint64_t TargetValueOf(const target::VariableBinding& binding, std::int64_t value);
std::int64_t InputValueOf(const target::VariableBinding& binding, std::uint64_t raw);

}  // namespace vimo::inputs
