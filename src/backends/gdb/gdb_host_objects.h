/*
 * Declares the objects through which the host reaches one GDB remote target: memory, device
 * properties, real-time reads, run control and tool identity. GdbDebuggerServices and
 * GdbProjectServices are the two roots; GdbSession::Open creates them, and they create the others,
 * directly or through one another. Ownership runs both ways, as the objects hold the session by
 * shared_ptr and the session holds the roots, until GdbSession::Close releases them and breaks the
 * cycle. Where a class has an Init, it must run after make_shared and before GetNotifyRegistry,
 * which returns null until then.
 */
#pragma once

#include <memory>
#include <vector>

#include "gdb_session.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/memory.h"
#include "vimo/host/project_services.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_components.h"

// The host objects of a GDB remote target. Each keeps the session and forwards to it.
namespace vimo::backends::gdb {

// Data and program memory are one address space: both objects transfer the same bytes.
class GdbMemory final : public vimo::host::IMemory, public std::enable_shared_from_this<GdbMemory> {
  public:
    explicit GdbMemory(std::shared_ptr<GdbSession> session) : session_(std::move(session)) {}
    void Init();

    support::HResult Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                          std::uint32_t& done) override;
    // As with Read, done holds the bytes really transferred, also when the call fails partway.
    support::HResult Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                           std::uint32_t& done) override;
    support::HResult GetStart(std::uint32_t& start) override;
    support::HResult GetSize(std::uint32_t& size) override;
    support::HResult GetByteProperty(std::uint32_t& property) override;
    // No translator: Read and Write pass the address on unchanged.
    std::shared_ptr<vimo::host::IAddressTranslator> GetAddressTranslator() override {
        return nullptr;
    }
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }

  private:
    std::shared_ptr<GdbSession> session_;
    // Built from a weak reference to this object, so that owning it here does not by itself form a
    // cycle.
    std::shared_ptr<common::NotifyRegistryObject> registry_;
};

// Maps a memory space code to one of two GdbMemory objects; a code other than data or program
// gives E_INVALIDARG and a null pointer.
class GdbProjectServices final : public vimo::host::IProjectServices {
  public:
    explicit GdbProjectServices(std::shared_ptr<GdbSession> session);
    support::HResult GetMemory(std::uint32_t spaceCode,
                               std::shared_ptr<vimo::host::IMemory>& memory) override;
    // GdbSession::Open keeps this object and passes it on in WithListeners as the data memory
    // source.
    std::shared_ptr<GdbMemory> DataMemory() const { return data_; }

  private:
    std::shared_ptr<GdbSession> session_;
    // Two objects, so each space has a notify registry of its own although the bytes are the same.
    std::shared_ptr<GdbMemory> data_, program_;
};

// Answers from the property table the session set up with the program, so it works while
// disconnected; an unknown id gives E_INVALIDARG and leaves value unchanged.
class GdbDevice final : public vimo::host::IDevice {
  public:
    explicit GdbDevice(std::shared_ptr<GdbSession> session) : session_(std::move(session)) {}
    support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value) override {
        return session_->GetDeviceProperty(id, value);
    }

  private:
    std::shared_ptr<GdbSession> session_;
};

// Passes real-time reads to the session, which queues them and completes them later on the event
// thread. OpenSession succeeds only on a connected non-stop target.
class GdbRealtimeMemory final : public vimo::host::IRealtimeMemory {
  public:
    explicit GdbRealtimeMemory(std::shared_ptr<GdbSession> session)
        : session_(std::move(session)) {}
    support::HResult OpenSession(std::uint32_t& session, std::uint64_t) override {
        return session_->OpenSession(session);
    }
    support::HResult CloseSession(std::uint32_t session) override {
        return session_->CloseSession(session);
    }
    // The spans need to stay valid only during the call, because the session copies them into its
    // queue.
    support::HResult SubmitRead(
        std::uint32_t session, std::span<const std::uint32_t> addresses,
        std::span<const std::uint32_t> sizes,
        std::shared_ptr<vimo::host::IRealtimeCompletion> completion) override {
        return session_->SubmitRead(session, addresses, sizes, std::move(completion));
    }

