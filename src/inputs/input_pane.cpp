/*
 * Holds the state of a fixed grid of inputs, numbered from 1 as group and position, and turns
 * clicks, edits, spin steps, sheet results and automated steps into changes of configuration and
 * view. Operations run through Operate and note their side effects in a Pending. Flush compares
 * snapshots from before and after, releases the mutex, and only then tells the observer, shows
 * messages and asks questions. ShowGroup rebuilds views from configurations, so a configuration
 * has to be updated before it is called. Work done for a worker posts its messages and questions
 * to the user-interface thread instead of showing them itself.
 */
#include "vimo/inputs/input_pane.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "input_pane_parts.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {
namespace {

// Compared with the size of the whole list, so entries the caller already put there count too: a
// list that arrives with 30 entries takes at most 2 more.
constexpr std::size_t kMaxListedInputs = 32;
// Counted in UTF-8 bytes, not characters, so a symbol name with multi-byte letters reaches the
// limit after fewer characters.
constexpr std::size_t kMaxListedNameBytes = 31;

// The form of std::equal with both end iterators also compares the lengths, so lists of different
// size are unequal and the shorter one is never read past its end.
bool SameItems(const std::vector<SequenceItem>& a, const std::vector<SequenceItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SequenceItem& x, const SequenceItem& y) {
                          return x.text == y.text && x.data == y.data;
                      });
}

std::string Hex(std::uint32_t value) {
    // The longest result, "0xFFFFFFFF", needs 11 bytes with its terminator; 255 gives "0xFF",
    // without leading zeros.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

// The later initialisers read context_, not the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so context_ has to stay declared
// ahead of observer_ and collector_.
InputPane::InputPane(InputPaneContext context)
    : context_(std::move(context)),
      observer_(std::make_shared<InputPaneObserverLink>(context_.observer)),
      collector_(context_.site ? context_.site->GetMemoryItemListFactory() : nullptr) {
    for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
        Group& group = groups_[g - 1];
        group.record = UserInputGroup::Defaults(g);
        for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
            Input& input = group.inputs[k - 1];
            input.group = g;
            input.position = k;
            // Group and position are packed into one number, so position 3 of group 2 gets the
            // defaults for 203. The numbers stay distinct as long as a group has fewer than 100
            // inputs.
            input.view.config = UserInputConfig::Defaults(g * 100 + k);
            // An input the pane creates shows its caption only until it is configured.
            input.view.config.keepCaption = 0;
            input.translated = input.view.config.binding.startAddress;
        }
        // The first showing only fills the views. Whatever it notes in this Pending is dropped, so
        // construction asks no questions.
        Pending unused;
        ShowGroup(group, 0, unused);
    }
}

// ---- Plumbing -----------------------------------------------------------------------------

InputPane::Input* InputPane::Find(std::uint32_t group, std::uint32_t position) {
    // Both numbers count from 1, so 0 is rejected here before the subtraction below could wrap
    // around. Callers that take numbers from outside rely on the null result.
    if (group < 1 || group > kGroupCount || position < 1 || position > kInputsPerGroup) {
        return nullptr;
    }
    return &groups_[group - 1].inputs[position - 1];
}

// Shares the range check with the other overload. The cast is harmless because that overload
// changes nothing, and the result is const again.
const InputPane::Input* InputPane::Find(std::uint32_t group, std::uint32_t position) const {
    return const_cast<InputPane*>(this)->Find(group, position);
}

// Searches by the configured control id, which need not follow from the place in the grid, and
// returns the first match or null.
InputPane::Input* InputPane::FindByControl(std::uint32_t controlId) {
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            if (input.view.config.controlId == controlId) {
                return &input;
            }
        }
    }
    return nullptr;
}

