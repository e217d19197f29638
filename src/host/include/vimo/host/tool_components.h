#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// Flags of a tool component (IToolComponent::GetFlags).
// Leads through GetProvider and GetInterface to IDataCapture.
constexpr std::uint32_t kComponentDataCapture = 0x40;
// Leads through GetProvider and GetInterface to IRealtimeMemory.
constexpr std::uint32_t kComponentRealtimeMemory = 0x200;

// Hands out the working interface of a component: for kComponentRealtimeMemory an object that
// offers IRealtimeMemory (and, on the runtime-watch debugger, IRuntimeWatch); for
// kComponentDataCapture one that offers IDataCapture (ask with QueryInterface).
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

// One active data-capture entry of the debug tool: the tool samples the memory at address and
// reports the values under channel.
struct DataCaptureEntry {
    std::uint32_t address = 0;  // translated, as transfers take it (IAddressTranslator)
    std::uint8_t channel = 0;
};

// The data-capture part of a debug tool (reached from the kComponentDataCapture component).
class IDataCapture : public virtual IHostObject {
  public:
    // The active entries, in the tool's order; empty when none is configured.
    virtual support::HResult GetEntries(std::vector<DataCaptureEntry>& entries) = 0;
};

// Event kind of ITriggerData that carries captured values.
constexpr std::uint32_t kTriggerEventCapture = 2;

// One trigger event of the debug tool. The values stay valid while the object is held.
class ITriggerData : public virtual IHostObject {
  public:
    virtual support::HResult GetEventKind(std::uint32_t& kind) = 0;
    // The values captured on channel since the previous event: count values of elementSize
    // bytes each, little-endian, one after the other from values. A channel without new values
    // gives count 0 and values nullptr.
    virtual support::HResult GetChannelValues(std::uint8_t channel, const std::uint8_t*& values,
                                              std::uint32_t& elementSize, std::uint32_t& count) = 0;
};

// Implemented by the tool: receives the debug tool's trigger events while it is enabled.
// Called on the host's event thread, never with a host lock held.
class ITriggerReceiver : public virtual IHostObject {
  public:
    virtual void OnTrigger(std::shared_ptr<ITriggerData> data) = 0;
};

// Flags the tool registers its trigger receiver with.
constexpr std::uint32_t kTriggerReceiverFlags = 0x80;
// Arguments of IToolComponents::EnableReceiver.
constexpr std::uint32_t kReceiverEnable = 0;
constexpr std::uint32_t kReceiverDisable = 1;

// The components of the active debug tool, and the registration of trigger receivers. The
// object stays the same when the user selects another debug tool; it then answers for the new
// one. Thread affinity: the user-interface thread.
class IToolComponents : public virtual IHostObject {
  public:
    // Fills components with the current components, in the host's order.
    virtual support::HResult EnumComponents(
        std::vector<std::shared_ptr<IToolComponent>>& components) = 0;

    // Registers receiver under name with flags and gives its cookie (never 0). A new receiver
    // is disabled. The host keeps the receiver until it is unregistered.
    virtual support::HResult RegisterReceiver(const std::string& name, std::uint32_t flags,
                                              std::shared_ptr<ITriggerReceiver> receiver,
                                              std::uint32_t& cookie) = 0;
    // kReceiverEnable or kReceiverDisable; E_INVALIDARG for an unknown cookie or argument.
    virtual support::HResult EnableReceiver(std::uint32_t cookie, std::uint32_t state) = 0;
    // E_INVALIDARG for an unknown cookie. A trigger already on its way may still arrive.
    virtual support::HResult UnregisterReceiver(std::uint32_t cookie) = 0;
};

// The working interfaces of the components whose flags contain flag, in the host's order; a
// component whose provider or interface cannot be had is passed over. Empty without components.
inline std::vector<std::shared_ptr<IHostObject>> ComponentInterfaces(IToolComponents* components,
                                                                     std::uint32_t flag) {
    std::vector<std::shared_ptr<IHostObject>> found;
    std::vector<std::shared_ptr<IToolComponent>> list;
    if (components == nullptr || support::Failed(components->EnumComponents(list))) {
        return found;
    }
    for (const auto& component : list) {
        std::uint32_t flags = 0;
        std::shared_ptr<IComponentProvider> provider;
        std::shared_ptr<IHostObject> object;
        if (component != nullptr && support::Succeeded(component->GetFlags(flags)) &&
            (flags & flag) != 0 && support::Succeeded(component->GetProvider(provider)) &&
            provider != nullptr && support::Succeeded(provider->GetInterface(object)) &&
            object != nullptr) {
            found.push_back(std::move(object));
        }
    }
    return found;
}

}  // namespace vimo::host
