/*
 * Runs the pane of slider and boolean columns: checks their symbols, moves values between them and
 * target memory over the host or a remote link, and applies user actions, panel files and
 * real-time blocks to them. Operations that change what is shown go through Operate, which runs a
 * lambda under the mutex and lets Flush compare the columns with a snapshot taken before. Methods
 * ending in Locked expect that lock and leave messages and callbacks in Pending, which Flush works
 * off after the unlock. The translated addresses and the marks for held, changed and unread
 * columns tie the batches to the real-time methods.
 */
#include "vimo/controls/control_pane.h"
#include "vimo/support/operation_frame.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <utility>

#include "vimo/config/panel_format.h"
#include "vimo/config/record_access.h"
#include "vimo/controls/control_texts.h"
#include "vimo/controls/control_transfer.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/strings.h"
#include "vimo/target/memory_access.h"

namespace vimo::controls {
namespace {

constexpr std::size_t kMaxListedControls = 32;
// A limit in bytes, not characters, so a long name with multi-byte characters is cut to fewer than
// 31 of them.
constexpr std::size_t kMaxListedNameBytes = 31;
constexpr std::int32_t kInitialTickFrequency = 2048;
// A boolean's absoluteAddress after a symbol was chosen, before its address was copied in.
constexpr std::uint32_t kAddressNotCopied = 0xFFFFFFFF;

// Identifier 0 stands for every control here, so Selected(0, id) is true for each id; another
// value picks the control that carries it.
bool Selected(std::uint32_t identifier, std::uint32_t controlId) {
    return identifier == 0 || identifier == controlId;
}

// A size code other than the 8 and 32 bit ones counts as two bytes, so an unexpected code from a
// file still gives a usable width.
std::uint32_t SliderByteCount(std::uint32_t dataSize) {
    switch (dataSize) {
        case slider_code::kBits8:
            return 1;
        case slider_code::kBits32:
            return 4;
        default:
            return 2;
    }
}

// How a control is named in the list of controls that could not be written: its variable (the
// symbol, or the address as typed) and its column.
std::string FailedName(const std::string& symbolName, bool boundToSymbol,
                       const std::string& addressText, std::uint32_t address,
                       const std::string& caption) {
    std::string name = boundToSymbol ? symbolName : addressText;
    // With neither a symbol nor typed text the start address is shown instead: 0x1F40 with the
    // caption "Speed" gives "0x1F40 (Speed)". The longest result, "0xFFFFFFFF", fits the 16 bytes
    // with its terminator.
    if (name.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", address);
        name = text;
    }
    return name + " (" + caption + ")";
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += joined.empty() ? line : "\n" + line;
    }
    return joined;
}

// True when the edited column stands for another variable, or for the same one read with another
// width, so that the shown value no longer comes from it. A column that was not configured before
// counts as rebound. Limits, increments and display format are left out, since they do not change
// which bytes are read.
bool SliderRebound(const SliderSettings& before, const SliderSettings& after) {
    return before.configured == 0 || before.addressSource != after.addressSource ||
           before.symbolName != after.symbolName ||
           before.variableAddress != after.variableAddress || before.dataSize != after.dataSize ||
           before.binding.startAddress != after.binding.startAddress ||
           before.binding.elementSize != after.binding.elementSize;
}

// As SliderRebound, with the mask added for one-bit controls, where it picks the bit. For the
// wider sizes a new mask alone does not count as another variable.
bool BooleanRebound(const BooleanSettings& before, const BooleanSettings& after) {
    return before.configured == 0 || before.addressSource != after.addressSource ||
           before.symbolName != after.symbolName ||
           before.absoluteAddress != after.absoluteAddress || before.dataSize != after.dataSize ||
           before.binding.startAddress != after.binding.startAddress ||
           before.binding.elementSize != after.binding.elementSize ||
           (after.dataSize == boolean_code::kBit1 && before.maskValue != after.maskValue);
}

// A column takes its record from the file with the column's own number and identifier, whatever
// the file holds there; a column without a record in the file starts again from its defaults.
template <typename Settings>
void TakeLoaded(Settings& column, std::optional<Settings>& loaded) {
    const std::uint32_t number = column.number;
    const std::uint32_t id = column.controlId;
    if (loaded) {
        // Set on the record before the copy: BooleanSettings::CopySettings refuses a record whose
        // number or identifier is 0, and the column would then keep its old settings.
        loaded->number = number;
        loaded->controlId = id;
        column.CopySettings(*loaded);
    } else {
        // The identifier comes first in ResetSettings, the number second; both have the same type,
        // so a swap would compile.
        column.ResetSettings(id, number);
    }
}

// The records of both sections on their way to or from the file, so that the container (and
// its questions) runs without the pane's lock.
struct Staging final : config::SectionRecords {
    // An empty entry means on loading that no record could be read for that column, and on saving
    // that none is to be written.
    std::array<std::optional<SliderSettings>, kColumnCount> sliders;
    std::array<std::optional<BooleanSettings>, kColumnCount> booleans;

    int SaveSectionRecords(int sectionCode, config::RecordAccess& file) override {
        int written = 0;
        // Records count from 1 and the arrays from 0, so record 3 is sliders[2]. The result is the
        // number of records really written, not the number of columns.
        for (std::uint32_t n = 1; n <= kColumnCount; ++n) {
            if (sectionCode == config::kSectionSliders && sliders[n - 1]) {
                written += config::WriteTypedRecord(file, n, *sliders[n - 1]) ? 1 : 0;
            } else if (sectionCode == config::kSectionBooleans && booleans[n - 1]) {
                written += config::WriteTypedRecord(file, n, *booleans[n - 1]) ? 1 : 0;
            }
        }
        return written;
    }

    int LoadSectionRecords(int sectionCode, config::RecordAccess& file) override {
        int read = 0;
        for (std::uint32_t n = 1; n <= kColumnCount; ++n) {
            if (sectionCode == config::kSectionSliders) {
                // Each record is read over fresh defaults and moved into its slot only after a
                // successful read. A failed read leaves the slot empty, and TakeLoaded then resets
                // that column.
                SliderSettings s = SliderSettings::Defaults(n);
                if (config::ReadTypedRecord(file, n, s)) {
                    sliders[n - 1] = std::move(s);
                    ++read;
                }
            } else if (sectionCode == config::kSectionBooleans) {
                BooleanSettings b = BooleanSettings::Defaults(n);
                if (config::ReadTypedRecord(file, n, b)) {
                    booleans[n - 1] = std::move(b);
                    ++read;
                }
            }
        }
        return read;
    }
};

}  // namespace

// What an operation leaves to do once the lock is released.
struct ControlPane::Pending {
    std::vector<int> messages;  // string ids, shown with OK under "VIMO - Vimolux"
    // (string id, argument for its "%s"), shown as errors under "VIMO - Vimolux" after them.
    std::vector<std::pair<int, std::string>> errors;
    bool repaint = false;
    std::vector<std::uint32_t> forwards;
    // Room for one sheet: a second request within the same operation would replace the first.
    std::optional<std::pair<ColumnKind, std::uint32_t>> sheet;
    bool resetMenu = false;
    bool configModified = false;
    // Codes handed one by one to the runtimeChangeStep callback after the unlock.
    std::vector<int> runtimeSteps;
};

