/*
 * Drives the circular and standard array readers over fake memory and checks the plotted elements,
 * the validity flag, the notice and the exact requests made. A test builds a fixture, builds a
 * graph whose bindings point at addresses in that memory, and hands both to a reader through a
 * pass that selects host memory, the remote monitor or a real-time snapshot. Host and monitor hold
 * the same bytes, so one set of expected values serves both paths. The host log is shared by setup
 * and readers, so tests that set a tail and then compare requests clear it in between. Snapshot
 * reads work only after the blocks have been distributed to the graphs.
 */
#include "vimo/graphs/graph_acquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_monitor.h"

namespace vimo::graphs {
namespace {

using Lines = std::vector<std::string>;
using Values = std::vector<std::uint16_t>;

constexpr std::uint32_t kRingStart = 0x1000;  // 8 elements of 2 bytes
constexpr std::uint32_t kRingEnd = 0x1010;
constexpr std::uint32_t kTailAddress = 0x1100;
constexpr std::uint32_t kPointerType = 1u << 5;  // derived type 1: a pointer

// Both fakes cover 0x800 up to 0x1800, so 0x2000 lies outside and a 16-byte read at 0x17F8 runs
// over the end. The host must stay declared before the watch items, because members are
// initialized in declaration order and the watch items are built from the host's lists.
struct Fixture {
    fakes::FakeHost host{0x800, 0x1000};
    fakes::FakeMonitor monitor{0x800, 0x1000};
    target::MemorySpaceInfo info;
    target::MemoryWatchItems watch{host.itemLists};
    std::shared_ptr<fakes::FakeEventSink> sink = std::make_shared<fakes::FakeEventSink>("pane");

    Fixture() {
        EXPECT_TRUE(
            OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
                .ok());
        // Element k of the ring holds 0x10 + k.
        for (std::uint8_t k = 0; k < 8; ++k) {
            // The low byte comes first and the high byte is zero, so element 3 at 0x1006 is stored
            // as 13 00 and reads back as 0x13.
            Poke(kRingStart + 2u * k, {static_cast<std::uint8_t>(0x10 + k), 0});
        }
        // Drops whatever the setup logged, so a test that compares the log sees only its own
        // activity.
        host.log->Clear();
    }

