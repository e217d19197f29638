#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "vimo/support/scheduler.h"

namespace vimo::support {

// Timers on a clock that starts at 0 ms and moves only when told: the scheduler of headless
// front ends and of the tests, which step the simulated target and the tool's timers together.
// Advance runs the posted tasks and then every timer that falls due on the way, in the order of
// expiry (start order for equal times), each at its own time, including timers that callbacks
// start. Start, Kill, IsRunning, Advance, RunPosted and the queries on the front end's
// thread; Post and WaitForPosted from any thread.
class SteppedScheduler final : public Scheduler {
  public:
    // Whether FiredTimers keeps every expiry: off by default, since a long headless run would
    // keep them all.
    enum class History { Off, Kept };

    struct Fired {
        TimerId id;
        std::int64_t atMs;
    };

    explicit SteppedScheduler(History history = History::Off) : history_(history) {}

    void Start(TimerId id, Milliseconds delay, std::function<void()> onExpiry) override;
    void Kill(TimerId id) override;
    bool IsRunning(TimerId id) const override;
    void Post(std::function<void()> task) override;

    void Advance(Milliseconds step);
    // Runs the posted tasks and those they post on the calling thread; how many ran.
    std::size_t RunPosted();
    // Blocks until a task is posted and not yet run, at most timeout (a guard against a hung
    // worker, not a pace); false when none came.
    bool WaitForPosted(Milliseconds timeout = Milliseconds(10000));

    std::int64_t NowMs() const { return nowMs_; }
    // Remaining delay of a running timer, -1 when it is not running.
    std::int64_t RemainingMs(TimerId id) const;
    // Every expiry so far, in order; empty unless constructed with History::Kept.
    const std::vector<Fired>& FiredTimers() const { return fired_; }

  private:
    struct Timer {
        std::int64_t dueMs;
        std::uint64_t sequence;
        std::function<void()> onExpiry;
    };

    // The running timer due first at or before limitMs, or end().
    std::map<TimerId, Timer>::iterator NextDue(std::int64_t limitMs);
    void Fire(std::map<TimerId, Timer>::iterator timer);

    std::mutex postMutex_;
    std::condition_variable postedChanged_;
    std::deque<std::function<void()>> posted_;
    std::map<TimerId, Timer> timers_;
    std::vector<Fired> fired_;
    History history_;
    std::int64_t nowMs_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace vimo::support