// The displayed state of every column, compared before and after an operation.
struct ControlPane::Snapshot {
    struct SliderShown {
        std::string valueText, variableText, trackbarToolTip, valueToolTip;
        std::uint32_t enabled;
        std::int32_t rangeMin, rangeMax, position, ticks, line, page;
        std::vector<ColourRange> colours;
        WinColour thumb;
        bool runTimeMode, notifyDisabled;
        // A counter, so that a redraw which leaves all the other fields equal still shows up as a
        // change.
        std::uint32_t redraws;
    };
    struct BooleanShown {
        std::string valueText, variableText, valueToolTip, buttonToolTip, buttonText;
        std::uint32_t enabled;
        bool pressed;
        std::uint32_t redraws;
    };
    std::vector<SliderShown> sliders;
    std::vector<BooleanShown> booleans;
};

// Runs an operation under the lock and returns its result; Flush then gets the snapshot taken
// before it. The operation must not call a method that locks mutex_ itself, directly or through
// Operate, because a std::mutex cannot be locked twice by one thread. That is why shared work sits
// in the Locked methods.
template <typename Operation>
auto ControlPane::Operate(Operation operation) {
    Pending pending;
    return support::RunInFrame(
        mutex_, pending, operation, [this] { return Take(); },
        [this](std::unique_lock<std::mutex>& lock, Pending& p, const Snapshot& before) {
            Flush(lock, p, before);
        });
}

ControlPane::ControlPane(ControlPaneContext context)
    : context_(std::move(context)),
      observer_(std::make_shared<ControlPaneObserverLink>(context_.observer)),
      collector_(context_.site ? context_.site->GetMemoryItemListFactory() : nullptr),
      watch_(context_.site ? context_.site->GetMemoryItemListFactory() : nullptr) {
    // Sliders raise notifications while an operation holds the lock, so these are only queued.
    // Flush takes the queue over and handles it after the unlock; a direct call to
    // OnControlNotification would lock the mutex a second time.
    const auto queue = [this](std::uint32_t message, std::int32_t identifier) {
        notifications_.emplace_back(message, identifier);
    };
    // Reserved in full, so that adding a column does not move the ones already set up.
    sliders_.reserve(kColumnCount);
    booleans_.reserve(kColumnCount);
    for (std::uint32_t n = 1; n <= kColumnCount; ++n) {
        Slider& slider = sliders_.emplace_back(n, queue, context_.messages);
        slider.ConfigureTrackbar(false);
        slider.trackbar.SetTickFrequency(kInitialTickFrequency);
        slider.Show();
        booleans_.emplace_back(n).ApplySettings();
        // translated_ holds the sliders first and the booleans from index kColumnCount on;
        // changedSinceListed_ has the same layout. Slider 3 is entry 2, boolean 3 is entry
        // kColumnCount + 2.
        translated_[n - 1] = 0;
    }
}

// ---- Plumbing -----------------------------------------------------------------------------

Slider* ControlPane::FindSlider(std::uint32_t number) {
    // Column numbers start at 1. Number 0 or one above kColumnCount gives null, which callers test
    // for instead of checking the range themselves.
    return number >= 1 && number <= kColumnCount ? &sliders_[number - 1] : nullptr;
}

BooleanControl* ControlPane::FindBoolean(std::uint32_t number) {
    return number >= 1 && number <= kColumnCount ? &booleans_[number - 1] : nullptr;
}

ControlPane::Snapshot ControlPane::Take() const {
    Snapshot s;
    for (const Slider& slider : sliders_) {
        const SliderEx& t = slider.trackbar;
        // The values must stand in the member order of SliderShown, since they are matched by
        // position. Several neighbours share a type, so a swap would compile and report the wrong
        // change.
        s.sliders.push_back({slider.valueText, slider.variableText, slider.trackbarToolTip,
                             slider.valueToolTip, slider.settings.enabled, t.RangeMin(),
                             t.RangeMax(), t.Position(), t.TickFrequency(), t.LineSize(),
                             t.PageSize(), t.ColorRanges(), t.ThumbColour(), t.RunTimeMode(),
                             t.NotifyDisabled(), t.RedrawCount()});
    }
    for (const BooleanControl& b : booleans_) {
        s.booleans.push_back({b.valueText, b.variableText, b.valueToolTip, b.buttonToolTip,
                              b.buttonText, b.settings.enabled, b.pressed, b.redraws});
    }
    return s;
}

// Entered with the lock held and leaves it released. The order is fixed: column changes, repaint
// and forwarded messages, message boxes, callbacks, then a sheet or menu, and last the queued
// notifications.
void ControlPane::Flush(std::unique_lock<std::mutex>& lock, Pending& pending,
                        const Snapshot& before) {
    std::vector<ColumnChange> changes;
    std::vector<std::pair<std::uint32_t, std::int32_t>> notifications;
    {
        // Compared in the same hold of the lock as the operation, so that a change another
        // thread makes in between is told by that thread alone.
        const Snapshot after = Take();
        for (std::size_t i = 0; i < after.sliders.size(); ++i) {
            const auto& a = before.sliders[i];
            const auto& b = after.sliders[i];
            // One bit for each group of displayed parts, so a column gives at most one
            // ColumnChange however many of its parts differ, and none when nothing did.
            std::uint32_t fields = 0;
            fields |= a.valueText != b.valueText ? shown::kValueText : 0;
            fields |= a.variableText != b.variableText ? shown::kVariableText : 0;
            fields |= a.enabled != b.enabled ? shown::kEnabled : 0;
            fields |= a.rangeMin != b.rangeMin || a.rangeMax != b.rangeMax ||
                              a.position != b.position || a.ticks != b.ticks || a.line != b.line ||
                              a.page != b.page || a.colours != b.colours
                          ? shown::kTrackbar
                          : 0;
            fields |= a.thumb != b.thumb || a.runTimeMode != b.runTimeMode ||
                              a.notifyDisabled != b.notifyDisabled || a.redraws != b.redraws
                          ? shown::kThumb
                          : 0;
            fields |= a.trackbarToolTip != b.trackbarToolTip || a.valueToolTip != b.valueToolTip
                          ? shown::kToolTips
                          : 0;
            if (fields != 0) {
                changes.push_back({ColumnKind::Slider, static_cast<std::uint32_t>(i + 1), fields});
            }
        }
        for (std::size_t i = 0; i < after.booleans.size(); ++i) {
            const auto& a = before.booleans[i];
            const auto& b = after.booleans[i];
            std::uint32_t fields = 0;
            fields |= a.valueText != b.valueText ? shown::kValueText : 0;
            fields |= a.variableText != b.variableText ? shown::kVariableText : 0;
            fields |= a.enabled != b.enabled ? shown::kEnabled : 0;
            fields |=
                a.pressed != b.pressed || a.buttonText != b.buttonText || a.redraws != b.redraws
                    ? shown::kButton
                    : 0;
            fields |= a.valueToolTip != b.valueToolTip || a.buttonToolTip != b.buttonToolTip
                          ? shown::kToolTips
                          : 0;
            if (fields != 0) {
                changes.push_back({ColumnKind::Boolean, static_cast<std::uint32_t>(i + 1), fields});
            }
        }
        // Taken while the lock is still held. The swap also empties the member, so each
        // notification is handled by one flush, even when several threads operate the pane.
        notifications.swap(notifications_);
    }
    // What follows calls widgets, message boxes and callbacks. Any of them may come back into the
    // pane and need the mutex, so nothing below may touch the columns directly.
    lock.unlock();
    // Through the link, so that a widget that went meanwhile is never told.
    for (const ColumnChange& change : changes) {
        observer_->Notify([&change](ControlPaneObserver& o) { o.ColumnChanged(change); });
    }
    if (ControlPaneObserver* observer = observer_->OnUiThread()) {
        if (pending.repaint) {
            observer->Repaint();
        }
        for (const std::uint32_t message : pending.forwards) {
            observer->ForwardToPages(message);
        }
    }
    if (context_.messages != nullptr) {
        for (const int id : pending.messages) {
            context_.messages->Show(support::LoadText(id),
                                    support::LoadText(support::kCaptionToolName), support::MB_OK);
        }
        for (const auto& [id, argument] : pending.errors) {
            support::ShowFormattedMessage(*context_.messages, id, support::kCaptionToolName,
                                          argument);
        }
    }
    if (pending.configModified && context_.setConfigModified) {
        context_.setConfigModified();
    }
    for (const int code : pending.runtimeSteps) {
        if (context_.runtimeChangeStep) {
            context_.runtimeChangeStep(code);
        }
    }
    // Asked for anew instead of reusing the pointer from above: message boxes and callbacks ran in
    // between, and the widget may have gone meanwhile.
    if (ControlPaneObserver* observer = observer_->OnUiThread()) {
        if (pending.sheet) {
            observer->OpenPropertySheet(pending.sheet->first, pending.sheet->second);
        }
        if (pending.resetMenu) {
            observer->ShowResetMenu();
        }
    }
    // Each of these runs as an operation of its own, with its own snapshot and flush. Handled
    // last, a released slider is written only after this operation has told its changes.
    for (const auto& [message, identifier] : notifications) {
        OnControlNotification(message, static_cast<std::uint32_t>(identifier));
    }
}

