// The pane's symbol checks: whether every graph's stored variables still are what they were.

#include <vector>

#include "data_view_pane_frame.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

enum class Outcome { Usable, Changed, Vanished, WatchVanished };

bool SymbolMode(const GraphSettings& s) {
    return (s.Circular() ? s.circular.addressMode : s.addressMode) == kAddressBySymbol;
}

// One variable of a graph as a check sees it: its slot, stored name and the fields that follow
// the binding.
struct CheckedSlot {
    std::size_t slot;
    const std::string& name;
    std::uint32_t& dataSize;
    std::uint32_t& dataRange;
    std::uint32_t& absoluteAddress;
    std::uint32_t* sampleCount;  // null for the tail pointer
};

// The same variable: where it is and what it is (its size in bytes is the graph's own).
bool SameVariable(const target::VariableBinding& a, const target::VariableBinding& b) {
    return a.startAddress == b.startAddress && a.elementSize == b.elementSize &&
           a.storageClass == b.storageClass && a.typeCode == b.typeCode;
}

}  // namespace

GraphHost DataViewPane::Host() const {
    return {context_.catalogue, debugger_.get(), project_.get()};
}

bool DataViewPane::RuntimeWatchLists(const std::string& name, std::uint32_t size) {
    for (const auto& object :
         host::ComponentInterfaces(components_.get(), host::kComponentRealtimeMemory)) {
        const auto watch = host::QueryInterface<host::IRuntimeWatch>(object);
        std::vector<host::RuntimeWatchEntry> entries;
        if (watch == nullptr || support::Failed(watch->GetEntries(entries))) {
            continue;
        }
        for (const host::RuntimeWatchEntry& entry : entries) {
            if (entry.name == name && entry.size == size) {
                return true;
            }
        }
    }
    return false;
}

int DataViewPane::CheckSymbolsLocked(bool withMessages, Pending& pending) {
    const GraphHost host = Host();
    bool changed = false;
    bool vanished = false;
    bool watchVanished = false;
    int usable = 0;
    for (GraphControl& graph : graphs_) {
        GraphSettings& s = graph.settings;
        if (!SymbolMode(s) || s.enabled == 0 || !IsConfigured(s)) {
            // Not checked: the binding describes the array as the settings give it.
            target::VariableBinding& binding = s.sources[kStandardSlot].binding;
            binding.arrayInfo[0] = s.sampleCount;
            binding.totalSize = ElementSizeOf(s.dataSize) * s.sampleCount;
            continue;
        }
        std::vector<CheckedSlot> checks;
        if (s.Circular()) {
            checks.push_back({kCircularSlot, s.circular.symbolName, s.circular.dataSize,
                              s.circular.dataRange, s.circular.absoluteAddress,
                              &s.circular.sampleCount});
            checks.push_back({kTailSlot, s.circular.tailSymbolName, s.circular.tailDataSize,
                              s.circular.tailDataRange, s.circular.tailAbsoluteAddress, nullptr});
        } else {
            checks.push_back({kStandardSlot, s.symbolName, s.dataSize, s.dataRange,
                              s.absoluteAddress, &s.sampleCount});
        }
        // Streaming: the scalar flag or a streaming kind; for a circular graph the flag only.
        const bool streaming = s.scalarSource != 0 || (!s.Circular() && s.Streaming());
        Outcome outcome = Outcome::Usable;
        for (const CheckedSlot& checked : checks) {
            target::VariableBinding& stored = s.sources[checked.slot].binding;
            target::VariableBinding fresh;
            if (!ResolveStoredName(host, checked.name, fresh)) {
                const bool fileRegister =
                    (s.scalarSource != 0 ||
                     (!s.Circular() && s.streamingKind == StreamingKind::DataCapture)) &&
                    stored.startAddress != 0 && IsFileRegisterName(checked.name);
                if (!fileRegister) {
                    outcome = Outcome::Vanished;
                }
                continue;
            }
            std::uint32_t size = checked.dataSize;
            std::uint32_t range = checked.dataRange;
            if (DeriveCodes(fresh, size, range)) {
                checked.dataSize = size;
                checked.dataRange = range;
            }
            if (streaming) {
                if (s.streamingKind == StreamingKind::RuntimeWatch &&
                    !RuntimeWatchLists(
                        checked.name, fresh.totalSize != 0 ? fresh.totalSize : fresh.elementSize)) {
                    outcome = Outcome::WatchVanished;
                }
                // Only a real change marks the panel modified; an unchanged symbol of a loaded
                // panel leaves it as loaded.
                if (!SameVariable(fresh, stored) || checked.absoluteAddress != fresh.startAddress) {
                    s.modified = 1;
                }
                fresh.totalSize = fresh.elementSize * (s.sampleCount != 0 ? s.sampleCount : 1);
                fresh.arrayInfo[0] = s.sampleCount;
                stored = fresh;  // the copy rule keeps the stored watch handle
                checked.absoluteAddress = fresh.startAddress;
            } else if (fresh.storageClass == stored.storageClass &&
                       fresh.typeCode == stored.typeCode &&
                       fresh.elementSize == stored.elementSize) {
                if (fresh.startAddress != stored.startAddress ||
                    fresh.totalSize != stored.totalSize) {
                    stored = fresh;
                    checked.absoluteAddress = fresh.startAddress;
                    if (checked.sampleCount != nullptr && fresh.elementSize != 0) {
                        *checked.sampleCount = fresh.totalSize / fresh.elementSize;
                    }
                    s.modified = 1;
                }
            } else if (outcome == Outcome::Usable) {
                outcome = Outcome::Changed;
            }
            // A failed allocation leaves empty buffers, which the reads pass over.
            (void)AllocateSampleBuffers(host, graph);
        }
        if (outcome == Outcome::Usable) {
            ++usable;
            continue;
        }
        changed = changed || outcome == Outcome::Changed;
        vanished = vanished || outcome == Outcome::Vanished;
        watchVanished = watchVanished || outcome == Outcome::WatchVanished;
        if (withMessages) {
            s.enabled = 0;
            RefreshEnableState(graph, pending);
        }
    }
    if (withMessages) {
        // A pass may check twice (the message, then the pass): each warning still shows once.
        if (changed) {
            pending.MessageOnce(support::LoadText(kTextSymbolPropertiesChanged),
                                support::kCaptionToolName);
        }
        if (vanished) {
            pending.MessageOnce(support::LoadText(kTextSymbolNoLongerAvailable),
                                support::kCaptionToolName);
        }
        if (watchVanished) {
            pending.MessageOnce(support::LoadText(kTextRuntimeWatchSymbolGone),
                                support::kCaptionToolName);
        }
    }
    return usable;
}

}  // namespace vimo::graphs