// Copies the parts of the state that an observer can see. The caller must hold the mutex. Inputs
// are stored group after group, and Flush computes its index from that order, so both must change
// together.
InputPane::Snapshot InputPane::Take() const {
    Snapshot s;
    s.names.reserve(kGroupCount);
    s.inputs.reserve(kGroupCount * kInputsPerGroup);
    for (const Group& group : groups_) {
        s.names.push_back(group.record.name);
        for (const Input& input : group.inputs) {
            const InputView& v = input.view;
            // A view field left out here can change without any observer being told, because Flush
            // compares nothing but these copies.
            s.inputs.push_back({v.caption, v.captionToolTip, v.config.label, v.checked,
                                v.fieldEnabled, v.shownInFull, v.fieldText, v.readOnly,
                                v.filterFormat, v.comboItems, v.comboSelection, v.fieldToolTip,
                                v.error});
        }
    }
    return s;
}

// Ends an operation: it needs the lock held on entry and returns with it released. Changes are
// worked out and questions reserved under the lock; every callback runs after it.
void InputPane::Flush(std::unique_lock<std::mutex>& lock, Pending& pending,
                      const Snapshot& before) {
    std::vector<InputChange> changes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> toPost;
    {
        // Compared in the same hold of the lock as the operation, so that a change another
        // thread makes in between is told by that thread alone.
        const Snapshot after = Take();
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            if (before.names[g - 1] != after.names[g - 1]) {
                // Position 0 stands for the group itself, as real positions start at 1.
                changes.push_back({g, 0, shown::kGroupName});
            }
            for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
                // Same order as in Take: position 3 of group 2 is found at kInputsPerGroup + 2.
                const std::size_t i = (g - 1) * kInputsPerGroup + (k - 1);
                const auto& a = before.inputs[i];
                const auto& b = after.inputs[i];
                std::uint32_t fields = 0;
                fields |= a.caption != b.caption || a.captionToolTip != b.captionToolTip ||
                                  a.checked != b.checked
                              ? shown::kCaption
                              : 0;
                // A switch between caption only and full display affects the label and the value
                // alike, so shownInFull is tested here and again for kValue.
                fields |= a.label != b.label || a.shownInFull != b.shownInFull ? shown::kLabel : 0;
                fields |= a.fieldEnabled != b.fieldEnabled ? shown::kEnabled : 0;
                fields |= a.fieldText != b.fieldText || a.readOnly != b.readOnly ||
                                  a.filterFormat != b.filterFormat || a.shownInFull != b.shownInFull
                              ? shown::kValue
                              : 0;
                fields |=
                    !SameItems(a.comboItems, b.comboItems) || a.comboSelection != b.comboSelection
                        ? shown::kSpin
                        : 0;
                fields |= a.fieldToolTip != b.fieldToolTip ? shown::kToolTips : 0;
                fields |= a.error != b.error ? shown::kError : 0;
                if (fields != 0) {
                    changes.push_back({g, k, fields});
                }
            }
        }
        // posted_ holds the inputs whose question is waiting to run, declined_ those whose last
        // question was not answered with Yes. Without both tests, a worker that steps repeatedly
        // would queue the same question each time. Questions from the user's own actions are not
        // filtered this way.
        if (pending.caller == Caller::kWorker) {
            // One posted question per input until it has run.
            for (const auto& check : pending.incomplete) {
                if (std::find(posted_.begin(), posted_.end(), check.second) == posted_.end() &&
                    std::find(declined_.begin(), declined_.end(), check.second) ==
                        declined_.end()) {
                    posted_.push_back(check.second);
                    toPost.push_back(check);
                }
            }
        }
    }
    // The callbacks below can enter the pane again, and CheckIncomplete does so itself. A
    // std::mutex cannot be locked twice by one thread, so it has to be released first.
    lock.unlock();
    // Through the link, so that a widget that went meanwhile is never told.
    for (const InputChange& change : changes) {
        observer_->Notify([&change](InputPaneObserver& o) { o.InputChanged(change); });
    }
    if (pending.caller == Caller::kWorker) {
        // A worker never waits for the user: its messages and questions run on the
        // user-interface thread later, unless the pane is gone by then.
        if (context_.post && (!pending.messages.empty() || !toPost.empty())) {
            // Everything is captured by value because pending and toPost are gone when this runs.
            // The weak pointer does not prolong the life of the pane, and it has to be tested
            // before any member is used through this.
            context_.post(
                [this, alive = std::weak_ptr<int>(alive_), messages = pending.messages, toPost] {
                    if (alive.expired()) {
                        return;
                    }
                    if (context_.messages != nullptr) {
                        for (const int id : messages) {
                            context_.messages->Show(support::LoadText(id),
                                                    support::LoadText(support::kCaptionToolName),
                                                    support::MB_OK);
                        }
                    }
                    for (const auto& [box, inputId] : toPost) {
                        {
                            // The reservation ends before the question is shown, so a worker can
                            // post a new one from here on. The inner block releases the mutex
                            // before CheckIncomplete needs it.
                            const std::lock_guard guard(mutex_);
                            posted_.erase(std::remove(posted_.begin(), posted_.end(), inputId),
                                          posted_.end());
                        }
                        CheckIncomplete(box, false, inputId);
                    }
                });
        } else if (!toPost.empty()) {
            // Without a post function the questions can never run. The reservations are taken
            // back, or these inputs would count as waiting for good.
            const std::lock_guard guard(mutex_);
            for (const auto& check : toPost) {
                posted_.erase(std::remove(posted_.begin(), posted_.end(), check.second),
                              posted_.end());
            }
        }
        // Unlike the messages, this call is made directly on the worker's thread. The return after
        // it means that repaint, sheet, menu and forward requests are carried out for
        // user-interface callers only.
        if (pending.configModified && context_.setConfigModified) {
            context_.setConfigModified();
        }
        return;
    }
    if (InputPaneObserver* observer = observer_->OnUiThread(); observer && pending.repaint) {
        observer->Repaint();
    }
    if (context_.messages != nullptr) {
        for (const int id : pending.messages) {
            context_.messages->Show(support::LoadText(id),
                                    support::LoadText(support::kCaptionToolName), support::MB_OK);
        }
    }
    if (pending.configModified && context_.setConfigModified) {
        context_.setConfigModified();
    }
    // Each question starts operations of its own, which come back into Flush. This works because
    // the lock is already released and each of them has its own Pending.
    for (const auto& [box, inputId] : pending.incomplete) {
        CheckIncomplete(box, false, inputId);
    }
    // The observer is fetched again instead of reusing the pointer from the repaint, since the
    // messages and questions in between can take long enough for the widget to go.
    if (InputPaneObserver* observer = observer_->OnUiThread()) {
        if (pending.sheet) {
            observer->OpenPropertySheet(pending.sheet->first, pending.sheet->second);
        }
        if (pending.resetMenu) {
            observer->ShowResetMenu();
        }
        for (const std::uint32_t message : pending.forwards) {
            observer->ForwardToPages(message);
        }
    }
}