bool ControlPane::TransmitsSingleChanges() const {
    return context_.remote != nullptr && context_.remote->TransmitsSingleChanges();
}

// Records where each column's variable lies after translation, in program or data memory according
// to its address source. RealtimeReadList hands these addresses out and ApplyRealtimeBlocks finds
// the columns again by them, so the two depend on the same table.
void ControlPane::NoteTranslations(target::MemorySpaceInfo& data,
                                   target::MemorySpaceInfo& program) {
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const SliderSettings& s = sliders_[i].settings;
        translated_[i] = target::TranslateAddress(
            s.addressSource == slider_code::kProgramAddress ? program : data,
            s.binding.startAddress);
        const BooleanSettings& b = booleans_[i].settings;
        translated_[kColumnCount + i] = target::TranslateAddress(
            b.addressSource == boolean_code::kProgramAddress ? program : data,
            b.binding.startAddress);
    }
}

// restorePosition goes on to ConfigureTrackbar. A load passes true, a reset false, and
// ApplySliderSheet passes true where the relation between value and position stayed the same.
void ControlPane::ShowSlider(Slider& slider, bool restorePosition) {
    slider.ConfigureTrackbar(restorePosition);
    slider.Show();
}

// Used when a symbol has changed or vanished. Symbol name and binding are not cleared here; just
// the enabled flag is dropped.
void ControlPane::DisableColumn(Slider& slider) {
    slider.settings.enabled = 0;
    slider.trackbar.OnDisabled();
    slider.Show();
}

void ControlPane::DisableColumn(BooleanControl& boolean) {
    boolean.settings.enabled = 0;
    boolean.ApplySettings();
}

// ---- Batches ------------------------------------------------------------------------------

int ControlPane::CheckSymbolsLocked(std::uint32_t identifier, Pending& pending) {
    // Counts the columns that can be transferred. A column bound to a plain address counts without
    // a check, one bound to a symbol only if the symbol is unchanged or was refreshed; otherwise
    // the column is disabled. A result of 0 lets the write batches end before they transfer
    // anything.
    int usable = 0;
    bool changed = false;
    bool vanished = false;
    // Without a symbol service each symbol counts as vanished, which disables its column.
    const auto check = [&](const std::string& name, target::VariableBinding& binding,
                           std::optional<std::uint32_t> absolute) {
        return context_.symbols != nullptr
                   ? context_.symbols->CheckStoredSymbol(name, binding, absolute)
                   : StoredSymbolCheck::Vanished;
    };
    // Returns whether the column may stay enabled. A refreshed symbol sets the caller's modified
    // flag and then falls through, because it is usable too. The flags changed and vanished gather
    // over all columns, so five vanished symbols lead to one warning.
    const auto count = [&](StoredSymbolCheck outcome, std::uint32_t& modified) {
        switch (outcome) {
            case StoredSymbolCheck::Refreshed:
                modified = 1;
                [[fallthrough]];
            case StoredSymbolCheck::Unchanged:
                ++usable;
                return true;
            case StoredSymbolCheck::Changed:
                changed = true;
                return false;
            case StoredSymbolCheck::Vanished:
                vanished = true;
                return false;
        }
        return false;
    };
    for (Slider& slider : sliders_) {
        SliderSettings& s = slider.settings;
        if (!slider.TakesPart() || !Selected(identifier, s.controlId)) {
            continue;
        }
        if (s.addressSource != slider_code::kSymbol) {
            ++usable;
        } else if (!count(check(s.symbolName, s.binding, std::nullopt), s.changed)) {
            DisableColumn(slider);
        }
    }
    for (BooleanControl& boolean : booleans_) {
        BooleanSettings& s = boolean.settings;
        if (!boolean.TakesPart() || !Selected(identifier, s.controlId)) {
            continue;
        }
        // Booleans hand their absoluteAddress to the check so that it can be compared or updated
        // with the binding; sliders pass none.
        if (!boolean.BoundToSymbol()) {
            ++usable;
        } else if (!count(check(s.symbolName, s.binding, s.absoluteAddress), s.settingsChanged)) {
            DisableColumn(boolean);
        }
    }
    // A batch may check twice (host, then the link): each warning still shows once.
    const auto warn = [&](bool found, int textId) {
        if (found && std::find(pending.messages.begin(), pending.messages.end(), textId) ==
                         pending.messages.end()) {
            pending.messages.push_back(textId);
        }
    };
    warn(changed, kTextSymbolPropertiesChanged);
    warn(vanished, kTextSymbolNoLongerAvailable);
    return usable;
}

