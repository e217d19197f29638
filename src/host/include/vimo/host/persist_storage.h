#pragma once

#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/host/tool_id.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IWorkspaceStorage;

// Implemented by the tool: keeps its state in the host's workspace storage.
// Thread affinity: the user-interface thread.
class IPersistStorage : public virtual IHostObject {
  public:
    virtual support::HResult GetClassId(ToolId& id) = 0;
    // S_OK while there are unsaved changes, S_FALSE otherwise.
    virtual support::HResult IsDirty() = 0;
    virtual support::HResult InitNew(std::shared_ptr<IWorkspaceStorage> storage) = 0;
    virtual support::HResult Load(std::shared_ptr<IWorkspaceStorage> storage) = 0;
    virtual support::HResult Save(std::shared_ptr<IWorkspaceStorage> storage, bool sameAsLoad) = 0;
    virtual support::HResult SaveCompleted(std::shared_ptr<IWorkspaceStorage> storage) = 0;
    virtual support::HResult HandsOffStorage() = 0;
};

}  // namespace vimo::host
