/*
 * Builds the objects a GDB target shows to the host and answers their queries, with a shared
 * GdbSession as the source of target state. A memory transfer goes through GdbMemory to the
 * session's Transfer, while fixed facts such as the address range are answered here and only
 * checked against Alive. Objects with a notify registry need Init once a shared_ptr owns them.
 * Being alive is not the same as being connected: after a disconnect these queries still answer,
 * while target accesses fail in the session.
 */
#include "gdb_host_objects.h"

namespace vimo::backends::gdb {

using support::E_FAIL;
using support::E_INVALIDARG;
using support::E_NOTIMPL;
using support::HResult;
using support::S_OK;

void GdbMemory::Init() {
    // weak_from_this is empty until a shared_ptr owns the object, so this cannot move into the
    // constructor.
    registry_ = std::make_shared<common::NotifyRegistryObject>(session_, weak_from_this());
}

HResult GdbMemory::Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                        std::uint32_t& done) {
    return session_->Transfer(false, address, count, buffer, done);
}

HResult GdbMemory::Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                         std::uint32_t& done) {
    // The session only reads from buffer on a write.
    return session_->Transfer(true, address, count, const_cast<std::uint8_t*>(buffer), done);
}

HResult GdbMemory::GetStart(std::uint32_t& start) {
    // The out value is set even when E_FAIL is returned, here and in the next two queries.
    start = 0;
    return session_->Alive() ? S_OK : E_FAIL;
}

HResult GdbMemory::GetSize(std::uint32_t& size) {
    // The full 4 GiB would be 0x100000000, which does not fit 32 bits. Transfer still takes the
    // last byte, address 0xFFFFFFFF with count 1.
    size = 0xFFFFFFFFu;
    return session_->Alive() ? S_OK : E_FAIL;
}

HResult GdbMemory::GetByteProperty(std::uint32_t& property) {
    property = 1;
    return session_->Alive() ? S_OK : E_FAIL;
}

GdbProjectServices::GdbProjectServices(std::shared_ptr<GdbSession> session)
    : session_(std::move(session)),
      data_(std::make_shared<GdbMemory>(session_)),
      program_(std::make_shared<GdbMemory>(session_)) {
    data_->Init();
    program_->Init();
}

HResult GdbProjectServices::GetMemory(std::uint32_t spaceCode,
                                      std::shared_ptr<vimo::host::IMemory>& memory) {
    // Cleared first, so a caller does not keep an older object after a failure.
    memory.reset();
    if (!session_->Alive()) {
        return E_FAIL;
    }
    switch (spaceCode) {
        case vimo::host::kDataMemorySpace:
            memory = data_;
            return S_OK;
        case vimo::host::kProgramMemorySpace:
            memory = program_;
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

// session_ is initialised before realtime_, which copies it. The component is wrapped once, so
// each enumeration hands out the same object.
GdbToolComponents::GdbToolComponents(std::shared_ptr<GdbSession> session)
    : session_(std::move(session)),
      realtime_(std::make_shared<common::ComponentObject>(
          vimo::host::kComponentRealtimeMemory,
          std::make_shared<common::ProviderObject>(
              std::make_shared<GdbRealtimeMemory>(session_)))) {}

HResult GdbToolComponents::EnumComponents(
    std::vector<std::shared_ptr<vimo::host::IToolComponent>>& components) {
    components.clear();
    if (!session_->Alive()) {
        return E_FAIL;
    }
    // Asked on each call, since a reconnect can change the answer. An all-stop or disconnected
    // target gives S_OK with an empty list.
    if (session_->NonStop()) {
        components.push_back(realtime_);
    }
    return S_OK;
}

HResult GdbToolComponents::RegisterReceiver(const std::string&, std::uint32_t,
                                            std::shared_ptr<vimo::host::ITriggerReceiver>,
                                            std::uint32_t& cookie) {
    cookie = 0;
    return E_NOTIMPL;
}

HResult GdbToolComponents::EnableReceiver(std::uint32_t, std::uint32_t) {
    return E_NOTIMPL;
}

HResult GdbToolComponents::UnregisterReceiver(std::uint32_t) {
    return E_NOTIMPL;
}

HResult GdbToolInfo::Refresh() {
    return session_->Alive() ? S_OK : E_FAIL;
}

HResult GdbToolInfo::GetToolId(vimo::host::ToolId& id) {
    if (!session_->Alive()) {
        id = vimo::host::kNullToolId;
        return E_FAIL;
    }
    id = kGdbRemoteToolId;
    return S_OK;
}

GdbDebugTool::GdbDebugTool(std::shared_ptr<GdbSession> session)
    : session_(std::move(session)), info_(std::make_shared<GdbToolInfo>(session_)) {}

void GdbDebugTool::Init() {
    registry_ = std::make_shared<common::NotifyRegistryObject>(session_, weak_from_this());
}

GdbDebuggerServices::GdbDebuggerServices(std::shared_ptr<GdbSession> session)
    : session_(std::move(session)),
      device_(std::make_shared<GdbDevice>(session_)),
      symbols_(std::make_shared<common::SymbolServicesObject>(session_)),
      tool_(std::make_shared<GdbDebugTool>(session_)),
      components_(std::make_shared<GdbToolComponents>(session_)) {
    // tool_ is already owned by a shared_ptr here, so it can be set up at once; this object's own
    // registry has to wait for its Init.
    tool_->Init();
}

void GdbDebuggerServices::Init() {
    registry_ = std::make_shared<common::NotifyRegistryObject>(session_, weak_from_this());
}

HResult GdbDebuggerServices::GetDevice(std::shared_ptr<vimo::host::IDevice>& device) {
    device.reset();
    if (!session_->Alive()) {
        return E_FAIL;
    }
    device = device_;
    return S_OK;
}

HResult GdbDebuggerServices::GetSymbolServices(
    std::shared_ptr<vimo::host::ISymbolServices>& symbols) {
    // Given out without an Alive check; the session's AnswerSymbols makes its own.
    symbols = symbols_;
    return S_OK;
}

HResult GdbDebuggerServices::GetDebugTool(std::shared_ptr<vimo::host::IDebugTool>& tool) {
    tool.reset();
    if (!session_->Alive()) {
        return E_FAIL;
    }
    tool = tool_;
    return S_OK;
}

HResult GdbDebuggerServices::GetToolComponents(
    std::shared_ptr<vimo::host::IToolComponents>& components) {
    // No Alive check here either, since EnumComponents makes it on each call.
    components = components_;
    return S_OK;
}

}  // namespace vimo::backends::gdb
