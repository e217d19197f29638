#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "vimo/support/scheduler.h"

namespace vimo::fakes {

// Timers on a stepped clock that starts at 0 ms. Advance moves the clock and runs every timer
// that falls due on the way, in order of their expiry (by start order for equal times), each at
// its own time, including timers that callbacks start. Posted tasks run when the test calls
// RunPosted (Advance and RunNext run them first). Timers: test thread only; Post: any thread.
class FakeScheduler : public support::Scheduler {
  public:
    struct Fired {
        support::TimerId id;
        std::int64_t atMs;
    };

    void Start(support::TimerId id, Milliseconds delay, std::function<void()> onExpiry) override;
    void Kill(support::TimerId id) override;
    bool IsRunning(support::TimerId id) const override;

    void Post(std::function<void()> task) override;

    // Runs the posted tasks, and those they post, on the calling thread; returns how many ran.
    std::size_t RunPosted();
    // Blocks until a task is posted and not yet run, at most timeout (a guard against a hung
    // test, not a pace); false when none came.
    bool WaitForPosted(Milliseconds timeout = Milliseconds(10000));

    void Advance(Milliseconds step);
    // Advances to the next expiry and runs what is due then; false when no timer runs.
    bool RunNext();
    std::int64_t NowMs() const { return nowMs_; }
    // Remaining delay of a running timer, -1 when it is not running.
    std::int64_t RemainingMs(support::TimerId id) const;
    // Every expiry so far, in order.
    const std::vector<Fired>& FiredTimers() const { return fired_; }

  private:
    struct Timer {
        std::int64_t dueMs;
        std::uint64_t sequence;
        std::function<void()> onExpiry;
    };

    // The running timer due first at or before limitMs, or end().
    std::map<support::TimerId, Timer>::iterator NextDue(std::int64_t limitMs);
    void Fire(std::map<support::TimerId, Timer>::iterator timer);

    std::mutex postMutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> postedTasks_;

    std::map<support::TimerId, Timer> timers_;
    std::vector<Fired> fired_;
    std::int64_t nowMs_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace vimo::fakes
