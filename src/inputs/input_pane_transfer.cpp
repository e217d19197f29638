// The pane's transfers: the batches over the host and the link, the symbol checks and the
// real-time lists.
#include <bit>
#include <cmath>
#include <limits>

#include "input_pane_parts.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/target/memory_access.h"

namespace vimo::inputs {
namespace {

// Carries values between the pane's inputs and the target's variables, over the host and over the
// remote link. Each batch opens a HostMemoryBatch, then runs the symbol check, which may disable
// inputs or move their addresses, and only then walks the inputs that are still eligible. The
// *Locked methods expect the pane's mutex to be held; the public ones get it through Operate and
// leave warnings and display work in Pending. The real-time pair depends on input.translated: the
// host batches store the translated address there, CollectRealtimeAddresses lists it, and
// ApplyRealtimeValues matches incoming blocks against it.
constexpr std::uint32_t kTypeClassFloat = 5;
constexpr std::uint32_t kTypeClassFloatAlternate = 6;
constexpr std::uint32_t kTypeClassDouble = 9;

bool IsFloat(const target::VariableBinding& b) {
    return (b.typeClass == kTypeClassFloat || b.typeClass == kTypeClassFloatAlternate) &&
           b.elementSize == 4;
}
bool IsDouble(const target::VariableBinding& b) {
    return b.typeClass == kTypeClassDouble && b.elementSize == 8;
}

// Truncated toward zero into the 32-bit range the inputs hold; NaN reads as 0.
std::int64_t FromReal(double real) {
    // Tested first because std::clamp passes NaN through, and converting NaN to an integer is
    // undefined behaviour.
    if (std::isnan(real)) {
        return 0;
    }
    // Limiting before the cast keeps the conversion defined: 3e9 becomes 2147483647, while -2.7 is
    // in range and truncates to -2.
    const double limited = std::clamp(real, double{std::numeric_limits<std::int32_t>::min()},
                                      double{std::numeric_limits<std::int32_t>::max()});
    return static_cast<std::int64_t>(std::trunc(limited));
}

// 0 selects every input. ApplyRealtimeValues does not use this test: its wildcard is -1.
bool Selected(std::uint32_t controlId, const UserInputConfig& c) {
    return controlId == 0 || controlId == c.controlId;
}

// One input's variable over a path: the write sends the input's integer (converted for a
// float or double variable); the read gives the raw bytes in raw.
bool WriteInput(UserInputConfig& c, target::MemorySpaceInfo& data, std::uint8_t path,
                remote::IMonitorMemory* monitor) {
    // The converted bits go into a copy, so c.binding.value is not replaced by a float or double
    // pattern. For a float variable, value 2 is sent as 0x40000000.
    target::VariableBinding b = c.binding;
    b.value = TargetValueOf(c.binding, c.value);
    return target::WriteVariable(&data, b, path, monitor);
}

bool ReadInput(const UserInputConfig& c, target::MemorySpaceInfo& data, std::uint8_t path,
               remote::IMonitorMemory* monitor, std::uint64_t& raw) {
    target::VariableBinding b = c.binding;
    if (!target::ReadVariable(&data, b, path, monitor)) {
        return false;
    }
    // raw is set only after a successful read; on failure the caller's value stays as it was.
    raw = b.value;
    return true;
}

}  // namespace

std::uint64_t TargetValueOf(const target::VariableBinding& binding, std::int64_t value) {
    if (IsFloat(binding)) {
        // The bit pattern is sent, not the number: 1 becomes 0x3F800000. A float holds integers
        // exactly only up to 2^24, so 16777217 goes out as 16777216.
        return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    }
    if (IsDouble(binding)) {
        return std::bit_cast<std::uint64_t>(static_cast<double>(value));
    }
    return static_cast<std::uint64_t>(value);
}

std::int64_t InputValueOf(const target::VariableBinding& binding, std::uint64_t raw) {
    if (IsFloat(binding)) {
        return FromReal(std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
    }
    if (IsDouble(binding)) {
        return FromReal(std::bit_cast<double>(raw));
    }
    // The sign is taken from bit 31 whatever the element size: raw 0xFFFFFFFF gives -1, but raw
    // 0xFF gives 255.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
}

// ---- Symbols ------------------------------------------------------------------------------

int InputPane::CheckSymbolsLocked(std::uint32_t controlId, Pending& pending) {
    // Counts the selected inputs that are still usable. Only eligible inputs are looked at, so one
    // disabled by an earlier check is neither counted nor warned about again.
    int valid = 0;
    bool changedSymbol = false;
    bool vanished = false;
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            UserInputConfig& c = input.view.config;
            if (!Eligible(c) || !Selected(controlId, c)) {
                continue;
            }
            // An input set by plain address has no symbol to resolve, so it counts as valid
            // without asking the catalogue.
            if (c.source == input_code::kDataAddress) {
                ++valid;
                ShowGroup(group, input.position, pending);
                continue;
            }
            target::VariableBinding fresh;
            const bool found =
                context_.catalogue != nullptr && context_.catalogue->Resolve(c.symbolName, fresh);
            // The address is left out of this comparison on purpose: a symbol that only moved is
            // still the same variable, but one that grew from 2 to 4 bytes is not.
            const bool same = found && fresh.elementSize == c.binding.elementSize &&
                              fresh.typeCode == c.binding.typeCode &&
                              fresh.typeClass == c.binding.typeClass;
            if (!same) {
                // Found with other properties and not found at all are kept apart, because each
                // has its own warning after the loops, given once however many inputs are
                // affected.
                changedSymbol = changedSymbol || found;
                vanished = vanished || !found;
                // Disabling makes Eligible fail, so the batch that called this check skips the
                // input and does not touch memory through an outdated binding.
                c.enabled = 0;
                ShowGroup(group, input.position, pending);
                continue;
            }
            ++valid;
            // Both stored addresses are compared. After a load without a saved address,
            // RebuildBinding leaves the resolved address in the binding and kNoAddress in
            // c.address; the second test catches that and fills in c.address.
            if (fresh.startAddress != c.binding.startAddress || fresh.startAddress != c.address) {
                // Moved with the program: followed without a word, the value kept.
                fresh.value = c.binding.value;
                c.binding = fresh;
                c.address = fresh.startAddress;
                c.changed = 1;
                // Holds the untranslated address until the next host batch translates it.
                input.translated = fresh.startAddress;
                ShowGroup(group, input.position, pending);
            }
        }
    }
    if (changedSymbol) {
        pending.Warn(kTextSymbolPropertiesChanged);
    }
    if (vanished) {
        pending.Warn(kTextSymbolNoLongerAvailable);
    }
    return valid;
}

