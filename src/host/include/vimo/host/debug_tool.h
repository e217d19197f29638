#pragma once

#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/host/tool_id.h"
#include "vimo/support/status.h"

namespace vimo::host {

class INotifyRegistry;

// What the host tells about the active debug tool.
class IDebugToolInfo : public virtual IHostObject {
  public:
    // Brings the information up to date; call before GetToolId.
    virtual support::HResult Refresh() = 0;
    // On failure id is set to the null identity.
    virtual support::HResult GetToolId(ToolId& id) = 0;
};

// The active debug tool (simulator, probe). Run, Halt and Reset only request the change; the
// new state arrives later as a run-state event. Thread affinity: the user-interface thread.
class IDebugTool : public virtual IHostObject {
  public:
    virtual support::HResult Run() = 0;
    virtual support::HResult Halt() = 0;
    virtual support::HResult Reset() = 0;

    // nullptr when not offered.
    virtual std::shared_ptr<IDebugToolInfo> GetDebugToolInfo() = 0;
    virtual std::shared_ptr<INotifyRegistry> GetNotifyRegistry() = 0;
};

}  // namespace vimo::host
