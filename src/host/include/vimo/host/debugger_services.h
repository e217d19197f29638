#pragma once

#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IDebugTool;
class IDevice;
class INotifyRegistry;
class ISymbolServices;
class IToolComponents;
class IToolWindowHost;

// The debugger side of the host, obtained from the host site. Every out-parameter is left empty
// on failure. Thread affinity: the user-interface thread.
class IDebuggerServices : public virtual IHostObject {
  public:
    // Fails (or gives nullptr) when no device is selected: the tool treats that as unsupported.
    virtual support::HResult GetDevice(std::shared_ptr<IDevice>& device) = 0;
    virtual support::HResult GetSymbolServices(std::shared_ptr<ISymbolServices>& symbols) = 0;
    virtual support::HResult GetDebugTool(std::shared_ptr<IDebugTool>& tool) = 0;
    virtual support::HResult GetToolComponents(std::shared_ptr<IToolComponents>& components) = 0;

    // nullptr when not offered.
    virtual std::shared_ptr<INotifyRegistry> GetNotifyRegistry() = 0;
    virtual std::shared_ptr<IToolWindowHost> GetToolWindowHost() = 0;
};

}  // namespace vimo::host