bool InputPane::TransmitsSingleChanges() const {
    return context_.remote != nullptr && context_.remote->TransmitsSingleChanges();
}

// ---- Showing ------------------------------------------------------------------------------

void InputPane::ShowGroup(Group& group, std::uint32_t position, Pending& pending) {
    // Position 0 selects the whole group. Edit fields are refreshed after ShowInput, even when
    // that returned early, so showing a group also ends the error state of its other edit fields
    // and replaces rejected text in them.
    for (Input& input : group.inputs) {
        if (position == 0 || input.position == position) {
            ShowInput(input, pending);
            if (input.view.config.kind == input_code::kEditField) {
                RefreshInput(input);
            }
        }
    }
}

// Derives the view from the configuration and never asks anything itself. An incomplete input is
// only noted in pending, because the caller holds the lock.
void InputPane::ShowInput(Input& input, Pending& pending) {
    InputView& v = input.view;
    UserInputConfig& c = v.config;
    (void)c.ApplyRange();  // an unknown data size keeps the range it had
    v.checked = c.enabled != 0;
    v.fieldEnabled = c.enabled != 0;
    v.shownInFull = c.configured != 0 || c.keepCaption != 0;
    v.caption = c.caption;
    v.captionToolTip.clear();
    // An input reduced to its caption keeps its earlier combo items, address tool tip aside, and
    // is not reported as incomplete.
    if (!v.shownInFull) {
        return;
    }
    // Having passed the return above, an input that is not configured must have keepCaption set.
    // Only such inputs, when enabled, lead to the question about an incomplete configuration.
    if (c.enabled != 0 && c.configured == 0) {
        pending.incomplete.emplace_back(groups_[input.group - 1].record.boxId, c.inputId);
    }
    if (c.kind == input_code::kComboBox) {
        v.comboItems = c.FillSequence();
        v.comboSelection = static_cast<int>(c.comboSelection);
    } else {
        v.fieldText = c.valueText;
    }
    if (c.address != kNoAddress) {
        // For address 4660 and a symbol named Speed, the tool tip reads "Speed - ", the address
        // word and "0x1234", and the caption becomes "Speed". With a plain data address, both show
        // the address word and "0x1234".
        const std::string address = support::LoadText(kTextAddress) + " " + Hex(c.address);
        const bool symbol = c.source != input_code::kDataAddress;
        const std::string name = symbol ? c.symbolName : address;
        v.captionToolTip = symbol ? c.symbolName + " - " + address : address;
        if (c.configured != 0 && c.keepCaption == 0) {
            v.caption = name;
        }
    }
    v.filterFormat = c.displayFormat;
}

