#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vimo/backends/host/event_pump.h"
#include "vimo/backends/host/host_menu.h"
#include "vimo/backends/host/host_services.h"
#include "vimo/backends/host/tool_window_host.h"
#include "vimo/backends/host/workspace_file.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/host_site.h"
#include "vimo/host/project_services.h"
#include "vimo/host/tool_plugin.h"

namespace vimo::backends::host {

// Makes a tool object; registered under the tool's ProgID.
using ToolFactory = std::function<std::shared_ptr<vimo::host::IToolPlugin>()>;

// The classes of tools the host can create, by ProgID ("QUORIX.CoQUORIXUI").
class ToolRegistry {
  public:
    // Replaces an earlier factory of the same ProgID.
    void Register(const std::string& progId, ToolFactory factory);
    // nullptr for an unknown ProgID or a factory that made nothing.
    std::shared_ptr<vimo::host::IToolPlugin> Create(const std::string& progId) const;

  private:
    std::map<std::string, ToolFactory> factories_;
};

// The headless IDE: the services a tool needs from the host around a debugger backend (the
// simulator or another), without any window system. It owns the event pump, the menu, the
// tool-window frame, the workspace storage, the memory-item-list class, the error report, the
// host's own event sink and the site handed to the tool. The desktop application wraps it in a
// window; tests and vimo-cli use it as it is.
//
// Typical use:
//   HostSession session;
//   Simulator sim(config, clock, session.Dispatch());
//   session.AttachDebugger(sim.DebuggerServices(), sim.ProjectServices());
//   session.LoadTool(tool);
//   ... sim.Poll(); session.Events().Settle(); ...
//   session.UnloadTool();
//
// Thread affinity: every operation on the user-interface thread, which is the thread that calls
// Events().PumpUi().
class HostSession {
  public:
    // workspacePath: the file the workspace is loaded from and saved to; empty keeps it in
    // memory only.
    explicit HostSession(std::filesystem::path workspacePath = {});
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Give this to the debugger backend, so that its events reach the right threads.
    std::shared_ptr<vimo::host::IEventDispatch> Dispatch() const;
    EventPump& Events() { return *pump_; }

    // The debugger side. The session's debugger services add the tool-window host to those of
    // the backend; everything else is the backend's.
    void AttachDebugger(std::shared_ptr<vimo::host::IDebuggerServices> debugger,
                        std::shared_ptr<vimo::host::IProjectServices> project);
    std::shared_ptr<vimo::host::IDebuggerServices> DebuggerServices() const;
    std::shared_ptr<vimo::host::IProjectServices> ProjectServices() const;

    std::shared_ptr<vimo::host::IHostSite> Site() const;
    HostMenu& Menu() { return *menu_; }
    ToolWindowHost& Windows() { return *windows_; }
    WorkspaceFile& Workspace() { return *workspace_; }
    const ErrorReportLog& Errors() const { return *errors_; }
    const HostEventLog& HostEvents() const { return *hostEvents_; }

    // Reads the workspace file given at construction, if it exists. A missing file is an
    // empty workspace; a damaged one is reported and leaves the workspace empty.
    WorkspaceStatus OpenWorkspace();

    // Loads a tool as the IDE does: SetHostSite with the site, places its window (when it is
    // an IToolWindow) and calls Initialize with the workspace storage (nullptr when the
    // workspace holds no stream). Returns Initialize's result; on a failure the tool is
    // dropped again. E_FAIL when a tool is loaded already or tool is nullptr.
    support::HResult LoadTool(std::shared_ptr<vimo::host::IToolPlugin> tool);
    std::shared_ptr<vimo::host::IToolPlugin> Tool() const { return tool_; }
    // Asks the tool (QueryTerminate; S_FALSE refuses, and the tool stays) unless force, then
    // Terminate; the tool's window leaves the frame. S_OK when no tool is loaded.
    support::HResult UnloadTool(bool force = false);
    // Lets the tool save into the workspace storage (IPersistStorage Save, SaveCompleted) and
    // writes the workspace file when one was given.
    WorkspaceStatus SaveWorkspace();

  private:
    class SessionSite;
    class DebuggerView;

    std::filesystem::path workspacePath_;
    std::shared_ptr<EventPump> pump_;
    std::shared_ptr<HostMenu> menu_;
    std::shared_ptr<ToolWindowHost> windows_;
    std::shared_ptr<WorkspaceFile> workspace_;
    std::shared_ptr<MemoryItemListFactory> itemLists_;
    std::shared_ptr<ErrorReportLog> errors_;
    std::shared_ptr<HostEventLog> hostEvents_;
    std::shared_ptr<DebuggerView> debugger_;
    std::shared_ptr<vimo::host::IProjectServices> project_;
    std::shared_ptr<SessionSite> site_;
    std::shared_ptr<vimo::host::IToolPlugin> tool_;
};

}  // namespace vimo::backends::host
