/*
 * Checks that what the simulator remembers of view refreshes and item registrations stays bounded
 * in a long session. The tests drive the notify registry of the fixture's memory object and then
 * compare what f.sim has recorded. The refresh counter goes on past the limit, while the lists of
 * refreshed items and of registrations are held to a fixed length.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace vimo::backends::sim::testing {
namespace {

TEST(SimViewRefreshes, CountsEveryRefreshAndKeepsOnlyTheLastItems) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    auto registry = f.Memory()->GetNotifyRegistry();
    const auto ticks = f.Find("tick_count");
    const vimo::host::MemoryItem item{ticks.address, ticks.size};
    EXPECT_EQ(f.sim.ViewRefreshCount(), 0u);
    EXPECT_EQ(registry->NotifyViews(sink), support::S_FALSE) << "nothing registered";
    EXPECT_EQ(f.sim.ViewRefreshCount(), 0u) << "a refresh without items is not counted";

    // The same item stands twice in one registration and is not merged, so one refresh adds two
    // entries to the list.
    ASSERT_EQ(registry->Register(sink, std::make_shared<TestItems>(
                                           std::vector<vimo::host::MemoryItem>{item, item})),
              support::S_OK);
    ASSERT_EQ(registry->NotifyViews(sink), support::S_OK);
    EXPECT_EQ(f.sim.ViewRefreshCount(), 1u);
    EXPECT_EQ(f.sim.ViewRefreshes().size(), 2u);

    // Two items a refresh: twice as many items as are kept.
    const std::size_t refreshes = Simulator::kViewRefreshesKept;
    // Starts at 1 because one refresh is already counted, so the total ends at exactly
    // kViewRefreshesKept.
    for (std::size_t i = 1; i < refreshes; ++i) {
        ASSERT_EQ(registry->NotifyViews(sink), support::S_OK);
    }
    EXPECT_EQ(f.sim.ViewRefreshCount(), refreshes);
    EXPECT_EQ(f.sim.ViewRefreshes().size(), Simulator::kViewRefreshesKept);
}

TEST(SimItemRegistrations, KeepOnlyTheLastOnesOfALongSession) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    auto registry = f.Memory()->GetNotifyRegistry();
    const auto ticks = f.Find("tick_count");
    const vimo::host::MemoryItem item{ticks.address, ticks.size};
    auto items = std::make_shared<TestItems>(std::vector<vimo::host::MemoryItem>{item});
    // Each pass records a Register and then an Unregister, so twice as many entries are made as
    // are kept. The oldest one kept is a Register only while kItemRegistrationsKept is even.
    for (std::size_t i = 0; i < Simulator::kItemRegistrationsKept; ++i) {
        ASSERT_EQ(registry->Register(sink, items), support::S_OK);
        ASSERT_EQ(registry->Unregister(sink, items), support::S_OK);
    }
    const auto kept = f.sim.ItemRegistrations();
    ASSERT_EQ(kept.size(), Simulator::kItemRegistrationsKept);
    EXPECT_TRUE(kept.front().registered) << "the oldest kept is a Register";
    EXPECT_FALSE(kept.back().registered) << "the newest is the last Unregister";
}

}  // namespace
}  // namespace vimo::backends::sim::testing
