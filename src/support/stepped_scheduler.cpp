/*
 * Keeps the timers in a map by id and the posted tasks in a queue. Only the queue is shared
 * between threads and guarded by postMutex_; timers and clock have no lock. Advance drains the
 * queue once, then fires due timers one by one, so a task posted by a timer callback waits for the
 * next Advance or RunPosted.
 */
#include "vimo/support/stepped_scheduler.h"

#include <algorithm>

namespace vimo::support {

void SteppedScheduler::Start(TimerId id, Milliseconds delay, std::function<void()> onExpiry) {
    // A restarted timer gets a new sequence number and so fires after others due at the same time.
    timers_[id] = Timer{nowMs_ + delay.count(), sequence_++, std::move(onExpiry)};
}

void SteppedScheduler::Kill(TimerId id) {
    timers_.erase(id);
}

bool SteppedScheduler::IsRunning(TimerId id) const {
    return timers_.contains(id);
}

std::int64_t SteppedScheduler::RemainingMs(TimerId id) const {
    const auto timer = timers_.find(id);
    return timer == timers_.end() ? -1 : timer->second.dueMs - nowMs_;
}

void SteppedScheduler::Post(std::function<void()> task) {
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(task));
    }
    postedChanged_.notify_all();
}

std::size_t SteppedScheduler::RunPosted() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(postMutex_);
            if (posted_.empty()) {
                return ran;
            }
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        // The task runs without the lock, so it can post further tasks without a deadlock.
        task();
        ++ran;
    }
}

bool SteppedScheduler::WaitForPosted(Milliseconds timeout) {
    std::unique_lock lock(postMutex_);
    return postedChanged_.wait_for(lock, timeout, [this] { return !posted_.empty(); });
}

std::map<TimerId, SteppedScheduler::Timer>::iterator SteppedScheduler::NextDue(
    std::int64_t limitMs) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        const Timer& timer = it->second;
        if (timer.dueMs <= limitMs &&
            (next == timers_.end() || timer.dueMs < next->second.dueMs ||
             (timer.dueMs == next->second.dueMs && timer.sequence < next->second.sequence))) {
            next = it;
        }
    }
    return next;
}

void SteppedScheduler::Fire(std::map<TimerId, Timer>::iterator timer) {
    // A timer started with a negative delay must not turn the clock back.
    nowMs_ = std::max(nowMs_, timer->second.dueMs);
    const TimerId id = timer->first;
    // The timer is gone before its callback runs, so the callback may start it again.
    auto onExpiry = std::move(timer->second.onExpiry);
    timers_.erase(timer);
    if (history_ == History::Kept) {
        fired_.push_back({id, nowMs_});
    }
    if (onExpiry) {
        onExpiry();
    }
}

void SteppedScheduler::Advance(Milliseconds step) {
    RunPosted();
    const std::int64_t targetMs = nowMs_ + step.count();
    // The search starts afresh after each callback, which may have started or killed timers. With
    // Advance(100) at 0, a 30 ms timer that restarts itself fires at 30, 60 and 90, and the clock
    // ends at 100.
    for (auto next = NextDue(targetMs); next != timers_.end(); next = NextDue(targetMs)) {
        Fire(next);
    }
    nowMs_ = targetMs;
}

}  // namespace vimo::support