// Returns -1 when the memory batch is not ready, 0 when no selected column is usable,
// kControlsNotWritten when failures were to be reported and there were some, and otherwise the
// number of columns written.
int ControlPane::WriteHostLocked(std::uint32_t identifier, Pending& pending, bool reportFailures) {
    target::HostMemoryBatch batch(context_.site, true);
    if (!batch.ready) {
        return -1;
    }
    // Emptied before the early return below, so that ranges from an earlier batch are not handed
    // over with a later one.
    collector_.Clear();
    NoteTranslations(batch.data, batch.program);
    if (CheckSymbolsLocked(identifier, pending) == 0) {
        return 0;
    }
    int written = 0;
    std::vector<std::string> failed;
    for (Slider& slider : sliders_) {
        SliderSettings& s = slider.settings;
        // TakesPart is asked again because the symbol check may just have disabled the column. An
        // unread column is passed over: its shown value did not come from its variable, and
        // writing it would overwrite what the target holds there.
        if (!slider.TakesPart() || !Selected(identifier, s.controlId) || slider.unread) {
            continue;
        }
        if (!WriteSlider(slider, {&batch.For(s.addressSource == slider_code::kProgramAddress),
                                  target::path::kWriteHostAll, nullptr, nullptr, context_.sink})) {
            // A failure only adds a name to the list. The slider's range is still collected below
            // and the slider still counts.
            failed.push_back(FailedName(s.symbolName, s.addressSource == slider_code::kSymbol,
                                        s.addressText, s.binding.startAddress, slider.caption));
        }
        collector_.Add(s.binding.startAddress, s.binding.elementSize);
        ++written;
    }
    for (BooleanControl& boolean : booleans_) {
        BooleanSettings& s = boolean.settings;
        if (!boolean.TakesPart() || !Selected(identifier, s.controlId) || boolean.unread) {
            continue;
        }
        const bool done =
            WriteBoolean(boolean, {&batch.For(s.addressSource == boolean_code::kProgramAddress),
                                   target::path::kWriteHostAll, nullptr, &watch_, context_.sink});
        if (!done) {
            failed.push_back(FailedName(s.symbolName, boolean.BoundToSymbol(), s.addressText,
                                        s.binding.startAddress, boolean.caption));
            // A bit merge that failed is left out of both the collected ranges and the count;
            // other failed writes go on to both, as with the sliders.
            if (boolean.WriteKind() == BooleanWrite::BitMerge) {
                continue;
            }
        }
        collector_.Add(s.binding.startAddress, s.binding.elementSize);
        ++written;
    }
    if (written > 0) {
        collector_.HandOver(batch.data, context_.sink);
    }
    // The text is left in Pending because a message box must not open under the lock. Two failures
    // give one message with two lines. Without reportFailures the caller gets the plain count.
    if (reportFailures && !failed.empty()) {
        pending.errors.emplace_back(kTextControlsNotWritten, JoinLines(failed));
        return kControlsNotWritten;
    }
    return written;
}

// The same walk as WriteHostLocked, but through the monitor of the remote link. A link that is
// absent, not connected or not answering gives 0, a batch that is not ready -1. Failures are not
// named and no ranges are collected.
int ControlPane::WriteRemoteLocked(std::uint32_t identifier, Pending& pending) {
    remote::PaneRemoteLink* link = context_.remote;
    if (link == nullptr || !link->Monitor().IsConnected()) {
        return 0;
    }
    target::HostMemoryBatch batch(context_.site, true);
    if (!batch.ready) {
        return -1;
    }
    // The link is asked first: when it does not answer, the symbol check is not run, so it neither
    // disables columns nor queues warnings.
    if (!link->EnsureAnswering() || CheckSymbolsLocked(identifier, pending) == 0) {
        return 0;
    }
    remote::IMonitorMemory* monitor = &link->Monitor();
    int written = 0;
    for (Slider& slider : sliders_) {
        if (!slider.TakesPart() || !Selected(identifier, slider.settings.controlId) ||
            slider.unread) {
            continue;
        }
        WriteSlider(slider, {&batch.data, target::path::kWriteRemote, monitor, nullptr, nullptr});
        ++written;
    }
    for (BooleanControl& boolean : booleans_) {
        if (!boolean.TakesPart() || !Selected(identifier, boolean.settings.controlId) ||
            boolean.unread) {
            continue;
        }
        const bool done = WriteBoolean(
            boolean, {&batch.data, target::path::kWriteRemote, monitor, nullptr, nullptr});
        // Counts as the host batch does: a failed bit merge is left out, another failed write is
        // included.
        if (done || boolean.WriteKind() != BooleanWrite::BitMerge) {
            ++written;
        }
    }
    return written;
}

// Reads each column that takes part and allows refreshing. The result is -1 when the batch is not
// ready, 0 when the remote link cannot be used, and otherwise the number of columns tried, whether
// or not their reads succeeded.
int ControlPane::ReadLocked(bool remote, Pending& pending) {
    remote::PaneRemoteLink* link = context_.remote;
    if (remote && (link == nullptr || !link->Monitor().IsConnected())) {
        return 0;
    }
    target::HostMemoryBatch batch(context_.site, true);
    if (!batch.ready) {
        return -1;
    }
    if (remote && !link->EnsureAnswering()) {
        return 0;
    }
    if (!remote) {
        NoteTranslations(batch.data, batch.program);
    }
    // Called for what it does to the columns and to Pending. Its count is not needed, since the
    // loops below ask each column again whether it takes part.
    CheckSymbolsLocked(0, pending);
    // On the host the memory depends on the column's address source, so the road is made for each
    // column. The remote road is the same for all and ignores programAddress.
    const auto road = [&](bool programAddress) {
        return remote ? TransferRoad{&batch.data, target::path::kReadRemote, &link->Monitor(),
                                     nullptr, nullptr}
                      : TransferRoad{&batch.For(programAddress), target::path::kReadHostHalted,
                                     nullptr, &watch_, context_.sink};
    };
    int handled = 0;
    for (Slider& slider : sliders_) {
        // With allowRefresh at 0 a column keeps its own value: it can still be written, but this
        // read does not replace what it shows.
        if (!slider.TakesPart() || slider.settings.allowRefresh == 0) {
            continue;
        }
        ReadSlider(slider, road(slider.settings.addressSource == slider_code::kProgramAddress));
        ++handled;
    }
    for (BooleanControl& boolean : booleans_) {
        if (!boolean.TakesPart() || boolean.settings.allowRefresh == 0) {
            continue;
        }
        ReadBoolean(boolean, road(boolean.settings.addressSource == boolean_code::kProgramAddress));
        ++handled;
    }
    return handled;
}

void ControlPane::WriteOne(std::uint32_t identifier, Pending& pending) {
    // A single write stays silent: the control keeps its value and the next batch (the run
    // preparation's) tries it again and names it when it fails.
    WriteHostLocked(identifier, pending, false);
    // Tried whatever the host write returned, so a host batch that was not ready does not hold
    // back the remote one.
    if (TransmitsSingleChanges()) {
        WriteRemoteLocked(identifier, pending);
    }
}

int ControlPane::WriteControlsHost(std::uint32_t identifier) {
    // Failures are reported for identifier 0 only. WriteControlsHost(0) can thus return
    // kControlsNotWritten, while a call for a single control returns its count without a message.
    return Operate(
        [&](Pending& pending) { return WriteHostLocked(identifier, pending, identifier == 0); });
}

int ControlPane::WriteControlsRemote(std::uint32_t identifier) {
    return Operate([&](Pending& pending) { return WriteRemoteLocked(identifier, pending); });
}

int ControlPane::ReadControlsHost() {
    return Operate([&](Pending& pending) { return ReadLocked(false, pending); });
}

int ControlPane::ReadControlsRemote() {
    return Operate([&](Pending& pending) { return ReadLocked(true, pending); });
}

