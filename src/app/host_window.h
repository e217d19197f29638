#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture_entries_dialog.h"
#include "gdb_target_backend.h"
#include "sim_target_backend.h"
#include "target_backend.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/support/scheduler.h"
#include "vimo/ui/help_window.h"
#include "vimo/ui/qt_file_dialog_service.h"
#include "vimo/ui/qt_message_service.h"
#include "vimo/ui/qt_pane_factory.h"
#include "vimo/ui/qt_scheduler.h"
#include "vimo/ui/qt_wait_cursor.h"
#include "vimo/ui/tool_window.h"
#include "watch_dock.h"

namespace vimo::app {

// What a host window runs on. The defaults are the desktop program's; tests step time and script
// the answers of message boxes.
struct HostSetup {
    // The workspace file (read at construction, written at quit).
    std::filesystem::path workspacePath;
    // The simulated target's time. Null: the steady clock, and a pacer thread polls the target
    // in real time. Given: nothing polls; the caller steps the clock and polls Backend().
    std::shared_ptr<support::Clock> clock;
    backends::sim::SimulatorConfig target;
    // The tool's timers; null: Qt timers. Must outlive the window.
    support::Scheduler* scheduler = nullptr;
    // Makes the message service of a window (the tool window's for the tool, the host window's
    // for the host's own messages); empty: Qt message boxes over that window.
    std::function<std::unique_ptr<support::MessageService>(QWidget* owner)> makeMessages;
    // The folder of the help pages; nullopt: the program has no help.
    std::optional<std::filesystem::path> helpFolder;
    // Shows the help topics in place of the help window over helpFolder; must outlive the
    // window.
    support::HelpService* help = nullptr;
    // The simulated probe's capture entries and the Watch window's names (also the probe's
    // runtime-watch entries) in place of the workspace's; nullopt keeps the workspace's. Only
    // for the simulator.
    std::optional<std::vector<backends::sim::CaptureEntryConfig>> captureEntries;
    std::optional<std::vector<std::string>> watchNames;
};

// The desktop program's stand-in for the IDE: a main window around the headless host session
// and the target backend (the simulator, or a server's target), with File, View, Debugger and Tools
// menus, a toolbar, a status bar (run state, debug tool), the tool window "VIMO - Vimolux" as a
// dock that can float, and the Watch dock. The workspace (the tool's stream and this window's
// layout: frame position, size, docks, watched names, recent panels, the Live toggle) lives in one
// file and comes back at the next start. GUI thread only.
class HostWindow : public QMainWindow {
    Q_OBJECT

  public:
    // On the simulated target of setup.target.
    explicit HostWindow(HostSetup setup, QWidget* parent = nullptr);
    ~HostWindow() override;

    // On the program behind a GDB remote server: the host session is made first, so that the
    // target delivers through it; the target's time is setup.clock (null: the steady clock).
    // Fails as GdbTargetBackend::Open does, and then no window is made.
    static backends::gdb::GdbResult<std::unique_ptr<HostWindow>> OpenOnGdb(
        HostSetup setup, backends::gdb::GdbTargetConfig gdb, QWidget* parent = nullptr);

    // Creates a tool instance (one at a time) and shows its window; false when the host
    // refused or the tool reported an error (shown) and was unloaded.
    bool StartTool();
    // Ends the instance as the host does after its window closed: OnCloseWindow, Terminate.
    void EndTool();
    // Asks the tool whether the program may quit (showing the tool window first, so that the
    // save question can be seen), saves the workspace and ends the instance. False: stay.
    bool PrepareQuit();

