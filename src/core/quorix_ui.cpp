/*
 * Connects one tool window to its debugger host: start and stop, panes, menus, layout and the
 * workspace block stored with the host. The host hands over a site, then calls Initialize, which
 * registers the event sink, creates the panes, restores the layout and registers the menus;
 * Terminate undoes the registrations. Two process-wide flags are shared by all instances, one for
 * an initialised tool and one for a modified configuration. The layout lives in workspace_ and
 * window_ together, so a save first copies the window's state into the block, and a load ends in
 * LayOutView, which brings window, view pane and menu marks into step.
 */
#include "vimo/core/quorix_ui.h"

#include <new>

#include "vimo/core/core_texts.h"
#include "vimo/core/tool_timers.h"
#include "vimo/host/device.h"
#include "vimo/host/error_report.h"
#include "vimo/host/notify.h"
#include "vimo/records/record_layout.h"
#include "vimo/support/log.h"
#include "vimo/support/strings.h"
#include "vimo/support/xlogged.h"

namespace vimo::core {
namespace {

// Set at the end of a full Initialize and cleared by the instance that set it. While it is set,
// SetHostSite refuses a site and Initialize goes to InitializeLive instead.
std::atomic<bool> toolInitialised{false};
// Set by MoveSplitter and by the callback the panes receive. IsDirty reports it together with the
// instance's own dirty_, and SaveCompleted clears both.
std::atomic<bool> configModified{false};
// The remote menus look at the link this soon after they did their part.
constexpr int kRemoteMenuWatchdogMs = 1000;

// Runs a host entry point: an XLogged it raises is written to the log and becomes the result.
template <class Body>
support::HResult Guarded(Body&& body) {
    // XLogged is the one type turned into a result; an exception of another type passes through to
    // the caller.
    try {
        return body();
    } catch (const support::XLogged& error) {
        support::WriteLog(error);
        return error.Code();
    }
}

}  // namespace

bool CQUORIXUI::ToolInitialised() {
    return toolInitialised.load();
}

void CQUORIXUI::SetConfigModified() {
    configModified.store(true);
}

// The object must be owned by a shared_ptr from the start, because Initialize and the timers rely
// on shared_from_this and weak_from_this. services.scheduler must not be null: it is dereferenced
// here.
std::shared_ptr<CQUORIXUI> CQUORIXUI::Create(ToolServices services) {
    auto tool = std::shared_ptr<CQUORIXUI>(new CQUORIXUI(std::move(services)));
    tool->realtime_ = std::make_shared<RealtimeRequests>(*tool->services_.scheduler, tool->poster_);
    // LiveReader takes a reference to the realtime object, so realtime_ has to exist before it.
    tool->live_ = std::make_unique<LiveReader>(*tool->services_.scheduler, *tool->realtime_);
    return tool;
}

// poster_ is built from the member services_, as the parameter has been moved from. Members are
// initialised in the order of their declaration, so services_ must stay declared before poster_.
CQUORIXUI::CQUORIXUI(ToolServices services)
    : services_(std::move(services)),
      poster_(std::make_shared<UiPoster>(services_.scheduler)),
      toolName_(support::LoadText(support::kCaptionToolName)) {
    // A caller may pass its own replacer to take over the file operations; without one the
    // FileReplacer base class does them.
    if (services_.fileReplacer == nullptr) {
        services_.fileReplacer = std::make_shared<FileReplacer>();
    }
}

CQUORIXUI::~CQUORIXUI() {
    poster_->Close();
    // An instance that did not set the flag leaves it alone, so destroying it does not make
    // another, running instance look uninitialised.
    if (ownsInitialisation_) {
        toolInitialised.store(false);
    }
}

// Needs a living shared_ptr owner: shared_from_this throws in the constructor and in the
// destructor.
std::shared_ptr<host::IToolWindow> CQUORIXUI::Self() {
    return std::static_pointer_cast<host::IToolWindow>(shared_from_this());
}

support::HResult CQUORIXUI::GetToolName(std::string& name) {
    name = toolName_;
    return support::S_OK;
}

// The site must arrive before Initialize, which takes the debugger services from here. The site
// itself is held weakly, so later code locks it and copes with its absence.
support::HResult CQUORIXUI::SetHostSite(std::shared_ptr<host::IHostSite> site) {
    if (toolInitialised.load()) {
        return support::CO_E_ALREADYINITIALIZED;
    }
    site_ = site;
    if (site == nullptr) {
        return support::S_FALSE;
    }
    projectServices_ = site->GetProjectServices();
    debuggerServices_ = site->GetDebuggerServices();
    hostEventSink_ = site->GetEventSink();
    // S_FALSE tells that at least one of the three services is missing; those that were found are
    // kept.
    return projectServices_ && debuggerServices_ && hostEventSink_ ? support::S_OK
                                                                   : support::S_FALSE;
}

// The order matters: the remote link comes before the panes, whose context carries it, and the
// panes before the layout, which tells the view pane about graph scaling. The initialised flag is
// set last, so an early return leaves the tool uninitialised.
support::HResult CQUORIXUI::Initialize(std::shared_ptr<host::IWorkspaceStorage> storage) {
    if (toolInitialised.load()) {
        return InitializeLive();
    }
    runtimeChangeState_ = 0;
    // Without the debugger services there is no event source to register with, so nothing has been
    // set up yet when this fails.
    if (debuggerServices_ == nullptr) {
        return support::E_FAIL;
    }
    auto sink = std::static_pointer_cast<host::IEventSink>(shared_from_this());
    if (auto registry = debuggerServices_->GetNotifyRegistry()) {
        registry->Register(sink, nullptr);
    }
    if (support::Succeeded(debuggerServices_->GetDebugTool(debugTool_)) && debugTool_) {
        debugToolInfo_ = debugTool_->GetDebugToolInfo();
        if (auto registry = debugTool_->GetNotifyRegistry()) {
            registry->Register(sink, nullptr);
        }
    }
    // ReleaseHost does not drop the link, so an instance that is initialised again keeps the one
    // it has and the factory is not called twice.
    if (remoteLink_ == nullptr && services_.createRemoteLink) {
        remoteLink_ = services_.createRemoteLink();
    }
    UpdateRemoteButtons(RemoteLinkEnabled());
    CreatePanes();

    // Defaults go in before Load, because Load leaves workspace_ untouched when the stream cannot
    // be opened, read or decoded.
    workspace_ = WorkspaceBlock{};
    workspace_.splitterPosition1 = -1;
    workspace_.splitterPosition2 = -1;
    if (storage != nullptr) {
        // The result is not needed: with a storage given, each failing path in Load has already
        // laid out the tabbed view.
        Load(storage);
    } else {
        LayOutView(kViewTabbed);
    }

    auto site = site_.lock();
    auto menuHost = site ? site->GetMenuHost() : nullptr;
    if (menuHost == nullptr) {
        return support::S_FALSE;
    }
    // The list is filled before this object is registered as menu client, since AddMenuItems
    // answers E_FAIL while it is empty.
    menuItems_ = CreateMenuElements();
    menuHost->RegisterMenuClient(std::static_pointer_cast<host::IMenuClient>(shared_from_this()),
                                 kQuorixClassId);
    // Has an effect only when menu_ already refers to a living menu, that is, after AddMenuItems
    // or a menu command has stored one.
    UpdateMenuMarks();

    ReadToolId();
    saveAsked_ = false;
    toolInitialised.store(true);
    // Records that this instance set the shared flag and is the one to clear it.
    ownsInitialisation_ = true;
    return support::S_OK;
}

// Handles an Initialize call made while the tool is already initialised: it checks the device and
// sets nothing up again.
support::HResult CQUORIXUI::InitializeLive() {
    // A host that cannot answer gives no verdict; only a host that answers "no device" has
    // the tool unloaded.
    std::shared_ptr<host::IDevice> device;
    if (debuggerServices_ == nullptr || support::Failed(debuggerServices_->GetDevice(device))) {
        return support::S_FALSE;
    }
    // SetDevice answers S_OK for a device that is not null, and the caller then gets S_FALSE. When
    // the host succeeds but hands over null, SetDevice answers S_FALSE and the code below reports
    // the unsupported device.
    if (SetDevice(device) == support::S_OK) {
        return support::S_FALSE;
    }
    const std::string text = support::LoadText(kTextDeviceNotSupported);
    // The report is optional: with the site gone or no error report available, the caller still
    // gets the error code.
    if (auto site = site_.lock()) {
        if (auto report = site->GetErrorReport()) {
            report->ReportError(kErrorDeviceNotSupported, text, "IToolPlugin");
        }
    }
    return kErrorDeviceNotSupported;
}

// Panes that exist already are kept, so a second Initialize neither replaces them nor gives them
// the new context.
void CQUORIXUI::CreatePanes() {
    // Without a factory the three panes stay null, which is why the code tests a pane before using
    // it.
    if (services_.panes == nullptr) {
        return;
    }
    PaneContext context;
    context.site = site_.lock();
    context.messages = services_.messages;
    context.help = services_.help;
    context.fileDialogs = services_.fileDialogs;
    context.remoteLink = remoteLink_;
    context.setConfigModified = [] { SetConfigModified(); };
    context.toolSink = std::static_pointer_cast<host::IEventSink>(shared_from_this());
    context.clock = services_.clock;
    // The callback holds the poster and not the tool, so a pane may still call it after the tool
    // is gone; the destructor has closed the poster by then.
    context.post = [poster = poster_](std::function<void()> task) {
        poster->Post(std::move(task));
    };
    std::weak_ptr<CQUORIXUI> self = weak_from_this();
    // A weak reference keeps the callback from extending the tool's life. Once the tool is gone
    // the answer is false, the same as for an unknown step.
    context.runtimeChangeStep = [self](int step) {
        auto tool = self.lock();
        return tool != nullptr && tool->RuntimeChangeStep(step);
    };
    if (panes_.control == nullptr) {
        panes_.control = services_.panes->CreateControlPane(context);
    }
    if (panes_.input == nullptr) {
        panes_.input = services_.panes->CreateInputPane(context);
    }
    if (panes_.view == nullptr) {
        panes_.view = services_.panes->CreateViewPane(context);
    }
    // Done after the creation steps, so that the realtime requests get the final set of panes,
    // null ones included.
    realtime_->SetPanes(panes_);
}

// The user is asked to save while the host services are still there, since ReleaseHost drops them.
// The answer cannot stop the exit here; QueryTerminate is the call that can refuse.
support::HResult CQUORIXUI::Terminate() {
    if (ownsInitialisation_) {
        toolInitialised.store(false);
        ownsInitialisation_ = false;
    }
    AskSaveBeforeExit();
    ReleaseHost();
    return support::S_OK;
}

// Activity stops first (live reading, the realtime session, the timers), then the registrations
// go, and last the host pointers they were reached through. It uses shared_from_this, so it cannot
// be called from the destructor.
void CQUORIXUI::ReleaseHost() {
    live_->SetTargetReadable(false);
    realtime_->Close();
    // A pending timer would otherwise act on the tool after its release; the remote watchdog even
    // starts itself again while the link is enabled.
    for (support::TimerId id :
         {kTimerRemoteWatchdog, kTimerRuntimeReset, kTimerRuntimeHalt, kTimerRuntimeRun}) {
        services_.scheduler->Kill(id);
    }
    // Holds a reference through the whole teardown, as unregistering may drop the ones the host
    // had.
    auto self = shared_from_this();
    auto sink = std::static_pointer_cast<host::IEventSink>(self);
    if (debuggerServices_ != nullptr) {
        if (auto registry = debuggerServices_->GetNotifyRegistry()) {
            registry->Unregister(sink, nullptr);
        }
    }
    debugToolInfo_.reset();
    if (debugTool_ != nullptr) {
        if (auto registry = debugTool_->GetNotifyRegistry()) {
            registry->Unregister(sink, nullptr);
        }
        // Reset only after the sink has left this tool's registry. Timer callbacks and RunOrHalt
        // take a null debugTool_ as a sign to do nothing.
        debugTool_.reset();
    }
    workspaceStorage_.reset();
    if (auto site = site_.lock()) {
        if (auto menuHost = site->GetMenuHost()) {
            menuHost->UnregisterMenuClient(std::static_pointer_cast<host::IMenuClient>(self));
        }
    }
    // Cleared after the menu client is unregistered, because RemoveMenuItems needs the list to
    // know which ids to remove.
    menuItems_.clear();
    projectServices_.reset();
    debuggerServices_.reset();
    hostEventSink_.reset();
}

// S_FALSE refuses the exit. A running target refuses it without a question; otherwise the answer
// to the save question decides.
support::HResult CQUORIXUI::QueryTerminate() {
    if (targetRunning_) {
        return support::S_FALSE;
    }
    return AskSaveBeforeExit() ? support::S_OK : support::S_FALSE;
}

support::HResult CQUORIXUI::QueryClose() {
    // Closing the window ends the instance, so Cancel keeps it and its panel, as at a quit.
    return QueryTerminate();
}

// Only tests for null; the device is not stored.
support::HResult CQUORIXUI::SetDevice(std::shared_ptr<host::IDevice> device) {
    return device == nullptr ? support::S_FALSE : support::S_OK;
}

std::shared_ptr<host::IToolWindowHost> CQUORIXUI::WindowHost() const {
    return debuggerServices_ ? debuggerServices_->GetToolWindowHost() : nullptr;
}

support::HResult CQUORIXUI::GetPlacement(host::WindowPlacement& placement) {
    // The length goes in before the host call, so the structure already carries its size when the
    // host receives it.
    placement.length = host::WindowPlacement::kWindowPlacementLength;
    auto windows = WindowHost();
    if (windows == nullptr) {
        return support::E_FAIL;
    }
    return windows->GetWindowPlacement(Self(), placement, 0);
}

// Turns a failed query into an empty optional, so SwitchView and Save can fill the workspace block
// without a known window position.
std::optional<host::WindowPlacement> CQUORIXUI::ParentPlacement() {
    host::WindowPlacement placement;
    if (support::Failed(GetPlacement(placement))) {
        return std::nullopt;
    }
    return placement;
}

support::HResult CQUORIXUI::GetWindowKind(std::uint32_t& kind) {
    kind = 1;
    return support::S_OK;
}

support::HResult CQUORIXUI::OnCloseWindow() {
    if (closed_) {
        return support::S_OK;
    }
    // Set before the host is called, so a repeated or nested close returns at once and the window
    // is unregistered a single time.
    closed_ = true;
    if (panes_.view != nullptr) {
        panes_.view->ReleaseWatchGraphs();
    }
    auto windows = WindowHost();
    return windows ? windows->UnregisterWindow(Self()) : support::S_OK;
}

// ---- menus ----

support::HResult CQUORIXUI::AddMenuItems(std::shared_ptr<host::IMenu> menu) {
    // An error raised in the body is logged by Guarded and returned as the result. If the menu
    // refuses an item, the items added before it stay and menu_ is not updated.
    return Guarded([&] {
        if (menu == nullptr) {
            VIMO_RAISE_LOGGED(support::E_INVALIDARG);
        }
        // The list is empty before Initialize has built it and again after ReleaseHost.
        if (menuItems_.empty()) {
            VIMO_RAISE_LOGGED(support::E_FAIL);
        }
        for (const CMenuItem& item : menuItems_) {
            if (const auto hr = menu->AddItem(item.ToRecord()); support::Failed(hr)) {
                VIMO_RAISE_LOGGED(hr);
            }
        }
        menu_ = menu;
        return support::S_OK;
    });
}

support::HResult CQUORIXUI::RemoveMenuItems(std::shared_ptr<host::IMenu> menu) {
    return Guarded([&] {
        if (menu == nullptr) {
            VIMO_RAISE_LOGGED(support::E_INVALIDARG);
        }
        if (menuItems_.empty()) {
            VIMO_RAISE_LOGGED(support::E_FAIL);
        }
        // Items leave in the reverse of the order they were added. A refused removal ends the
        // loop, yet the menu is still forgotten and the result is S_OK.
        for (auto it = menuItems_.rbegin(); it != menuItems_.rend(); ++it) {
            if (support::Failed(menu->RemoveItem(it->Id()))) {
                break;
            }
        }
        menu_.reset();
        return support::S_OK;
    });
}

support::HResult CQUORIXUI::OnMenuUpdate(std::shared_ptr<host::IMenu>, std::uint32_t) {
    return support::S_OK;
}

support::HResult CQUORIXUI::OnMenuCommand(std::shared_ptr<host::IMenu> menu, std::uint32_t itemId) {
    std::uint32_t state = 0;
    // Without a menu the state stays 0, so the item counts as unchecked: a tiled view command then
    // switches the view.
    if (menu != nullptr) {
        menu->GetItemState(itemId, state);
        menu_ = menu;
    }
    // This is the mark as it stood before the click, so the cases below set the opposite.
    const bool checked = (state & host::kMenuItemChecked) != 0;
    // Maps three consecutive ids to a scope. For kMenuResetControls + 2 the first id is
    // kMenuResetControls + 1, so the id equals first + 1 and the scope is kEnabledOnly; + 3 gives
    // kDisabledOnly.
    const auto resetScope = [](std::uint32_t first, std::uint32_t id) {
        return id == first
                   ? ResetScope::kAll
                   : (id == first + 1 ? ResetScope::kEnabledOnly : ResetScope::kDisabledOnly);
    };
    switch (itemId) {
        case kMenuForceTopWindow:
            // The stored flag means "off", so a checked item that is clicked stores 1. The scale
            // flag below is stored the direct way round.
            workspace_.forceTopWindowOff = checked ? 1 : 0;
            UpdateMenuMarks();
            break;
        case kMenuScaleGraphs:
            workspace_.scaleGraphs = checked ? 0 : 1;
            window_.SetScaleGraphs(workspace_.scaleGraphs != 0);
            if (panes_.view != nullptr) {
                panes_.view->ApplyScaleGraphs(window_.GraphsScaled());
            }
            UpdateMenuMarks();
            break;
        case kMenuTiledView:
            // The two view items act like radio buttons: choosing the current view again changes
            // nothing and does not mark the workspace dirty.
            if (!checked) {
                SwitchView(kViewTiled);
            }
            break;
        case kMenuTabbedView:
            if (!checked) {
                SwitchView(kViewTabbed);
            }
            break;
        case kMenuHelp:
            ShowToolWindowHelp();
            break;
        case kMenuRemoteCommunication:
            OpenRemoteSettings();
            break;
        case kMenuResetControls + 1:
        case kMenuResetControls + 2:
        case kMenuResetControls + 3:
            if (panes_.control != nullptr) {
                panes_.control->Reset(resetScope(kMenuResetControls + 1, itemId));
            }
            break;
        case kMenuResetInputs + 1:
        case kMenuResetInputs + 2:
        case kMenuResetInputs + 3:
            if (panes_.input != nullptr) {
                panes_.input->Reset(resetScope(kMenuResetInputs + 1, itemId));
            }
            break;
        case kMenuResetViews + 1:
        case kMenuResetViews + 2:
        case kMenuResetViews + 3:
            if (panes_.view != nullptr) {
                panes_.view->Reset(resetScope(kMenuResetViews + 1, itemId));
            }
            break;
        default:
            break;
    }
    return support::S_OK;
}

// Reconnecting is on offer only while a link exists and its monitor has not been detected.
bool CQUORIXUI::RemoteReconnectAvailable() const {
    return remoteLink_ != nullptr && !remoteLink_->Link().IsMonitorDetected();
}

void CQUORIXUI::OnRemoteMenu(std::uint32_t itemId) {
    if (itemId == kRemoteMenuCommunication) {
        OpenRemoteSettings();
        return;
    }
    if (itemId != kRemoteMenuReconnect || !RemoteReconnectAvailable()) {
        return;
    }
    // Nothing is probed here: the watchdog does it when its timer fires, one second later.
    if (RemoteLinkEnabled()) {
        StartRemoteWatchdog(kRemoteMenuWatchdogMs);
        return;
    }
    if (support::ShowMessage(*services_.messages, kTextRemoteDisabled, support::kCaptionToolName,
                             support::MB_OKCANCEL) == support::IDOK) {
        OpenRemoteSettings();
    }
}

void CQUORIXUI::OpenRemoteSettings() {
    if (remoteLink_ == nullptr) {
        return;
    }
    if (services_.remoteSettings != nullptr) {
        // The model tests the link as the page opens; OK writes the link's settings.
        remote::RemoteSettingsPageModel model(remoteLink_->Link());
        (void)services_.remoteSettings->ShowRemoteSettings(model);  // either way, look again
    }
    // Runs whatever the user answered, and also without a settings service, so the remote buttons
    // soon match the link's state.
    StartRemoteWatchdog(kRemoteMenuWatchdogMs);
}

// menu_ is a weak reference; once the host has dropped the menu there is nothing to mark.
void CQUORIXUI::UpdateMenuMarks() {
    auto menu = menu_.lock();
    if (menu == nullptr) {
        return;
    }
    const auto mark = [](bool on) { return on ? host::kMenuItemChecked : 0u; };
    menu->SetItemState(kMenuForceTopWindow, mark(workspace_.forceTopWindowOff == 0));
    const bool tiled = window_.ViewMode() == kViewTiled;
    menu->SetItemState(kMenuTiledView, mark(tiled));
    menu->SetItemState(kMenuTabbedView, mark(!tiled));
    // Graph scaling can be chosen in the tiled view only. With scaling on and the tabbed view
    // shown, the item gets both the checked and the unavailable bit.
    menu->SetItemState(kMenuScaleGraphs, mark(workspace_.scaleGraphs != 0) |
                                             (tiled ? 0u : host::kMenuItemUnavailable));
}

// ---- layout ----

void CQUORIXUI::LayOutView(std::uint32_t mode) {
    if (mode != kViewTiled) {
        dirty_ = true;
    }
    // The window changes its mode first, because GraphsScaled and UpdateMenuMarks below read the
    // state it leaves behind.
    window_.SetViewMode(mode, workspace_);
    if (panes_.view != nullptr) {
        panes_.view->ApplyScaleGraphs(window_.GraphsScaled());
    }
    UpdateMenuMarks();
}

void CQUORIXUI::SwitchView(std::uint32_t mode) {
    // The layout being left keeps where the window was, so that its tab is trusted later.
    window_.FillWorkspace(workspace_, ParentPlacement());
    LayOutView(mode);
}

// The tab goes to the window for display and to workspace_ for the next save; dirty_ makes IsDirty
// ask for that save.
void CQUORIXUI::SelectTab(std::uint32_t tab) {
    window_.SelectTab(tab);
    workspace_.selectedTab = tab;
    dirty_ = true;
}

void CQUORIXUI::MoveSplitter(int which, std::int32_t position) {
    window_.SetSplitterPosition(which, position);
    // Marks the change in the process-wide flag, not in dirty_; IsDirty looks at both.
    SetConfigModified();
}

// afterHostLoad tells that the block came from the host's stream with a valid marker, and its
// configuration file is then loaded first. If that load fails, the whole block is dropped for
// defaults, path included.
void CQUORIXUI::RestoreWorkspace(bool afterHostLoad) {
    if (afterHostLoad && !workspace_.configPath.empty() &&
        !LoadConfiguration(workspace_.configPath, true)) {
        workspace_ = WorkspaceBlock{};
        LayOutView(kViewTabbed);
        return;
    }
    // A block without the valid marker is replaced as a whole and not used in part.
    if (workspace_.marker != WorkspaceBlock::kValidMarker) {
        workspace_ = WorkspaceBlock{};
        LayOutView(kViewTabbed);
        return;
    }
    // A stored mode other than kViewTabbed is taken as tiled, so an unknown value cannot reach the
    // window.
    LayOutView(workspace_.viewMode == kViewTabbed ? kViewTabbed : kViewTiled);
    UpdateMenuMarks();
}

void CQUORIXUI::ForceTopWindow() {
    if (workspace_.forceTopWindowOff != 0) {
        return;
    }
    auto windows = WindowHost();
    host::WindowPlacement placement;
    if (windows == nullptr || support::Failed(windows->GetWindowPlacement(Self(), placement, 0))) {
        return;
    }
    // A window that is minimised or hidden is left as it is; only one already showing is brought
    // forward.
    if (placement.showState == host::kShowNormal || placement.showState == host::kShowMaximised) {
        windows->ActivateWindow(Self(), 1);
    }
}

// ---- workspace storage ----

support::HResult CQUORIXUI::GetClassId(host::ToolId& id) {
    id = kQuorixClassId;
    return support::S_OK;
}

support::HResult CQUORIXUI::IsDirty() {
    return dirty_ || configModified.load() ? support::S_OK : support::S_FALSE;
}

support::HResult CQUORIXUI::InitNew(std::shared_ptr<host::IWorkspaceStorage> storage) {
    // Accepts a storage only while none is held; HandsOffStorage and ReleaseHost let the old one
    // go.
    if (workspaceStorage_ != nullptr) {
        return support::CO_E_ALREADYINITIALIZED;
    }
    workspaceStorage_ = std::move(storage);
    dirty_ = true;
    return support::S_OK;
}

// The storage is remembered before the null test, so a null argument also drops the one held so
// far.
support::HResult CQUORIXUI::Load(std::shared_ptr<host::IWorkspaceStorage> storage) {
    workspaceStorage_ = storage;
    if (storage == nullptr) {
        return support::E_POINTER;
    }
    std::shared_ptr<host::IWorkspaceStream> stream;
    if (const auto hr = storage->OpenStream(kWorkspaceStreamName,
                                            host::kStreamRead | host::kStreamExclusive, stream);
        support::Failed(hr) || stream == nullptr) {
        LayOutView(kViewTabbed);
        return support::Failed(hr) ? hr : support::E_FAIL;
    }
    // The buffer has exactly the block's size, and a read that fills less of it is rejected below
    // before decoding.
    std::vector<std::uint8_t> bytes(WorkspaceBlock::kSize);
    std::uint32_t done = 0;
    const auto hr = stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), done);
    stream.reset();
    WorkspaceBlock block;
    if (support::Failed(hr) || done != bytes.size() || !records::DecodeRecord(bytes, block)) {
        // A short or unreadable block restores nothing.
        LayOutView(kViewTabbed);
        return support::Failed(hr) ? hr : support::S_FALSE;
    }
    // workspace_ changes only after reading and decoding have both succeeded.
    workspace_ = block;
    if (workspace_.marker == WorkspaceBlock::kValidMarker) {
        RestoreWorkspace(true);
    } else {
        // The stored configuration path is not followed here; RestoreWorkspace finds the marker
        // invalid and falls back to defaults.
        RestoreWorkspace(false);
    }
    return support::S_OK;
}

