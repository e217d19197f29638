#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vimo/graphs/graph_control.h"
#include "vimo/host/events.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/remote/monitor_memory.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/memory_watch.h"

namespace vimo::graphs {

// The road an acquisition's bytes travel (the numbers the callers pass).
enum class AcquisitionPath : std::uint8_t {
    HostMemory = 255,        // the host debugger's memory, target halted
    RemoteMonitor = 254,     // the monitor over the serial link, locked per read
    RealtimeSnapshot = 253,  // the graph's snapshot of the last real-time read
};

// What one acquisition pass reads with, on the caller's thread. The objects behind the pointers
// outlive the pass; null ones make their path's reads fail.
struct AcquisitionPass {
    AcquisitionPath path = AcquisitionPath::HostMemory;
    target::MemorySpaceInfo* memory = nullptr;  // the data memory, opened for the pass
    remote::IMonitorMemory* monitor = nullptr;
    // With openWatchItems (host reads) each array is registered as a watch item for the time of
    // its read, and the read fails when that cannot be done.
    bool openWatchItems = false;
    target::MemoryWatchItems* watch = nullptr;
    std::shared_ptr<host::IEventSink> sink;
};

// What a read wants the user told (with the graph's title after one blank, caption "Dynamic
// Data View"); the caller shows it once the pane's lock is released.
enum class AcquisitionNotice {
    None,
    TailReadFailed,  // "An error has occured while attempting to read the memory location..."
    TailOutOfRange,  // "An out of range condition (value outside array address range)..."
};

struct AcquisitionResult {
    bool read = false;  // the graph's read succeeded
    AcquisitionNotice notice = AcquisitionNotice::None;
};

// Reads the standard array into the sample buffer (one request). The data are valid only when
// the read succeeded; a failed read leaves the zeroed buffer and is not reported.
AcquisitionResult ReadStandardArray(GraphControl& graph, AcquisitionPass& pass);

// Reads the circular array in time order: the element the tail designates (an index, or an
// address for a pointer-typed tail) comes first, as the oldest sample; at most two requests.
// Never reads or copies past the sample buffer.
AcquisitionResult ReadCircularArray(GraphControl& graph, AcquisitionPass& pass);

// The translated addresses a graph's real-time read list named (0: none), as noted when the list
// was made, so that the worker matches blocks without asking the host.
struct RealtimeAddresses {
    std::uint32_t array = 0;
    std::uint32_t tail = 0;
};

// Copies the blocks of one real-time read into the snapshot buffers of the graphs matching the
// chart filter (kEveryChart: all) that are enabled and configured, after clearing every
// snapshot; a tail block gives its first 32-bit value (fewer bytes: those, zero-extended).
// addresses holds one entry per graph. Returns the number of graphs filled.
int FillSnapshots(std::span<GraphControl> graphs, std::span<const RealtimeAddresses> addresses,
                  std::int32_t chartFilter, std::span<const host::RealtimeBlock> blocks);

// Zeroes every snapshot buffer and clears the snapshot flags.
void ClearSnapshots(std::span<GraphControl> graphs);

}  // namespace vimo::graphs
