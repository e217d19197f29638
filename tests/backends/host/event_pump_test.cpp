/*
 * Checks the pump's two task queues: one runs on a thread of the pump's own, the other runs when
 * the caller pumps it. The tests cover thread identity, order, chains that hop between the queues,
 * behaviour after Stop, and destruction of the pump from inside its own task.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "vimo/backends/host/event_pump.h"

namespace vimo::backends::host {
namespace {

TEST(EventPump, UserInterfaceTasksRunOnThePumpingThreadAndEventTasksOnTheirOwn) {
    EventPump pump;
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id uiThread, eventThread;
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the tasks run after the loop has ended.
        pump.PostToUi([&, i] {
            std::lock_guard lock(mutex);
            uiThread = std::this_thread::get_id();
            order.push_back(i);
        });
    }
    pump.PostToEventThread([&] {
        std::lock_guard lock(mutex);
        eventThread = std::this_thread::get_id();
    });
    pump.WaitEventThreadIdle();
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());  // nothing runs on the user-interface queue until pumped
        EXPECT_NE(eventThread, std::this_thread::get_id());
        // A default id means that no task stored one; without this check the comparison above
        // would pass even if the task had not run.
        EXPECT_NE(eventThread, std::thread::id{});
    }
    EXPECT_EQ(pump.PumpUi(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(uiThread, std::this_thread::get_id());
    EXPECT_EQ(pump.PumpUi(), 0u);
}

TEST(EventPump, SettleRunsChainsAcrossBothQueues) {
    EventPump pump;
    std::atomic<int> steps{0};
    pump.PostToEventThread([&] {
        ++steps;
        pump.PostToUi([&] {
            ++steps;
            pump.PostToEventThread([&] {
                ++steps;
                pump.PostToUi([&] { ++steps; });
            });
        });
    });
    // The chain goes event, UI, event, UI. A single pass over the two queues would stop at 2
    // steps, so Settle has to go back for work posted meanwhile.
    pump.Settle();
    EXPECT_EQ(steps.load(), 4);
}

TEST(EventPump, TheWakeupIsCalledForEveryUiPostAndPostsAfterStopAreDropped) {
    EventPump pump;
    int wakeups = 0;
    pump.SetUiWakeup([&] { ++wakeups; });
    pump.PostToUi([] {});
    pump.PostToUi([] {});
    EXPECT_EQ(wakeups, 2);
    pump.Stop();
    bool ran = false;
    pump.PostToUi([&] { ran = true; });
    pump.PostToEventThread([&] { ran = true; });
    EXPECT_EQ(pump.PumpUi(), 0u);
    pump.WaitEventThreadIdle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(wakeups, 2);
}

// A target the host let go while one of its deliveries ran is destroyed by that delivery, and
// with it the pump it held last: the event thread cannot join itself, so it ends after the task.
TEST(EventPump, ATaskMayReleaseThePumpsLastOwner) {
    auto pump = std::make_shared<EventPump>();
    EventPump* raw = pump.get();
    std::mutex mutex;
    std::condition_variable done;
    bool released = false;
    // Moving pump into the task leaves the test without a reference, so the post goes through raw,
    // which must not be used afterwards. The lambda is mutable because reset() changes its
    // captured owner.
    raw->PostToEventThread([owner = std::move(pump), &mutex, &done, &released]() mutable {
        owner.reset();
        std::lock_guard lock(mutex);
        released = true;
        // Notifying under the lock keeps the test from returning and destroying done while the
        // task still uses it.
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return released; }));
}

}  // namespace
}  // namespace vimo::backends::host
