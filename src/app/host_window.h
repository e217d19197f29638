#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/ui/qt_file_dialog_service.h"
#include "vimo/ui/qt_message_service.h"
#include "vimo/ui/qt_pane_factory.h"
#include "vimo/ui/qt_scheduler.h"
#include "vimo/ui/qt_wait_cursor.h"
#include "vimo/ui/tool_window.h"
#include "watch_dock.h"

namespace vimo::app {

// The desktop program's stand-in for the IDE: a main window around the headless host session
// and the simulated target, with File, Debugger and Tools menus, a status bar (run state, debug
// tool), the tool window "VIMO - Vimolux" as a dock that can float, and the Watch dock. The
// workspace (the tool's stream and this window's layout) lives in one file and comes back at the
// next start. GUI thread only.
class HostWindow : public QMainWindow {
    Q_OBJECT

  public:
    // workspacePath: the workspace file (read at construction, written at quit).
    explicit HostWindow(std::filesystem::path workspacePath, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Creates a tool instance (one at a time) and shows its window; false when the host
    // refused or the tool reported an error (shown) and was unloaded.
    bool StartTool();
    // Ends the instance as the host does after its window closed: OnCloseWindow, Terminate.
    void EndTool();
    // Asks the tool whether the program may quit (showing the tool window first, so that the
    // save question can be seen), saves the workspace and ends the instance. False: stay.
    bool PrepareQuit();

    backends::host::HostSession& Session() { return *session_; }
    backends::sim::Simulator& Target() { return *simulator_; }
    core::CQUORIXUI* Tool() const { return tool_.get(); }
    ui::ToolWindow* ToolWindow() const { return toolWindow_; }
    ui::QtPaneFactory* Panes() const { return panes_.get(); }
    QDockWidget* ToolDock() const { return toolDock_; }
    WatchDock* Watch() const { return watch_; }
    QMenu* VimoMenu() const { return vimoMenu_; }
    // Runs the host's queued user-interface work now.
    void PumpHost();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void RebuildVimoMenu();
    void RebuildRecentMenu();
    void UpdateStatus();
    void ReportPlacement();
    void RestoreHostLayout();
    void SaveHostLayout();
    void OpenWorkspace();
    void SaveWorkspace();
    void NoteRecentPanel();
    void RunDebugTool(int action);
    void ShowToolErrors(std::size_t from);

    std::filesystem::path workspacePath_;
    std::unique_ptr<backends::host::HostSession> session_;
    std::shared_ptr<backends::sim::Clock> clock_;
    std::unique_ptr<backends::sim::Simulator> simulator_;
    std::unique_ptr<backends::sim::RealTimePacer> pacer_;

    QDockWidget* toolDock_;
    ui::ToolWindow* toolWindow_ = nullptr;
    WatchDock* watch_;
    QMenu* vimoMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* simulatorTool_ = nullptr;
    QAction* probeTool_ = nullptr;
    QLabel* runState_;
    QLabel* debugTool_;
    QTimer statusTimer_;
    QStringList recentPanels_;

    // The services of the live instance, owned here so that they outlive it.
    std::unique_ptr<ui::QtMessageService> messages_;
    std::unique_ptr<ui::QtFileDialogService> fileDialogs_;
    std::unique_ptr<ui::QtScheduler> scheduler_;
    std::unique_ptr<ui::QtWaitCursor> waitCursor_;
    std::shared_ptr<ui::QtPaneFactory> panes_;
    std::shared_ptr<core::CQUORIXUI> tool_;
    std::uint32_t activationsSeen_ = 0;
    bool wasRunning_ = false;
    bool quitting_ = false;
};

// The workspace file in the user's configuration directory: $XDG_CONFIG_HOME/vimo (default
// ~/.config/vimo)/workspace.vimows.
std::filesystem::path DefaultWorkspacePath();

}  // namespace vimo::app
