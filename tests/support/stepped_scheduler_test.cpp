/*
 * Checks a scheduler whose clock moves only when the test calls Advance, which makes timer order
 * and times exact. Timers are known by number, and their callbacks run inside Advance. Tasks
 * posted from other threads wait until RunPosted is called.
 */
#include "vimo/support/stepped_scheduler.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vimo::support {
namespace {

using std::chrono::milliseconds;

// The cycle's timer chains rely on these rules of the stepped clock.
TEST(SteppedSchedulerTest, FiresInOrderOfExpiryIncludingTimersStartedByCallbacks) {
    // FiredTimers() stays empty unless the history is asked for.
    SteppedScheduler scheduler(SteppedScheduler::History::Kept);
    std::vector<int> order;
    scheduler.Start(253, milliseconds(50), [&] {
        order.push_back(253);
        scheduler.Start(255, milliseconds(300), [&] { order.push_back(255); });
    });
    scheduler.Start(250, milliseconds(5000), [&] { order.push_back(250); });
    // Timer 253 fires at 50 and starts 255, which is due at 50 + 300 = 350, counted from the
    // callback's own time and not from the end of the step. Timer 250 has 5000 - 400 = 4600 left;
    // -1 means not running.
    scheduler.Advance(milliseconds(400));
    EXPECT_EQ(order, (std::vector<int>{253, 255}));
    ASSERT_EQ(scheduler.FiredTimers().size(), 2u);
    EXPECT_EQ(scheduler.FiredTimers()[1].atMs, 350);
    EXPECT_EQ(scheduler.NowMs(), 400);
    EXPECT_EQ(scheduler.RemainingMs(250), 4600);
    EXPECT_EQ(scheduler.RemainingMs(253), -1);
}

TEST(SteppedSchedulerTest, EqualExpiriesFireInStartOrder) {
    SteppedScheduler scheduler;
    std::vector<int> order;
    // The higher number starts first, so ordering by number would give 1, 9 and fail.
    scheduler.Start(9, milliseconds(100), [&] { order.push_back(9); });
    scheduler.Start(1, milliseconds(100), [&] { order.push_back(1); });
    scheduler.Advance(milliseconds(100));
    EXPECT_EQ(order, (std::vector<int>{9, 1}));
    // Without a history nothing is kept.
    EXPECT_TRUE(scheduler.FiredTimers().empty());
}

TEST(SteppedSchedulerTest, RestartReplacesAndKillStops) {
    SteppedScheduler scheduler;
    int fired = 0;
    scheduler.Start(250, milliseconds(100), [&] { fired += 1; });
    // The second start discards the expiry at 100, so nothing has fired at 200 and only this
    // callback runs at 300. The amounts 1, 10 and 100 tell which callback ran.
    scheduler.Start(250, milliseconds(300), [&] { fired += 10; });
    scheduler.Advance(milliseconds(200));
    EXPECT_EQ(fired, 0);
    scheduler.Advance(milliseconds(100));
    EXPECT_EQ(fired, 10);
    EXPECT_FALSE(scheduler.IsRunning(250));
    scheduler.Start(252, milliseconds(10), [&] { fired += 100; });
    scheduler.Kill(252);
    EXPECT_FALSE(scheduler.IsRunning(252));
    scheduler.Advance(milliseconds(1000));
    EXPECT_EQ(fired, 10);
}

TEST(SteppedSchedulerTest, PostedTasksFromAnotherThreadRunOnTheSteppingThread) {
    SteppedScheduler scheduler;
    std::thread::id ranOn;
    std::thread worker([&] { scheduler.Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Waiting does not run the task; RunPosted does, on the calling thread. Afterwards the queue
    // is empty, so a wait of zero returns false.
    ASSERT_TRUE(scheduler.WaitForPosted());
    worker.join();
    EXPECT_EQ(scheduler.RunPosted(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(scheduler.WaitForPosted(milliseconds(0)));
}

}  // namespace
}  // namespace vimo::support