    // Writes to both fakes, which keeps the host and monitor paths comparable on the same data.
    void Poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
        host.data->Poke(address, bytes);
        monitor.Poke(address, bytes);
    }
    // Stores four bytes, low byte first, whatever tail size the graph declares. The pointer 0x1006
    // becomes 06 10 00 00, so a 2-byte tail read still yields the full value.
    void PokeTail(std::uint32_t value) {
        Poke(kTailAddress,
             {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
    }

    // The pass points into this fixture, so it must not outlive it. Watch items stay off by
    // default, which keeps their list and registration lines out of the log for tests that look
    // only at reads.
    AcquisitionPass Pass(AcquisitionPath path, bool openWatchItems = false) {
        return {.path = path,
                .memory = &info,
                .monitor = &monitor,
                .openWatchItems = openWatchItems,
                .watch = &watch,
                .sink = sink};
    }

    // The memory requests the host saw.
    Lines Reads() const {
        Lines reads;
        for (const std::string& line : host.log->Lines()) {
            // Matching on ".Read(" keeps the memory requests and skips the Add, Register and
            // Unregister lines of the watch items.
            if (line.find(".Read(") != std::string::npos) {
                reads.push_back(line);
            }
        }
        return reads;
    }
};

GraphControl Graph() {
    GraphControl graph;
    graph.number = 1;
    graph.chartId = 10000;
    graph.settings.graphNumber = 1;
    graph.settings.chartId = 10000;
    graph.settings.enabled = 1;
    graph.settings.title = "Ring";
    return graph;
}

// The sample buffer is sized to match the binding, so a count of 8 gives a 16-byte array and a
// 16-byte buffer that one request can fill.
GraphControl Standard(std::uint32_t address, std::uint32_t count) {
    GraphControl graph = Graph();
    graph.settings.standardConfigured = 1;
    target::VariableBinding& array = graph.settings.sources[kStandardSlot].binding;
    array.startAddress = address;
    array.elementSize = 2;
    array.totalSize = 2 * count;
    EXPECT_TRUE(graph.plot.Allocate(count, 2));
    return graph;
}

// The ring at 0x1000 (8 elements of 2 bytes) with its tail at 0x1100; the buffer holds
// bufferCount elements.
GraphControl Ring(bool pointerTail, std::uint32_t tailSize = 2, std::uint32_t bufferCount = 8) {
    // The array binding always spans 8 elements, while the tail size and the buffer size vary
    // separately. That lets a test declare a tail wider than four bytes, or a buffer too small for
    // the ring.
    GraphControl graph = Graph();
    graph.settings.circularMode = 1;
    graph.settings.circular.configured = 1;
    graph.settings.circular.tailConfigured = 1;
    target::VariableBinding& array = graph.settings.sources[kCircularSlot].binding;
    array.startAddress = kRingStart;
    array.elementSize = 2;
    array.totalSize = kRingEnd - kRingStart;
    target::VariableBinding& tail = graph.settings.sources[kTailSlot].binding;
    tail.startAddress = kTailAddress;
    tail.elementSize = tailSize;
    // The type code alone decides how the tail is understood: as an address for a pointer,
    // otherwise as an element index.
    tail.typeCode = pointerTail ? kPointerType : 0;
    EXPECT_TRUE(graph.plot.Allocate(bufferCount, 2));
    return graph;
}

// Joins byte pairs with the low byte first, so the results do not depend on the byte order of the
// machine running the tests. The shift binds tighter than the OR, so only the second byte is moved
// up.
Values Elements(const PlotData& plot) {
    Values values(plot.samples.size() / 2);
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = static_cast<std::uint16_t>(plot.samples[2 * k] | plot.samples[2 * k + 1] << 8);
    }
    return values;
}

const Values kMemoryOrder{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// The ring unrolled from element 3: elements 3 to 7 up to the end of the array, then 0 to 2 from
// its start.
const Values kFromThree{0x13, 0x14, 0x15, 0x16, 0x17, 0x10, 0x11, 0x12};
// The parentheses matter: this is eight zeroes, whereas braces would give the two values 8 and 0.
const Values kZeroes(8, 0);

struct RingCase {
    const char* what;
    bool pointerTail;
    // An element index or an address, depending on pointerTail.
    std::uint32_t tail;
    Values plotted;
    AcquisitionNotice notice;
    Lines reads;  // the tail's, then one per part
};

// With index 3 the oldest sample is at 0x1000 + 3 * 2 = 0x1006. The first part runs to 0x1010,
// which is 10 bytes, and the second takes the remaining 6 from 0x1000. A tail at the start leaves
// a single 16-byte part. The two tail kinds differ at the upper limit: index 8 is out of range,
// but a pointer equal to the end address is accepted and means the same as the start.
TEST(CircularArray, TheTailNamesTheOldestSampleAndEachPartIsOneRequest) {
    const std::vector<RingCase> cases{
        {"index 3",
         false,
         3,
         kFromThree,
         AcquisitionNotice::None,
         {"data.Read(0x1100,2)", "data.Read(0x1006,10)", "data.Read(0x1000,6)"}},
        {"index 0",
         false,
         0,
         kMemoryOrder,
         AcquisitionNotice::None,
         {"data.Read(0x1100,2)", "data.Read(0x1000,16)"}},
        {"index 8", false, 8, kZeroes, AcquisitionNotice::TailOutOfRange, {"data.Read(0x1100,2)"}},
        {"pointer to element 3",
         true,
         0x1006,
         kFromThree,
         AcquisitionNotice::None,
         {"data.Read(0x1100,2)", "data.Read(0x1006,10)", "data.Read(0x1000,6)"}},
        {"pointer at the end",
         true,
         kRingEnd,
         kMemoryOrder,
         AcquisitionNotice::None,
         {"data.Read(0x1100,2)", "data.Read(0x1000,16)"}},
        {"pointer at the start",
         true,
         kRingStart,
         kMemoryOrder,
         AcquisitionNotice::None,
         {"data.Read(0x1100,2)", "data.Read(0x1000,16)"}},
        {"pointer below the start",
         true,
         kRingStart - 2,
         kZeroes,
         AcquisitionNotice::TailOutOfRange,
         {"data.Read(0x1100,2)"}},
        {"pointer past the end",
         true,
         kRingEnd + 2,
         kZeroes,
         AcquisitionNotice::TailOutOfRange,
         {"data.Read(0x1100,2)"}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.PokeTail(c.tail);
        f.host.log->Clear();
        GraphControl graph = Ring(c.pointerTail);
        AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
        const AcquisitionResult result = ReadCircularArray(graph, pass);
        // An out-of-range tail still counts as a completed read: the plot is zeroed, a notice is
        // given and no array request follows the tail's.
        EXPECT_TRUE(result.read);
        EXPECT_EQ(result.notice, c.notice);
        EXPECT_TRUE(graph.plot.dataValid);  // also after the out-of-range notice
        EXPECT_EQ(Elements(graph.plot), c.plotted);
        EXPECT_EQ(f.Reads(), c.reads);
    }
}

// The address is checked before the tail is fetched, so not even the tail's request appears.
TEST(CircularArray, AnArrayAtAddressZeroFailsWithoutANoticeOrARead) {
    Fixture f;
    GraphControl graph = Ring(false);
    graph.settings.sources[kCircularSlot].binding.startAddress = 0;
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    const AcquisitionResult result = ReadCircularArray(graph, pass);
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.notice, AcquisitionNotice::None);
    EXPECT_FALSE(graph.plot.dataValid);
    EXPECT_TRUE(f.Reads().empty());
}

TEST(CircularArray, AFailedTailReadIsNoticedAndLeavesTheDataInvalid) {
    Fixture f;
    GraphControl graph = Ring(false);
    graph.settings.sources[kTailSlot].binding.startAddress = 0x2000;  // outside the memory
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    const AcquisitionResult result = ReadCircularArray(graph, pass);
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.notice, AcquisitionNotice::TailReadFailed);
    EXPECT_FALSE(graph.plot.dataValid);
    // The host logs a request even when it fails, which shows that the reader stopped after the
    // tail and never asked for the array.
    EXPECT_EQ(f.Reads(), Lines{"data.Read(0x2000,2)"});
}

// The limit of 8 bytes lets the 2-byte tail read through, so the failure falls on the array itself
// and no tail notice is given. The bytes that did arrive must not remain in the plot.
TEST(CircularArray, AFailedPartLeavesAZeroedInvalidPlotWithoutANotice) {
    Fixture f;
    f.PokeTail(3);
    f.host.data->SetShortTransfer(8);  // the first part's 10 bytes come short
    GraphControl graph = Ring(false);
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    const AcquisitionResult result = ReadCircularArray(graph, pass);
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.notice, AcquisitionNotice::None);
    EXPECT_FALSE(graph.plot.dataValid);
    EXPECT_EQ(Elements(graph.plot), kZeroes);
}

TEST(CircularArray, PartsAreCutToTheSampleBuffer) {
    Fixture f;
    f.PokeTail(3);
    f.host.log->Clear();
    // The binding names 8 elements, the buffer holds 4: the second part lies beyond it.
    GraphControl graph = Ring(false, 2, 4);
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    EXPECT_TRUE(ReadCircularArray(graph, pass).read);
    EXPECT_EQ(Elements(graph.plot), (Values{0x13, 0x14, 0x15, 0x16}));
    // The first part would be 10 bytes, but the buffer has room for 8, so the request itself is
    // shortened. Nothing is left for the second part, and no empty request is sent for it.
    EXPECT_EQ(f.Reads(), (Lines{"data.Read(0x1100,2)", "data.Read(0x1006,8)"}));
}

// One byte divided by an element size of 2 gives zero elements, so even index 0 is out of range.
// The tail is still read first, because the range check needs its value.
TEST(CircularArray, AnArrayShorterThanOneElementReadsNothing) {
    Fixture f;
    f.PokeTail(0);
    f.host.log->Clear();
    GraphControl graph = Ring(false);
    graph.settings.sources[kCircularSlot].binding.totalSize = 1;
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    const AcquisitionResult result = ReadCircularArray(graph, pass);
    EXPECT_EQ(result.notice, AcquisitionNotice::TailOutOfRange);
    EXPECT_EQ(Elements(graph.plot), kZeroes);
    EXPECT_EQ(f.Reads(), Lines{"data.Read(0x1100,2)"});
}

TEST(CircularArray, AWideTailReadsItsLowFourBytes) {
    Fixture f;
    f.PokeTail(3);
    // Fills the upper half of the 8-byte tail with ones. If those bytes took part, the index would
    // no longer be 3 and the expected order would not come out.
    f.Poke(kTailAddress + 4, {0xFF, 0xFF, 0xFF, 0xFF});
    f.host.log->Clear();
    GraphControl graph = Ring(false, 8);
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    EXPECT_TRUE(ReadCircularArray(graph, pass).read);
    EXPECT_EQ(Elements(graph.plot), kFromThree);
    EXPECT_EQ(f.Reads().front(), "data.Read(0x1100,4)");
}

// The array's item is opened before the tail's, and they are closed in reverse order after the
// last part has been read. The whole log is compared, so moving a read outside the open items
// fails the test.
TEST(CircularArray, WatchItemsAreOpenDuringTheReadOnly) {
    Fixture f;
    f.PokeTail(3);
    f.host.log->Clear();
    GraphControl graph = Ring(false);
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory, true);
    EXPECT_TRUE(ReadCircularArray(graph, pass).read);
    EXPECT_EQ(
        f.host.log->Lines(),
        (Lines{"list1.Add(0x1000,16)", "data.reg.Register(pane,[0x1000:16])", "list2.Add(0x1100,2)",
               "data.reg.Register(pane,[0x1100:2])", "data.Read(0x1100,2)", "data.Read(0x1006,10)",
               "data.Read(0x1000,6)", "data.reg.Unregister(pane,[0x1100:2])",
               "data.reg.Unregister(pane,[0x1000:16])"}));
    EXPECT_EQ(f.watch.OpenCount(), 0u);
}

