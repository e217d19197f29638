#pragma once

#include "vimo/host/host_object.h"

namespace vimo::host {

// The host's workspace storage with its named streams. Its stream operations are declared
// together with the headless host that implements them first.
class IWorkspaceStorage : public virtual IHostObject {};

}  // namespace vimo::host