    backends::host::HostSession& Session() { return *session_; }
    TargetBackend& Backend() { return *backend_; }
    // The simulated target; the window must run on the simulator (SimBackend() not null).
    backends::sim::Simulator& Target() { return simBackend_->Simulator(); }
    SimTargetBackend* SimBackend() const { return simBackend_; }
    // The GDB remote target; null on the simulator.
    GdbTargetBackend* GdbBackend() const { return gdbBackend_; }
    // The Debugger entry Reload Program, available as the backend allows.
    QAction* ReloadEntry() const { return reloadEntry_; }
    // The status bar's permanent text: the debug tool, or the server and its state.
    QString StatusText() const { return debugTool_->text(); }
    core::CQUORIXUI* Tool() const { return tool_.get(); }
    ui::ToolWindow* ToolWindow() const { return toolWindow_; }
    ui::QtPaneFactory* Panes() const { return panes_.get(); }
    QDockWidget* ToolDock() const { return toolDock_; }
    WatchDock* Watch() const { return watch_; }
    QMenu* VimoMenu() const { return vimoMenu_; }
    // Help > "VIMO Help": the tool window's topic, also while no tool is loaded.
    QAction* HelpEntry() const { return helpEntry_; }
    // The help window's service (also the tool's), or the one the setup gave.
    support::HelpService& Help() const { return *help_; }
    // The help window the program made; null when the setup gave the help service.
    ui::QtHelpService* HelpWindowService() const { return helpWindow_.get(); }
    // The Tools entry that opens the tool window again after it was closed.
    QAction* ToolWindowEntry() const { return toolWindowEntry_; }
    // View > Live, also on the toolbar: while checked the tool's controls follow the running
    // program. Off by default; kept in the workspace with the window's layout.
    QAction* LiveEntry() const { return liveEntry_; }
    QToolBar* HostToolBar() const { return toolBar_; }
    // The Debugger > Device entries of the simulator: the simulated device, no device.
    QAction* SimulatedDeviceEntry() const { return simBackend_->SimulatedDeviceEntry(); }
    QAction* NoDeviceEntry() const { return simBackend_->NoDeviceEntry(); }
    // Debugger > "Probe Entries..." of the simulator (null on another target): opens the
    // probe's entries dialog, window-modal, without a loop of its own.
    QAction* ProbeEntriesEntry() const { return probeEntriesEntry_; }
    void OpenProbeEntries();
    // The dialog that entry opened, while it is open; null otherwise.
    CaptureEntriesDialog* ProbeEntriesDialog() const { return probeEntries_.data(); }
    // The probe's capture entries as the user set them (command line, workspace, dialog), kept in
    // the workspace. The simulator may hold fewer: it refused them (CaptureNote() says why) or
    // a reloaded program lacks a symbol.
    const std::vector<backends::sim::CaptureEntryConfig>& CaptureEntries() const {
        return captureEntries_;
    }
    // Hands entries to the simulator and keeps them; a list it refuses changes nothing and the
    // failure says why. On another target they are only kept, for the workspace.
    backends::sim::SimStatus SetCaptureEntries(
        std::vector<backends::sim::CaptureEntryConfig> entries);
    // The status bar's note of capture entries the simulator refused; empty when it took them.
    QString CaptureNote() const { return captureNote_->text(); }
    // Runs the host's queued user-interface work now.
    void PumpHost();
    // Shows the run state and the backend's status (the debug tool, or the server), and
    // refreshes the Watch dock at a halt, after the
    // tool handed memory items to the host's views, and while running when the debug tool reads
    // memory in real time. The status timer calls it four times a second.
    void ShowTargetState();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HostWindow(HostSetup setup, std::unique_ptr<backends::host::HostSession> session,
               std::unique_ptr<TargetBackend> backend, QWidget* parent);
    void BuildMenus();
    void RebuildVimoMenu();
    void RebuildRecentMenu();
    void ReportPlacement();
    void RestoreHostLayout();
    void SaveHostLayout();
    void OpenWorkspace();
    void SaveWorkspace();
    void NoteRecentPanel();
    void RunDebugTool(int action);
    // Hands the kept capture entries to the simulator; a refusal keeps them and is noted in the
    // status bar and the log.
    void ApplyCaptureEntries();
    void InitialiseToolAgain();
    void ShowToolErrors(std::size_t from);
    std::unique_ptr<support::MessageService> MakeMessages(QWidget* owner) const;

    HostSetup setup_;
    std::unique_ptr<backends::host::HostSession> session_;
    std::unique_ptr<TargetBackend> backend_;
    SimTargetBackend* simBackend_ = nullptr;  // backend_ when it is the simulator
    GdbTargetBackend* gdbBackend_ = nullptr;  // backend_ when it is a GDB remote target

    QDockWidget* toolDock_;
    ui::ToolWindow* toolWindow_ = nullptr;
    WatchDock* watch_;
    QMenu* vimoMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* toolWindowEntry_ = nullptr;
    QAction* helpEntry_ = nullptr;
    QAction* liveEntry_ = nullptr;
    QAction* reloadEntry_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* runState_;
    QLabel* debugTool_;
    QLabel* captureNote_;
    QAction* probeEntriesEntry_ = nullptr;
    QPointer<CaptureEntriesDialog> probeEntries_;
    std::vector<backends::sim::CaptureEntryConfig> captureEntries_;
    QTimer statusTimer_;
    QStringList recentPanels_;

    std::unique_ptr<support::MessageService> hostMessages_;
    std::unique_ptr<ui::QtHelpService> helpWindow_;
    support::HelpService* help_ = nullptr;
    // The services of the live instance, owned here so that they outlive it.
    std::unique_ptr<support::MessageService> messages_;
    std::unique_ptr<ui::QtFileDialogService> fileDialogs_;
    std::unique_ptr<ui::QtScheduler> qtScheduler_;
    std::unique_ptr<ui::QtWaitCursor> waitCursor_;
    std::shared_ptr<ui::QtPaneFactory> panes_;
    std::shared_ptr<core::CQUORIXUI> tool_;
    std::uint32_t activationsSeen_ = 0;
    bool wasRunning_ = false;
    std::uint64_t viewRefreshesSeen_ = 0;
    bool quitting_ = false;
};

// What Help > About says: the program, its version text and its version number.
QString AboutText();

// The workspace file in the user's configuration directory: $XDG_CONFIG_HOME/vimo (default
// ~/.config/vimo)/workspace.vimows.
std::filesystem::path DefaultWorkspacePath();

}  // namespace vimo::app
