#include "vimo/backends/host/event_pump.h"

namespace vimo::backends::host {

EventPump::EventPump()
    : eventThread_([this](std::stop_token stop) { EventLoop(std::move(stop)); }) {}

EventPump::~EventPump() {
    Stop();
}

void EventPump::PostToUi(std::function<void()> task) {
    std::function<void()> wakeup;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        uiQueue_.push_back(std::move(task));
        wakeup = uiWakeup_;
    }
    changed_.notify_all();
    if (wakeup) {
        wakeup();
    }
}

void EventPump::PostToEventThread(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        eventQueue_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void EventPump::SetUiWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(mutex_);
    uiWakeup_ = std::move(wakeup);
}

std::size_t EventPump::PumpUi() {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (uiQueue_.empty()) {
                break;
            }
            task = std::move(uiQueue_.front());
            uiQueue_.pop_front();
        }
        task();
        ++count;
    }
    if (count != 0) {
        changed_.notify_all();
    }
    return count;
}

void EventPump::WaitEventThreadIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || (eventQueue_.empty() && !eventBusy_); });
}

void EventPump::Settle() {
    for (;;) {
        WaitEventThreadIdle();
        if (PumpUi() != 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        if (stopped_ || (uiQueue_.empty() && eventQueue_.empty() && !eventBusy_)) {
            return;
        }
    }
}

void EventPump::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        stopped_ = true;
        uiQueue_.clear();
        eventQueue_.clear();
    }
    eventThread_.request_stop();
    changed_.notify_all();
    if (eventThread_.joinable()) {
        eventThread_.join();
    }
}

void EventPump::EventLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, stop, [&] { return !eventQueue_.empty(); });
        if (stop.stop_requested()) {
            return;
        }
        std::function<void()> task = std::move(eventQueue_.front());
        eventQueue_.pop_front();
        eventBusy_ = true;
        lock.unlock();
        task();
        task = nullptr;  // the task's captures are released outside the lock as well
        lock.lock();
        eventBusy_ = false;
        changed_.notify_all();
    }
}

}  // namespace vimo::backends::host
