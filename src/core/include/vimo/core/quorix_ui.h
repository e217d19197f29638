#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/automation/event_sequence.h"
#include "vimo/core/carried_records.h"
#include "vimo/core/live_reader.h"
#include "vimo/core/pane_operations.h"
#include "vimo/core/panel_file_save.h"
#include "vimo/core/realtime_requests.h"
#include "vimo/core/remote_link_port.h"
#include "vimo/core/remote_settings_sheet.h"
#include "vimo/core/tool_menu.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/core/ui_poster.h"
#include "vimo/core/workspace_block.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/menu.h"
#include "vimo/host/persist_storage.h"
#include "vimo/host/project_services.h"
#include "vimo/host/tool_plugin.h"
#include "vimo/host/tool_window.h"
#include "vimo/host/workspace_storage.h"
#include "vimo/support/file_dialog_service.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/support/scheduler.h"
#include "vimo/support/wait_cursor.h"

namespace vimo::core {

// The user-interface services and the parts the program chooses for the plug-in object. The
// services must outlive the object; wait cursor, help and panes may be missing.
struct ToolServices {
    support::MessageService* messages = nullptr;
    support::FileDialogService* fileDialogs = nullptr;
    support::Scheduler* scheduler = nullptr;
    support::WaitCursor* waitCursor = nullptr;
    // Opens help topics; null: the tool has no help.
    support::HelpService* help = nullptr;
    std::shared_ptr<PaneFactory> panes;
    // Makes the serial link; empty or returning null: the program has no link.
    std::function<std::shared_ptr<RemoteLinkPort>()> createRemoteLink;
    // Shows the remote communication settings; null: the tool has no such sheet.
    RemoteSettingsSheet* remoteSettings = nullptr;
    // Replaces panel files on save; null: the POSIX file system.
    std::shared_ptr<FileReplacer> fileReplacer;
    // Paces the panes' worker threads (the capture consumer); null: the steady clock.
    std::shared_ptr<support::Clock> clock;
};

// The error returned (with text 2106) when Initialize finds no device for a live instance.
constexpr support::HResult kErrorDeviceNotSupported = support::MakeHResult(0x85DD0065u);
// The name of the tool's stream in the host's workspace storage.
constexpr const char* kWorkspaceStreamName = "ZENDA_VIMOPLUGIN";
// The tool's class identity (answered by GetClassId, given to the menu host).
constexpr host::ToolId kQuorixClassId{{0x51, 0x55, 0x4F, 0x52, 0x49, 0x58, 0x2D, 0x56, 0x49, 0x4D,
                                       0x4F, 0x2D, 0x55, 0x49, 0x00, 0x01}};

// The plug-in object: the tool as the host sees it, owner of the three panes, the remote link,
// the automated event list, the workspace block and every host interface, and conductor of the
// run, halt and refresh cycle and of whole-panel saves and loads.
//
// One instance per process may be initialised. Thread affinity: every entry point runs on the
// host's user-interface thread, except OnEvent with a memory-change event, which may come on
// the host's event thread and only forwards it to the view pane. Entry points return status
// codes and never throw.
class CQUORIXUI final : public host::IToolPlugin,
                        public host::IMenuClient,
                        public host::IToolWindow,
                        public host::IEventSink,
                        public host::IPersistStorage,
                        public std::enable_shared_from_this<CQUORIXUI> {
  public:
    static std::shared_ptr<CQUORIXUI> Create(ToolServices services);
    ~CQUORIXUI() override;

    // IToolPlugin
    support::HResult GetToolName(std::string& name) override;
    support::HResult SetHostSite(std::shared_ptr<host::IHostSite> site) override;
    support::HResult Initialize(std::shared_ptr<host::IWorkspaceStorage> storage) override;
    support::HResult Terminate() override;
    support::HResult QueryTerminate() override;

    // IMenuClient
    support::HResult AddMenuItems(std::shared_ptr<host::IMenu> menu) override;
    support::HResult RemoveMenuItems(std::shared_ptr<host::IMenu> menu) override;
    support::HResult OnMenuCommand(std::shared_ptr<host::IMenu> menu,
                                   std::uint32_t itemId) override;
    support::HResult OnMenuUpdate(std::shared_ptr<host::IMenu> menu, std::uint32_t itemId) override;

    // IToolWindow
    support::HResult SetDevice(std::shared_ptr<host::IDevice> device) override;
    support::HResult QueryClose() override;
    support::HResult GetPlacement(host::WindowPlacement& placement) override;
    support::HResult GetWindowKind(std::uint32_t& kind) override;
    support::HResult OnCloseWindow() override;

    // IEventSink
    support::HResult OnEvent(std::shared_ptr<host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<host::IHostObject> data) override;

    // IPersistStorage
    support::HResult GetClassId(host::ToolId& id) override;
    support::HResult IsDirty() override;
    support::HResult InitNew(std::shared_ptr<host::IWorkspaceStorage> storage) override;
    support::HResult Load(std::shared_ptr<host::IWorkspaceStorage> storage) override;
    support::HResult Save(std::shared_ptr<host::IWorkspaceStorage> storage,
                          bool sameAsLoad) override;
    support::HResult SaveCompleted(std::shared_ptr<host::IWorkspaceStorage> storage) override;
    support::HResult HandsOffStorage() override;

    // A toolbar button of the tool window was pressed (its window id).
    void OnCommand(int buttonId);
    // The run-time change callback of the control pane: 254 "Halt, Reset, Write, Run", 255
    // "Halt, Write, Run", 1 after every halt. True for these three, false for any other.
    bool RuntimeChangeStep(int step);
    // Help for what the tool window shows (button 206, the "Help" menu item, F1).
    void ShowToolWindowHelp();

    // The remote-status pop-up of the remote buttons: offered only when the tool has a link;
    // "Re-Connect" is available while the monitor is not detected. OnRemoteMenu carries out
    // kRemoteMenuReconnect or kRemoteMenuCommunication (an unavailable item does nothing).
    bool HasRemoteLink() const { return remoteLink_ != nullptr; }
    bool RemoteReconnectAvailable() const;
    void OnRemoteMenu(std::uint32_t itemId);

    // The host's "Live" toggle: while on, the controls follow the running program through
    // real-time reads (LiveReader). Off at creation; the host remembers it, never the panel.
    void SetLiveView(bool on);
    bool LiveView() const { return live_->Enabled(); }
    const LiveReader& Live() const { return *live_; }

    // The window's own actions.
    void SelectTab(std::uint32_t tab);
    // A splitter of the tiled view was moved: sets the process-wide "configuration modified".
    void MoveSplitter(int which, std::int32_t position);

    // The commands of the panel files.
    bool SaveProfile();
    bool LoadProfile();
    bool SaveConfiguration(const std::string& path);
    bool LoadConfiguration(const std::string& path, bool quiet);
    // Asks "Warning! ..." when a pane has unsaved changes, once for a quit that goes on. False
    // when the caller must not go on (Cancel, or a save dialog cancelled or failed); the next
    // call then asks again.
    bool AskSaveBeforeExit();

    // What the tool window shows.
    const ToolWindowState& Window() const { return window_; }
    ToolWindowState& Window() { return window_; }
    const WorkspaceBlock& Workspace() const { return workspace_; }
    const automation::EventSequence& Events() const { return eventSequence_; }
    bool TargetRunning() const { return targetRunning_; }
    bool RealtimeAvailable() const { return realtimeAvailable_; }
    bool RequestPending() const { return realtime_->Pending(); }
    // Whether the user's own real-time request (or a single-graph one) is in flight.
    bool UserRequestPending() const { return realtime_->UserRequestPending(); }
    int RuntimeChangeState() const { return runtimeChangeState_; }
    const RealtimeRequests& Realtime() const { return *realtime_; }
    // The real-time reads, also for a single graph (automation asks for one with ReadGraph).
    RealtimeRequests& Realtime() { return *realtime_; }
    const PaneSet& Panes() const { return panes_; }
    const host::ToolId& ToolIdentity() const { return toolId_; }

    // Whether an instance is initialised in this process.
    static bool ToolInitialised();
    // The process-wide "configuration modified" flag.
    static void SetConfigModified();

  private:
    explicit CQUORIXUI(ToolServices services);

    support::HResult InitializeLive();
    void CreatePanes();
    void ReleaseHost();
    void ReadToolId();
    void UpdateMenuMarks();
    void LayOutView(std::uint32_t mode);
    void SwitchView(std::uint32_t mode);
    void RestoreWorkspace(bool afterHostLoad);
    void ForceTopWindow();

    // The cycle.
    bool PrepareRun();
    void AbandonRun();
    void ProcessHalt();
    void RunOrHalt();
    void Refresh();
    void RealtimeWriteAll();
    void RealtimeReadAll();
    void RemoteTransmitAll();
    void RemoteReceiveAll();
    void RemoteWatchdog();
    // Opens the remote settings sheet over the link, then looks at the link a second later.
    void OpenRemoteSettings();
    void StartRemoteWatchdog(int delayMs);
    void ApplyToolbarState(int state);
    void StartRuntimeTimer(support::TimerId id, int delayMs);
    void OnRunStateEvent(host::IRunStateEvent& event);
    void OnMemoryChangeEvent(const std::shared_ptr<host::IMemoryChangeEvent>& event);
    void SendToPanes(std::uint32_t message);
    bool RemoteLinkEnabled() const;
    void UpdateRemoteButtons(bool enabled);
    void UpdateAutomationButton();

    // The panel files. The sections are written into the file at path; messages name shownPath.
    bool SavePanelSections(const std::string& path, const std::string& shownPath);
    // The sections of the pane's records that the program saves and loads itself because the
    // pane does not exist.
    std::vector<int> UnownedSections() const;
    // Whether the file at path is whole (after its open succeeded); otherwise says what is wrong.
    bool CheckPanelBeforeLoad(config::FileAccess& file, const std::string& path);
    bool LoadLayoutBlock(const std::string& path, WorkspaceBlock& block);
    void AfterFileDialog();
    std::shared_ptr<host::IToolWindowHost> WindowHost() const;
    // The placement of this window as the host reports it; nullopt when it does not answer.
    std::optional<host::WindowPlacement> ParentPlacement();
    std::shared_ptr<host::IToolWindow> Self();

    ToolServices services_;
    std::shared_ptr<UiPoster> poster_;
    std::weak_ptr<host::IHostSite> site_;
    std::shared_ptr<host::IDebuggerServices> debuggerServices_;
    std::shared_ptr<host::IProjectServices> projectServices_;
    std::shared_ptr<host::IEventSink> hostEventSink_;
    std::shared_ptr<host::IDebugTool> debugTool_;
    std::shared_ptr<host::IDebugToolInfo> debugToolInfo_;
    std::weak_ptr<host::IMenu> menu_;
    std::shared_ptr<host::IWorkspaceStorage> workspaceStorage_;
    std::string toolName_;

    PaneSet panes_;
    std::shared_ptr<RemoteLinkPort> remoteLink_;
    automation::EventSequence eventSequence_;
    // The records of the last panel loaded that nobody else owns, and its remote settings
    // record, both written back by every save (the link, when there is one, puts its settings
    // into the record).
    CarriedRecords carriedRecords_;
    remote::RemoteSettings remoteRecord_;
    std::shared_ptr<RealtimeRequests> realtime_;
    std::unique_ptr<LiveReader> live_;
    ToolWindowState window_;
    WorkspaceBlock workspace_;
    std::vector<CMenuItem> menuItems_;
    host::ToolId toolId_{};

    bool ownsInitialisation_ = false;
    bool targetRunning_ = false;
    bool startedByTool_ = false;
    bool runAnnounced_ = false;
    bool saveAsked_ = false;
    bool noControlsWarned_ = false;
    bool closed_ = false;
    bool dirty_ = false;
    bool realtimeAvailable_ = false;
    std::atomic<bool> watchEventsEnabled_{false};
    // Which view-pane update memory-change events feed, by the identity of the debug tool:
    // 0 none, 1 runtime watch, 2 simulator. Read on the host's event thread.
    std::atomic<int> watchSource_{0};
    int runtimeChangeState_ = 0;
};

}  // namespace vimo::core
