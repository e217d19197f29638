/*
 * Builds the host side of a tool's world and takes one tool at a time through loading, saving and
 * unloading. The tool receives a site whose getters read the session's current members, and
 * through it reaches the debugger services, which are the backend's with the session's window
 * frame added. The debugger is therefore attached before the tool is loaded if the tool needs it
 * from the start. Workspace data passes from the tool into the in-memory storage and from there to
 * the file.
 */
#include "vimo/backends/host/host_session.h"

#include "vimo/host/debug_tool.h"
#include "vimo/host/persist_storage.h"
#include "vimo/host/tool_window.h"

namespace vimo::backends::host {

using support::E_FAIL;
using support::HResult;
using support::S_FALSE;
using support::S_OK;

void ToolRegistry::Register(const std::string& progId, ToolFactory factory) {
    factories_[progId] = std::move(factory);
}

std::shared_ptr<vimo::host::IToolPlugin> ToolRegistry::Create(const std::string& progId) const {
    const auto it = factories_.find(progId);
    // An empty factory counts as an unknown ProgID, since calling an empty std::function would
    // throw.
    return it == factories_.end() || !it->second ? nullptr : it->second();
}

// The backend's debugger services with the session's tool-window host added.
class HostSession::DebuggerView final : public vimo::host::IDebuggerServices {
  public:
    DebuggerView(std::shared_ptr<vimo::host::IDebuggerServices> backend,
                 std::shared_ptr<vimo::host::IToolWindowHost> windows)
        : backend_(std::move(backend)), windows_(std::move(windows)) {}

    // Forwards to the backend without a null check, as the other forwarding getters do;
    // AttachDebugger builds a view only around a non-null backend.
    HResult GetDevice(std::shared_ptr<vimo::host::IDevice>& device) override {
        return backend_->GetDevice(device);
    }
    HResult GetSymbolServices(std::shared_ptr<vimo::host::ISymbolServices>& symbols) override {
        return backend_->GetSymbolServices(symbols);
    }
    HResult GetDebugTool(std::shared_ptr<vimo::host::IDebugTool>& tool) override {
        return backend_->GetDebugTool(tool);
    }
    HResult GetToolComponents(std::shared_ptr<vimo::host::IToolComponents>& components) override {
        return backend_->GetToolComponents(components);
    }
    std::shared_ptr<vimo::host::INotifyRegistry> GetNotifyRegistry() override {
        return backend_->GetNotifyRegistry();
    }
    std::shared_ptr<vimo::host::IToolWindowHost> GetToolWindowHost() override { return windows_; }

  private:
    std::shared_ptr<vimo::host::IDebuggerServices> backend_;
    std::shared_ptr<vimo::host::IToolWindowHost> windows_;
};

// Keeps a plain reference, not ownership, so the session must outlive every use of the site. Since
// members are read on each call, a debugger attached after the site was handed out is seen too;
// before that the getter returns nullptr.
class HostSession::SessionSite final : public vimo::host::IHostSite {
  public:
    explicit SessionSite(HostSession& session) : session_(session) {}

    std::shared_ptr<vimo::host::IDebuggerServices> GetDebuggerServices() override {
        return session_.debugger_;
    }
    std::shared_ptr<vimo::host::IProjectServices> GetProjectServices() override {
        return session_.project_;
    }
    std::shared_ptr<vimo::host::IEventSink> GetEventSink() override { return session_.hostEvents_; }
    std::shared_ptr<vimo::host::IMenuHost> GetMenuHost() override { return session_.menu_; }
    std::shared_ptr<vimo::host::IErrorReport> GetErrorReport() override { return session_.errors_; }
    std::shared_ptr<vimo::host::IMemoryItemListFactory> GetMemoryItemListFactory() override {
        return session_.itemLists_;
    }

