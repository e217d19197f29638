/*
 * Declares the objects through which a tool reaches the simulated target. DebuggerServicesObject
 * and ProjectServicesObject are the two roots: the first leads to the device, symbols, debug tool
 * and tool components, the second to the memories. Ownership runs from the roots down and all of
 * them share the core, which holds the changing state, so the wrappers themselves stay fixed once
 * set up. TriggerDataObject stands apart: it carries its own data and has no core.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "sim_core.h"
#include "vimo/backends/common/host_events.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/events.h"
#include "vimo/host/memory.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/notify.h"
#include "vimo/host/project_services.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_components.h"

// The host objects of the simulator. Each keeps a pointer to the core and forwards to it.
namespace vimo::backends::sim {

// Captured values of one trigger event, by channel.
class TriggerDataObject final : public vimo::host::ITriggerData {
  public:
    // values holds the elements back to back as raw bytes, so three elements of 2 bytes take 6.
    // Where values is not empty, elementSize must not be 0, because GetChannelValues divides by
    // it.
    struct Channel {
        std::uint32_t elementSize = 0;
        std::vector<std::uint8_t> values;
    };
    // The map is moved in and no method changes it afterwards, which keeps the pointers given out
    // by GetChannelValues steady.
    explicit TriggerDataObject(std::map<std::uint8_t, Channel> channels)
        : channels_(std::move(channels)) {}
    support::HResult GetEventKind(std::uint32_t& kind) override;
    support::HResult GetChannelValues(std::uint8_t channel, const std::uint8_t*& values,
                                      std::uint32_t& elementSize, std::uint32_t& count) override;

  private:
    std::map<std::uint8_t, Channel> channels_;
};

// Ties address translation to one memory space, so callers pass only an address.
// MemoryObject::Init makes one for each of the two region spaces.
class TranslatorObject final : public vimo::host::IAddressTranslator {
  public:
    TranslatorObject(std::shared_ptr<SimCore> core, std::uint32_t space)
        : core_(std::move(core)), space_(space) {}
    support::HResult Translate(std::uint32_t address, std::uint32_t& translated) override;

  private:
    std::shared_ptr<SimCore> core_;
    std::uint32_t space_;
};

// A view of one memory space that stores no bytes itself: reads, writes and range queries go to
// the core with the space code.
class MemoryObject final : public vimo::host::IMemory,
                           public std::enable_shared_from_this<MemoryObject> {
  public:
    MemoryObject(std::shared_ptr<SimCore> core, std::uint32_t space);
    void Init();  // creates the registry and the translator, which refer to this object

    support::HResult Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                          std::uint32_t& done) override;
    support::HResult Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                           std::uint32_t& done) override;
    support::HResult GetStart(std::uint32_t& start) override;
    support::HResult GetSize(std::uint32_t& size) override;
    support::HResult GetByteProperty(std::uint32_t& property) override;
    std::shared_ptr<vimo::host::IAddressTranslator> GetAddressTranslator() override;
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override;

  private:
    std::shared_ptr<SimCore> core_;
    std::uint32_t space_;
    // Null until Init has run.
    std::shared_ptr<common::NotifyRegistryObject> registry_;
    std::shared_ptr<TranslatorObject> translator_;
};

class ProjectServicesObject final : public vimo::host::IProjectServices {
  public:
    explicit ProjectServicesObject(std::shared_ptr<SimCore> core);
    // memory is null whenever this fails.
    support::HResult GetMemory(std::uint32_t spaceCode,
                               std::shared_ptr<vimo::host::IMemory>& memory) override;
    // Gives the concrete type and skips the check of the space that GetMemory makes with the core.
    std::shared_ptr<MemoryObject> DataMemory() const { return data_; }

  private:
    std::shared_ptr<SimCore> core_;
    // regionA_ serves the lower region space and regionB_ the upper one.
    std::shared_ptr<MemoryObject> data_, program_, regionA_, regionB_;
};

// Keeps no property values; each query goes to the core with the id unchanged.
class DeviceObject final : public vimo::host::IDevice {
  public:
    explicit DeviceObject(std::shared_ptr<SimCore> core) : core_(std::move(core)) {}
    support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value) override;

  private:
    std::shared_ptr<SimCore> core_;
};

// The real-time memory of one debug tool; the probe's also lists its runtime-watch entries.
class RealtimeObject final : public vimo::host::IRealtimeMemory, public vimo::host::IRuntimeWatch {
  public:
    RealtimeObject(std::shared_ptr<SimCore> core, DebugToolKind owner)
        : core_(std::move(core)), owner_(owner) {}
    support::HResult OpenSession(std::uint32_t& session, std::uint64_t context) override;
    support::HResult CloseSession(std::uint32_t session) override;
    support::HResult SubmitRead(
        std::uint32_t session, std::span<const std::uint32_t> addresses,
        std::span<const std::uint32_t> sizes,
        std::shared_ptr<vimo::host::IRealtimeCompletion> completion) override;
    support::HResult GetEntries(std::vector<vimo::host::RuntimeWatchEntry>& entries) override;

  private:
    std::shared_ptr<SimCore> core_;
    // Set when the component lists are built and not changed by a tool switch. It is passed on
    // when a session opens and decides whether GetEntries answers.
    DebugToolKind owner_;
};

// Placed only in the probe's component list, so it makes no check of the tool itself, unlike
// RealtimeObject.
class DataCaptureObject final : public vimo::host::IDataCapture {
  public:
    explicit DataCaptureObject(std::shared_ptr<SimCore> core) : core_(std::move(core)) {}
    support::HResult GetEntries(std::vector<vimo::host::DataCaptureEntry>& entries) override;

  private:
    std::shared_ptr<SimCore> core_;
};

// Keeps a ready component list for each tool, and passes trigger receivers on to the core.
class ToolComponentsObject final : public vimo::host::IToolComponents {
  public:
    explicit ToolComponentsObject(std::shared_ptr<SimCore> core);
    support::HResult EnumComponents(
        std::vector<std::shared_ptr<vimo::host::IToolComponent>>& components) override;
    support::HResult RegisterReceiver(const std::string& name, std::uint32_t flags,
                                      std::shared_ptr<vimo::host::ITriggerReceiver> receiver,
                                      std::uint32_t& cookie) override;
    support::HResult EnableReceiver(std::uint32_t cookie, std::uint32_t state) override;
    support::HResult UnregisterReceiver(std::uint32_t cookie) override;

  private:
    std::shared_ptr<SimCore> core_;
    // Filled even when the simulator tool offers no real-time memory; EnumComponents checks that
    // before showing it.
    std::vector<std::shared_ptr<vimo::host::IToolComponent>> simulator_;
    // Real-time memory comes first, then data capture, and callers see them in this order.
    std::vector<std::shared_ptr<vimo::host::IToolComponent>> probe_;
};

class DebugToolInfoObject final : public vimo::host::IDebugToolInfo {
  public:
    explicit DebugToolInfoObject(std::shared_ptr<SimCore> core) : core_(std::move(core)) {}
    support::HResult Refresh() override;
    support::HResult GetToolId(vimo::host::ToolId& id) override;

  private:
    std::shared_ptr<SimCore> core_;
};

// Stands for whichever tool is active, so a caller can keep it across a tool change and learn the
// new identity through GetDebugToolInfo.
class DebugToolObject final : public vimo::host::IDebugTool,
                              public std::enable_shared_from_this<DebugToolObject> {
  public:
    explicit DebugToolObject(std::shared_ptr<SimCore> core);
    // Needs a shared_ptr that already owns the object; until it has run, GetNotifyRegistry returns
    // null. The constructor of DebuggerServicesObject calls it.
    void Init();
    support::HResult Run() override;
    support::HResult Halt() override;
    support::HResult Reset() override;
    std::shared_ptr<vimo::host::IDebugToolInfo> GetDebugToolInfo() override { return info_; }
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }

  private:
    std::shared_ptr<SimCore> core_;
    std::shared_ptr<DebugToolInfoObject> info_;
    std::shared_ptr<common::NotifyRegistryObject> registry_;
};

class DebuggerServicesObject final : public vimo::host::IDebuggerServices,
                                     public std::enable_shared_from_this<DebuggerServicesObject> {
  public:
    explicit DebuggerServicesObject(std::shared_ptr<SimCore> core);
    // Call once, after make_shared and before GetNotifyRegistry is used; the constructor prepares
    // tool_ but not this object's registry.
    void Init();
    support::HResult GetDevice(std::shared_ptr<vimo::host::IDevice>& device) override;
    support::HResult GetSymbolServices(
        std::shared_ptr<vimo::host::ISymbolServices>& symbols) override;
    support::HResult GetDebugTool(std::shared_ptr<vimo::host::IDebugTool>& tool) override;
    support::HResult GetToolComponents(
        std::shared_ptr<vimo::host::IToolComponents>& components) override;
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }
    std::shared_ptr<vimo::host::IToolWindowHost> GetToolWindowHost() override;

  private:
    // Must stay declared before the members below: they are initialised in declaration order and
    // are built from core_, so moving it down would have them read it before it is set.
    std::shared_ptr<SimCore> core_;
    std::shared_ptr<DeviceObject> device_;
    std::shared_ptr<common::SymbolServicesObject> symbols_;
    std::shared_ptr<DebugToolObject> tool_;
    std::shared_ptr<ToolComponentsObject> components_;
    // Separate from the registry of tool_: each is created with its own owner.
    std::shared_ptr<common::NotifyRegistryObject> registry_;
};

}  // namespace vimo::backends::sim