int ControlPane::CheckSymbols(std::uint32_t identifier) {
    return Operate([&](Pending& pending) { return CheckSymbolsLocked(identifier, pending); });
}

// ---- Commands -----------------------------------------------------------------------------

void ControlPane::ResetControls(ResetWhich which) {
    Operate([&](Pending&) {
        const auto matches = [which](std::uint32_t enabled) {
            // EnabledOnly matches when both comparisons are true, the remaining choice when both
            // are false. With enabled at 1 and a choice that is neither All nor EnabledOnly, the
            // left side is false and the right side true, so the column is left alone.
            return which == ResetWhich::All || (which == ResetWhich::EnabledOnly) == (enabled != 0);
        };
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            Slider& slider = sliders_[i];
            if (matches(slider.settings.enabled)) {
                slider.settings.ResetSettings(slider.settings.controlId, slider.settings.number);
                // A reset column has no variable whose value is still to be fetched.
                slider.unread = false;
                slider.trackbar.SetRunTimeMode(false);
                slider.trackbar.OnDisabled();
                ShowSlider(slider, false);
                translated_[i] = 0;
            }
            BooleanControl& boolean = booleans_[i];
            if (matches(boolean.settings.enabled)) {
                // ResetSettings clears the whole record before it stores the two arguments. They
                // are passed by value, so handing in the record's own fields works.
                boolean.settings.ResetSettings(boolean.settings.controlId, boolean.settings.number);
                boolean.unread = false;
                boolean.ApplySettings();
                translated_[kColumnCount + i] = 0;
            }
        }
    });
}

bool ControlPane::SliderCommand(std::uint32_t number, std::uint32_t identifier, int command) {
    return Operate([&](Pending& pending) {
        Slider* slider = FindSlider(number);
        // The number picks the column and the identifier must agree with it; otherwise nothing
        // changes and the result is false. Step stands last in the chain, so the slider moves only
        // after the other tests have passed.
        const bool done = slider != nullptr && slider->TakesPart() &&
                          slider->settings.controlId == identifier && slider->Step(command);
        if (done) {
            // A real-time block requested before this step still carries the old value. The mark
            // makes ApplyRealtimeBlocks drop it, until the next RealtimeReadList starts a new
            // round.
            changedSinceListed_[number - 1] = true;
            WriteOne(identifier, pending);
        }
        return done;
    });
}

bool ControlPane::BooleanCommand(std::uint32_t number, std::uint32_t identifier, int command) {
    if (command != kCommandOn && command != kCommandOff) {
        return false;
    }
    return Operate([&](Pending& pending) {
        BooleanControl* boolean = FindBoolean(number);
        const bool done =
            boolean != nullptr && boolean->TakesPart() && boolean->settings.controlId == identifier;
        if (done) {
            boolean->OnButtonClicked(command == kCommandOn);
            // Boolean entries lie behind those of the sliders: number 2 is entry kColumnCount + 1.
            changedSinceListed_[kColumnCount + number - 1] = true;
            WriteOne(identifier, pending);
        }
        return done;
    });
}

void ControlPane::UpdateRunTimeIndication(bool running, bool realtimeAvailable) {
    Operate([&](Pending&) {
        running_ = running;
        // Tied to running, so that after a halt the flag does not stay set. TakeCurrentValues
        // reads both flags to decide whether it may read now.
        realtimeAvailable_ = running && realtimeAvailable;
        for (Slider& slider : sliders_) {
            slider.UpdateRunTimeIndication(running, realtimeAvailable);
        }
    });
}

// Locks directly instead of going through Operate: it changes nothing that is shown, so there is
// nothing to compare or flush.
bool ControlPane::IsModified() const {
    const std::lock_guard lock(mutex_);
    return std::any_of(sliders_.begin(), sliders_.end(),
                       [](const Slider& s) { return s.settings.changed != 0; }) ||
           std::any_of(booleans_.begin(), booleans_.end(),
                       [](const BooleanControl& b) { return b.settings.settingsChanged != 0; });
}

bool ControlPane::AnyRunTimeChanges() const {
    const std::lock_guard lock(mutex_);
    return std::any_of(sliders_.begin(), sliders_.end(), [](const Slider& s) {
        return s.settings.enabled != 0 && s.settings.applyRunTimeChanges != 0;
    });
}

// Looks at enabled sliders only, just as AnyRunTimeChanges does. A disabled slider keeps its flag
// and counts again once it is enabled. The flag is not part of the snapshot, so a plain lock is
// enough.
int ControlPane::ClearRunTimeChanges() {
    const std::lock_guard lock(mutex_);
    int cleared = 0;
    for (Slider& slider : sliders_) {
        if (slider.settings.enabled != 0 && slider.settings.applyRunTimeChanges != 0) {
            slider.settings.applyRunTimeChanges = 0;
            ++cleared;
        }
    }
    return cleared;
}

void ControlPane::ListConfiguredControls(std::vector<ConfiguredControl>& list) const {
    const std::lock_guard lock(mutex_);
    for (const Slider& slider : sliders_) {
        // The list is appended to and its whole size is compared, so entries the caller put in
        // beforehand use up part of the limit. Sliders come first; booleans get what room is left.
        if (list.size() >= kMaxListedControls) {
            return;
        }
        const SliderSettings& s = slider.settings;
        if (slider.TakesPart()) {
            // The text ids of the columns follow one another, so slider 3 uses kTextSlider1 + 2.
            // The literal after it tells the kinds apart: 1 for a slider, 2 for a boolean.
            list.push_back({support::CutUtf8Bytes(s.symbolName, kMaxListedNameBytes),
                            slider.caption, kTextSlider1 + static_cast<int>(s.number) - 1, 1,
                            s.controlId, s.number});
        }
    }
    for (const BooleanControl& boolean : booleans_) {
        if (list.size() >= kMaxListedControls) {
            return;
        }
        const BooleanSettings& s = boolean.settings;
        if (boolean.TakesPart()) {
            list.push_back({support::CutUtf8Bytes(s.symbolName, kMaxListedNameBytes),
                            boolean.caption, kTextBoolean1 + static_cast<int>(s.number) - 1, 2,
                            s.controlId, s.number});
        }
    }
}

void ControlPane::ApplyAllSettings() {
    Operate([&](Pending&) {
        for (Slider& slider : sliders_) {
            ShowSlider(slider, true);
        }
        for (BooleanControl& boolean : booleans_) {
            boolean.ApplySettings();
        }
    });
}

// ---- Panel files --------------------------------------------------------------------------