// The array's item is opened before the tail's is refused, so the failure path has to close what
// it already opened. The open count of zero checks that, and the empty read list shows that
// nothing was fetched.
TEST(CircularArray, ATailAlreadyWatchedFailsTheReadAndClosesTheArraysItem) {
    Fixture f;
    GraphControl graph = Ring(false);
    graph.settings.sources[kTailSlot].binding.watchHandle = 99;  // watched during the run
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory, true);
    EXPECT_FALSE(ReadCircularArray(graph, pass).read);
    EXPECT_TRUE(f.Reads().empty());
    EXPECT_EQ(f.watch.OpenCount(), 0u);
    EXPECT_FALSE(graph.plot.dataValid);
}

TEST(StandardArray, OneRequestFillsTheBufferAndMarksItValid) {
    Fixture f;
    GraphControl graph = Standard(kRingStart, 8);
    // A leftover path from an earlier import. A successful read must clear it, since the samples
    // now come from memory.
    graph.plot.header.importPath = "old.vimoplot";
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
    const AcquisitionResult result = ReadStandardArray(graph, pass);
    EXPECT_TRUE(result.read);
    EXPECT_EQ(result.notice, AcquisitionNotice::None);
    EXPECT_TRUE(graph.plot.dataValid);
    EXPECT_TRUE(graph.plot.header.importPath.empty());
    EXPECT_EQ(Elements(graph.plot), kMemoryOrder);
    EXPECT_EQ(f.Reads(), Lines{"data.Read(0x1000,16)"});
}

