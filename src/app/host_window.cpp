/*
 * Runs the main window of the host: it joins a debug target, either the simulator or a program
 * behind a GDB server, to a host session, and runs the VIMO tool in a dock beside a Watch dock.
 * The constructor builds backend, docks and menus in that order, then loads the workspace and lays
 * the restored layout over the defaults. From then on a timer polls the target for the status bar,
 * the Watch window and the tool's placement, while work queued by the host arrives through
 * PumpHost. StartTool creates the tool and the services it borrows, and EndTool saves the
 * workspace before it takes them down. The window's own layout, watch names, recent panels and
 * capture entries travel in one versioned stream of the workspace.
 */
#include "host_window.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDataStream>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>

#include "vimo/backends/sim/probe_entries.h"
#include "vimo/core/monitor_link.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/workspace_storage.h"
#include "vimo/support/clock.h"
#include "vimo/support/log.h"
#include "vimo/support/strings.h"
#include "vimo/support/version.h"
#include "vimo/ui/qt_remote_settings_sheet.h"

namespace vimo::app {
namespace {

namespace text {
constexpr int kFile = 69110;
constexpr int kOpenWorkspace = 69111;
constexpr int kSaveWorkspace = 69112;
constexpr int kRecentPanels = 69113;
constexpr int kExit = 69114;
constexpr int kDebugger = 69115;
constexpr int kRun = 69116;
constexpr int kHalt = 69117;
constexpr int kReset = 69118;
constexpr int kReload = 69119;
constexpr int kTools = 69123;
constexpr int kToolWindow = 69124;
constexpr int kRunning = 69125;
constexpr int kHalted = 69126;
constexpr int kWorkspaceFilter = 69129;
constexpr int kNone = 69130;
constexpr int kHelp = 69131;
constexpr int kAbout = 69132;
constexpr int kAboutText = 69133;
constexpr int kWorkspaceUnreadable = 69134;
constexpr int kWorkspaceUnsaved = 69135;
constexpr int kView = 69160;
constexpr int kLive = 69161;
constexpr int kLiveTip = 69162;
constexpr int kToolBar = 69163;
constexpr int kVimoHelp = 69168;
constexpr int kVersionNumber = 69169;
constexpr int kProbeEntries = 69280;
constexpr int kCaptureNotApplied = 69292;
}  // namespace text

// The stream of the workspace that holds this window's own layout. Version 1 kept Qt's geometry
// blob, which puts the client area where the frame was (one title bar lower at every start);
// version 2 had no capture entries.
constexpr const char* kHostLayoutStream = "VIMO_HOST_WINDOW";
// SaveHostLayout writes only kHostLayoutVersion; the two older numbers stay so that
// RestoreHostLayout can still read workspaces saved with them. A change to the fields needs a new
// number and its own branch there, because the stream carries no field names.
constexpr quint32 kHostLayoutGeometryBlob = 1;
constexpr quint32 kHostLayoutFrame = 2;
constexpr quint32 kHostLayoutVersion = 3;
constexpr int kMaxRecentPanels = 8;

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}
QString Text(int id, const std::string& argument) {
    return QString::fromStdString(support::FormatText(support::LoadText(id), argument));
}

// The result shares ownership with the tool; session_->Windows() is asked about the tool through
// this pointer.
std::shared_ptr<host::IToolWindow> WindowOf(const std::shared_ptr<core::CQUORIXUI>& tool) {
    return std::static_pointer_cast<host::IToolWindow>(tool);
}

}  // namespace

// Both lines come from the same version string, so the number shown cannot disagree with the text
// above it.
QString AboutText() {
    const std::string version = support::ProgramVersionText();
    return Text(text::kAboutText, version) + "\n\n" +
           Text(text::kVersionNumber, std::to_string(support::VersionNumber(version)));
}

// With the usual settings on Linux this gives ~/.config/vimo/workspace.vimows. Nothing is created
// here; the constructor makes the folder.
std::filesystem::path DefaultWorkspacePath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "vimo" / "workspace.vimows";
}

// The null session and backend tell the other constructor to make its own session and to run on
// the simulator.
HostWindow::HostWindow(HostSetup setup, QWidget* parent)
    : HostWindow(std::move(setup), nullptr, nullptr, parent) {}

