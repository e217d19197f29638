#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "vimo/support/scheduler.h"

namespace vimo::support {

// Timers on a clock that moves only when told: the scheduler of headless front ends, which
// step the simulated target and the tool's timers together. Advance runs the posted tasks and
// then every timer that falls due on the way, in the order of expiry (start order for equal
// times), each at its own time, including timers that callbacks start. Start, Kill, IsRunning
// and Advance on the front end's thread; Post from any thread.
class SteppedScheduler final : public Scheduler {
  public:
    void Start(TimerId id, Milliseconds delay, std::function<void()> onExpiry) override;
    void Kill(TimerId id) override;
    bool IsRunning(TimerId id) const override;
    void Post(std::function<void()> task) override;

    void Advance(Milliseconds step);
    // Runs the posted tasks and those they post; how many ran.
    std::size_t RunPosted();
    std::int64_t NowMs() const { return nowMs_; }

  private:
    struct Timer {
        std::int64_t dueMs;
        std::uint64_t sequence;
        std::function<void()> onExpiry;
    };

    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
    std::map<TimerId, Timer> timers_;
    std::int64_t nowMs_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace vimo::support