// The second case starts inside the memory, but its 16 bytes end at 0x1808, past the limit of
// 0x1800. Neither case may keep a partial result.
TEST(StandardArray, AFailedReadLeavesAZeroedInvalidPlotAndNoNotice) {
    struct Case {
        const char* what;
        std::uint32_t address;
        std::uint32_t shortTransfer;
    };
    const std::vector<Case> cases{{"short transfer", kRingStart, 6},
                                  {"outside the memory", 0x17F8, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.host.data->SetShortTransfer(c.shortTransfer);
        GraphControl graph = Standard(c.address, 8);
        // Starts out valid, so the later check proves that a failed read clears the flag and does
        // not just leave it untouched.
        graph.plot.dataValid = true;
        AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory);
        const AcquisitionResult result = ReadStandardArray(graph, pass);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.notice, AcquisitionNotice::None);
        EXPECT_FALSE(graph.plot.dataValid);
        EXPECT_EQ(Elements(graph.plot), kZeroes);
    }
}

TEST(StandardArray, AWatchedArrayIsNotRead) {
    Fixture f;
    GraphControl graph = Standard(kRingStart, 8);
    graph.settings.sources[kStandardSlot].binding.watchHandle = 7;
    AcquisitionPass pass = f.Pass(AcquisitionPath::HostMemory, true);
    EXPECT_FALSE(ReadStandardArray(graph, pass).read);
    // The whole log is empty, so the refusal comes before a watch item is added as well as before
    // the read.
    EXPECT_TRUE(f.host.log->Lines().empty());
    EXPECT_FALSE(graph.plot.dataValid);
}

