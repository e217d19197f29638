#pragma once

#include <functional>

#include "vimo/host/host_object.h"

namespace vimo::host {

// How the parts of the host hand their deliveries to the host's threads. The host implements
// it; debugger backends use it so that every event reaches the tool on the thread its contract
// names:
// - the user-interface queue, pumped by the host's user-interface thread: run-state events and
//   the host events (debug tool changed, program loaded, reset, ...);
// - the host's event thread: memory-change events, trigger data and real-time completions.
// Tasks run in the order they were posted to the same queue, never inline in the post, and
// never while the host holds a lock of its own.
// Thread-safe: post from any thread. A post after the host stopped is dropped.
class IEventDispatch : public virtual IHostObject {
  public:
    virtual void PostToUi(std::function<void()> task) = 0;
    virtual void PostToEventThread(std::function<void()> task) = 0;
};

}  // namespace vimo::host
