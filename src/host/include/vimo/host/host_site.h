#pragma once

#include <memory>

#include "vimo/host/host_object.h"

namespace vimo::host {

class IDebuggerServices;
class IErrorReport;
class IEventSink;
class IMemoryItemListFactory;
class IMenuHost;
class IProjectServices;

// The host's site given to the tool with IToolPlugin::SetHostSite. Each accessor is a query that
// can fail: nullptr when the host does not offer the service. The site outlives the tool.
class IHostSite : public virtual IHostObject {
  public:
    virtual std::shared_ptr<IDebuggerServices> GetDebuggerServices() = 0;
    virtual std::shared_ptr<IProjectServices> GetProjectServices() = 0;
    // The host's own event sink.
    virtual std::shared_ptr<IEventSink> GetEventSink() = 0;
    virtual std::shared_ptr<IMenuHost> GetMenuHost() = 0;
    virtual std::shared_ptr<IErrorReport> GetErrorReport() = 0;
    // The host's class of memory-item lists.
    virtual std::shared_ptr<IMemoryItemListFactory> GetMemoryItemListFactory() = 0;
};

}  // namespace vimo::host