// The counts add up across the steps. The ring takes three transfers, one for the tail and two for
// the parts, and the standard array takes the fourth. Each transfer has its own lock and unlock.
TEST(RemoteMonitor, EveryRequestIsLockedAndAStatusWordFailsIt) {
    Fixture f;
    f.PokeTail(3);
    GraphControl ring = Ring(false);
    AcquisitionPass pass = f.Pass(AcquisitionPath::RemoteMonitor);
    EXPECT_TRUE(ReadCircularArray(ring, pass).read);
    EXPECT_EQ(Elements(ring.plot), kFromThree);
    EXPECT_EQ(f.monitor.Transfers(), 3);
    EXPECT_EQ(f.monitor.Locks(), 3);
    EXPECT_EQ(f.monitor.Unlocks(), 3);
    EXPECT_EQ(f.monitor.UnlockedTransfers(), 0);
    // The monitor path must not fall back on host memory, which holds the same bytes and would
    // hide the mistake.
    EXPECT_TRUE(f.Reads().empty());

    GraphControl standard = Standard(kRingStart, 8);
    EXPECT_TRUE(ReadStandardArray(standard, pass).read);
    EXPECT_EQ(Elements(standard.plot), kMemoryOrder);
    EXPECT_EQ(f.monitor.Locks(), 4);

    f.monitor.SetStatus(remote::kMonitorReadFailed);
    EXPECT_FALSE(ReadStandardArray(standard, pass).read);
    EXPECT_FALSE(standard.plot.dataValid);
    // The fifth request fails on its status but still gives the lock back, so unlocks keep pace
    // with locks.
    EXPECT_EQ(f.monitor.Unlocks(), 5);

    f.monitor.SetStatus(remote::kMonitorStatusOk);
    f.monitor.SetLockAvailable(false);
    EXPECT_FALSE(ReadStandardArray(standard, pass).read);
    EXPECT_EQ(f.monitor.Transfers(), 5);  // no request without the lock
}

// One real-time read: the ring's 16 bytes and its tail's bytes.
std::vector<host::RealtimeBlock> RingBlocks(std::vector<std::uint8_t> tailBytes) {
    std::vector<std::uint8_t> ring;
    for (std::uint8_t k = 0; k < 8; ++k) {
        ring.push_back(static_cast<std::uint8_t>(0x10 + k));
        ring.push_back(0);
    }
    return {{.address = kRingStart, .data = ring},
            {.address = kTailAddress, .data = std::move(tailBytes)}};
}

