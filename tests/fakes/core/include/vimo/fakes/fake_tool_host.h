#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/fakes/fake_host.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/error_report.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/menu.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/tool_components.h"
#include "vimo/host/tool_window.h"
#include "vimo/host/workspace_storage.h"

namespace vimo::fakes {

// The debug tool: Run, Halt and Reset are logged ("tool.Run"), nothing else happens; the test
// sends the run-state events the host would.
class FakeDebugTool : public host::IDebugTool,
                      public host::IDebugToolInfo,
                      public std::enable_shared_from_this<FakeDebugTool> {
  public:
    FakeDebugTool(std::shared_ptr<HostCallLog> log, host::ToolId id);

    host::ToolId id;
    std::shared_ptr<FakeNotifyRegistry> registry;
    // What Halt and Reset answer (a target that cannot be reset answers E_NOTIMPL).
    support::HResult haltResult = support::S_OK;
    support::HResult resetResult = support::S_OK;

    support::HResult Run() override;
    support::HResult Halt() override;
    support::HResult Reset() override;
    std::shared_ptr<host::IDebugToolInfo> GetDebugToolInfo() override;
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override { return registry; }
    support::HResult Refresh() override { return support::S_OK; }
    support::HResult GetToolId(host::ToolId& out) override;

  private:
    std::shared_ptr<HostCallLog> log_;
};

// Real-time memory whose reads the test completes. Thread-safe.
class FakeRealtimeMemory : public host::IRealtimeMemory {
  public:
    struct Request {
        std::vector<std::uint32_t> addresses;
        std::vector<std::uint32_t> sizes;
        std::shared_ptr<host::IRealtimeCompletion> completion;
    };

    // The next count SubmitRead calls fail.
    void FailSubmits(int count);
    std::vector<Request> Requests() const;
    int Sessions() const;
    // Answers request index on the calling thread as a target that holds, from the first byte
    // of the first block on, first, first + 1, ... (one more per byte, wrapping at 0xFF).
    void Complete(std::size_t index, std::uint8_t first);

    support::HResult OpenSession(std::uint32_t& session, std::uint64_t context) override;
    support::HResult CloseSession(std::uint32_t session) override;
    support::HResult SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                                std::span<const std::uint32_t> sizes,
                                std::shared_ptr<host::IRealtimeCompletion> completion) override;

  private:
    mutable std::mutex mutex_;
    int failSubmits_ = 0;
    int open_ = 0;
    std::vector<Request> requests_;
};

// One component of the debug tool with its flags and working object.
class FakeComponent : public host::IToolComponent,
                      public host::IComponentProvider,
                      public std::enable_shared_from_this<FakeComponent> {
  public:
    FakeComponent(std::uint32_t flags, std::shared_ptr<host::IHostObject> object)
        : flags_(flags), object_(std::move(object)) {}

    support::HResult GetFlags(std::uint32_t& flags) override;
    support::HResult GetProvider(std::shared_ptr<host::IComponentProvider>& provider) override;
    support::HResult GetInterface(std::shared_ptr<host::IHostObject>& object) override;

  private:
    std::uint32_t flags_;
    std::shared_ptr<host::IHostObject> object_;
};

class FakeToolComponents : public host::IToolComponents {
  public:
    std::vector<std::shared_ptr<host::IToolComponent>> components;

    support::HResult EnumComponents(
        std::vector<std::shared_ptr<host::IToolComponent>>& out) override;
    support::HResult RegisterReceiver(const std::string&, std::uint32_t,
                                      std::shared_ptr<host::ITriggerReceiver>,
                                      std::uint32_t&) override {
        return support::E_NOTIMPL;
    }
    support::HResult EnableReceiver(std::uint32_t, std::uint32_t) override {
        return support::E_NOTIMPL;
    }
    support::HResult UnregisterReceiver(std::uint32_t) override { return support::E_NOTIMPL; }
};

// Answers every window with placement (its length aside).
class FakeToolWindowHost : public host::IToolWindowHost {
  public:
    host::WindowPlacement placement;
    int activations = 0;
    int unregistrations = 0;

    support::HResult UnregisterWindow(std::shared_ptr<host::IToolWindow>) override;
    support::HResult GetWindowPlacement(std::shared_ptr<host::IToolWindow>,
                                        host::WindowPlacement& placement, std::uint32_t) override;
    support::HResult ActivateWindow(std::shared_ptr<host::IToolWindow>, std::uint32_t) override;
};