void ControlPane::RebuildBindings() {
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        SliderSettings& s = sliders_[i].settings;
        // Started empty, so that nothing of the column's former variable remains when the symbol
        // cannot be resolved.
        s.binding = target::VariableBinding{};
        if (s.addressSource == slider_code::kSymbol) {
            // The file holds where the symbol was when it was configured; a symbol found
            // elsewhere now keeps that address, so that the next check finds it moved.
            if (!s.symbolName.empty() && context_.symbols != nullptr &&
                context_.symbols->Resolve(s.symbolName, s.binding)) {
                s.binding.startAddress = s.variableAddress;
            }
        } else {
            s.binding.startAddress = s.variableAddress;
            // A plain address has no catalogue entry to take the width from, so it follows from
            // the size code.
            s.binding.elementSize = SliderByteCount(s.dataSize);
        }
        s.maxValue = s.upperLimit;
        s.minValue = s.lowerLimit;
        // Half the number of values of the data size: 0x80 of 256 for 8 bits, 0x8000 of 65536 for
        // 16 bits. The 32 bit size uses 0x8000 as well.
        s.fractionScale = s.dataSize == slider_code::kBits8 ? 0x80 : 0x8000;
        s.changed = 0;
        // The start address serves untranslated until the next host batch runs NoteTranslations.
        translated_[i] = s.binding.startAddress;

        BooleanControl& boolean = booleans_[i];
        BooleanSettings& b = boolean.settings;
        b.binding = target::VariableBinding{};
        if (boolean.BoundToSymbol()) {
            // The order of the tests matters: Resolve fills the binding, and only then may the
            // stored address replace the one it found. With absoluteAddress at kAddressNotCopied
            // there is no stored address, and the catalogue's stays.
            if (!b.symbolName.empty() && context_.symbols != nullptr &&
                context_.symbols->Resolve(b.symbolName, b.binding) &&
                b.absoluteAddress != kAddressNotCopied) {
                b.binding.startAddress = b.absoluteAddress;
            }
        } else {
            b.binding.startAddress = b.absoluteAddress;
            b.binding.elementSize = boolean_code::ByteCount(b.dataSize);
        }
        // A bit field of a control that is not one bit keeps the field's own mask.
        if (b.dataSize == boolean_code::kBit1 ||
            b.binding.storageClass != host::storage_class::kBitField) {
            b.binding.bitMask = b.maskValue;
        }
        b.settingsChanged = 0;
        translated_[kColumnCount + i] = b.binding.startAddress;
    }
}

bool ControlPane::LoadControls(config::ConfigFile& file, const std::string& path) {
    Staging staging;
    int result = 0;
    // The container may ask questions: it runs without the lock.
    if (!file.LoadSection(staging, config::kSectionSliders, path, result)) {
        return false;
    }
    // When this section fails, the loaded sliders are still taken over below. The booleans keep
    // their settings, nothing is written to the target, and the method returns false.
    const bool booleansLoaded = file.LoadSection(staging, config::kSectionBooleans, path, result);

    Operate([&](Pending& pending) {
        // A loaded control stands for the value saved with it, and that value is written.
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            TakeLoaded(sliders_[i].settings, staging.sliders[i]);
            sliders_[i].unread = false;
            if (booleansLoaded) {
                TakeLoaded(booleans_[i].settings, staging.booleans[i]);
                // Cleared here and again in SaveControls, so that what this field holds neither
                // comes in from a file nor goes out to one.
                booleans_[i].settings.alignmentGap = 0;
                booleans_[i].unread = false;
            }
        }
        // Must come after all records are taken, since it derives the bindings from them, and
        // before the columns are shown and written, which rely on those bindings.
        RebuildBindings();
        for (Slider& slider : sliders_) {
            slider.trackbar.SetRunTimeMode(false);
            if (slider.settings.enabled != 0) {
                slider.trackbar.OnEnabled();
            } else {
                slider.trackbar.OnDisabled();
            }
            ShowSlider(slider, true);
        }
        for (BooleanControl& boolean : booleans_) {
            boolean.ApplySettings();
        }
        if (booleansLoaded) {
            // The run preparation's batch names what fails here again; the load stays quiet.
            WriteHostLocked(0, pending, false);
            if (TransmitsSingleChanges()) {
                WriteRemoteLocked(0, pending);
            }
        }
    });
    return booleansLoaded;
}

bool ControlPane::SaveControls(config::ConfigFile& file, const std::string& path) {
    Staging staging;
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            // Copied under the lock, so the file gets one consistent state of all columns while
            // SaveSection runs without it.
            staging.sliders[i] = sliders_[i].settings;
            staging.booleans[i] = booleans_[i].settings;
            staging.booleans[i]->alignmentGap = 0;
        }
    }
    // A failed slider section ends the expression, so the booleans are not tried. The modified
    // marks are cleared only when both sections were saved.
    const bool saved = file.SaveSection(staging, config::kSectionSliders, path) &&
                       file.SaveSection(staging, config::kSectionBooleans, path);
    if (saved) {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            sliders_[i].settings.changed = 0;
            booleans_[i].settings.settingsChanged = 0;
        }
    }
    return saved;
}

// ---- Real time ----------------------------------------------------------------------------

std::vector<host::MemoryItem> ControlPane::RealtimeReadList() {
    const std::lock_guard lock(mutex_);
    // Starts a new round: blocks read from this list are requested after the changes marked so
    // far, so those marks no longer have to hold blocks back.
    changedSinceListed_.fill(false);
    std::vector<host::MemoryItem> blocks;
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const Slider& slider = sliders_[i];
        if (slider.TakesPart() && slider.settings.allowRefresh != 0) {
            // The address given out here is the one looked for in block.address later. Two columns
            // on the same variable give two entries.
            blocks.push_back({translated_[i], slider.settings.binding.elementSize});
        }
    }
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const BooleanControl& boolean = booleans_[i];
        if (boolean.TakesPart() && boolean.settings.allowRefresh != 0) {
            blocks.push_back({translated_[kColumnCount + i], boolean.settings.binding.elementSize});
        }
    }
    return blocks;
}

int ControlPane::ApplyRealtimeBlocks(std::int32_t identifier,
                                     std::span<const host::RealtimeBlock> blocks) {
    return Operate([&](Pending&) {
        const auto selected = [identifier](std::uint32_t controlId) {
            // Here -1 stands for every control, unlike Selected, where 0 does.
            return identifier == -1 || static_cast<std::uint32_t>(identifier) == controlId;
        };
        // Counts updated columns, not blocks: one block whose address belongs to a slider and a
        // boolean adds 2, and a block that matches no column adds nothing.
        int applied = 0;
        for (const host::RealtimeBlock& block : blocks) {
            const std::uint64_t value = target::LittleEndianValue(block.data);
            for (std::size_t i = 0; i < kColumnCount; ++i) {
                Slider& slider = sliders_[i];
                // A block is dropped while the user holds the thumb, or when the slider has
                // changed since the list was made. Either way its value may be older than the one
                // shown and would set the slider back.
                if (slider.TakesPart() && slider.settings.allowRefresh != 0 &&
                    selected(slider.settings.controlId) && translated_[i] == block.address &&
                    !held_[i] && !changedSinceListed_[i]) {
                    slider.TakeReadValue(ValueFromTarget(slider.settings, value));
                    ++applied;
                }
                // A button is not dragged, so booleans have no held mark and just the changed mark
                // is tested.
                BooleanControl& boolean = booleans_[i];
                BooleanSettings& b = boolean.settings;
                if (boolean.TakesPart() && b.allowRefresh != 0 && selected(b.controlId) &&
                    translated_[kColumnCount + i] == block.address &&
                    !changedSinceListed_[kColumnCount + i]) {
                    std::uint64_t word = value & 0xFFFFFFFFu;
                    if (boolean.ReadsMerged()) {
                        // The same merge as a refresh, so that the other bits of the word do not
                        // hide the control's own.
                        const std::uint64_t mask = b.binding.bitMask;
                        // The control's bits count as set only when the whole mask is set in the
                        // word read. With mask 0x0C, a current value of 0x0D and a word of 0x04,
                        // the masked part 0x04 differs from 0x0C, so the result is 0x01; a word of
                        // 0x0C would give 0x0D.
                        word = (static_cast<std::uint64_t>(boolean.CurrentValue().value) & ~mask) |
                               ((word & mask) == mask ? mask : 0);
                    }
                    boolean.TakeReadValue(word);
                    boolean.ApplySettings();
                    ++applied;
                }
            }
        }
        return applied;
    });
}