int InputPane::CheckSymbolChanges(std::uint32_t controlId) {
    return Operate(Caller::kUi,
                   [&](Pending& pending) { return CheckSymbolsLocked(controlId, pending); });
}

// ---- Batches ------------------------------------------------------------------------------

int InputPane::WriteHostLocked(std::uint32_t controlId, Pending& pending) {
    target::HostMemoryBatch batch(context_.site);
    if (!batch.ready) {
        // -1 means the host memory could not be used, as opposed to 0 for nothing written.
        // Returning before the symbol check leaves all inputs unchanged.
        return -1;
    }
    // Must come before the loop, which relies on the updated enabled flags and start addresses.
    // The count of valid inputs is not needed here.
    CheckSymbolsLocked(controlId, pending);
    collector_.Clear();
    const std::uint8_t path =
        controlId == 0 ? target::path::kWriteHostAll : target::path::kWriteHost;
    int written = 0;
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            UserInputConfig& c = input.view.config;
            if (!Eligible(c) || !Selected(controlId, c)) {
                continue;
            }
            // Stored even when the write below fails, so the real-time matching follows the
            // current translation anyway.
            input.translated = target::TranslateAddress(batch.data, c.binding.startAddress);
            if (WriteInput(c, batch.data, path, nullptr)) {
                // Only successful writes are collected, and the list is handed over once after the
                // loops, so the sink gets the whole batch together.
                collector_.Add(c.binding.startAddress, c.binding.elementSize);
                ++written;
            }
        }
    }
    if (written > 0) {
        collector_.HandOver(batch.data, context_.sink);
    }
    return written;
}

int InputPane::WriteRemoteLocked(std::uint32_t controlId, Pending& pending) {
    remote::PaneRemoteLink* link = context_.remote;
    if (link == nullptr || !link->CommunicationEnabled()) {
        // A link that is absent or switched off is not an error: the result is 0, and neither the
        // host batch nor the symbol check runs.
        return 0;
    }
    target::HostMemoryBatch batch(context_.site);
    if (!batch.ready) {
        return -1;
    }
    CheckSymbolsLocked(controlId, pending);
    // EnsureAnswering is called only when the monitor is not connected. The symbol check has
    // already run, so its warnings and disabled inputs remain even if the link does not answer.
    if (!link->Monitor().IsConnected() && !link->EnsureAnswering()) {
        return 0;
    }
    int handled = 0;
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            UserInputConfig& c = input.view.config;
            if (!Eligible(c) || !Selected(controlId, c)) {
                continue;
            }
            // WriteVariable holds the monitor's request lock for this one request.
            (void)WriteInput(c, batch.data, target::path::kWriteRemote, &link->Monitor());
            // Counts inputs attempted, not writes that succeeded: with three inputs and one failed
            // write this gives 3, where WriteHostLocked would give 2.
            ++handled;
        }
    }
    return handled;
}

void InputPane::TakeReadValue(Input& input, std::uint64_t raw) {
    UserInputConfig& c = input.view.config;
    c.value = InputValueOf(c.binding, raw);
    // The binding keeps the converted integer, not the raw bits: a float read as 0x40200000 (2.5)
    // leaves 2 in both places.
    c.binding.value = static_cast<std::uint64_t>(c.value);
    if (c.kind == input_code::kComboBox) {
        const auto& items = input.view.comboItems;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The first item with this value is selected. If none matches, the old selection stays
            // although c.value has already changed.
            if (items[i].data == c.value) {
                c.comboSelection = static_cast<std::uint32_t>(i);
                break;
            }
        }
    } else {
        (void)c.FormatValue();  // no text: the field keeps the one it has
    }
}

