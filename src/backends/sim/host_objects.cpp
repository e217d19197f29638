/*
 * Adapts the host interfaces to one shared SimCore: a method adds what its object was fixed to,
 * such as a memory space or a debug tool, and passes the call on. The services objects build their
 * children once and hand out those same instances, while the active tool and the device answer are
 * read from the core at call time, so the children stay usable across a tool change. Objects with
 * a notify registry are made in two steps, construction and then Init, because weak_from_this
 * gives an empty pointer until a shared_ptr owns the object.
 */
#include "host_objects.h"

namespace vimo::backends::sim {

using support::E_FAIL;
using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

HResult TriggerDataObject::GetEventKind(std::uint32_t& kind) {
    kind = vimo::host::kTriggerEventCapture;
    return S_OK;
}

// A missing channel and an empty one both succeed with null values and a count of 0; only
// elementSize tells them apart, being 0 for a missing channel and the stored size for an empty
// one. Otherwise values points into this object's own vector, so the caller must keep the object
// alive while reading.
HResult TriggerDataObject::GetChannelValues(std::uint8_t channel, const std::uint8_t*& values,
                                            std::uint32_t& elementSize, std::uint32_t& count) {
    const auto it = channels_.find(channel);
    if (it == channels_.end() || it->second.values.empty()) {
        values = nullptr;
        elementSize = it == channels_.end() ? 0 : it->second.elementSize;
        count = 0;
        return S_OK;
    }
    values = it->second.values.data();
    elementSize = it->second.elementSize;
    // The count is in elements, not bytes: 8 bytes with an elementSize of 2 give 4. The division
    // drops a partial last element, so 7 bytes give 3.
    count = static_cast<std::uint32_t>(it->second.values.size() / it->second.elementSize);
    return S_OK;
}

HResult TranslatorObject::Translate(std::uint32_t address, std::uint32_t& translated) {
    return core_->Translate(space_, address, translated);
}

MemoryObject::MemoryObject(std::shared_ptr<SimCore> core, std::uint32_t space)
    : core_(std::move(core)), space_(space) {}

// The registry is handed a weak pointer because this object owns the registry, and a strong one
// back would keep both alive for good.
void MemoryObject::Init() {
    registry_ = std::make_shared<common::NotifyRegistryObject>(core_, weak_from_this());
    // Data and program memory get no translator, so GetAddressTranslator returns null for them.
    if (space_ == vimo::host::kUpperRegionSpace || space_ == vimo::host::kLowerRegionSpace) {
        translator_ = std::make_shared<TranslatorObject>(core_, space_);
    }
}

// The second argument of Transfer is the direction: false reads into buffer, true in Write takes
// from it.
HResult MemoryObject::Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                           std::uint32_t& done) {
    return core_->Transfer(space_, false, address, count, buffer, done);
}

HResult MemoryObject::Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                            std::uint32_t& done) {
    // The core only reads from buffer on a write.
    return core_->Transfer(space_, true, address, count, const_cast<std::uint8_t*>(buffer), done);
}

// SpaceInfo reports start, size and byte property together. This getter and the next two each pass
// on one of them and drop the rest in locals; nothing is cached, so the answer is the core's
// current one.
HResult MemoryObject::GetStart(std::uint32_t& start) {
    std::uint32_t size = 0, byteProperty = 0;
    return core_->SpaceInfo(space_, start, size, byteProperty);
}

HResult MemoryObject::GetSize(std::uint32_t& size) {
    std::uint32_t start = 0, byteProperty = 0;
    return core_->SpaceInfo(space_, start, size, byteProperty);
}

HResult MemoryObject::GetByteProperty(std::uint32_t& property) {
    std::uint32_t start = 0, size = 0;
    return core_->SpaceInfo(space_, start, size, property);
}

std::shared_ptr<vimo::host::IAddressTranslator> MemoryObject::GetAddressTranslator() {
    return translator_;
}

std::shared_ptr<vimo::host::INotifyRegistry> MemoryObject::GetNotifyRegistry() {
    return registry_;
}

namespace {

// Joins construction and Init, so that a memory made here already has its registry and, for a
// region, its translator.
std::shared_ptr<MemoryObject> MakeMemory(const std::shared_ptr<SimCore>& core,
                                         std::uint32_t space) {
    auto memory = std::make_shared<MemoryObject>(core, space);
    memory->Init();
    return memory;
}

}  // namespace