  private:
    HostSession& session_;
};

HostSession::HostSession(std::filesystem::path workspacePath)
    : workspacePath_(std::move(workspacePath)),
      pump_(std::make_shared<EventPump>()),
      menu_(std::make_shared<HostMenu>()),
      windows_(std::make_shared<ToolWindowHost>()),
      workspace_(std::make_shared<WorkspaceFile>()),
      itemLists_(std::make_shared<MemoryItemListFactory>()),
      errors_(std::make_shared<ErrorReportLog>()),
      hostEvents_(std::make_shared<HostEventLog>()),
      site_(std::make_shared<SessionSite>(*this)) {}

HostSession::~HostSession() {
    // The tool goes first, without being asked, while the site, the window frame and the pump
    // still work. The pump is then stopped explicitly, because a holder of Dispatch() may keep it
    // alive beyond the session.
    UnloadTool(true);
    pump_->Stop();
}

std::shared_ptr<vimo::host::IEventDispatch> HostSession::Dispatch() const {
    return pump_;
}

std::shared_ptr<vimo::host::IHostSite> HostSession::Site() const {
    return site_;
}

void HostSession::AttachDebugger(std::shared_ptr<vimo::host::IDebuggerServices> debugger,
                                 std::shared_ptr<vimo::host::IProjectServices> project) {
    debugger_ = debugger ? std::make_shared<DebuggerView>(std::move(debugger), windows_) : nullptr;
    project_ = std::move(project);
}

std::shared_ptr<vimo::host::IDebuggerServices> HostSession::DebuggerServices() const {
    return debugger_;
}

std::shared_ptr<vimo::host::IProjectServices> HostSession::ProjectServices() const {
    return project_;
}

WorkspaceStatus HostSession::OpenWorkspace() {
    // No path or no file is not an error: nothing is loaded, and what the storage already holds
    // stays.
    if (workspacePath_.empty() || !std::filesystem::exists(workspacePath_)) {
        return {};
    }
    return workspace_->Load(workspacePath_);
}

HResult HostSession::LoadTool(std::shared_ptr<vimo::host::IToolPlugin> tool) {
    if (!tool || tool_) {
        return E_FAIL;
    }
    // Set before the tool is called, so Tool() already answers during SetHostSite and Initialize;
    // each failure path resets it.
    tool_ = tool;
    const HResult site = tool->SetHostSite(site_);
    if (support::Failed(site)) {
        tool_.reset();
        return site;
    }
    // Placed before Initialize, so the tool can already activate its window there; the frame
    // refuses windows it does not know.
    if (auto window = vimo::host::QueryInterface<vimo::host::IToolWindow>(tool)) {
        windows_->AddWindow(window);
    }
    const HResult result = tool->Initialize(
        workspace_->Empty() ? nullptr : std::shared_ptr<vimo::host::IWorkspaceStorage>(workspace_));
    if (support::Failed(result)) {
        if (auto window = vimo::host::QueryInterface<vimo::host::IToolWindow>(tool)) {
            windows_->UnregisterWindow(window);
        }
        tool_.reset();
    }
    return result;
}

HResult HostSession::UnloadTool(bool force) {
    if (!tool_) {
        return S_OK;
    }
    // Only S_FALSE keeps the tool loaded; a failure code from QueryTerminate does not stop the
    // unloading.
    if (!force && tool_->QueryTerminate() == S_FALSE) {
        return S_FALSE;
    }
    // The window is still in the frame during Terminate. Whatever Terminate returns, the window
    // and the tool are dropped afterwards and the result is only passed on.
    const HResult result = tool_->Terminate();
    if (auto window = vimo::host::QueryInterface<vimo::host::IToolWindow>(tool_)) {
        windows_->UnregisterWindow(window);
    }
    tool_.reset();
    return result;
}

WorkspaceStatus HostSession::SaveWorkspace() {
    // The tool writes its streams into the storage first, and a failure there returns before the
    // file is touched. With a tool that lacks IPersistStorage, the streams already held are
    // written as they are.
    if (auto persist = vimo::host::QueryInterface<vimo::host::IPersistStorage>(tool_)) {
        if (support::Failed(persist->Save(workspace_, true))) {
            return {WorkspaceError::CannotWrite, "the tool could not save its workspace"};
        }
        // Ends the save into the storage, not into the file: writing the file comes later and can
        // still fail.
        persist->SaveCompleted(nullptr);
    }
    if (workspacePath_.empty()) {
        return {};
    }
    return workspace_->Save(workspacePath_);
}

}  // namespace vimo::backends::host
