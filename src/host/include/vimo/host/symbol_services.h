#pragma once

#include "vimo/host/host_object.h"

namespace vimo::host {

// The host's symbol table of the loaded program. Its look-up operations are declared together
// with the simulated target that implements them first.
class ISymbolServices : public virtual IHostObject {};

}  // namespace vimo::host