// The initialisers read the member core_, not the parameter, which has been moved from by then.
// This works because core_ is declared before the four memories.
ProjectServicesObject::ProjectServicesObject(std::shared_ptr<SimCore> core)
    : core_(std::move(core)),
      data_(MakeMemory(core_, vimo::host::kDataMemorySpace)),
      program_(MakeMemory(core_, vimo::host::kProgramMemorySpace)),
      regionA_(MakeMemory(core_, vimo::host::kLowerRegionSpace)),
      regionB_(MakeMemory(core_, vimo::host::kUpperRegionSpace)) {}

// The core decides first whether the space exists, and any failure it reports becomes
// E_INVALIDARG. memory is reset beforehand, so it is null after each failure.
HResult ProjectServicesObject::GetMemory(std::uint32_t spaceCode,
                                         std::shared_ptr<vimo::host::IMemory>& memory) {
    memory.reset();
    std::uint32_t start = 0, size = 0, byteProperty = 0;
    if (support::Failed(core_->SpaceInfo(spaceCode, start, size, byteProperty))) {
        return E_INVALIDARG;
    }
    switch (spaceCode) {
        case vimo::host::kDataMemorySpace:
            memory = data_;
            break;
        case vimo::host::kProgramMemorySpace:
            memory = program_;
            break;
        case vimo::host::kLowerRegionSpace:
            memory = regionA_;
            break;
        case vimo::host::kUpperRegionSpace:
            memory = regionB_;
            break;
        // A space the core knows but for which no memory object is kept is refused in the same
        // way.
        default:
            return E_INVALIDARG;
    }
    return S_OK;
}

HResult DeviceObject::GetDeviceProperty(std::uint32_t id, std::uint32_t& value) {
    return core_->GetDeviceProperty(id, value);
}

// The core is told which tool the session belongs to; the 64-bit context is ignored. Closing and
// reading then go by the session number alone.
HResult RealtimeObject::OpenSession(std::uint32_t& session, std::uint64_t) {
    return core_->OpenSession(owner_, session);
}

HResult RealtimeObject::CloseSession(std::uint32_t session) {
    return core_->CloseSession(session);
}

HResult RealtimeObject::SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                                   std::span<const std::uint32_t> sizes,
                                   std::shared_ptr<vimo::host::IRealtimeCompletion> completion) {
    return core_->SubmitRead(session, addresses, sizes, std::move(completion));
}

// The simulator's object has this interface too, so it is refused here by its owner, not by the
// active tool. Clearing first means that a refusal leaves no old entries with the caller.
HResult RealtimeObject::GetEntries(std::vector<vimo::host::RuntimeWatchEntry>& entries) {
    entries.clear();
    if (owner_ != DebugToolKind::Probe) {
        return E_FAIL;
    }
    return core_->WatchEntries(entries);
}

HResult DataCaptureObject::GetEntries(std::vector<vimo::host::DataCaptureEntry>& entries) {
    return core_->CaptureEntries(entries);
}

// Both lists are built whatever tool is active, and EnumComponents chooses between them later.
ToolComponentsObject::ToolComponentsObject(std::shared_ptr<SimCore> core) : core_(std::move(core)) {
    // Each object is wrapped twice: a provider holds it, and a component pairs that provider with
    // the flags.
    auto component = [&](std::uint32_t flags, std::shared_ptr<vimo::host::IHostObject> object) {
        return std::make_shared<common::ComponentObject>(
            flags, std::make_shared<common::ProviderObject>(std::move(object)));
    };
    simulator_.push_back(
        component(vimo::host::kComponentRealtimeMemory,
                  std::make_shared<RealtimeObject>(core_, DebugToolKind::Simulator)));
    probe_.push_back(component(vimo::host::kComponentRealtimeMemory,
                               std::make_shared<RealtimeObject>(core_, DebugToolKind::Probe)));
    probe_.push_back(
        component(vimo::host::kComponentDataCapture, std::make_shared<DataCaptureObject>(core_)));
}

// S_OK can come with an empty list, when the simulator is active without real-time memory; E_FAIL
// means that no tool is active. Only the pointers are copied, so repeated calls return the same
// components.
HResult ToolComponentsObject::EnumComponents(
    std::vector<std::shared_ptr<vimo::host::IToolComponent>>& components) {
    components.clear();
    switch (core_->ActiveTool()) {
        case DebugToolKind::Simulator:
            if (core_->HasRealtime(DebugToolKind::Simulator)) {
                components = simulator_;
            }
            break;
        case DebugToolKind::Probe:
            components = probe_;
            break;
        case DebugToolKind::None:
            return E_FAIL;
    }
    return S_OK;
}