void InputPane::RefreshInput(Input& input) {
    InputView& v = input.view;
    UserInputConfig& c = v.config;
    v.readOnly = c.displayFormat == input_code::kEnumList;
    // From the last accepted text, never from a rejected one: the refresh ends an error state.
    v.fieldText = c.NormaliseText(c.valueText);
    v.error = false;
    v.fieldToolTip = c.StepToolTip();
}

// The input keeps its control id, input id and kind, so it can still be found afterwards. Apart
// from the error flag the view is left stale, so callers follow this with ShowGroup.
void InputPane::ResetOne(Input& input) {
    UserInputConfig& c = input.view.config;
    c.ResetInput(c.controlId, c.inputId, c.kind);
    input.view.error = false;
    input.translated = c.binding.startAddress;
}

// ---- User actions -------------------------------------------------------------------------

void InputPane::OnPaneMessage(std::uint32_t message) {
    Operate(Caller::kUi, [&](Pending& pending) {
        if (message == kPaneRepaint) {
            pending.repaint = true;
        } else if (message == kPaneSymbolsChanged || message == kPaneSymbolsReloaded) {
            // The symbols are checked under the lock, while the message goes to the pages only
            // from Flush. The pages therefore see the pane after its own check.
            CheckSymbolsLocked(0, pending);
            pending.forwards.push_back(message);
        }
    });
}

void InputPane::EnableCheckClicked(std::uint32_t group, std::uint32_t position, bool checked) {
    Operate(Caller::kUi, [&](Pending& pending) {
        Input* input = Find(group, position);
        if (input == nullptr) {
            return;
        }
        UserInputConfig& c = input->view.config;
        const std::uint32_t enabled = checked ? 1 : 0;
        // Only a real change marks the configuration as modified; a repeated click in the same
        // state does not. The view is set directly, without ShowInput, so ticking an input that is
        // not configured raises no question here.
        if (c.enabled != enabled) {
            c.changed = 1;
            pending.configModified = true;
        }
        c.enabled = enabled;
        input->view.checked = checked;
        input->view.fieldEnabled = checked;
    });
}

