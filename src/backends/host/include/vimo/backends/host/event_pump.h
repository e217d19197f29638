#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "vimo/host/event_dispatch.h"

namespace vimo::backends::host {

// The host's two delivery queues. The user-interface queue runs on whichever thread calls
// PumpUi (the host's user-interface thread); the event queue runs on a thread of its own,
// started by the constructor and joined by Stop or the destructor. Tasks posted after Stop are
// dropped. Thread-safe.
class EventPump final : public vimo::host::IEventDispatch {
  public:
    EventPump();
    ~EventPump() override;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    void PostToUi(std::function<void()> task) override;
    void PostToEventThread(std::function<void()> task) override;

    // Called (on the posting thread) after every PostToUi, so that a windowing host can schedule
    // a PumpUi on its own thread. Set it before anything posts.
    void SetUiWakeup(std::function<void()> wakeup);

    // Runs the user-interface tasks queued so far, and those they queue, on the calling thread.
    // Returns how many ran.
    std::size_t PumpUi();
    // Blocks until the event thread has nothing queued and runs nothing. Never call it from a
    // task on the event thread: that task is what it would wait for.
    void WaitEventThreadIdle();
    // Alternates PumpUi and WaitEventThreadIdle until both queues are empty.
    void Settle();
    // Joins the event thread after its current task; drops everything still queued.
    void Stop();

  private:
    void EventLoop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::function<void()>> uiQueue_;
    std::deque<std::function<void()>> eventQueue_;
    bool eventBusy_ = false;
    bool stopped_ = false;
    std::function<void()> uiWakeup_;
    std::jthread eventThread_;
};

}  // namespace vimo::backends::host