// Connects before there is a window, so a refused connection returns its error with nothing to
// take down. The session has to come first because the target delivers its events through the
// session's dispatch.
backends::gdb::GdbResult<std::unique_ptr<HostWindow>> HostWindow::OpenOnGdb(
    HostSetup setup, backends::gdb::GdbTargetConfig gdb, QWidget* parent) {
    auto session = std::make_unique<backends::host::HostSession>(setup.workspacePath);
    std::shared_ptr<support::Clock> clock = setup.clock;
    if (clock == nullptr) {
        clock = std::make_shared<support::SteadyClock>();
    }
    auto opened = GdbTargetBackend::Open(std::move(gdb), std::move(clock), session->Dispatch());
    if (!opened.ok()) {
        return opened.error();
    }
    // Widened to the base type for the constructor, which finds the GDB backend again with a
    // dynamic_cast.
    std::unique_ptr<TargetBackend> backend = std::move(opened).value();
    return std::unique_ptr<HostWindow>(
        new HostWindow(std::move(setup), std::move(session), std::move(backend), parent));
}

// The order of the steps matters: the backend must exist before the Watch dock and the menus,
// which use it, and docks, tool bar and Live entry must exist before RestoreHostLayout sets them.
HostWindow::HostWindow(HostSetup setup, std::unique_ptr<backends::host::HostSession> session,
                       std::unique_ptr<TargetBackend> backend, QWidget* parent)
    : QMainWindow(parent), setup_(std::move(setup)), session_(std::move(session)) {
    setWindowTitle(QString("VIMO %1").arg(QString::fromStdString(support::ProgramVersionText())));
    // A folder that cannot be made does not stop the start.
    std::error_code ignored;
    std::filesystem::create_directories(setup_.workspacePath.parent_path(), ignored);
    hostMessages_ = MakeMessages(this);
    // A help service from the setup is only borrowed; without one the window makes its own and
    // keeps it in helpWindow_. Either way help_ is the plain pointer used from here on.
    help_ = setup_.help;
    if (help_ == nullptr) {
        helpWindow_ = std::make_unique<ui::QtHelpService>(setup_.helpFolder);
        help_ = helpWindow_.get();
    }
    if (session_ == nullptr) {
        session_ = std::make_unique<backends::host::HostSession>(setup_.workspacePath);
    }
    // Work the host queues for its user-interface thread runs on Qt's event loop.
    session_->Events().SetUiWakeup([this] {
        // The queued call returns at once and runs PumpHost later on this window's thread, so the
        // wakeup may come from another thread. With the window as its context, a call still
        // pending when the window is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this] { PumpHost(); }, Qt::QueuedConnection);
    });
    if (backend != nullptr) {
        // The plain pointer stays valid after the move, since only the ownership changes hands. It
        // is null for a backend of another kind.
        gdbBackend_ = dynamic_cast<GdbTargetBackend*>(backend.get());
        backend_ = std::move(backend);
    } else {
        std::shared_ptr<support::Clock> clock = setup_.clock;
        if (clock == nullptr) {
            clock = std::make_shared<support::SteadyClock>();
        }
        // The last argument tests setup_.clock and not the local clock, which is never null by
        // now: it is true only when the window made the clock itself.
        auto sim = std::make_unique<SimTargetBackend>(setup_.target, clock, session_->Dispatch(),
                                                      setup_.clock == nullptr);
        simBackend_ = sim.get();
        backend_ = std::move(sim);
    }
    session_->AttachDebugger(backend_->DebuggerServices(), backend_->ProjectServices());

    auto* centre = new QWidget(this);
    // An empty centre of no size leaves the whole area to the docks.
    centre->setMaximumSize(0, 0);
    setCentralWidget(centre);
    toolDock_ = new QDockWidget(Text(text::kToolWindow), this);
    // saveState and restoreState know docks and tool bars by their object names. Renaming this
    // one, or hostToolBar below, loses its place in saved workspaces.
    toolDock_->setObjectName("toolDock");
    toolDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
    // The dock's Close event is seen in eventFilter, where the tool can refuse it.
    toolDock_->installEventFilter(this);
    addDockWidget(Qt::LeftDockWidgetArea, toolDock_);
    watch_ = new WatchDock(*backend_, this);
    addDockWidget(Qt::RightDockWidgetArea, watch_);
    // The widths count as a proportion, 4 to 1, when they do not add up to the room there is.
    resizeDocks({toolDock_, watch_}, {1000, 250}, Qt::Horizontal);

    runState_ = new QLabel(this);
    debugTool_ = new QLabel(this);
    captureNote_ = new QLabel(this);
    statusBar()->addWidget(runState_);
    statusBar()->addWidget(captureNote_);
    statusBar()->addPermanentWidget(debugTool_);
    BuildMenus();

    // The default size; a valid size in the workspace replaces it in RestoreHostLayout.
    resize(1280, 760);
    const backends::host::WorkspaceStatus opened = session_->OpenWorkspace();
    if (!opened.ok()) {
        // Shown once the window is, after the constructor.
        const QString message = Text(text::kWorkspaceUnreadable, opened.error().message);
        QTimer::singleShot(0, this, [this, message] {
            hostMessages_->Show(message.toStdString(), windowTitle().toStdString(),
                                support::MB_OK | support::MB_ICONEXCLAMATION);
        });
    }
    RestoreHostLayout();
    // Names and capture entries from the setup come after RestoreHostLayout, so they replace the
    // workspace's lists as a whole and are not merged with them. An empty list that was given also
    // replaces.
    if (setup_.watchNames) {
        // SetNames returns the names it accepted. Given "a" and "b" with only "a" kept, "b" is
        // written to the log and the start goes on.
        const std::vector<std::string> kept = watch_->SetNames(*setup_.watchNames);
        for (const std::string& name : *setup_.watchNames) {
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                support::WriteNoticeLog("watch: the program has no symbol '" + name + "'");
            }
        }
    }
    if (setup_.captureEntries) {
        captureEntries_ = *setup_.captureEntries;
    }
    // Sent to the target once, after the workspace and the setup have both had their say.
    ApplyCaptureEntries();

    // Four polls a second; the direct call fills the status bar without waiting for the first one.
    connect(&statusTimer_, &QTimer::timeout, this, &HostWindow::ShowTargetState);
    statusTimer_.start(250);
    ShowTargetState();
}