// Needs the lock held, so it cannot show a question itself. It sets ask instead, and the caller
// calls AskRestore once Operate has returned.
EditCommit InputPane::CommitLocked(Input& input, const std::string& text, bool write,
                                   Pending& pending, bool& ask) {
    UserInputConfig& c = input.view.config;
    ask = false;
    switch (c.CommitText(text)) {
        case CommitOutcome::kIgnored:
            return EditCommit::kIgnored;
        case CommitOutcome::kAccepted:
            c.changed = 1;
            input.changedSinceListed = true;
            input.view.error = false;
            input.view.fieldText = c.valueText;
            if (write) {
                // The whole group is shown again before the write, which also clears rejected text
                // in the group's other edit fields.
                ShowGroup(groups_[input.group - 1], 0, pending);
                WriteOne(c.controlId, pending);
            }
            return EditCommit::kAccepted;
        case CommitOutcome::kRejected:
            break;
    }
    // The field shows the rejected text until the user restores or a refresh replaces it.
    input.view.fieldText = text;
    // Has to read the error flag before the next line sets it. The first rejected text asks the
    // user; a second one in a row finds the flag set and is kept without another question.
    ask = !input.view.error && pending.caller == Caller::kUi;
    input.view.error = true;
    return EditCommit::kKeep;
}

EditCommit InputPane::AskRestore(std::uint32_t group, std::uint32_t position) {
    if (context_.messages == nullptr) {
        return EditCommit::kKeep;
    }
    // The input texts have consecutive ids, so position 1 uses kTextInput1 and position 3 uses
    // kTextInput1 + 2. The mutex is not held while the user decides.
    const int answer = context_.messages->Show(
        support::LoadText(kTextRestorePreviousValue),
        support::LoadText(kTextInput1 + static_cast<int>(position) - 1), support::MB_YESNO);
    if (answer != support::IDYES) {
        return EditCommit::kKeep;  // No, and a question that was not shown
    }
    Operate(Caller::kUi, [&](Pending&) {
        // Looked up again by number, since no lock protected the input during the question. The
        // text comes from the configuration, which a rejected commit left in place.
        if (Input* input = Find(group, position)) {
            input->view.error = false;
            input->view.fieldText = input->view.config.valueText;
        }
    });
    return EditCommit::kRestore;
}

EditCommit InputPane::CommitEdit(std::uint32_t group, std::uint32_t position,
                                 const std::string& text, bool write) {
    bool ask = false;
    const EditCommit commit = Operate(Caller::kUi, [&](Pending& pending) {
        Input* input = Find(group, position);
        return input == nullptr ? EditCommit::kIgnored
                                : CommitLocked(*input, text, write, pending, ask);
    });
    // When a question is due, its answer replaces the kKeep that the rejected commit returned.
    return ask ? AskRestore(group, position) : commit;
}

EditCommit InputPane::SpinStep(std::uint32_t group, std::uint32_t position, const std::string& text,
                               int delta) {
    bool ask = false;
    const EditCommit commit = Operate(Caller::kUi, [&](Pending& pending) {
        Input* input = Find(group, position);
        if (input == nullptr || input->view.config.kind != input_code::kEditField || delta == 0) {
            return EditCommit::kIgnored;
        }
        UserInputConfig& c = input->view.config;
        if (c.displayFormat == input_code::kEnumList) {
            // The list moves one enabled entry; the refresh takes that entry's value.
            const std::uint32_t before = c.enumIndex;
            input->view.fieldText = c.StepText(text, delta);
            // An unchanged index means there was no entry to move to, for example at the end of
            // the list. Nothing is marked as changed or written then.
            if (c.enumIndex == before || c.configured == 0) {
                return EditCommit::kIgnored;
            }
            c.changed = 1;
            input->changedSinceListed = true;
            // Has to stay ahead of WriteOne: until the refresh has run, only the index has moved
            // and the value is still that of the old entry.
            ShowGroup(groups_[group - 1], 0, pending);
            WriteOne(c.controlId, pending);
            return EditCommit::kAccepted;
        }
        // Delta counts steps, not units: -2 with an increment of 5 moves the value by -10. The
        // result is then committed like typed text, so a step can be rejected and lead to the same
        // question.
        const std::string stepped = c.StepText(text, delta * c.Increment());
        input->view.fieldText = stepped;
        return CommitLocked(*input, stepped, true, pending, ask);
    });
    return ask ? AskRestore(group, position) : commit;
}