// ---- Messages and user actions -------------------------------------------------------------

void ControlPane::OnPaneMessage(std::uint32_t message) {
    Operate([&](Pending& pending) {
        // Messages other than the three named here change nothing.
        if (message == kPaneRepaint) {
            for (Slider& slider : sliders_) {
                slider.trackbar.Redraw(slider.trackbar.ThumbColour());
            }
            pending.repaint = true;
        } else if (message == kPaneSymbolsLoaded || message == kPaneTargetReset) {
            // Checked before the message goes on: Flush forwards it later, so the pages hear of it
            // when columns with lost symbols are already disabled.
            CheckSymbolsLocked(0, pending);
            pending.forwards.push_back(message);
        }
    });
}

void ControlPane::OnControlNotification(std::uint32_t message, std::uint32_t identifier) {
    Operate([&](Pending& pending) {
        // The first column with this identifier is taken. The message has to fit its kind, so a
        // slider message for a boolean's identifier does nothing.
        const auto slider = std::find_if(sliders_.begin(), sliders_.end(), [&](const Slider& s) {
            return s.settings.controlId == identifier;
        });
        const auto boolean = std::find_if(
            booleans_.begin(), booleans_.end(),
            [&](const BooleanControl& b) { return b.settings.controlId == identifier; });
        if (message == kSliderReleased && slider != sliders_.end()) {
            WriteOne(identifier, pending);
        } else if (message == kSliderRunTimeChange && slider != sliders_.end()) {
            const bool connected = context_.site && context_.site->GetDebuggerServices();
            // No step is queued unless the slider asks for run-time changes and the site offers
            // debugger services. The code is 255 for kHaltWriteRun and 254 for any other method.
            if (slider->settings.applyRunTimeChanges != 0 && connected) {
                pending.runtimeSteps.push_back(
                    slider->settings.runTimeMethod == kHaltWriteRun ? 255 : 254);
            }
        } else if (message == kSliderConfigure && slider != sliders_.end()) {
            // When configuration is not allowed, the request is dropped without a message.
            if (configurationAllowed_) {
                pending.sheet = {ColumnKind::Slider, slider->settings.number};
            }
        } else if (message == kBooleanConfigure && boolean != booleans_.end()) {
            if (configurationAllowed_) {
                pending.sheet = {ColumnKind::Boolean, boolean->settings.number};
            }
        }
    });
}

void ControlPane::SliderMouseMove(std::uint32_t number, bool insideChannel, bool leftButtonDown) {
    Operate([&](Pending&) {
        if (Slider* slider = FindSlider(number)) {
            slider->trackbar.OnMouseMove(insideChannel, leftButtonDown);
            // The thumb is grabbed: a read must not pull it from under the pointer.
            held_[number - 1] = held_[number - 1] || (insideChannel && leftButtonDown);
        }
    });
}

void ControlPane::SliderMoved(std::uint32_t number, std::int32_t position) {
    Operate([&](Pending&) {
        if (Slider* slider = FindSlider(number)) {
            // Moving does not write to the target here. The write follows when the kSliderReleased
            // notification reaches OnControlNotification.
            slider->trackbar.SetPosition(position);
            slider->ValueText(true);
            held_[number - 1] = true;
            changedSinceListed_[number - 1] = true;
        }
    });
}

void ControlPane::SliderLeftButtonUp(std::uint32_t number, bool insideChannel) {
    Operate([&](Pending&) {
        if (Slider* slider = FindSlider(number)) {
            // The release writes the value; a read listed before it holds the old one.
            changedSinceListed_[number - 1] = changedSinceListed_[number - 1] || held_[number - 1];
            // Cleared only after the line above has used it; in the other order the release would
            // leave no changed mark.
            held_[number - 1] = false;
            slider->trackbar.OnLeftButtonUp(insideChannel);
        }
    });
}

void ControlPane::SliderKeyUp(std::uint32_t number, SliderKey key) {
    Operate([&](Pending&) {
        if (Slider* slider = FindSlider(number)) {
            // RealtimeReadList may have cleared the changed mark while the key was down. It is set
            // again from held_ before held_ is cleared, so that an older block does not move the
            // thumb back.
            changedSinceListed_[number - 1] = changedSinceListed_[number - 1] || held_[number - 1];
            held_[number - 1] = false;
            slider->trackbar.OnKeyUp(key);
        }
    });
}

void ControlPane::SliderRightButtonUp(std::uint32_t number) {
    Operate([&](Pending&) {
        if (Slider* slider = FindSlider(number)) {
            slider->trackbar.OnRightButtonUp();
        }
    });
}

void ControlPane::BooleanClicked(std::uint32_t number, bool nowPressed) {
    Operate([&](Pending& pending) {
        BooleanControl* boolean = FindBoolean(number);
        // The button of a disabled column cannot be pressed.
        if (boolean != nullptr && boolean->settings.enabled != 0) {
            boolean->OnButtonClicked(nowPressed);
            changedSinceListed_[kColumnCount + number - 1] = true;
            WriteOne(boolean->settings.controlId, pending);
        }
    });
}

void ControlPane::EnableCheckClicked(ColumnKind kind, std::uint32_t number, bool checked) {
    Operate([&](Pending& pending) {
        const std::uint32_t enabled = checked ? 1 : 0;
        if (kind == ColumnKind::Slider) {
            Slider* slider = FindSlider(number);
            // Acts on a real change only: a click that repeats the present state does not report
            // the configuration as modified.
            if (slider != nullptr && slider->settings.enabled != enabled) {
                pending.configModified = true;
                slider->settings.enabled = enabled;
                if (checked) {
                    slider->trackbar.OnEnabled();
                } else {
                    slider->trackbar.OnDisabled();
                }
            }
        } else if (BooleanControl* boolean = FindBoolean(number);
                   boolean != nullptr && boolean->settings.enabled != enabled) {
            pending.configModified = true;
            boolean->settings.enabled = enabled;
            boolean->ApplySettings();
        }
    });
}

void ControlPane::PaneRightClick(std::uint32_t booleanColumn) {
    Operate([&](Pending& pending) {
        const BooleanControl* boolean = FindBoolean(booleanColumn);
        // A number outside 1 to kColumnCount, such as 0, means that no boolean column was hit, and
        // the reset menu is asked for. On a boolean column the sheet opens if configuration is
        // allowed; a disabled column does nothing.
        if (boolean == nullptr) {
            pending.resetMenu = true;
        } else if (configurationAllowed_ && boolean->settings.enabled != 0) {
            pending.sheet = {ColumnKind::Boolean, booleanColumn};
        }
    });
}

void ControlPane::SetConfigurationAllowed(bool allowed) {
    const std::lock_guard lock(mutex_);
    configurationAllowed_ = allowed;
}