// Writes the block but leaves the modified flags set; they are cleared when the host calls
// SaveCompleted.
support::HResult CQUORIXUI::Save(std::shared_ptr<host::IWorkspaceStorage> storage, bool) {
    if (storage == nullptr) {
        return support::E_POINTER;
    }
    std::shared_ptr<host::IWorkspaceStream> stream;
    if (const auto hr = storage->CreateStream(kWorkspaceStreamName,
                                              host::kStreamWrite | host::kStreamExclusive, stream);
        support::Failed(hr) || stream == nullptr) {
        return support::Failed(hr) ? hr : support::E_FAIL;
    }
    // Brings the block up to date with the window, as changes such as a moved splitter go to
    // window_ first.
    window_.FillWorkspace(workspace_, ParentPlacement());
    // Load accepts the stored layout on the strength of this value.
    workspace_.marker = WorkspaceBlock::kValidMarker;
    workspace_.inConfigFile = 0;
    const auto bytes = records::EncodeRecord(workspace_);
    std::uint32_t done = 0;
    const auto hr = stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), done);
    if (support::Failed(hr)) {
        return hr;
    }
    // A short write counts as a failure, since Load would reject the truncated block.
    return done == bytes.size() ? support::S_OK : support::E_FAIL;
}

support::HResult CQUORIXUI::SaveCompleted(std::shared_ptr<host::IWorkspaceStorage> storage) {
    dirty_ = false;
    configModified.store(false);
    // A null storage means that the current one stays in use.
    if (storage != nullptr) {
        workspaceStorage_ = std::move(storage);
    }
    return support::S_OK;
}

// After this the tool holds no storage until SaveCompleted, InitNew or Load brings one.
support::HResult CQUORIXUI::HandsOffStorage() {
    workspaceStorage_.reset();
    return support::S_OK;
}

}  // namespace vimo::core
