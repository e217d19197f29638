/*
 * Checks how memory ranges are registered with the host's notify registry for an event sink, and
 * how the registration surrounds a write. The fake host logs its calls as text, and the tests
 * compare that log, so the order of calls is pinned as well as the calls themselves. A watch item
 * passes from an item list into the registry and back out, and the binding's watchHandle stands
 * for it in between. The batch collector takes the same path with several ranges in a single
 * registration.
 */
#include "vimo/target/memory_watch.h"

#include <gtest/gtest.h>

#include "vimo/fakes/fake_host.h"
#include "vimo/target/memory_access.h"

namespace vimo::target {
namespace {

using fakes::FakeEventSink;
using fakes::FakeHost;
using Lines = std::vector<std::string>;

// The watch takes host.itemLists in its initialiser, so host has to stay declared before it. The
// memory starts at 0x800 and is 0x800 bytes long, which makes 0xFFF its last address.
struct Fixture {
    FakeHost host{0x800, 0x800};
    MemorySpaceInfo info;
    std::shared_ptr<FakeEventSink> sink = std::make_shared<FakeEventSink>("pane");
    MemoryWatchItems watch{host.itemLists};

    Fixture() { Reopen(); }
    // Fills the same info again. A test that changes a device property calls this afterwards, so
    // that the space is opened on the changed device.
    void Reopen() {
        EXPECT_TRUE(
            OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
                .ok());
        // Calls logged while the space is opened would otherwise come first in the expected lines.
        host.log->Clear();
    }
};

// With total left at 0 the element size is the length of the range: size 2 is logged as (0x900,2),
// while size 2 with total 8 is logged as (0x900,8).
VariableBinding Variable(std::uint32_t address, std::uint32_t size, std::uint32_t total = 0) {
    VariableBinding binding;
    binding.startAddress = address;
    binding.elementSize = size;
    binding.totalSize = total;
    return binding;
}

TEST(MemoryWatch, AWatchItemIsRegisteredUntilItIsClosed) {
    Fixture f;
    VariableBinding binding = Variable(0x900, 2, 8);
    ASSERT_TRUE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    EXPECT_NE(binding.watchHandle, 0u);
    EXPECT_EQ(f.host.log->Lines(),
              (Lines{"list1.Add(0x900,8)", "data.reg.Register(pane,[0x900:8])"}));
    EXPECT_EQ(f.host.dataRegistry->Registrations().size(), 1u);
    EXPECT_EQ(fakes::DescribeItems(f.watch.Items(binding.watchHandle).get()), "[0x900:8]");

    // A working copy does not hold the item, so it cannot close it.
    VariableBinding copy = binding;
    EXPECT_EQ(copy.watchHandle, 0u);
    EXPECT_FALSE(f.watch.CloseWatchItem(copy, f.sink));

    EXPECT_TRUE(f.watch.CloseWatchItem(binding, f.sink));
    EXPECT_EQ(binding.watchHandle, 0u);
    EXPECT_TRUE(f.host.dataRegistry->Registrations().empty());
    EXPECT_EQ(f.watch.OpenCount(), 0u);
    EXPECT_EQ(f.host.itemLists->Alive(), 0);
    // The handle is already 0 after the first close, so a second close finds nothing and reports
    // false.
    EXPECT_FALSE(f.watch.CloseWatchItem(binding, f.sink));
}

TEST(MemoryWatch, ReopeningReleasesTheItemHeldBefore) {
    Fixture f;
    VariableBinding binding = Variable(0x900, 2);
    ASSERT_TRUE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    const std::uint32_t first = binding.watchHandle;
    // The address changes while the old item is still held. The release must therefore go by the
    // handle: the log shows 0x900 being unregistered, not 0x904.
    binding.startAddress = 0x904;
    ASSERT_TRUE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    EXPECT_NE(binding.watchHandle, first);
    EXPECT_EQ(f.watch.Items(first), nullptr);
    EXPECT_EQ(f.host.log->Lines(),
              (Lines{"list1.Add(0x900,2)", "data.reg.Register(pane,[0x900:2])",
                     "data.reg.Unregister(pane,[0x900:2])", "list2.Add(0x904,2)",
                     "data.reg.Register(pane,[0x904:2])"}));
    EXPECT_EQ(f.watch.OpenCount(), 1u);
    EXPECT_EQ(f.host.itemLists->Alive(), 1);
}

struct RefusedCase {
    const char* what;
    std::uint32_t address;
    std::uint32_t total;
};

// The cases sit one step outside the limits: 0x7FF is just below the start 0x800, 0x1000 is just
// past the last byte 0xFFF, and a length of 0x801 is one byte more than the memory holds.
TEST(MemoryWatch, ItemsOutsideTheMemoryAreNotRegistered) {
    const RefusedCase cases[] = {
        {"below the memory", 0x7FF, 0},
        {"beyond the end", 0x1000, 0},
        {"larger than the memory", 0x800, 0x801},
    };
    for (const RefusedCase& c : cases) {
        Fixture f;
        VariableBinding binding = Variable(c.address, 2, c.total);
        EXPECT_FALSE(f.watch.OpenWatchItem(f.info, binding, f.sink)) << c.what;
        EXPECT_EQ(binding.watchHandle, 0u) << c.what;
        // An empty log means the range is checked before a list is filled or the registry is
        // called.
        EXPECT_TRUE(f.host.log->Lines().empty()) << c.what;
    }
}

// Takes away what an open depends on, one after another: the item list, the registration, the
// registry, the list factory and at last the memory space. The handle and open count are checked
// after the first two refusals.
TEST(MemoryWatch, MissingOrRefusingHostObjectsLeaveNothingRegistered) {
    Fixture f;
    VariableBinding binding = Variable(0x900, 2);
    f.host.itemLists->Fail(true);
    EXPECT_FALSE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    f.host.itemLists->Fail(false);
    f.host.dataRegistry->FailRegister(true);
    EXPECT_FALSE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    EXPECT_EQ(binding.watchHandle, 0u);
    EXPECT_EQ(f.watch.OpenCount(), 0u);

    f.host.data->SetNotifyRegistry(nullptr);
    EXPECT_FALSE(f.watch.OpenWatchItem(f.info, binding, f.sink));
    MemoryWatchItems noFactory(nullptr);
    f.host.data->SetNotifyRegistry(f.host.dataRegistry);
    EXPECT_FALSE(noFactory.OpenWatchItem(f.info, binding, f.sink));
    CloseMemorySpace(f.info);
    EXPECT_FALSE(f.watch.OpenWatchItem(f.info, binding, f.sink));
}

TEST(MemoryWatch, AWrappedWriteHandsItsItemOverBeforeAndAfterTheWrite) {
    Fixture f;
    VariableBinding binding = Variable(0x900, 1);
    binding.value = 0x8;
    // The mask covers a single bit of the byte, so the write needs the data.Read seen in the log,
    // which comes after the first notification and before the write.
    binding.bitMask = 0x8;
    EXPECT_TRUE(f.watch.WriteWatchedVariable(f.info, binding, f.sink, path::kWriteHost, true));
    EXPECT_EQ(f.host.log->Lines(),
              (Lines{"list1.Add(0x900,1)", "data.reg.Register(pane,[0x900:1])",
                     "data.reg.NotifyViews(pane)", "data.Read(0x900,1)", "data.Write(0x900,1)",
                     "data.reg.NotifyViews(pane)", "data.reg.Unregister(pane,[0x900:1])"}));
    EXPECT_EQ(binding.watchHandle, 0u);
    EXPECT_EQ(f.host.data->At(0x900), 0x8);
    EXPECT_EQ(f.host.itemLists->Alive(), 0);
}

// The binding is already watched and then made too large to open again. The write still succeeds
// on both classes; class 3 notifies the views once before it, and class 7 goes straight to the
// write.
TEST(MemoryWatch, AFailedOpenSkipsTheHandOverOnlyOnDeviceClassSeven) {
    for (const std::uint32_t deviceClass : {3u, 7u}) {
        Fixture f;
        f.host.device->properties[0x43] = deviceClass;
        // The class was changed after the fixture had opened the space, so it is opened again.
        f.Reopen();
        VariableBinding binding = Variable(0x900, 2);
        ASSERT_TRUE(f.watch.OpenWatchItem(f.info, binding, f.sink));  // watched, as during run
        // 0x1000 bytes exceed the 0x800 bytes of the memory, so the range check refuses the open.
        binding.totalSize = 0x1000;                                   // too large to open again
        f.host.log->Clear();
        EXPECT_TRUE(f.watch.WriteWatchedVariable(f.info, binding, f.sink, path::kWriteHost, false));
        const Lines expected = deviceClass == 7
                                   ? Lines{"data.Write(0x900,2)"}
                                   : Lines{"data.reg.NotifyViews(pane)", "data.Write(0x900,2)"};
        EXPECT_EQ(f.host.log->Lines(), expected) << deviceClass;
        EXPECT_NE(binding.watchHandle, 0u);  // the run's item stays open
    }
}

TEST(MemoryWatch, TheBatchCollectorHandsTheWrittenRangesOverOnce) {
    Fixture f;
    MemoryBatchCollector collector(f.host.itemLists);
    ASSERT_TRUE(collector.Available());
    f.host.log->Clear();
    collector.Clear();
    // With no range added, HandOver returns false and leaves no line in the log.
    EXPECT_FALSE(collector.HandOver(f.info, f.sink));  // nothing written
    collector.Add(0x900, 2);
    collector.Add(0x904, 4);
    EXPECT_EQ(collector.Count(), 2u);
    // Both ranges go into one registration. Two ranges give two notifications, here to the same
    // registry.
    EXPECT_TRUE(collector.HandOver(f.info, f.sink));
    EXPECT_EQ(f.host.log->Lines(),
              (Lines{"list1.Clear()", "list1.Add(0x900,2)", "list1.Add(0x904,4)",
                     "data.reg.Register(pane,[0x900:2,0x904:4])", "data.reg.NotifyViews(pane)",
                     "data.reg.NotifyViews(pane)", "data.reg.Unregister(pane,[0x900:2,0x904:4])"}));
    EXPECT_TRUE(f.host.dataRegistry->Registrations().empty());

    collector.Clear();
    EXPECT_EQ(collector.Count(), 0u);
    EXPECT_EQ(f.host.itemLists->Created(), 1);  // created once, reused
}

// The registration is made once, at the data space's registry, with both ranges in it. The
// notifications go to the region that holds the range: 0xA0000010 reaches the lower one and
// 0xA0002000 the upper one.
TEST(MemoryWatch, HandingOverFollowsEachItemsRegion) {
    FakeHost host(0, 0x800);
    host.MakeSegmented(0xA0000000, 0x1000, 0x8000, 0x80FF, 0, 0x8000);
    MemorySpaceInfo info;
    ASSERT_TRUE(
        OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
            .ok());
    auto sink = std::make_shared<FakeEventSink>("pane");
    MemoryBatchCollector collector(host.itemLists);
    collector.Add(0xA0000010, 2);
    collector.Add(0xA0002000, 2);
    host.log->Clear();
    EXPECT_TRUE(collector.HandOver(info, sink));
    EXPECT_EQ(host.log->Lines(),
              (Lines{"data.reg.Register(pane,[0xA0000010:2,0xA0002000:2])",
                     "lower.reg.NotifyViews(pane)", "upper.reg.NotifyViews(pane)",
                     "data.reg.Unregister(pane,[0xA0000010:2,0xA0002000:2])"}));
}

TEST(MemoryWatch, ACollectorWithoutHostListDoesNothing) {
    Fixture f;
    // Refusal has to be set before the collector is built, because the constructor is what asks
    // for the list.
    f.host.itemLists->Fail(true);
    MemoryBatchCollector collector(f.host.itemLists);
    EXPECT_FALSE(collector.Available());
    collector.Clear();
    collector.Add(0x900, 2);
    EXPECT_EQ(collector.Count(), 0u);
    EXPECT_FALSE(collector.HandOver(f.info, f.sink));
    MemoryBatchCollector none(nullptr);
    EXPECT_FALSE(none.HandOver(f.info, f.sink));
    EXPECT_TRUE(f.host.log->Lines().empty());
}

}  // namespace
}  // namespace vimo::target