// ---- Property sheets ------------------------------------------------------------------------

std::vector<SliderSettings> ControlPane::SliderSheetCopies() const {
    const std::lock_guard lock(mutex_);
    std::vector<SliderSettings> copies;
    for (const Slider& slider : sliders_) {
        if (slider.settings.enabled == 0) {
            continue;
        }
        // The increments are adjusted on a copy. The column itself changes only when the sheet
        // comes back through ApplySliderSheet.
        SliderSettings copy = slider.settings;
        const std::int64_t span = copy.upperLimit - copy.lowerLimit;
        // An increment of 0 means that none was set, so the sheet shows the one the trackbar uses
        // at present.
        if (copy.arrowIncrement == 0) {
            copy.arrowIncrement = static_cast<std::uint16_t>(slider.trackbar.LineSize());
        }
        // With limits 0 and 10 the span is 10, so an arrow increment of 20 is replaced by 1.
        if (copy.arrowIncrement > span) {
            copy.arrowIncrement = 1;
        }
        if (copy.pageIncrement == 0) {
            copy.pageIncrement = static_cast<std::uint16_t>(slider.trackbar.PageSize());
        }
        // A page covers at most half the span: with limits 0 and 10 a page of 8 becomes 5, and a
        // span of 1 gives 0. The max keeps a negative span from wrapping round in the unsigned
        // field.
        if (copy.pageIncrement > span / 2) {
            copy.pageIncrement = static_cast<std::uint16_t>(std::max<std::int64_t>(span / 2, 0));
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::vector<BooleanSettings> ControlPane::BooleanSheetCopies() const {
    const std::lock_guard lock(mutex_);
    std::vector<BooleanSettings> copies;
    for (const BooleanControl& boolean : booleans_) {
        if (boolean.settings.enabled != 0) {
            copies.push_back(boolean.settings);
        }
    }
    return copies;
}

void ControlPane::ApplySliderSheet(const std::vector<SliderSettings>& copies) {
    Operate([&](Pending&) {
        // remapped marks sliders whose old position no longer matches their value; toRead marks
        // those whose value has to be fetched from the target.
        std::array<bool, kColumnCount> remapped{};
        std::array<bool, kColumnCount> toRead{};
        for (const SliderSettings& copy : copies) {
            Slider* slider = FindSlider(copy.number);
            // A copy that names no column, or another identifier than the column has, is passed
            // over and the rest are still applied.
            if (slider == nullptr || copy.controlId != slider->settings.controlId) {
                continue;
            }
            // This refers to the live settings, so both marks must be worked out before
            // CopySettings overwrites them.
            const SliderSettings& s = slider->settings;
            remapped[copy.number - 1] =
                s.upperLimit != copy.upperLimit || s.lowerLimit != copy.lowerLimit ||
                s.dataSize != copy.dataSize || s.dataRange != copy.dataRange ||
                s.displayFormat != copy.displayFormat || s.configured == 0;
            // A column still unread from an earlier attempt is tried again, even if the sheet left
            // its variable alone.
            toRead[copy.number - 1] =
                copy.configured != 0 && (slider->unread || SliderRebound(s, copy));
            slider->settings.CopySettings(copy);
            if (slider->settings.configured == 0) {
                slider->unread = false;
            }
            translated_[copy.number - 1] = slider->settings.binding.startAddress;
        }
        // Goes over every column, not just those in the sheet. For the others remapped is false,
        // so a configured one keeps its position.
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            if (sliders_[i].settings.configured != 0) {
                ShowSlider(sliders_[i], !remapped[i]);
            } else {
                sliders_[i].Show();
            }
        }
        // Comes last because it reads through the new bindings. The empty braces stand for no
        // boolean chosen.
        TakeCurrentValues(toRead, {});
    });
}

void ControlPane::ApplyBooleanSheet(const std::vector<BooleanSettings>& copies) {
    Operate([&](Pending&) {
        std::array<bool, kColumnCount> toRead{};
        for (const BooleanSettings& copy : copies) {
            BooleanControl* boolean = FindBoolean(copy.number);
            if (boolean == nullptr || copy.controlId != boolean->settings.controlId) {
                continue;
            }
            // Compares the old settings with the new ones, so it has to stand before the copy. An
            // unconfigured column has no variable to read and is not chosen.
            toRead[copy.number - 1] = copy.configured != 0 &&
                                      (boolean->unread || BooleanRebound(boolean->settings, copy));
            boolean->settings.CopySettings(copy);
            if (boolean->settings.configured == 0) {
                boolean->unread = false;
            }
            translated_[kColumnCount + copy.number - 1] = boolean->settings.binding.startAddress;
        }
        for (BooleanControl& boolean : booleans_) {
            boolean.ApplySettings();
        }
        TakeCurrentValues({}, toRead);
    });
}

// Fetches the value that the variable of each chosen column holds now, so that a newly bound
// control starts from the target's value. When no read is possible, the unread mark stays and the
// write batches pass the column over until a later read succeeds.
void ControlPane::TakeCurrentValues(const std::array<bool, kColumnCount>& sliders,
                                    const std::array<bool, kColumnCount>& booleans) {
    const auto any = [](const std::array<bool, kColumnCount>& chosen) {
        return std::find(chosen.begin(), chosen.end(), true) != chosen.end();
    };
    if (!any(sliders) && !any(booleans)) {
        return;
    }
    // Marked first: a read that succeeds clears the mark.
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        // Joined with the old mark, so that a column not chosen this time keeps the one it has.
        sliders_[i].unread = sliders_[i].unread || sliders[i];
        booleans_[i].unread = booleans_[i].unread || booleans[i];
    }
    // A running target is read only where the debug tool reads memory while it runs.
    if (running_ && !realtimeAvailable_) {
        return;
    }
    target::HostMemoryBatch batch(context_.site, true);
    if (!batch.ready) {
        return;
    }
    const std::uint8_t path =
        running_ ? target::path::kReadHostRunning : target::path::kReadHostHalted;
    const auto road = [&](bool programAddress) {
        return TransferRoad{&batch.For(programAddress), path, nullptr, &watch_, context_.sink};
    };
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        // allowRefresh is not asked here: a column with refreshing switched off is still read this
        // once after it was bound.
        if (sliders[i]) {
            ReadSlider(sliders_[i],
                       road(sliders_[i].settings.addressSource == slider_code::kProgramAddress));
        }
        if (booleans[i]) {
            ReadBoolean(booleans_[i],
                        road(booleans_[i].settings.addressSource == boolean_code::kProgramAddress));
        }
    }
}

Slider ControlPane::SliderView(std::uint32_t number) const {
    const std::lock_guard lock(mutex_);
    // Returns a copy made under the lock. A number out of range is clamped instead of refused: 0
    // gives column 1, and one above kColumnCount gives the last.
    const std::uint32_t n = std::clamp<std::uint32_t>(number, 1, kColumnCount);
    return sliders_[n - 1];
}

BooleanControl ControlPane::BooleanView(std::uint32_t number) const {
    const std::lock_guard lock(mutex_);
    // Clamped as in SliderView, where FindBoolean would give null.
    const std::uint32_t n = std::clamp<std::uint32_t>(number, 1, kColumnCount);
    return booleans_[n - 1];
}

}  // namespace vimo::controls
