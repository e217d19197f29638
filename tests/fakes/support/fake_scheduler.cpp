/*
 * Keeps timers in a map keyed by id beside a clock that moves only when told, and takes posted
 * tasks through a separate queue. Advance and RunNext both empty that queue first, then pick a
 * timer with NextDue and run it through Fire. The mutex guards only the queue, not the timers or
 * the clock.
 */
#include "vimo/fakes/fake_scheduler.h"

namespace vimo::fakes {

void FakeScheduler::Start(support::TimerId id, Milliseconds delay, std::function<void()> onExpiry) {
    // Starting an id that is already running replaces its entry: the old callback is dropped and
    // the new start ranks later among equal due times.
    timers_[id] = Timer{nowMs_ + delay.count(), sequence_++, std::move(onExpiry)};
}

void FakeScheduler::Kill(support::TimerId id) {
    timers_.erase(id);
}

bool FakeScheduler::IsRunning(support::TimerId id) const {
    return timers_.contains(id);
}

std::int64_t FakeScheduler::RemainingMs(support::TimerId id) const {
    const auto timer = timers_.find(id);
    return timer == timers_.end() ? -1 : timer->second.dueMs - nowMs_;
}

std::map<support::TimerId, FakeScheduler::Timer>::iterator FakeScheduler::NextDue(
    std::int64_t limitMs) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.dueMs > limitMs) {
            continue;
        }
        // With due times 30, 10 and 10, the 10 with the lower sequence wins, whatever the order of
        // the ids.
        if (next == timers_.end() || it->second.dueMs < next->second.dueMs ||
            (it->second.dueMs == next->second.dueMs &&
             it->second.sequence < next->second.sequence)) {
            next = it;
        }
    }
    return next;
}

void FakeScheduler::Fire(std::map<support::TimerId, Timer>::iterator timer) {
    nowMs_ = timer->second.dueMs;
    const support::TimerId id = timer->first;
    // The timer is gone before its callback runs, so the callback may start it again.
    auto onExpiry = std::move(timer->second.onExpiry);
    timers_.erase(timer);
    fired_.push_back({id, nowMs_});
    if (onExpiry) {
        onExpiry();
    }
}

void FakeScheduler::Post(std::function<void()> task) {
    {
        std::lock_guard lock(postMutex_);
        postedTasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

std::size_t FakeScheduler::RunPosted() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(postMutex_);
            if (postedTasks_.empty()) {
                return ran;
            }
            task = std::move(postedTasks_.front());
            postedTasks_.pop_front();
        }
        // The lock is released by now, so the task may itself call Post without deadlocking.
        task();
        ++ran;
    }
}

bool FakeScheduler::WaitForPosted(Milliseconds timeout) {
    std::unique_lock lock(postMutex_);
    return posted_.wait_for(lock, timeout, [this] { return !postedTasks_.empty(); });
}

void FakeScheduler::Advance(Milliseconds step) {
    RunPosted();
    const std::int64_t targetMs = nowMs_ + step.count();
    // Searched afresh each round, since a callback may start or kill timers: from 0, Advance(30)
    // fires a 10 ms timer that restarts itself at 10, 20 and 30.
    for (auto next = NextDue(targetMs); next != timers_.end(); next = NextDue(targetMs)) {
        Fire(next);
    }
    nowMs_ = targetMs;
}

bool FakeScheduler::RunNext() {
    RunPosted();
    auto next = NextDue(INT64_MAX);
    if (next == timers_.end()) {
        return false;
    }
    Fire(next);
    return true;
}

}  // namespace vimo::fakes
