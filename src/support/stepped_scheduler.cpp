#include "vimo/support/stepped_scheduler.h"

#include <algorithm>

namespace vimo::support {

void SteppedScheduler::Start(TimerId id, Milliseconds delay, std::function<void()> onExpiry) {
    timers_[id] = Timer{nowMs_ + delay.count(), sequence_++, std::move(onExpiry)};
}

void SteppedScheduler::Kill(TimerId id) {
    timers_.erase(id);
}

bool SteppedScheduler::IsRunning(TimerId id) const {
    return timers_.contains(id);
}

void SteppedScheduler::Post(std::function<void()> task) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(task));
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
        task();
        ++ran;
    }
}

void SteppedScheduler::Advance(Milliseconds step) {
    RunPosted();
    const std::int64_t targetMs = nowMs_ + step.count();
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            const Timer& timer = it->second;
            if (timer.dueMs <= targetMs &&
                (next == timers_.end() || timer.dueMs < next->second.dueMs ||
                 (timer.dueMs == next->second.dueMs && timer.sequence < next->second.sequence))) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        nowMs_ = std::max(nowMs_, next->second.dueMs);
        // The timer is gone before its callback runs, so the callback may start it again.
        auto onExpiry = std::move(next->second.onExpiry);
        timers_.erase(next);
        if (onExpiry) {
            onExpiry();
        }
    }
    nowMs_ = targetMs;
}

}  // namespace vimo::support