void InputPane::ComboSelected(std::uint32_t group, std::uint32_t position, int index) {
    Operate(Caller::kUi, [&](Pending& pending) {
        Input* input = Find(group, position);
        if (input == nullptr || input->view.config.kind != input_code::kComboBox || index < 0 ||
            static_cast<std::size_t>(index) >= input->view.comboItems.size()) {
            return;
        }
        UserInputConfig& c = input->view.config;
        c.value = static_cast<std::int32_t>(input->view.comboItems[index].data);
        c.binding.value = static_cast<std::uint64_t>(c.value);
        // The selection is kept twice. ShowInput copies it from the configuration to the view, so
        // setting only the view would be undone at the next showing, and setting only the
        // configuration would not be seen until then.
        c.comboSelection = static_cast<std::uint32_t>(index);
        c.changed = 1;
        input->view.comboSelection = index;
        input->changedSinceListed = true;
        WriteOne(c.controlId, pending);
    });
}

void InputPane::RightClick(std::uint32_t group, std::uint32_t position) {
    Operate(Caller::kUi, [&](Pending& pending) {
        // A group number outside the grid, such as 0, asks for the reset menu. This comes before
        // the permission test, so the menu is offered even while configuration is not allowed.
        if (group < 1 || group > kGroupCount) {
            pending.resetMenu = true;
            return;
        }
        if (!configurationAllowed_) {
            return;
        }
        // A disabled input has no page: the sheet opens on "General".
        const Input* input = Find(group, position);
        pending.sheet = {group, input != nullptr && input->view.config.enabled != 0 ? position : 0};
    });
}

void InputPane::SetConfigurationAllowed(bool allowed) {
    const std::lock_guard lock(mutex_);
    configurationAllowed_ = allowed;
}

// ---- Commands -----------------------------------------------------------------------------

int InputPane::CheckIncomplete(std::uint32_t boxId, bool withCancel, std::uint32_t inputId) {
    struct Question {
        std::uint32_t group, position, inputId;
        std::string text;
    };
    // Holds copies and numbers rather than references to inputs, because other threads may change
    // the pane while a question is open.
    std::vector<Question> questions;
    Operate(Caller::kUi, [&](Pending&) {
        for (Group& group : groups_) {
            if (group.record.boxId != boxId) {
                continue;
            }
            for (Input& input : group.inputs) {
                const UserInputConfig& c = input.view.config;
                if ((inputId != kAllOfGroup && c.inputId != inputId) || c.enabled == 0 ||
                    c.configured != 0) {
                    continue;
                }
                input.view.checked = true;
                const std::string caption =
                    support::LoadText(kTextInput1 + static_cast<int>(input.position) - 1);
                const std::string name =
                    group.record.name.empty() ? caption : group.record.name + " - " + caption;
                questions.push_back({input.group, input.position, c.inputId,
                                     name + "\n\n" + support::LoadText(kTextResetIncomplete)});
            }
        }
    });
    int answer = support::IDNO;
    for (const Question& q : questions) {
        answer =
            context_.messages == nullptr
                ? support::kNotShown
                : context_.messages->Show(q.text, support::LoadText(kTextDynamicDataInput),
                                          withCancel ? support::MB_YESNOCANCEL : support::MB_YESNO);
        {
            const std::lock_guard guard(mutex_);
            // Erasing first keeps at most one entry per input and lets a Yes lift an earlier
            // refusal. A question that could not be shown counts as declined, so workers do not
            // post it again.
            std::erase(declined_, q.inputId);
            if (answer != support::IDYES) {
                declined_.push_back(q.inputId);
            }
        }
        if (answer == support::IDYES) {
            Operate(Caller::kUi, [&](Pending& pending) {
                if (Input* input = Find(q.group, q.position)) {
                    ResetOne(*input);
                    ShowGroup(groups_[q.group - 1], q.position, pending);
                }
            });
        } else if (withCancel && (answer == support::IDCANCEL || answer == support::kNotShown)) {
            break;
        }
    }
    return answer;
}

