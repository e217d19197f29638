#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vimo/host/event_dispatch.h"

namespace vimo::backends::host {

// The host's two delivery queues. The user-interface queue runs on whichever thread calls
// PumpUi (the host's user-interface thread); the event queue runs on a thread of its own,
// started by the constructor and joined by Stop or the destructor. Tasks posted after Stop are
// dropped. Thread-safe. A task may release the pump's last owner (a target that the host let go
// while one of its deliveries ran): the event thread then ends after that task instead of being
// joined by itself.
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
    // Everything the event thread uses, shared with it so that it outlives a pump destroyed by
    // one of the thread's own tasks.
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        std::deque<std::function<void()>> uiQueue;
        std::deque<std::function<void()>> eventQueue;
        bool eventBusy = false;
        bool stopped = false;
        std::function<void()> uiWakeup;
    };
    static void EventLoop(const std::shared_ptr<State>& state, std::stop_token stop);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::jthread eventThread_;
};

}  // namespace vimo::backends::host