int InputPane::ReadLocked(bool remote, Pending& pending) {
    remote::PaneRemoteLink* link = context_.remote;
    // The link is tested only for a remote read; later uses of it are also guarded by remote, so a
    // host read works with no link at all.
    if (remote && (link == nullptr || !link->CommunicationEnabled())) {
        return 0;
    }
    target::HostMemoryBatch batch(context_.site);
    if (!batch.ready) {
        return -1;
    }
    CheckSymbolsLocked(0, pending);
    if (remote && !link->Monitor().IsConnected() && !link->EnsureAnswering()) {
        return 0;
    }
    int read = 0;
    for (Group& group : groups_) {
        bool taken = false;
        for (Input& input : group.inputs) {
            UserInputConfig& c = input.view.config;
            if (!Eligible(c) || c.allowRefresh == 0) {
                continue;
            }
            std::uint64_t raw = 0;
            const bool done =
                remote ? ReadInput(c, batch.data, target::path::kReadRemote, &link->Monitor(), raw)
                       : ReadInput(c, batch.data, target::path::kReadHostHalted, nullptr, raw);
            // Only a host read refreshes the translated address; a remote read leaves the one
            // already stored.
            if (!remote) {
                input.translated = target::TranslateAddress(batch.data, c.binding.startAddress);
            }
            if (done) {
                TakeReadValue(input, raw);
                taken = true;
                ++read;
            }
        }
        // The group is shown once, after all its values are in, and not at all when none of its
        // reads succeeded.
        if (taken) {
            ShowGroup(group, 0, pending);
        }
    }
    return read;
}

// Host first, then the link if single changes are transmitted. Both batches check the symbols, and
// Pending::Warn drops the repeated warning. LoadInputs passes 0, which makes this a write of every
// eligible input.
void InputPane::WriteOne(std::uint32_t controlId, Pending& pending) {
    WriteHostLocked(controlId, pending);
    if (TransmitsSingleChanges()) {
        WriteRemoteLocked(controlId, pending);
    }
}

// For callers that do not hold the lock. The mutex is not recursive, so code already inside
// Operate has to call the *Locked form instead, as WriteOne does.
int InputPane::WriteInputs(std::uint32_t controlId) {
    return Operate(Caller::kUi,
                   [&](Pending& pending) { return WriteHostLocked(controlId, pending); });
}

int InputPane::WriteInputsRemote(std::uint32_t controlId) {
    return Operate(Caller::kUi,
                   [&](Pending& pending) { return WriteRemoteLocked(controlId, pending); });
}

int InputPane::ReadInputs() {
    return Operate(Caller::kUi, [&](Pending& pending) { return ReadLocked(false, pending); });
}

int InputPane::ReadInputsRemote() {
    return Operate(Caller::kUi, [&](Pending& pending) { return ReadLocked(true, pending); });
}

// ---- Real time ----------------------------------------------------------------------------

std::vector<host::MemoryItem> InputPane::CollectRealtimeAddresses() {
    const std::lock_guard lock(mutex_);
    std::vector<host::MemoryItem> items;
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            // Cleared for every input, listed or not, to start a new round. ApplyRealtimeValues
            // passes over an input whose flag is set again by the time the values arrive.
            input.changedSinceListed = false;
            const UserInputConfig& c = input.view.config;
            if (Eligible(c) && c.allowRefresh != 0) {
                items.push_back({input.translated, c.binding.elementSize});
            }
        }
    }
    return items;
}

int InputPane::ApplyRealtimeValues(std::int32_t controlId,
                                   std::span<const host::RealtimeBlock> blocks) {
    return Operate(Caller::kWorker, [&](Pending& pending) {
        int updated = 0;
        std::array<bool, kGroupCount> taken{};
        for (const host::RealtimeBlock& block : blocks) {
            // Decoded once per block, since several inputs may watch the same address. Each of
            // them is updated and counted, so the result can exceed the number of blocks.
            const std::uint64_t raw = target::LittleEndianValue(block.data);
            for (Group& group : groups_) {
                for (Input& input : group.inputs) {
                    const UserInputConfig& c = input.view.config;
                    // The address must match exactly: a block starting at 0x100 does not serve an
                    // input at 0x102, even if it is long enough to cover it.
                    if (Eligible(c) && c.allowRefresh != 0 &&
                        (controlId == -1 || static_cast<std::uint32_t>(controlId) == c.controlId) &&
                        input.translated == block.address && !input.changedSinceListed) {
                        TakeReadValue(input, raw);
                        // Groups are numbered from 1, the array from 0.
                        taken[input.group - 1] = true;
                        ++updated;
                    }
                }
            }
        }
        // Each group once, after all its values are in.
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            if (taken[g - 1]) {
                ShowGroup(groups_[g - 1], 0, pending);
            }
        }
        return updated;
    });
}

}  // namespace vimo::inputs