int InputPane::ResetWhere(ResetWhich which) {
    return Operate(Caller::kUi, [&](Pending& pending) {
        int reset = 0;
        for (Group& group : groups_) {
            for (Input& input : group.inputs) {
                const bool enabled = input.view.config.enabled != 0;
                // The comparison covers both remaining cases: EnabledOnly takes inputs with
                // enabled true, and DisabledOnly makes the left side false and so takes those with
                // enabled false.
                if (which == ResetWhich::All || (which == ResetWhich::EnabledOnly) == enabled) {
                    ResetOne(input);
                    ++reset;
                }
            }
            ShowGroup(group, 0, pending);
        }
        return reset;
    });
}

int InputPane::ResetAll() {
    return ResetWhere(ResetWhich::All);
}

int InputPane::ResetEnabled(bool enabled) {
    return ResetWhere(enabled ? ResetWhich::EnabledOnly : ResetWhich::DisabledOnly);
}

void InputPane::Reset(ResetWhich which) {
    ResetWhere(which);
}

void InputPane::ListConfiguredInputs(std::vector<ConfiguredInput>& list) const {
    const std::lock_guard lock(mutex_);
    for (const Group& group : groups_) {
        for (const Input& input : group.inputs) {
            if (list.size() >= kMaxListedInputs) {
                return;
            }
            const UserInputConfig& c = input.view.config;
            if (Eligible(c)) {
                list.push_back({support::CutUtf8Bytes(c.symbolName, kMaxListedNameBytes),
                                kTextGroupOfList1 + static_cast<int>(input.group) - 1,
                                kTextInput1 + static_cast<int>(input.position) - 1, 3, c.controlId,
                                c.inputId});
            }
        }
    }
}

// Runs for a worker, so questions that arise are posted by Flush. Returns 1 when the step was
// carried out and 0 for an unknown command or control or an input that is not eligible.
int InputPane::AutomatedStep(std::uint32_t controlId, int command) {
    if (command != kCommandStepUp && command != kCommandStepDown) {
        return 0;
    }
    return Operate(Caller::kWorker, [&](Pending& pending) {
        Input* input = FindByControl(controlId);
        if (input == nullptr || !Eligible(input->view.config)) {
            return 0;
        }
        UserInputConfig& c = input->view.config;
        input->changedSinceListed = true;
        if (c.kind == input_code::kComboBox) {
            const int count = static_cast<int>(input->view.comboItems.size());
            int index = static_cast<int>(c.comboSelection);
            // Up moves towards the first entry. With 4 entries, down from index 3 gives min(4, 3)
            // and stays at 3. An empty list has count 0, so no index passes the test below and the
            // value stays as it was.
            index = command == kCommandStepUp ? std::max(index - 1, 0)
                                              : std::min(index + 1, std::max(count - 1, 0));
            if (index < count) {
                c.value = static_cast<std::int32_t>(input->view.comboItems[index].data);
                c.binding.value = static_cast<std::uint64_t>(c.value);
                c.comboSelection = static_cast<std::uint32_t>(index);
                input->view.comboSelection = index;
                c.changed = 1;
            }
        } else {
            const bool list = c.displayFormat == input_code::kEnumList;
            const std::int64_t step = list ? 1 : c.Increment();
            const std::string stepped =
                c.StepText(input->view.fieldText, command == kCommandStepUp ? step : -step);
            input->view.fieldText = stepped;
            if (list) {
                c.changed = 1;
            } else {
                bool ask = false;  // a worker asks nothing
                // Write is false because the showing and writing follow below for both branches;
                // true would write twice. If the stepped text is rejected in an edit field, the
                // refresh in ShowGroup puts the last accepted value back and clears the error.
                CommitLocked(*input, stepped, false, pending, ask);
            }
            ShowGroup(groups_[input->group - 1], 0, pending);
        }
        WriteOne(controlId, pending);
        return 1;
    });
}

