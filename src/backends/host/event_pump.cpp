/*
 * Runs posted tasks from two queues: the caller of PumpUi drains one, while a thread started by
 * the constructor drains the other in EventLoop. One mutex guards both queues, the busy and
 * stopped flags and the wakeup, and one condition variable announces changes. Tasks and the wakeup
 * run with the mutex released, so they may post again.
 */
#include "vimo/backends/host/event_pump.h"

namespace vimo::backends::host {

EventPump::EventPump()
    : eventThread_([state = state_](std::stop_token stop) { EventLoop(state, std::move(stop)); }) {}

EventPump::~EventPump() {
    Stop();
}

void EventPump::PostToUi(std::function<void()> task) {
    // Copied under the lock but called after it, so the wakeup may itself post or call PumpUi,
    // which take the same non-recursive mutex.
    std::function<void()> wakeup;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            return;
        }
        state_->uiQueue.push_back(std::move(task));
        wakeup = state_->uiWakeup;
    }
    state_->changed.notify_all();
    if (wakeup) {
        wakeup();
    }
}

void EventPump::PostToEventThread(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            return;
        }
        state_->eventQueue.push_back(std::move(task));
    }
    state_->changed.notify_all();
}

void EventPump::SetUiWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(state_->mutex);
    state_->uiWakeup = std::move(wakeup);
}

std::size_t EventPump::PumpUi() {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->uiQueue.empty()) {
                break;
            }
            task = std::move(state_->uiQueue.front());
            state_->uiQueue.pop_front();
        }
        task();
        ++count;
    }
    if (count != 0) {
        state_->changed.notify_all();
    }
    return count;
}

void EventPump::WaitEventThreadIdle() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] {
        return state_->stopped || (state_->eventQueue.empty() && !state_->eventBusy);
    });
}

void EventPump::Settle() {
    for (;;) {
        WaitEventThreadIdle();
        if (PumpUi() != 0) {
            continue;
        }
        // Either queue may have been filled since the two calls above, so all conditions are
        // checked together under one lock. A UI task whose event task posts back to the UI may
        // take three rounds, pumping 1, 1 and 0 tasks.
        std::lock_guard lock(state_->mutex);
        if (state_->stopped ||
            (state_->uiQueue.empty() && state_->eventQueue.empty() && !state_->eventBusy)) {
            return;
        }
    }
}

void EventPump::Stop() {
    // Dropped after the lock: a task's captures may post again or release a target.
    std::deque<std::function<void()>> ui, event;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            return;
        }
        // Set in the same locked step that empties the queues, so no later post can add a task
        // that nobody would run.
        state_->stopped = true;
        ui.swap(state_->uiQueue);
        event.swap(state_->eventQueue);
    }
    eventThread_.request_stop();
    state_->changed.notify_all();
    if (!eventThread_.joinable()) {
        return;
    }
    if (eventThread_.get_id() == std::this_thread::get_id()) {
        // Destroyed by one of the thread's own tasks: it ends by itself after that task.
        eventThread_.detach();
    } else {
        eventThread_.join();
    }
}

void EventPump::EventLoop(const std::shared_ptr<State>& state, std::stop_token stop) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, stop, [&] { return !state->eventQueue.empty(); });
        // The wait also ends on a stop request with the queue still empty, so this check must come
        // before front().
        if (stop.stop_requested()) {
            return;
        }
        std::function<void()> task = std::move(state->eventQueue.front());
        state->eventQueue.pop_front();
        // Set before unlocking, so WaitEventThreadIdle does not take the emptied queue for
        // idleness while the task still runs.
        state->eventBusy = true;
        lock.unlock();
        task();
        task = nullptr;  // the task's captures are released outside the lock as well
        lock.lock();
        state->eventBusy = false;
        state->changed.notify_all();
    }
}

}  // namespace vimo::backends::host
