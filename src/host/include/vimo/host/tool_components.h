#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// Flags of a tool component (IToolComponent::GetFlags).
constexpr std::uint32_t kComponentDataCapture = 0x40;
// Leads through GetProvider and GetInterface to IRealtimeMemory.
constexpr std::uint32_t kComponentRealtimeMemory = 0x200;

// Hands out the working interface of a component: for kComponentRealtimeMemory an object that
// offers IRealtimeMemory (ask with QueryInterface).
class IComponentProvider : public virtual IHostObject {
  public:
    // On failure object is left empty.
    virtual support::HResult GetInterface(std::shared_ptr<IHostObject>& object) = 0;
};

// One part of the active debug tool (data capture, real-time memory, ...).
class IToolComponent : public virtual IHostObject {
  public:
    virtual support::HResult GetFlags(std::uint32_t& flags) = 0;
    // On failure provider is left empty.
    virtual support::HResult GetProvider(std::shared_ptr<IComponentProvider>& provider) = 0;
};

// The components of the active debug tool. The data-capture receiver operations are declared
// together with the simulated target that implements them first.
class IToolComponents : public virtual IHostObject {
  public:
    // Fills components with the current components, in the host's order.
    virtual support::HResult EnumComponents(
        std::vector<std::shared_ptr<IToolComponent>>& components) = 0;
};

}  // namespace vimo::host
