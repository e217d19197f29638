#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vimo::support {

// Identifier of a one-shot timer of the tool window (247 automation, 250 remote watchdog, 252
// reset, 253 halt, 255 run, ...).
using TimerId = std::uint32_t;

// One-shot timers by id, as the tool window keeps them, and the hand-over of work to the
// user-interface thread. The user interface implements it on its event loop; tests step a fake
// clock. Thread affinity: Start, Kill and IsRunning on the user-interface thread; Post from any
// thread. Every callback runs on the user-interface thread.
class Scheduler {
  public:
    using Milliseconds = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    // Starts timer id: after delay, onExpiry runs once on the user-interface thread, and the
    // timer is gone before it runs (so the callback may start it again). Starting a timer that
    // is already running replaces its delay and its callback.
    virtual void Start(TimerId id, Milliseconds delay, std::function<void()> onExpiry) = 0;
    // Stops timer id; nothing happens when it is not running.
    virtual void Kill(TimerId id) = 0;
    virtual bool IsRunning(TimerId id) const = 0;

    // Runs task once on the user-interface thread, after what runs there now. Never runs it
    // inline and never blocks, so a worker may post while the user-interface thread waits for
    // something else. Tasks run in the order they were posted.
    virtual void Post(std::function<void()> task) = 0;
};

}  // namespace vimo::support