// The snapshot path reports a bad index differently from the host path. Index 9 in a ring of 8
// fails the read with TailReadFailed, while a pointer below the start, FE 0F or 0x0FFE, still
// counts as read and gives TailOutOfRange.
TEST(RealtimeSnapshot, ARingIsReadFromItsSnapshotWithAnIndexOrAPointerTail) {
    struct Case {
        const char* what;
        bool pointerTail;
        std::vector<std::uint8_t> tailBytes;
        bool read;
        AcquisitionNotice notice;
        Values plotted;
    };
    const std::vector<Case> cases{
        {"index 3", false, {3, 0}, true, AcquisitionNotice::None, kFromThree},
        {"index past the clipped count",
         false,
         {9, 0},
         false,
         AcquisitionNotice::TailReadFailed,
         kZeroes},
        {"pointer to element 3",
         true,
         {0x06, 0x10, 0, 0},
         true,
         AcquisitionNotice::None,
         kFromThree},
        {"pointer below the start",
         true,
         {0xFE, 0x0F, 0, 0},
         true,
         AcquisitionNotice::TailOutOfRange,
         kZeroes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::vector<GraphControl> graphs{Ring(c.pointerTail)};
        const std::vector<RealtimeAddresses> addresses{{kRingStart, kTailAddress}};
        // Must run before the read, which takes both the tail and the samples from what is stored
        // here. The result counts the graphs that were filled.
        EXPECT_EQ(FillSnapshots(graphs, addresses, kEveryChart, RingBlocks(c.tailBytes)), 1);
        AcquisitionPass pass = f.Pass(AcquisitionPath::RealtimeSnapshot);
        const AcquisitionResult result = ReadCircularArray(graphs[0], pass);
        EXPECT_EQ(result.read, c.read);
        EXPECT_EQ(result.notice, c.notice);
        EXPECT_EQ(Elements(graphs[0].plot), c.plotted);
        EXPECT_TRUE(f.host.log->Lines().empty());
    }
}

// No snapshot is filled in, although the fake memory does hold data at this address. A fallback to
// host memory would therefore succeed and fail this test.
TEST(RealtimeSnapshot, AStandardArrayWithoutASnapshotFails) {
    Fixture f;
    GraphControl graph = Standard(kRingStart, 8);
    AcquisitionPass pass = f.Pass(AcquisitionPath::RealtimeSnapshot);
    EXPECT_FALSE(ReadStandardArray(graph, pass).read);
    EXPECT_FALSE(graph.plot.dataValid);
}

// The addresses are matched to the graphs by position. Graphs 2 and 3 have the same address as
// graph 0, so only being disabled or unconfigured keeps the block from them.
TEST(FillSnapshots, BlocksGoToTheMatchingEnabledConfiguredGraphs) {
    std::vector<GraphControl> graphs{Standard(0x900, 4), Ring(false), Standard(0x900, 4),
                                     Standard(0x900, 4)};
    graphs[1].number = 2;
    graphs[1].chartId = 10001;
    graphs[2].settings.enabled = 0;
    graphs[3].settings.standardConfigured = 0;
    for (GraphControl& graph : graphs) {
        // Puts stale content in every graph, so the checks below also show that skipped graphs are
        // cleared.
        graph.plot.snapshot[0] = 0xEE;  // cleared first
        graph.plot.snapshotPresent = true;
    }
    const std::vector<RealtimeAddresses> addresses{
        {0x900, 0}, {kRingStart, kTailAddress}, {0x900, 0}, {0x900, 0}};
    std::vector<host::RealtimeBlock> blocks = RingBlocks({0x05});  // a 1-byte tail block
    blocks.push_back({.address = 0x900, .data = {1, 2, 3}});       // shorter than the buffer

    EXPECT_EQ(FillSnapshots(graphs, addresses, kEveryChart, blocks), 2);
    // Three bytes arrive for an 8-byte buffer. The rest stays zero, and the snapshot still counts
    // as present.
    EXPECT_EQ(graphs[0].plot.snapshot, (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(graphs[0].plot.snapshotPresent);
    // Only the ring block is compared, so the empty tail passed here has no effect.
    EXPECT_EQ(graphs[1].plot.snapshot, RingBlocks({})[0].data);
    EXPECT_TRUE(graphs[1].plot.tailSnapshotPresent);
    EXPECT_EQ(graphs[1].plot.tailSnapshot, 5u);
    for (std::size_t g : {2u, 3u}) {
        EXPECT_FALSE(graphs[g].plot.snapshotPresent);
        EXPECT_EQ(graphs[g].plot.snapshot[0], 0);
    }

    // The filter names graph 2 only; a 2-byte tail block is zero-extended.
    blocks[1].data = {0x34, 0x12};
    EXPECT_EQ(FillSnapshots(graphs, addresses, 10001, blocks), 1);
    // Graph 0 was filled by the previous call and is now excluded by the filter. It loses its
    // snapshot, because clearing covers all graphs and not just those that match.
    EXPECT_FALSE(graphs[0].plot.snapshotPresent);
    EXPECT_EQ(graphs[0].plot.snapshot[0], 0);
    EXPECT_EQ(graphs[1].plot.tailSnapshot, 0x1234u);

    ClearSnapshots(graphs);
    EXPECT_FALSE(graphs[1].plot.snapshotPresent);
    EXPECT_FALSE(graphs[1].plot.tailSnapshotPresent);
    // Clearing wipes the bytes as well as the flags, so old samples cannot reappear.
    EXPECT_TRUE(std::all_of(graphs[1].plot.snapshot.begin(), graphs[1].plot.snapshot.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace vimo::graphs
