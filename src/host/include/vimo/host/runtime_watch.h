#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// One runtime-watch entry: a variable that the runtime-watch debugger polls while the target
// runs. The debugger reports changes of registered memory items only inside its entries.
struct RuntimeWatchEntry {
    std::string name;           // full symbol name, as ISymbolServices::FindSymbol takes it
    std::uint32_t address = 0;  // translated, as transfers take it (IAddressTranslator)
    std::uint32_t size = 0;     // bytes
};

// The runtime-watch list of the runtime-watch debugger, offered by the interface object of its
// kComponentRealtimeMemory component (ask with QueryInterface).
// Thread affinity: the user-interface thread.
class IRuntimeWatch : public virtual IHostObject {
  public:
    // The entries the user configured, in the debugger's order; empty when none.
    virtual support::HResult GetEntries(std::vector<RuntimeWatchEntry>& entries) = 0;
};

}  // namespace vimo::host
