/*
 * Two clocks measure microseconds from their own zero and let a thread sleep until a deadline or a
 * stop request; one follows steady time, the other moves only through Advance.
 */
#include "vimo/support/clock.h"

namespace vimo::support {

SteadyClock::SteadyClock() : epoch_(std::chrono::steady_clock::now()) {}

Clock::Duration SteadyClock::Now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - epoch_);
}

bool SteadyClock::WaitUntil(Duration deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Nothing ever notifies wake_ except a stop request; the predicate only checks the time.
    wake_.wait_until(lock, stop, epoch_ + deadline, [&] { return Now() >= deadline; });
    // A stop wins here even when the deadline has also passed.
    return !stop.stop_requested() && Now() >= deadline;
}

Clock::Duration ManualClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualClock::WaitUntil(Duration deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Returns the predicate's last value, so a deadline already reached gives true despite a stop.
    return changed_.wait(lock, stop, [&] { return now_ >= deadline; });
}

void ManualClock::Advance(Duration step) {
    if (step <= Duration::zero()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        now_ += step;
    }
    // Waiters may have different deadlines, so all wake and recheck.
    changed_.notify_all();
}

}  // namespace vimo::support