bool InputPane::IsModified() const {
    const std::lock_guard lock(mutex_);
    return std::any_of(groups_.begin(), groups_.end(), [](const Group& group) {
        return std::any_of(group.inputs.begin(), group.inputs.end(),
                           [](const Input& input) { return input.view.config.changed != 0; });
    });
}

// ---- Property sheets ------------------------------------------------------------------------

UserInputGroup InputPane::GroupCopy(std::uint32_t group) const {
    const std::lock_guard lock(mutex_);
    // Returns a copy, so a sheet can work on it without the lock; changes reach the pane only
    // through ApplySheet.
    return group >= 1 && group <= kGroupCount ? groups_[group - 1].record
                                              : UserInputGroup::Defaults(group);
}

std::vector<UserInputConfig> InputPane::SheetCopies(std::uint32_t group) const {
    const std::lock_guard lock(mutex_);
    std::vector<UserInputConfig> copies;
    if (group < 1 || group > kGroupCount) {
        return copies;
    }
    for (const Input& input : groups_[group - 1].inputs) {
        // Disabled inputs are left out, so an index in the result is not a position: with
        // positions 1 and 3 enabled, the second copy belongs to position 3. ApplySheet matches by
        // input id for this reason.
        if (input.view.config.enabled != 0) {
            copies.push_back(input.view.config);
        }
    }
    return copies;
}

// Takes over the group name and the inputs that have a copy with the same id. Inputs without a
// copy, such as those disabled when the copies were made, keep their configuration.
void InputPane::ApplySheet(const UserInputGroup& group,
                           const std::vector<UserInputConfig>& copies) {
    Operate(Caller::kUi, [&](Pending& pending) {
        if (group.groupNumber < 1 || group.groupNumber > kGroupCount) {
            return;
        }
        Group& target = groups_[group.groupNumber - 1];
        target.record.name = group.name;
        for (const UserInputConfig& copy : copies) {
            for (Input& input : target.inputs) {
                if (input.view.config.inputId == copy.inputId) {
                    input.view.config.CopyFrom(copy);
                    input.view.config.changed = 1;
                    input.view.error = false;
                    // The translated address starts again from the configured one, as after
                    // construction and reset, so that none derived from the previous binding
                    // remains.
                    input.translated = input.view.config.binding.startAddress;
                }
            }
        }
        pending.configModified = true;
        ShowGroup(target, 0, pending);
    });
}

// ---- Views ----------------------------------------------------------------------------------

InputView InputPane::View(std::uint32_t group, std::uint32_t position) const {
    const std::lock_guard lock(mutex_);
    // Numbers outside the grid are moved to the nearest valid one, so group 0 yields group 1 and
    // the caller cannot tell from the result. The view is returned as a copy made under the lock.
    const std::uint32_t g = std::clamp<std::uint32_t>(group, 1, kGroupCount);
    const std::uint32_t k = std::clamp<std::uint32_t>(position, 1, kInputsPerGroup);
    return groups_[g - 1].inputs[k - 1].view;
}

std::string InputPane::GroupName(std::uint32_t group) const {
    const std::lock_guard lock(mutex_);
    const std::uint32_t g = std::clamp<std::uint32_t>(group, 1, kGroupCount);
    return groups_[g - 1].record.name;
}

}  // namespace vimo::inputs