// A menu kept as data; registering a client lets it add its items at once.
class FakeMenu : public host::IMenu,
                 public host::IMenuHost,
                 public std::enable_shared_from_this<FakeMenu> {
  public:
    std::vector<host::MenuItemRecord> items;
    std::map<std::uint32_t, std::uint32_t> states;
    std::vector<std::uint32_t> removed;
    // AddItem of this id fails with E_FAIL (0: none).
    std::uint32_t failAdd = 0;
    int registrations = 0;
    int unregistrations = 0;

    support::HResult AddItem(const host::MenuItemRecord& item) override;
    support::HResult RemoveItem(std::uint32_t itemId) override;
    support::HResult GetItemState(std::uint32_t itemId, std::uint32_t& state) override;
    support::HResult SetItemState(std::uint32_t itemId, std::uint32_t state) override;
    support::HResult RegisterMenuClient(std::shared_ptr<host::IMenuClient> client,
                                        const host::ToolId& toolClass) override;
    support::HResult UnregisterMenuClient(std::shared_ptr<host::IMenuClient> client) override;
};

class FakeErrorReport : public host::IErrorReport {
  public:
    struct Report {
        support::HResult code;
        std::string description;
        std::string source;
    };
    std::vector<Report> reports;

    void ReportError(support::HResult code, const std::string& description,
                     const std::string& source) override {
        reports.push_back({code, description, source});
    }
};

// Named streams in memory.
class FakeWorkspaceStorage : public host::IWorkspaceStorage {
  public:
    std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> streams;

    support::HResult OpenStream(const std::string& name, std::uint32_t mode,
                                std::shared_ptr<host::IWorkspaceStream>& stream) override;
    support::HResult CreateStream(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<host::IWorkspaceStream>& stream) override;
};

class FakeRunStateEvent : public host::IRunStateEvent {
  public:
    explicit FakeRunStateEvent(std::uint32_t state) : state_(state) {}
    support::HResult GetState(std::uint32_t& state) override {
        state = state_;
        return support::S_OK;
    }
    support::HResult GetDetail(std::uint32_t& detail) override {
        detail = 0;
        return support::S_OK;
    }

  private:
    std::uint32_t state_;
};

// Debugger services with a device, a debug tool, its components and the tool-window host.
// GetDevice answers with device, also when it is null ("no device is selected"), unless the
// test lets the query fail.
class FakeToolDebugger : public host::IDebuggerServices {
  public:
    std::shared_ptr<host::IDevice> device;
    bool deviceQueryFails = false;
    std::shared_ptr<FakeDebugTool> tool;
    std::shared_ptr<FakeToolComponents> components;
    std::shared_ptr<FakeNotifyRegistry> registry;
    std::shared_ptr<FakeToolWindowHost> windows;

    support::HResult GetDevice(std::shared_ptr<host::IDevice>& out) override;
    support::HResult GetSymbolServices(std::shared_ptr<host::ISymbolServices>& out) override;
    support::HResult GetDebugTool(std::shared_ptr<host::IDebugTool>& out) override;
    support::HResult GetToolComponents(std::shared_ptr<host::IToolComponents>& out) override;
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override { return registry; }
    std::shared_ptr<host::IToolWindowHost> GetToolWindowHost() override { return windows; }
};

class FakeSite : public host::IHostSite {
  public:
    std::shared_ptr<host::IDebuggerServices> debugger;
    std::shared_ptr<host::IProjectServices> project;
    std::shared_ptr<host::IEventSink> sink;
    std::shared_ptr<host::IMenuHost> menuHost;
    std::shared_ptr<host::IErrorReport> errors;

    std::shared_ptr<host::IDebuggerServices> GetDebuggerServices() override { return debugger; }
    std::shared_ptr<host::IProjectServices> GetProjectServices() override { return project; }
    std::shared_ptr<host::IEventSink> GetEventSink() override { return sink; }
    std::shared_ptr<host::IMenuHost> GetMenuHost() override { return menuHost; }
    std::shared_ptr<host::IErrorReport> GetErrorReport() override { return errors; }
    std::shared_ptr<host::IMemoryItemListFactory> GetMemoryItemListFactory() override {
        return nullptr;
    }
};

// A host for the plug-in object: every service above wired into one site, the debug tool
// with the simulator's identity and a real-time memory component.
struct FakeToolHost {
    FakeToolHost();

    std::shared_ptr<HostCallLog> log = std::make_shared<HostCallLog>();
    std::shared_ptr<FakeDebugTool> tool;
    std::shared_ptr<FakeRealtimeMemory> realtime = std::make_shared<FakeRealtimeMemory>();
    std::shared_ptr<FakeToolComponents> components = std::make_shared<FakeToolComponents>();
    std::shared_ptr<FakeToolWindowHost> windows = std::make_shared<FakeToolWindowHost>();
    std::shared_ptr<FakeMenu> menu = std::make_shared<FakeMenu>();
    std::shared_ptr<FakeErrorReport> errors = std::make_shared<FakeErrorReport>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeToolDebugger> debugger = std::make_shared<FakeToolDebugger>();
    std::shared_ptr<FakeProjectServices> project = std::make_shared<FakeProjectServices>();
    std::shared_ptr<FakeEventSink> hostSink = std::make_shared<FakeEventSink>("host");
    std::shared_ptr<FakeSite> site = std::make_shared<FakeSite>();
};

}  // namespace vimo::fakes
