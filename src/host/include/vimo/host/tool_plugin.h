#pragma once

#include <memory>
#include <string>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IHostSite;
class IWorkspaceStorage;

// Implemented by the tool: the entry points through which the host loads and unloads it.
// Thread affinity: the user-interface thread.
class IToolPlugin : public virtual IHostObject {
  public:
    virtual support::HResult GetToolName(std::string& name) = 0;
    // The tool keeps the site without owning it beyond its own life.
    virtual support::HResult SetHostSite(std::shared_ptr<IHostSite> site) = 0;
    // storage is nullptr when the workspace has none for the tool.
    virtual support::HResult Initialize(std::shared_ptr<IWorkspaceStorage> storage) = 0;
    virtual support::HResult Terminate() = 0;
    // S_FALSE refuses the unload.
    virtual support::HResult QueryTerminate() = 0;
};

}  // namespace vimo::host