// Called once for the main window and again for each tool window, so that message boxes belong to
// the window they are about.
std::unique_ptr<support::MessageService> HostWindow::MakeMessages(QWidget* owner) const {
    if (setup_.makeMessages) {
        return setup_.makeMessages(owner);
    }
    return std::make_unique<ui::QtMessageService>(owner);
}

// The timer stops first, as ShowTargetState uses the backend. EndTool then saves and unloads while
// the backend is still there, and does nothing if PrepareQuit has already ended the tool.
HostWindow::~HostWindow() {
    statusTimer_.stop();
    EndTool();
    backend_.reset();
    session_->Events().Stop();
}

void HostWindow::PumpHost() {
    if (session_ != nullptr) {
        session_->Events().PumpUi();
    }
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    // While quitting, the tool has already been asked through QueryTerminate and must not be asked
    // again.
    if (watched == toolDock_ && event->type() == QEvent::Close && tool_ != nullptr && !quitting_) {
        // Closing the tool window ends the instance when the tool allows it.
        if (tool_->QueryClose() == support::S_FALSE) {
            // Returning true keeps the event from the dock, so it stays open.
            event->ignore();
            return true;
        }
        // EndTool deletes the dock's content, so it waits until Qt has finished with this event. A
        // second queued call is harmless, because EndTool returns when there is no tool.
        QTimer::singleShot(0, this, [this] { EndTool(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// Returns true when a tool is running at the end, and only brings the dock forward if one already
// was. The services are made before the tool, which gets plain pointers to most of them; they must
// therefore outlive it, here and in EndTool.
bool HostWindow::StartTool() {
    if (tool_ != nullptr) {
        toolDock_->show();
        toolDock_->raise();
        return true;
    }
    toolWindow_ = new ui::ToolWindow;
    toolDock_->setWidget(toolWindow_);
    toolDock_->show();
    messages_ = MakeMessages(toolWindow_);
    if (setup_.makeFileDialogs) {
        fileDialogs_ = setup_.makeFileDialogs(toolWindow_);
    } else {
        fileDialogs_ = std::make_unique<ui::QtFileDialogService>(toolWindow_);
    }
    // A scheduler from the setup takes the place of Qt's, which is then not created at all.
    if (setup_.scheduler == nullptr) {
        qtScheduler_ = std::make_unique<ui::QtScheduler>();
    }
    waitCursor_ = std::make_unique<ui::QtWaitCursor>();
    panes_ = std::make_shared<ui::QtPaneFactory>();

    core::ToolServices services;
    services.messages = messages_.get();
    services.fileDialogs = fileDialogs_.get();
    services.scheduler = setup_.scheduler != nullptr ? setup_.scheduler : qtScheduler_.get();
    services.waitCursor = waitCursor_.get();
    services.help = help_;
    // Owned by the tool window, which EndTool deletes only after unloading the tool.
    services.remoteSettings = new ui::QtRemoteSettingsSheet(help_, toolWindow_);
    services.panes = panes_;
    services.createRemoteLink = [] {
        return std::make_shared<core::MonitorLink>(remote::PortTable());
    };
    // The target's clock when a test steps it; otherwise the panes pace themselves in real time.
    services.clock = setup_.clock;
    tool_ = core::CQUORIXUI::Create(services);
    // The panes exist before the tool, so they learn where to send their events only now, ahead of
    // the load.
    panes_->SetToolSink(std::static_pointer_cast<host::IEventSink>(tool_));

    // Marks where this load's reports begin: with 3 reports before and 5 after, ShowToolErrors
    // shows those at index 3 and 4.
    const std::size_t errorsBefore = session_->Errors().Reports().size();
    const support::HResult result = session_->LoadTool(tool_);
    // Runs what the load has queued before the result is judged, since the tool may be gone
    // afterwards; hence the second test below.
    PumpHost();
    if (support::Failed(result) || session_->Tool() == nullptr) {
        // The tool said why (an unsupported device); the host shows it and unloads the tool.
        ShowToolErrors(errorsBefore);
        // The tool's reference goes before the window and the services it points to. Nothing is
        // saved on this path, unlike in EndTool.
        tool_.reset();
        toolDock_->setWidget(nullptr);
        delete toolWindow_;
        toolWindow_ = nullptr;
        panes_.reset();
        messages_.reset();
        fileDialogs_.reset();
        qtScheduler_.reset();
        waitCursor_.reset();
        toolDock_->hide();
        return false;
    }
    // The Live entry may have been switched while no tool was running; the new tool takes its
    // state from here.
    tool_->SetLiveView(liveEntry_->isChecked());
    toolWindow_->Attach(tool_.get(),
                        {panes_->ControlWidget(), panes_->InputWidget(), panes_->ViewWidget()});
    // Deferred because EndTool deletes toolWindow_, which is the sender of this signal.
    connect(toolWindow_, &ui::ToolWindow::Closed, this,
            [this] { QTimer::singleShot(0, this, [this] { EndTool(); }); });
    // Activations counted during the load are taken as seen, so the first ReportPlacement does not
    // act on them.
    activationsSeen_ = session_->Windows().ActivationCount(WindowOf(tool_));
    ReportPlacement();
    return true;
}

void HostWindow::ShowToolErrors(std::size_t from) {
    const auto reports = session_->Errors().Reports();
    for (std::size_t i = from; i < reports.size(); ++i) {
        hostMessages_->Show(reports[i].description, Text(text::kToolWindow).toStdString(),
                            support::MB_OK | support::MB_ICONSTOP);
    }
}

// Ends the tool from any state and may be called twice. Saving comes first, then the unload, then
// the window, and last the services, so that each step still finds what it uses.
void HostWindow::EndTool() {
    if (tool_ == nullptr) {
        return;
    }
    // The placement as it is now goes into the workspace with the tool's stream, saved while
    // the window is still registered so that the tool can ask for it.
    ReportPlacement();
    SaveHostLayout();
    // The window closes whatever the save gives; a failure is not reported here.
    (void)session_->SaveWorkspace();
    tool_->OnCloseWindow();
    session_->UnloadTool(true);
    // Work queued by the unload runs now, while the window and the services still exist.
    PumpHost();
    toolWindow_->Detach();
    toolDock_->hide();
    toolDock_->setWidget(nullptr);
    delete toolWindow_;
    toolWindow_ = nullptr;
    tool_.reset();
    panes_.reset();
    messages_.reset();
    fileDialogs_.reset();
    qtScheduler_.reset();
    waitCursor_.reset();
}

// Returns false only when the tool refuses, and then nothing has changed but the dock being shown.
// With a tool, EndTool does the saving; without one it is done here.
bool HostWindow::PrepareQuit() {
    if (tool_ != nullptr) {
        // A hidden window would answer the save question with Cancel.
        toolDock_->show();
        toolDock_->raise();
        if (tool_->QueryTerminate() == support::S_FALSE) {
            return false;
        }
        // Set before the tool ends, so that later close events pass through eventFilter and
        // closeEvent without another question.
        quitting_ = true;
        EndTool();
        return true;
    }
    quitting_ = true;
    SaveHostLayout();
    // The quit goes on whatever the save gives; a failure is not reported here.
    (void)session_->SaveWorkspace();
    return true;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (quitting_ || PrepareQuit()) {
        event->accept();
        return;
    }
    event->ignore();
}

// Called once by the constructor, after the backend is set: the backend adds its own entries, and
// ShowTargetState expects reloadEntry_ to exist.
void HostWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Text(text::kFile));
    file->addAction(Text(text::kOpenWorkspace), this, &HostWindow::OpenWorkspace);
    file->addAction(Text(text::kSaveWorkspace), QKeySequence::Save, this,
                    &HostWindow::SaveWorkspace);
    recentMenu_ = file->addMenu(Text(text::kRecentPanels));
    connect(recentMenu_, &QMenu::aboutToShow, this, &HostWindow::RebuildRecentMenu);
    file->addSeparator();
    file->addAction(Text(text::kExit), QKeySequence::Quit, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(Text(text::kView));
    liveEntry_ = view->addAction(Text(text::kLive));
    liveEntry_->setCheckable(true);
    liveEntry_->setToolTip(Text(text::kLiveTip));
    liveEntry_->setStatusTip(Text(text::kLiveTip));
    // The signal also comes from setChecked in RestoreHostLayout, so a restored Live state reaches
    // a tool that is running. With no tool, StartTool passes it on later.
    connect(liveEntry_, &QAction::toggled, this, [this](bool on) {
        if (tool_ != nullptr) {
            tool_->SetLiveView(on);
        }
    });
    toolBar_ = addToolBar(Text(text::kToolBar));
    toolBar_->setObjectName("hostToolBar");
    toolBar_->addAction(liveEntry_);

    QMenu* debugger = menuBar()->addMenu(Text(text::kDebugger));
    debugger->addAction(Text(text::kRun), QKeySequence(Qt::Key_F5), this,
                        [this] { RunDebugTool(0); });
    debugger->addAction(Text(text::kHalt), QKeySequence(Qt::SHIFT | Qt::Key_F5), this,
                        [this] { RunDebugTool(1); });
    debugger->addAction(Text(text::kReset), this, [this] { RunDebugTool(2); });
    reloadEntry_ = debugger->addAction(Text(text::kReload), this, [this] { backend_->Reload(); });
    debugger->addSeparator();
    // The hook lets a backend have the live tool initialised again; the GDB backend does not use
    // it.
    backend_->AddMenuEntries(*debugger, BackendHooks{[this] { InitialiseToolAgain(); }});
    // Capture entries can be edited only on the simulator; otherwise probeEntriesEntry_ is not set
    // here.
    if (simBackend_ != nullptr) {
        probeEntriesEntry_ =
            debugger->addAction(Text(text::kProbeEntries), this, &HostWindow::OpenProbeEntries);
    }

    QMenu* toolsMenu = menuBar()->addMenu(Text(text::kTools));
    vimoMenu_ = toolsMenu->addMenu(QString("VIMO"));
    toolWindowEntry_ = toolsMenu->addAction(Text(text::kToolWindow), this, [this] { StartTool(); });
    // Tied to Tools and not to the VIMO sub-menu, because the sub-menu's title and enabled state
    // are already visible when Tools opens.
    connect(toolsMenu, &QMenu::aboutToShow, this, &HostWindow::RebuildVimoMenu);

    QMenu* help = menuBar()->addMenu(Text(text::kHelp));
    helpEntry_ = help->addAction(Text(text::kVimoHelp), this,
                                 [this] { help_->ShowHelp(support::kHelpToolWindow); });
    help->addAction(Text(text::kAbout), this,
                    [this] { QMessageBox::about(this, windowTitle(), AboutText()); });
}

// Builds the menu in one pass over the host's items, with menus mapping each sub-menu's id to its
// QMenu. For example, sub-menu 10 under the host's Tools becomes vimoMenu_ itself, an item with
// parent 10 lands directly in it, and sub-menu 11 with parent 10 is nested one level down.
void HostWindow::RebuildVimoMenu() {
    vimoMenu_->clear();
    const std::vector<backends::host::MenuEntry> items = session_->Menu().Items();
    std::map<std::uint32_t, QMenu*> menus;
    for (const backends::host::MenuEntry& entry : items) {
        const auto& r = entry.record;
        QMenu* parent = nullptr;
        if (r.parentId == backends::host::kHostToolsMenu) {
            if (r.kind == host::kMenuItemSubMenu) {
                // The tool's own sub-menu is the "VIMO" entry of Tools.
                vimoMenu_->setTitle(QString::fromStdString(r.text));
                menus[r.itemId] = vimoMenu_;
                continue;
            }
            parent = vimoMenu_;
        } else {
            const auto found = menus.find(static_cast<std::uint32_t>(r.parentId));
            // A parent has to come before its children in the list; an item whose parent has not
            // been met is left out.
            if (found == menus.end()) {
                continue;
            }
            parent = found->second;
        }
        if (r.kind == host::kMenuItemSubMenu) {
            menus[r.itemId] = parent->addMenu(QString::fromStdString(r.text));
            continue;
        }
        QAction* action = parent->addAction(QString::fromStdString(r.text));
        // An item is checkable only while it is checked, so an unchecked one looks like a plain
        // entry. The click's own toggle does not last, as the menu is rebuilt at the next opening.
        action->setCheckable((entry.state & host::kMenuItemChecked) != 0);
        action->setChecked((entry.state & host::kMenuItemChecked) != 0);
        action->setEnabled((entry.state & host::kMenuItemUnavailable) == 0);
        // Copied for the lambda, which runs long after the local list of items is gone.
        const std::uint32_t id = r.itemId;
        connect(action, &QAction::triggered, this, [this, id] {
            session_->Menu().Choose(id);
            PumpHost();
        });
    }
    vimoMenu_->setEnabled(!vimoMenu_->isEmpty());
}

void HostWindow::RebuildRecentMenu() {
    recentMenu_->clear();
    for (const QString& path : recentPanels_) {
        // The path is captured by value, as the list may be reordered before the click. Without a
        // running tool the click does nothing.
        recentMenu_->addAction(path, this, [this, path] {
            if (tool_ != nullptr) {
                tool_->LoadConfiguration(path.toStdString(), false);
            }
        });
    }
    if (recentPanels_.isEmpty()) {
        recentMenu_->addAction(Text(text::kNone))->setEnabled(false);
    }
}

void HostWindow::InitialiseToolAgain() {
    const std::shared_ptr<host::IToolPlugin> tool = session_->Tool();
    if (tool == nullptr) {
        return;
    }
    // As an IDE does when the project's device changes: the live tool is initialised again, and
    // one that refuses the device has said why and is unloaded.
    const std::size_t errorsBefore = session_->Errors().Reports().size();
    const support::HResult result = tool->Initialize(nullptr);
    PumpHost();
    if (support::Failed(result)) {
        ShowToolErrors(errorsBefore);
        // Unlike a failed StartTool, this saves the workspace before unloading, since the tool had
        // been running.
        EndTool();
    }
}

// Takes 0 for run and 1 for halt; any other value resets. It goes through the session's services,
// so the same entries serve both kinds of target, and does nothing when there is no debug tool.
void HostWindow::RunDebugTool(int action) {
    std::shared_ptr<host::IDebugTool> debugTool;
    const auto debugger = session_->DebuggerServices();
    if (debugger == nullptr || support::Failed(debugger->GetDebugTool(debugTool)) ||
        debugTool == nullptr) {
        return;
    }
    switch (action) {
        case 0:
            debugTool->Run();
            break;
        case 1:
            debugTool->Halt();
            break;
        default:
            debugTool->Reset();
            break;
    }
}

// Keeps to one dialog: a second request brings the open one forward. open() returns at once, and
// the dialog hands its entries to SetCaptureEntries through the callback.
void HostWindow::OpenProbeEntries() {
    if (simBackend_ == nullptr) {
        return;
    }
    if (probeEntries_ != nullptr) {
        probeEntries_->raise();
        probeEntries_->activateWindow();
        return;
    }
    probeEntries_ = new CaptureEntriesDialog(
        captureEntries_, watch_->Names(),
        [this](std::vector<backends::sim::CaptureEntryConfig> entries) {
            return SetCaptureEntries(std::move(entries));
        },
        this);
    probeEntries_->setAttribute(Qt::WA_DeleteOnClose);
    probeEntries_->open();
}

// All or nothing for the window's list: if the target refuses, captureEntries_ keeps its old value
// and the error goes back to the caller. Success also clears a note left by an earlier refusal.
backends::sim::SimStatus HostWindow::SetCaptureEntries(
    std::vector<backends::sim::CaptureEntryConfig> entries) {
    if (simBackend_ != nullptr) {
        if (backends::sim::SimStatus set = Target().SetCaptureEntries(entries); !set.ok()) {
            return set;
        }
    }
    captureEntries_ = std::move(entries);
    captureNote_->clear();
    return {};
}

// Sends the stored list to the target after a workspace has been read. In contrast to
// SetCaptureEntries, a refusal does not discard the list; the reason is shown in the status bar
// and logged.
void HostWindow::ApplyCaptureEntries() {
    captureNote_->clear();
    if (simBackend_ == nullptr) {
        return;  // kept for the next session on the simulator
    }
    const backends::sim::SimStatus set = Target().SetCaptureEntries(captureEntries_);
    if (set.ok()) {
        return;
    }
    // The user's entries stay (and go into the workspace), so that nothing they set is lost.
    const QString note = Text(text::kCaptureNotApplied, set.error().message);
    captureNote_->setText(note);
    support::WriteNoticeLog(note.toStdString());
}

void HostWindow::ShowTargetState() {
    const bool running = backend_->IsRunning();
    runState_->setText(Text(running ? text::kRunning : text::kHalted));
    debugTool_->setText(backend_->StatusText());
    reloadEntry_->setEnabled(backend_->CanReload());
    backend_->ShowMenuState();
    const std::uint64_t viewRefreshes = backend_->ViewRefreshCount();
    // True for a single poll after a stop: running then halted refreshes the Watch window once,
    // and the next halted poll does not. A changed refresh count also gives one refresh, however
    // far it moved, while a target that can be read as it runs gets one at every poll.
    const bool halted = wasRunning_ && !running;
    if (halted || viewRefreshes != viewRefreshesSeen_ ||
        (running && backend_->ReadsWhileRunning())) {
        watch_->Refresh();
    }
    viewRefreshesSeen_ = viewRefreshes;
    wasRunning_ = running;
    NoteRecentPanel();
    ReportPlacement();
}

// Keeps the newest panel first without duplicates: with A, B, C in the list, opening C gives C, A,
// B. The test of the front entry makes the usual poll, with the panel unchanged, cost nothing
// more.
void HostWindow::NoteRecentPanel() {
    if (tool_ == nullptr || tool_->Workspace().configPath.empty()) {
        return;
    }
    const QString path = QString::fromStdString(tool_->Workspace().configPath);
    if (!recentPanels_.isEmpty() && recentPanels_.front() == path) {
        return;
    }
    recentPanels_.removeAll(path);
    recentPanels_.prepend(path);
    while (recentPanels_.size() > kMaxRecentPanels) {
        recentPanels_.removeLast();
    }
}

// Tells the host where the tool's window is and, in the same call, picks up requests to activate
// it. It runs at every poll, so both are at most about a quarter of a second late while the event
// loop is free.
void HostWindow::ReportPlacement() {
    if (tool_ == nullptr) {
        return;
    }
    const auto window = WindowOf(tool_);
    if (!session_->Windows().IsRegistered(window)) {
        return;
    }
    // What Qt reports; on Wayland the position is not known and stays as Qt says.
    host::WindowPlacement placement;
    // Minimised is tested first, because a window can be minimised and maximised at once.
    placement.showState = isMinimized()   ? host::kShowMinimised
                          : isMaximized() ? host::kShowMaximised
                                          : host::kShowNormal;
    // A docked tool has no frame of its own, so its corner is mapped to the screen instead.
    const QRect frame = toolDock_->isFloating()
                            ? toolDock_->frameGeometry()
                            : QRect(toolDock_->mapToGlobal(QPoint(0, 0)), toolDock_->size());
    // QRect's right() and bottom() are the last pixel inside, while these edges lie just outside:
    // left 100 and width 400 give right() 499, reported as 500.
    placement.normalPosition = {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    placement.flags = toolDock_->isFloating() ? host::kPlacementFloating : 0;
    session_->Windows().AddWindow(window, placement);
    const std::uint32_t activations = session_->Windows().ActivationCount(window);
    // Only a count above the last one seen raises the window; otherwise every poll would take the
    // focus.
    if (activations > activationsSeen_) {
        activationsSeen_ = activations;
        toolDock_->show();
        toolDock_->raise();
        (toolDock_->isFloating() ? static_cast<QWidget*>(toolDock_) : this)->activateWindow();
    }
}

void HostWindow::OpenWorkspace() {
    // The menu text marks its shortcut letter with an ampersand, which a dialog title would show
    // as it is.
    const QString path = QFileDialog::getOpenFileName(this, Text(text::kOpenWorkspace).remove('&'),
                                                      QString(), Text(text::kWorkspaceFilter));
    if (path.isEmpty()) {
        return;
    }
    // Cancelling the file dialog or a refusal by the tool leaves the current workspace as it was.
    // EndTool saves that workspace, so it has to run before Load brings in the other one.
    if (tool_ != nullptr) {
        toolDock_->show();
        if (tool_->QueryTerminate() == support::S_FALSE) {
            return;
        }
        EndTool();
    }
    const backends::host::WorkspaceStatus loaded =
        session_->Workspace().Load(std::filesystem::path(path.toStdString()));
    if (!loaded.ok()) {
        hostMessages_->Show(Text(text::kWorkspaceUnreadable, loaded.error().message).toStdString(),
                            windowTitle().toStdString(),
                            support::MB_OK | support::MB_ICONEXCLAMATION);
    }
    RestoreHostLayout();
    // RestoreHostLayout only stores the capture entries; this hands them to the target before the
    // tool starts.
    ApplyCaptureEntries();
    StartTool();
}

// The layout goes into its stream first, so that the file holds the current one. A failure is
// reported here because the user asked for the save.
void HostWindow::SaveWorkspace() {
    SaveHostLayout();
    const backends::host::WorkspaceStatus saved = session_->SaveWorkspace();
    if (!saved.ok()) {
        hostMessages_->Show(Text(text::kWorkspaceUnsaved, saved.error().message).toStdString(),
                            windowTitle().toStdString(),
                            support::MB_OK | support::MB_ICONEXCLAMATION);
    }
}

void HostWindow::SaveHostLayout() {
    // The frame's position and the client area's size, which move() and resize() take back as
    // they are; a maximised or full-screen window keeps its normal place for afterwards.
    const Qt::WindowStates shown = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // The offset from client area to frame, taken from the window as it is now. With the frame at
    // (100, 100) and the client area at (101, 130) it is (-1, -30), so a normal client position of
    // (201, 230) is stored as frame position (200, 200).
    const QPoint frameOffset = pos() - geometry().topLeft();
    const QRect normal = shown != Qt::WindowNoState ? normalGeometry() : geometry();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // RestoreHostLayout reads these fields back in exactly this order, and the version must
        // stay first.
        out << kHostLayoutVersion << normal.topLeft() + frameOffset << normal.size()
            << static_cast<quint32>(shown.toInt()) << saveState();
        QStringList names;
        for (const std::string& n : watch_->Names()) {
            names << QString::fromStdString(n);
        }
        QStringList capture;
        for (const backends::sim::CaptureEntryConfig& entry : captureEntries_) {
            capture << QString::fromStdString(backends::sim::CaptureEntryText(entry));
        }
        out << names << recentPanels_ << liveEntry_->isChecked() << capture;
    }
    std::shared_ptr<host::IWorkspaceStream> stream;
    // Without a stream the layout is not saved and no error is shown; the rest of the workspace is
    // not affected.
    if (support::Failed(session_->Workspace().CreateStream(
            kHostLayoutStream, host::kStreamWrite | host::kStreamExclusive, stream)) ||
        stream == nullptr) {
        return;
    }
    std::uint32_t done = 0;
    stream->Write(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::uint32_t>(bytes.size()), done);
}

// Reads everything into locals and applies it only after all checks, so a damaged stream leaves
// the window unchanged. Capture entries are only stored; the caller follows with
// ApplyCaptureEntries.
void HostWindow::RestoreHostLayout() {
    const std::vector<std::uint8_t> data = session_->Workspace().StreamData(kHostLayoutStream);
    if (data.empty()) {
        return;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
    QDataStream in(bytes);
    quint32 version = 0;
    in >> version;
    if (version != kHostLayoutVersion && version != kHostLayoutFrame &&
        version != kHostLayoutGeometryBlob) {
        return;  // another program's layout: the defaults stay
    }
    QByteArray geometry;
    QPoint framePosition;
    QSize size;
    quint32 shown = 0;
    QByteArray state;
    QStringList names;
    QStringList recent;
    bool live = false;
    QStringList capture;
    // Fields that an older version lacks keep the values above: version 1 gives Live off, and
    // versions 1 and 2 give no capture entries, which replaces any the window had.
    if (version == kHostLayoutGeometryBlob) {
        in >> geometry >> state >> names >> recent;
    } else {
        in >> framePosition >> size >> shown >> state >> names >> recent >> live;
    }
    if (version == kHostLayoutVersion) {
        in >> capture;
    }
    std::vector<backends::sim::CaptureEntryConfig> entries;
    for (const QString& text : capture) {
        const std::optional<backends::sim::CaptureEntryConfig> entry =
            backends::sim::ParseCaptureEntry(text.toStdString());
        if (!entry) {
            return;  // a damaged layout: the defaults stay
        }
        entries.push_back(*entry);
    }
    // One test covers all the reads, since QDataStream keeps its first error. A stream cut short
    // ends here.
    if (in.status() != QDataStream::Ok) {
        return;  // a damaged layout: the defaults stay
    }
    if (version == kHostLayoutGeometryBlob) {
        restoreGeometry(geometry);
    } else {
        if (size.isValid()) {
            resize(size);
        }
        // A place on a screen that is gone would leave the window out of sight.
        const QRect frame(framePosition, size);
        // Any overlap with a screen is enough. A frame at x 2000 does not meet a lone screen that
        // ends at 1920, so the window takes the saved size but not the place.
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* screen) {
                return screen->availableGeometry().intersects(frame);
            })) {
            move(framePosition);
        }
        // Set after size and place, so that these remain the normal geometry to return to. The
        // mask drops any other state bits in the stream.
        setWindowState(Qt::WindowStates::fromInt(static_cast<int>(shown)) &
                       (Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    // Comes after the window has its size, as the docks are laid out within it.
    restoreState(state);
    liveEntry_->setChecked(live);
    std::vector<std::string> watched;
    for (const QString& n : names) {
        watched.push_back(n.toStdString());
    }
    watch_->SetNames(watched);
    recentPanels_ = recent;
    captureEntries_ = std::move(entries);
}

}  // namespace vimo::app
