#pragma once

#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IEventSink;
class IMemoryItems;

// Registration of event sinks with a host object (the debugger services, the debug tool or a
// memory object). Registering with items asks for change events of that memory; registering
// without items (nullptr) asks for run-state events. The registry keeps the sink until it is
// unregistered with the same items. Thread affinity: the user-interface thread.
class INotifyRegistry : public virtual IHostObject {
  public:
    virtual support::HResult Register(std::shared_ptr<IEventSink> sink,
                                      std::shared_ptr<IMemoryItems> items) = 0;
    virtual support::HResult Unregister(std::shared_ptr<IEventSink> sink,
                                        std::shared_ptr<IMemoryItems> items) = 0;
    // Hands the items registered for sink to the host's own views, so they refresh the memory.
    virtual support::HResult NotifyViews(std::shared_ptr<IEventSink> sink) = 0;
};

}  // namespace vimo::host