  private:
    std::shared_ptr<GdbSession> session_;
};

// Only the real-time memory, and only where the server reads memory while the target runs.
class GdbToolComponents final : public vimo::host::IToolComponents {
  public:
    explicit GdbToolComponents(std::shared_ptr<GdbSession> session);
    support::HResult EnumComponents(
        std::vector<std::shared_ptr<vimo::host::IToolComponent>>& components) override;
    // The three receiver calls return E_NOTIMPL; this one also sets the cookie to 0.
    support::HResult RegisterReceiver(const std::string&, std::uint32_t,
                                      std::shared_ptr<vimo::host::ITriggerReceiver>,
                                      std::uint32_t& cookie) override;
    support::HResult EnableReceiver(std::uint32_t, std::uint32_t) override;
    support::HResult UnregisterReceiver(std::uint32_t) override;

  private:
    std::shared_ptr<GdbSession> session_;
    // Created in every case; EnumComponents decides whether it is listed.
    std::shared_ptr<vimo::host::IToolComponent> realtime_;
};

class GdbToolInfo final : public vimo::host::IDebugToolInfo {
  public:
    explicit GdbToolInfo(std::shared_ptr<GdbSession> session) : session_(std::move(session)) {}
    // Reads nothing from the target; the result says only whether the session is alive.
    support::HResult Refresh() override;
    support::HResult GetToolId(vimo::host::ToolId& id) override;

  private:
    std::shared_ptr<GdbSession> session_;
};

class GdbDebugTool final : public vimo::host::IDebugTool,
                           public std::enable_shared_from_this<GdbDebugTool> {
  public:
    explicit GdbDebugTool(std::shared_ptr<GdbSession> session);
    void Init();
    // For Run and Halt, S_FALSE means the target was already in that state and the call sends no
    // event. Reset gives E_NOTIMPL when no reset command is configured.
    support::HResult Run() override { return session_->Run(); }
    support::HResult Halt() override { return session_->Halt(); }
    support::HResult Reset() override { return session_->Reset(); }
    std::shared_ptr<vimo::host::IDebugToolInfo> GetDebugToolInfo() override { return info_; }
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }

  private:
    std::shared_ptr<GdbSession> session_;
    std::shared_ptr<GdbToolInfo> info_;
    std::shared_ptr<common::NotifyRegistryObject> registry_;
};

class GdbDebuggerServices final : public vimo::host::IDebuggerServices,
                                  public std::enable_shared_from_this<GdbDebuggerServices> {
  public:
    explicit GdbDebuggerServices(std::shared_ptr<GdbSession> session);
    void Init();
    support::HResult GetDevice(std::shared_ptr<vimo::host::IDevice>& device) override;
    support::HResult GetSymbolServices(
        std::shared_ptr<vimo::host::ISymbolServices>& symbols) override;
    support::HResult GetDebugTool(std::shared_ptr<vimo::host::IDebugTool>& tool) override;
    support::HResult GetToolComponents(
        std::shared_ptr<vimo::host::IToolComponents>& components) override;
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }
    // Null before the session is open and after it is closed, even if a window host was set.
    std::shared_ptr<vimo::host::IToolWindowHost> GetToolWindowHost() override {
        return session_->ToolWindowHost();
    }

  private:
    // Stays first: the members below are initialised from it in declaration order.
    std::shared_ptr<GdbSession> session_;
    std::shared_ptr<GdbDevice> device_;
    std::shared_ptr<common::SymbolServicesObject> symbols_;
    std::shared_ptr<GdbDebugTool> tool_;
    std::shared_ptr<GdbToolComponents> components_;
    std::shared_ptr<common::NotifyRegistryObject> registry_;
};

}  // namespace vimo::backends::gdb
