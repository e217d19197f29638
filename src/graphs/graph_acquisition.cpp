#include "vimo/graphs/graph_acquisition.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "vimo/target/memory_access.h"
#include "vimo/target/type_decoding.h"

namespace vimo::graphs {
namespace {

// The tail value is a 32-bit number; a wider tail variable gives its low 4 bytes.
constexpr std::uint32_t kTailBytes = 4;

// The array whose bytes a graph plots: the circular array for a circular graph.
std::size_t ArraySlot(const GraphSettings& settings) {
    return settings.Circular() ? kCircularSlot : kStandardSlot;
}

// One request over a target path (the snapshot path has no target).
bool ReadTarget(AcquisitionPass& pass, std::uint32_t address, std::span<std::uint8_t> into) {
    switch (pass.path) {
        case AcquisitionPath::HostMemory: {
            if (pass.memory == nullptr) {
                return false;
            }
            std::uint32_t done = 0;
            return target::ReadMemory(*pass.memory, address, into, &done) && done == into.size();
        }
        case AcquisitionPath::RemoteMonitor: {
            if (pass.monitor == nullptr) {
                return false;
            }
            const remote::MonitorLock lock(*pass.monitor);
            if (!lock.Held()) {
                return false;
            }
            std::uint32_t status = remote::kMonitorStatusOk;
            return pass.monitor->MonitorRead(address, into, status) &&
                   status == remote::kMonitorStatusOk;
        }
        case AcquisitionPath::RealtimeSnapshot:
            break;
    }
    return false;
}

// The snapshot holds the array's bytes from its start on, element by element in the graph's
// element size; bytes past the snapshot stay zero.
bool CopyFromSnapshot(const GraphControl& graph, std::uint32_t address,
                      std::span<std::uint8_t> into) {
    const PlotData& plot = graph.plot;
    if (!plot.snapshotPresent) {
        return false;
    }
    const target::VariableBinding& array =
        graph.settings.sources[ArraySlot(graph.settings)].binding;
    if (address < array.startAddress) {
        return false;
    }
    const std::uint64_t bindingElement = std::max<std::uint32_t>(array.elementSize, 1);
    const std::uint64_t offset = (address - array.startAddress) / bindingElement * plot.elementSize;
    if (offset >= plot.snapshot.size()) {
        return true;
    }
    const std::size_t count = std::min<std::uint64_t>(into.size(), plot.snapshot.size() - offset);
    std::memcpy(into.data(), plot.snapshot.data() + offset, count);
    return true;
}

// Reads byteCount bytes at address into the sample buffer from element firstElement on, cut to
// the buffer: the binding may describe more elements than the buffer holds. A part with nothing
// to read succeeds without a request.
bool ReadPart(GraphControl& graph, AcquisitionPass& pass, std::uint32_t address,
              std::uint64_t firstElement, std::uint64_t byteCount) {
    std::vector<std::uint8_t>& samples = graph.plot.samples;
    const std::uint64_t offset = firstElement * graph.plot.elementSize;
    if (byteCount == 0 || offset >= samples.size()) {
        return true;
    }
    const std::span<std::uint8_t> into(samples.data() + offset,
                                       std::min<std::uint64_t>(byteCount, samples.size() - offset));
    if (pass.path == AcquisitionPath::RealtimeSnapshot) {
        return CopyFromSnapshot(graph, address, into);
    }
    return ReadTarget(pass, address, into);
}

bool ReadTail(GraphControl& graph, AcquisitionPass& pass, bool pointerTail, std::uint32_t& value) {
    value = 0;
    if (pass.path == AcquisitionPath::RealtimeSnapshot) {
        const PlotData& plot = graph.plot;
        // An address is judged against the array's range later, not against the count.
        if (!plot.tailSnapshotPresent || (!pointerTail && plot.tailSnapshot > plot.clippedCount)) {
            return false;
        }
        value = plot.tailSnapshot;
        return true;
    }
    const target::VariableBinding& tail = graph.settings.sources[kTailSlot].binding;
    std::array<std::uint8_t, kTailBytes> bytes{};
    const std::uint32_t width = std::min(tail.elementSize, kTailBytes);
    if (width == 0 || !ReadTarget(pass, tail.startAddress, std::span(bytes.data(), width))) {
        return false;
    }
    for (std::uint32_t i = 0; i < kTailBytes; ++i) {
        value |= std::uint32_t{bytes[i]} << (8 * i);
    }
    return true;
}

// A binding that is already watched (during a run) cannot be opened for a read.
bool OpenWatch(AcquisitionPass& pass, target::VariableBinding& binding) {
    return pass.watch != nullptr && pass.memory != nullptr && binding.watchHandle == 0 &&
           pass.watch->OpenWatchItem(*pass.memory, binding, pass.sink);
}

bool CloseWatch(AcquisitionPass& pass, target::VariableBinding& binding) {
    return pass.watch != nullptr && pass.watch->CloseWatchItem(binding, pass.sink);
}

// Closes the items a circular read opened (tail first); false when a close failed.
bool CloseCircularWatches(GraphControl& graph, AcquisitionPass& pass) {
    if (!pass.openWatchItems) {
        return true;
    }
    const bool tailClosed = CloseWatch(pass, graph.settings.sources[kTailSlot].binding);
    const bool arrayClosed = CloseWatch(pass, graph.settings.sources[kCircularSlot].binding);
    return tailClosed && arrayClosed;
}

}  // namespace

AcquisitionResult ReadStandardArray(GraphControl& graph, AcquisitionPass& pass) {
    graph.plot.ClearForRead();
    target::VariableBinding& array = graph.settings.sources[ArraySlot(graph.settings)].binding;
    if (pass.openWatchItems && !OpenWatch(pass, array)) {
        return {};
    }
    const bool read = ReadPart(graph, pass, array.startAddress, 0, graph.plot.samples.size());
    if (!read) {
        graph.plot.ClearForRead();  // a short read may have delivered some bytes
    }
    graph.plot.dataValid = read;
    if (pass.openWatchItems && !CloseWatch(pass, array)) {
        return {};
    }
    return {.read = read};
}

AcquisitionResult ReadCircularArray(GraphControl& graph, AcquisitionPass& pass) {
    graph.plot.ClearForRead();
    target::VariableBinding& array = graph.settings.sources[kCircularSlot].binding;
    target::VariableBinding& tail = graph.settings.sources[kTailSlot].binding;
    const std::uint64_t start = array.startAddress;
    const std::uint64_t end = start + array.totalSize;
    const std::uint64_t element = array.elementSize;
    if (element == 0 || start == 0 || end > 0xFFFFFFFFu) {
        return {};
    }
    if (pass.openWatchItems) {
        if (!OpenWatch(pass, array)) {
            return {};
        }
        if (!OpenWatch(pass, tail)) {
            (void)CloseWatch(pass, array);  // the read fails whatever the close says
            return {};
        }
    }

    const bool pointerTail = target::IsPointerKind(tail.typeCode);
    std::uint32_t value = 0;
    if (!ReadTail(graph, pass, pointerTail, value)) {
        (void)CloseCircularWatches(graph, pass);  // the read fails whatever the close says
        return {.notice = AcquisitionNotice::TailReadFailed};
    }

    AcquisitionNotice notice = AcquisitionNotice::None;
    bool read = true;
    const std::uint64_t count = array.totalSize / element;
    if (pointerTail) {
        const std::uint64_t p = value;
        if (p < start || p > end) {
            notice = AcquisitionNotice::TailOutOfRange;
        } else {
            read = ReadPart(graph, pass, value, 0, end - p) &&
                   ReadPart(graph, pass, array.startAddress, (end - p) / element, p - start);
        }
    } else if (value >= count) {  // with no whole element every index is out of range
        notice = AcquisitionNotice::TailOutOfRange;
    } else {
        const std::uint64_t i = value;
        read = ReadPart(graph, pass, static_cast<std::uint32_t>(start + i * element), 0,
                        (count - i) * element) &&
               ReadPart(graph, pass, array.startAddress, count - i, i * element);
    }
    if (!read) {
        graph.plot.ClearForRead();                // a short read may have delivered some bytes
        (void)CloseCircularWatches(graph, pass);  // the read fails whatever the close says
        return {.notice = notice};
    }
    graph.plot.dataValid = true;
    return {.read = CloseCircularWatches(graph, pass), .notice = notice};
}

int FillSnapshots(std::span<GraphControl> graphs, std::span<const RealtimeAddresses> addresses,
                  std::int32_t chartFilter, std::span<const host::RealtimeBlock> blocks) {
    ClearSnapshots(graphs);
    const std::size_t graphCount = std::min(graphs.size(), addresses.size());
    int filled = 0;
    for (const host::RealtimeBlock& block : blocks) {
        if (block.address == 0) {
            continue;  // 0 stands for "no block" in the addresses
        }
        for (std::size_t g = 0; g < graphCount; ++g) {
            GraphControl& graph = graphs[g];
            PlotData& plot = graph.plot;
            if ((chartFilter != kEveryChart && graph.chartId != chartFilter) ||
                graph.settings.enabled == 0 || !IsConfigured(graph.settings)) {
                continue;
            }
            if (block.address == addresses[g].array && !plot.snapshotPresent) {
                // The snapshot keeps the whole block: a circular read may take elements past
                // the sample buffer's count from it.
                if (plot.snapshot.size() < block.data.size()) {
                    plot.snapshot.resize(block.data.size(), 0);
                }
                std::copy(block.data.begin(), block.data.end(), plot.snapshot.begin());
                plot.snapshotPresent = true;
                ++filled;
            } else if (graph.settings.Circular() && block.address == addresses[g].tail &&
                       !plot.tailSnapshotPresent) {
                std::uint32_t value = 0;
                const std::size_t width = std::min<std::size_t>(block.data.size(), kTailBytes);
                for (std::size_t i = 0; i < width; ++i) {
                    value |= std::uint32_t{block.data[i]} << (8 * i);
                }
                plot.tailSnapshot = value;
                plot.tailSnapshotPresent = true;
            }
        }
    }
    return filled;
}

void ClearSnapshots(std::span<GraphControl> graphs) {
    for (GraphControl& graph : graphs) {
        std::fill(graph.plot.snapshot.begin(), graph.plot.snapshot.end(), std::uint8_t{0});
        graph.plot.snapshotPresent = false;
        graph.plot.tailSnapshotPresent = false;
        graph.plot.tailSnapshot = 0;
    }
}

}  // namespace vimo::graphs