// The registration is kept by the core; the cookie filled in here is what EnableReceiver and
// UnregisterReceiver take.
HResult ToolComponentsObject::RegisterReceiver(
    const std::string& name, std::uint32_t flags,
    std::shared_ptr<vimo::host::ITriggerReceiver> receiver, std::uint32_t& cookie) {
    return core_->RegisterReceiver(name, flags, std::move(receiver), cookie);
}

HResult ToolComponentsObject::EnableReceiver(std::uint32_t cookie, std::uint32_t state) {
    return core_->EnableReceiver(cookie, state);
}

HResult ToolComponentsObject::UnregisterReceiver(std::uint32_t cookie) {
    return core_->UnregisterReceiver(cookie);
}

// There is no stored state to renew, so this only tells whether a tool is active. GetToolId asks
// the core itself and does not depend on a Refresh before it.
HResult DebugToolInfoObject::Refresh() {
    return core_->ActiveTool() == DebugToolKind::None ? E_FAIL : S_OK;
}

HResult DebugToolInfoObject::GetToolId(vimo::host::ToolId& id) {
    switch (core_->ActiveTool()) {
        case DebugToolKind::Simulator:
            id = vimo::host::kSimulatorToolId;
            return S_OK;
        case DebugToolKind::Probe:
            id = vimo::host::kRuntimeWatchDebuggerToolId;
            return S_OK;
        case DebugToolKind::None:
            break;
    }
    // With no active tool the id is still written, as the null identity, so the caller does not
    // keep an old one.
    id = vimo::host::kNullToolId;
    return E_FAIL;
}

DebugToolObject::DebugToolObject(std::shared_ptr<SimCore> core)
    : core_(std::move(core)), info_(std::make_shared<DebugToolInfoObject>(core_)) {}

void DebugToolObject::Init() {
    registry_ = std::make_shared<common::NotifyRegistryObject>(core_, weak_from_this());
}

HResult DebugToolObject::Run() {
    return core_->Run();
}
HResult DebugToolObject::Halt() {
    return core_->Halt();
}
HResult DebugToolObject::Reset() {
    return core_->Reset();
}

DebuggerServicesObject::DebuggerServicesObject(std::shared_ptr<SimCore> core)
    : core_(std::move(core)),
      device_(std::make_shared<DeviceObject>(core_)),
      symbols_(std::make_shared<common::SymbolServicesObject>(core_)),
      tool_(std::make_shared<DebugToolObject>(core_)),
      components_(std::make_shared<ToolComponentsObject>(core_)) {
    // The tool is already owned by tool_, so its Init can run here. This object's own Init cannot,
    // as no shared_ptr owns it during construction; whoever creates it must call that.
    tool_->Init();
}

void DebuggerServicesObject::Init() {
    registry_ = std::make_shared<common::NotifyRegistryObject>(core_, weak_from_this());
}

// DeviceAnswer::None succeeds with a null device, so callers must test the pointer as well as the
// result. QueryFails also leaves it null but returns E_FAIL.
HResult DebuggerServicesObject::GetDevice(std::shared_ptr<vimo::host::IDevice>& device) {
    device.reset();
    switch (core_->CurrentDeviceAnswer()) {
        case DeviceAnswer::Selected:
            device = device_;
            return S_OK;
        case DeviceAnswer::None:
            return S_OK;
        case DeviceAnswer::QueryFails:
            break;
    }
    return E_FAIL;
}

HResult DebuggerServicesObject::GetSymbolServices(
    std::shared_ptr<vimo::host::ISymbolServices>& symbols) {
    symbols = symbols_;
    return S_OK;
}

// The same object is returned for the simulator and the probe; with no active tool the call fails
// and tool is null.
HResult DebuggerServicesObject::GetDebugTool(std::shared_ptr<vimo::host::IDebugTool>& tool) {
    tool.reset();
    if (core_->ActiveTool() == DebugToolKind::None) {
        return E_FAIL;
    }
    tool = tool_;
    return S_OK;
}

// Succeeds even without an active tool; that case only shows when EnumComponents is called.
HResult DebuggerServicesObject::GetToolComponents(
    std::shared_ptr<vimo::host::IToolComponents>& components) {
    components = components_;
    return S_OK;
}

// Read from the core each time, since the window host can be set after this object was built.
std::shared_ptr<vimo::host::IToolWindowHost> DebuggerServicesObject::GetToolWindowHost() {
    return core_->ToolWindowHost();
}

}  // namespace vimo::backends::sim
