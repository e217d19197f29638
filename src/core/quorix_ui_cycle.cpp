/*
 * Runs the cycle of preparing, running and halting the target, and the button commands that move
 * values between panes and target. A run passes through PrepareRun, whether the Run button, the
 * host or a change sequence started it; the host's halted event leads to ProcessHalt, which reads
 * the graphs and closes the realtime session. targetRunning_, startedByTool_ and
 * realtimeAvailable_ carry the state between the two. A pane can ask for a halt, write and run
 * sequence, which RuntimeChangeStep drives with timers and halted events. A separate watchdog
 * timer keeps the remote buttons in line with the link.
 */
#include "vimo/core/core_texts.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/tool_timers.h"
#include "vimo/host/events.h"
#include "vimo/host/tool_id.h"

namespace vimo::core {
namespace {

using Milliseconds = support::Scheduler::Milliseconds;

// Step codes for RuntimeChangeStep. The first two start a sequence, with or without a reset;
// kStepAfterHalt moves a waiting sequence on and comes from OnRunStateEvent.
constexpr int kStepHaltResetWriteRun = 254;
constexpr int kStepHaltWriteRun = 255;
constexpr int kStepAfterHalt = 1;

// Values of runtimeChangeState_. A write goes from idle to 4 and back to idle; a reset goes from
// idle to 8, then 16, then idle.
constexpr int kChangeIdle = 0;
constexpr int kChangeHaltingForWrite = 4;
constexpr int kChangeHaltingForReset = 8;
constexpr int kChangeResetting = 16;

// Time between two probes of the remote monitor, and the delay of the first one after a run
// starts.
constexpr int kWatchdogMs = 5000;

}  // namespace

void CQUORIXUI::ReadToolId() {
    toolId_ = host::kNullToolId;
    if (debugToolInfo_ == nullptr || support::Failed(debugToolInfo_->Refresh()) ||
        support::Failed(debugToolInfo_->GetToolId(toolId_))) {
        // Set again because a failing GetToolId may already have written to it.
        toolId_ = host::kNullToolId;
    }
    // Chooses where OnMemoryChangeEvent sends its items: 1 for watch updates, 2 for the simulator,
    // 0 drops them.
    watchSource_.store(toolId_ == host::kRuntimeWatchDebuggerToolId ? 1
                       : toolId_ == host::kSimulatorToolId          ? 2
                                                                    : 0);
}

void CQUORIXUI::SendToPanes(std::uint32_t message) {
    if (panes_.control != nullptr) {
        panes_.control->OnPaneMessage(message);
    }
    if (panes_.input != nullptr) {
        panes_.input->OnPaneMessage(message);
    }
    if (panes_.view != nullptr) {
        panes_.view->OnPaneMessage(message);
    }
}

// The result is S_OK for known and unknown events alike, so a failure in handling one is not
// passed to the host.
support::HResult CQUORIXUI::OnEvent(std::shared_ptr<host::IHostObject>, std::uint32_t code,
                                    std::shared_ptr<host::IHostObject> data) {
    switch (code) {
        case host::kEventData:
            // One event code carries two kinds of data, told apart by the interface the data
            // object offers; data with neither is ignored.
            if (auto runState = host::QueryInterface<host::IRunStateEvent>(data)) {
                OnRunStateEvent(*runState);
            } else if (auto change = host::QueryInterface<host::IMemoryChangeEvent>(data)) {
                OnMemoryChangeEvent(change);
            }
            break;
        // Unlike the two reset events below, this one sends the panes no message and keeps the
        // graph data.
        case host::kEventHaltReset3:
            targetRunning_ = false;
            live_->SetTargetReadable(false);
            window_.ShowRunButton(kRunButtonRun);
            ApplyToolbarState(kToolbarDisabled);
            break;
        case host::kEventHaltReset4:
        case host::kEventHaltReset6:
            targetRunning_ = false;
            live_->SetTargetReadable(false);
            // The two events differ only in this message: kEventHaltReset4 sends
            // kPaneMessageReset, kEventHaltReset6 sends kPaneMessageLoaded.
            SendToPanes(code == host::kEventHaltReset4 ? kPaneMessageReset : kPaneMessageLoaded);
            if (panes_.view != nullptr) {
                panes_.view->ResetGraphData();
            }
            window_.ShowRunButton(kRunButtonRun);
            ApplyToolbarState(kToolbarReset);
            break;
        case host::kEventDropEventData5:
        case host::kEventDropEventData11:
            if (panes_.view != nullptr) {
                panes_.view->OnPaneMessage(kPaneMessageAfterFileDialog);
            }
            break;
        case host::kEventDebugToolChanged:
            SendToPanes(kPaneMessageDebugToolChanged);
            // Another tool may need another watch source, so the id is read again.
            ReadToolId();
            break;
        default:
            break;
    }
    return support::S_OK;
}

void CQUORIXUI::OnRunStateEvent(host::IRunStateEvent& event) {
    std::uint32_t state = 0;
    std::uint32_t detail = 0;
    // A failure of either query drops the event, although only the state is used below.
    if (support::Failed(event.GetState(state)) || support::Failed(event.GetDetail(detail))) {
        return;
    }
    switch (state) {
        case host::kRunStateRunning:
            ReadToolId();
            runAnnounced_ = true;
            // After the Run button targetRunning_ is already true, so the run is not prepared
            // twice. A run started by the host is prepared only now, and is halted again if the
            // preparation fails or the user cancels.
            if (!targetRunning_ && !PrepareRun() && debugTool_ != nullptr) {
                debugTool_->Halt();
            }
            break;
        case host::kRunStateActivity:
            ForceTopWindow();
            break;
        case host::kRunStateHalted:
            // ProcessHalt comes first: it clears targetRunning_, and the timer that ends a change
            // sequence starts the target only when that is false.
            ProcessHalt();
            RuntimeChangeStep(kStepAfterHalt);
            break;
        default:
            break;
    }
}

void CQUORIXUI::OnMemoryChangeEvent(const std::shared_ptr<host::IMemoryChangeEvent>& event) {
    // PrepareRun sets this flag according to whether the view pane has a realtime component.
    if (!watchEventsEnabled_.load() || panes_.view == nullptr) {
        return;
    }
    std::shared_ptr<host::IMemoryItems> items;
    event->GetItems(items);
    switch (watchSource_.load()) {
        case 1:
            panes_.view->OnWatchUpdate(items);
            break;
        case 2:
            panes_.view->OnSimulatorUpdate(items);
            break;
        default:
            break;
    }
}

// Uses the current realtimeAvailable_, so callers must update that before they call this.
void CQUORIXUI::ApplyToolbarState(int state) {
    window_.ApplyToolbarState(state, realtimeAvailable_);
}

bool CQUORIXUI::RemoteLinkEnabled() const {
    return remoteLink_ != nullptr && remoteLink_->IsEnabled();
}

void CQUORIXUI::UpdateRemoteButtons(bool enabled) {
    window_.EnableButton(kButtonRemoteTransmit, enabled);
    window_.EnableButton(kButtonRemoteReceive, enabled);
}

// Returns true when the run may go on. A refusal before the session is opened simply returns
// false; later ones go through AbandonRun, because by then the toolbar shows a running target.
bool CQUORIXUI::PrepareRun() {
    if (debugTool_ == nullptr) {
        // With no debug tool there is nothing to prepare, and the run state stays unchanged.
        return true;
    }
    support::WaitCursorScope wait(services_.waitCursor);
    if (panes_.input != nullptr) {
        panes_.input->RemoveKeyboardHook();
    }
    // Run-time changes and the remote link are not used together: OK clears the run-time changes
    // and goes on, while another answer refuses the run.
    if (RemoteLinkEnabled() && panes_.control != nullptr && panes_.control->AnyRunTimeChanges()) {
        if (support::ShowMessage(
                *services_.messages, kTextRemoteWithRunTimeSliders, support::kCaptionToolName,
                support::MB_OKCANCEL | support::MB_ICONEXCLAMATION) != support::IDOK) {
            return false;
        }
        panes_.control->ClearRunTimeChanges();
    }
    // A new run cancels a waiting change sequence; otherwise the next halt would start the target
    // again.
    runtimeChangeState_ = kChangeIdle;
    window_.ShowRunButton(kRunButtonHalt);
    ForceTopWindow();

    // Kept before ApplyToolbarState, which derives the toolbar from it. A run goes on without a
    // realtime session too.
    realtimeAvailable_ = realtime_->Open(debuggerServices_.get());
    realtime_->ClearPending();
    ApplyToolbarState(kToolbarRunning);

    int controlsWritten = 0;
    int inputsWritten = 0;
    // The write functions return a count, or a negative number on failure. If the controls fail,
    // && and || skip the inputs; 2 controls written and -1 from the inputs also ends in
    // AbandonRun.
    if ((panes_.control != nullptr &&
         (controlsWritten = panes_.control->WriteControlsHost()) < 0) ||
        (panes_.input != nullptr && (inputsWritten = panes_.input->WriteInputsHost()) < 0)) {
        AbandonRun();
        return false;
    }
    if (panes_.control != nullptr) {
        panes_.control->NotifyRunState(true, realtimeAvailable_);
    }
    watchEventsEnabled_.store(panes_.view != nullptr && panes_.view->FindRealtimeComponent());

    const int graphs = panes_.view != nullptr ? panes_.view->ConfiguredGraphCount() : 0;
    // Asks once when there is nothing to show or write. With 0 graphs, 0 inputs and 1 control the
    // sum is 1 and no question appears. The flag is set before asking, so a cancelled run uses up
    // the warning too.
    if (!noControlsWarned_ && graphs + inputsWritten + controlsWritten == 0) {
        noControlsWarned_ = true;
        if (support::ShowMessage(*services_.messages, kTextNothingConfigured,
                                 support::kCaptionToolName,
                                 support::MB_OKCANCEL) != support::IDOK) {
            AbandonRun();
            return false;
        }
    }
    if (panes_.view != nullptr) {
        // Old graph data is cleared before the capture begins, so the new run does not add to it.
        panes_.view->ResetGraphData();
        panes_.view->StartCapture();
        panes_.view->PrepareWatchGraphs();
    }
    // An enabled link is probed after the delay; without one the remote buttons go off at once.
    if (RemoteLinkEnabled()) {
        StartRemoteWatchdog(kWatchdogMs);
    } else {
        UpdateRemoteButtons(false);
    }
    // Set after the last point that can refuse the run, so a false result leaves targetRunning_ as
    // it was.
    targetRunning_ = true;
    startedByTool_ = true;
    // Live reading needs the realtime session, so it stays off when that could not be opened.
    live_->SetTargetReadable(realtimeAvailable_);
    return true;
}

// The toolbar already shows a running target when the preparation gives up; without this a run
// the host never started would leave Refresh and Exit disabled and the session open.
void CQUORIXUI::AbandonRun() {
    // Live reading stops before the session it reads through is closed.
    live_->SetTargetReadable(false);
    realtime_->Close();
    // Must precede ApplyToolbarState, which would otherwise show realtime access for a closed
    // session.
    realtimeAvailable_ = false;
    window_.ShowRunButton(kRunButtonRun);
    ApplyToolbarState(kToolbarHalted);
    startedByTool_ = false;
}

void CQUORIXUI::ProcessHalt() {
    if (debugTool_ == nullptr) {
        return;
    }
    support::WaitCursorScope wait(services_.waitCursor);
    window_.ShowRunButton(kRunButtonRun);
    // The graphs are read before the capture is stopped and the watch graphs are released.
    // startedByTool_ is true for each run PrepareRun accepted, also one the host started.
    if (startedByTool_ && panes_.view != nullptr) {
        panes_.view->RefreshAllGraphs(GraphSource::kHostMemory, kAllGraphs);
    }
    if (panes_.view != nullptr) {
        panes_.view->ReleaseWatchGraphs();
        panes_.view->StopCapture();
    }
    if (panes_.control != nullptr) {
        panes_.control->NotifyRunState(false, false);
    }
    live_->SetTargetReadable(false);
    realtime_->Close();
    realtimeAvailable_ = false;
    ApplyToolbarState(kToolbarHalted);
    targetRunning_ = false;
    // Cleared after the refresh above, which depends on it, so a second halted event does not read
    // the graphs again.
    startedByTool_ = false;
    ForceTopWindow();
    if (RemoteLinkEnabled()) {
        // The buttons come back without a probe; RemoteWatchdog sets them by the monitor's answer
        // when it next runs.
        UpdateRemoteButtons(true);
    }
    if (panes_.input != nullptr) {
        panes_.input->InstallKeyboardHook();
    }
}

void CQUORIXUI::RunOrHalt() {
    if (debugTool_ == nullptr) {
        return;
    }
    if (targetRunning_) {
        // If the host has not announced the run, the button is put back here instead of waiting
        // for the halted event.
        if (!runAnnounced_) {
            window_.ShowRunButton(kRunButtonRun);
        }
        debugTool_->Halt();
        // Cleared without waiting for the host, so another click prepares a new run.
        // startedByTool_ stays set, so ProcessHalt still refreshes the graphs.
        targetRunning_ = false;
        live_->SetTargetReadable(false);
        return;
    }
    if (PrepareRun()) {
        // Cleared before Run, so that an announcement arriving during the call is not overwritten.
        runAnnounced_ = false;
        debugTool_->Run();
    }
}

// Reads the graphs first, then the values of controls and inputs, from the host's memory.
void CQUORIXUI::Refresh() {
    support::WaitCursorScope wait(services_.waitCursor);
    if (panes_.view != nullptr) {
        panes_.view->RefreshAllGraphs(GraphSource::kHostMemory, kAllGraphs);
    }
    if (panes_.control != nullptr) {
        panes_.control->ReadControlsHost();
    }
    if (panes_.input != nullptr) {
        panes_.input->ReadInputsHost();
    }
}

void CQUORIXUI::RealtimeWriteAll() {
    // Realtime access exists only during a run whose session was opened.
    if (!targetRunning_ || !realtimeAvailable_) {
        return;
    }
    // The button looks pressed while the writes last; the inner block ends the wait cursor before
    // the button is released.
    window_.PressButton(kButtonRealtimeWrite, true);
    {
        support::WaitCursorScope wait(services_.waitCursor);
        if (panes_.control != nullptr) {
            panes_.control->WriteControlsHost();
        }
        if (panes_.input != nullptr) {
            panes_.input->WriteInputsHost();
        }
    }
    window_.PressButton(kButtonRealtimeWrite, false);
}

void CQUORIXUI::RealtimeReadAll() {
    if (!targetRunning_ || !realtimeAvailable_) {
        return;
    }
    // A live read in flight is no reason to refuse: the user's request waits for it.
    if (realtime_->UserRequestPending()) {
        support::ShowMessage(*services_.messages, kTextRealtimeRequestPending,
                             support::kCaptionToolName,
                             support::MB_OK | support::MB_ICONEXCLAMATION);
        return;
    }
    // Only starts the request; the requests object was given the panes in CreatePanes.
    realtime_->ReadAll();
}

void CQUORIXUI::SetLiveView(bool on) {
    live_->SetEnabled(on);
}

void CQUORIXUI::RemoteTransmitAll() {
    // The pressed button doubles as a guard: a second command that arrives during a transfer is
    // ignored.
    if (remoteLink_ == nullptr || window_.Button(kButtonRemoteTransmit).pressed) {
        return;
    }
    window_.PressButton(kButtonRemoteTransmit, true);
    {
        support::WaitCursorScope wait(services_.waitCursor);
        if (panes_.control != nullptr) {
            panes_.control->WriteControlsRemote();
        }
        if (panes_.input != nullptr) {
            panes_.input->WriteInputsRemote();
        }
    }
    window_.PressButton(kButtonRemoteTransmit, false);
}

void CQUORIXUI::RemoteReceiveAll() {
    // The same guard as for transmitting, but on its own button, so one direction does not block
    // the other.
    if (remoteLink_ == nullptr || window_.Button(kButtonRemoteReceive).pressed) {
        return;
    }
    window_.PressButton(kButtonRemoteReceive, true);
    {
        support::WaitCursorScope wait(services_.waitCursor);
        if (panes_.view != nullptr) {
            panes_.view->RefreshAllGraphs(GraphSource::kRemoteMonitor, kAllGraphs);
        }
        if (panes_.control != nullptr) {
            panes_.control->ReadControlsRemote();
        }
        if (panes_.input != nullptr) {
            panes_.input->ReadInputsRemote();
        }
    }
    window_.PressButton(kButtonRemoteReceive, false);
}

void CQUORIXUI::RemoteWatchdog() {
    // With the link off the timer is not started again, and the watchdog rests until a remote menu
    // or a new run starts it.
    if (!RemoteLinkEnabled()) {
        UpdateRemoteButtons(false);
        return;
    }
    // The longer period while automation runs comes with the automation worker, which this
    // program does not have yet.
    UpdateRemoteButtons(remoteLink_->ProbeMonitor());
    // Each probe schedules the next one, so the period counts from the end of the probe.
    StartRemoteWatchdog(kWatchdogMs);
}

// The callback holds a weak reference, so a waiting timer does not keep the tool alive and does
// nothing once it is gone.
void CQUORIXUI::StartRemoteWatchdog(int delayMs) {
    std::weak_ptr<CQUORIXUI> self = weak_from_this();
    services_.scheduler->Start(kTimerRemoteWatchdog, Milliseconds(delayMs), [self] {
        if (auto tool = self.lock()) {
            tool->RemoteWatchdog();
        }
    });
}

void CQUORIXUI::StartRuntimeTimer(support::TimerId id, int delayMs) {
    std::weak_ptr<CQUORIXUI> self = weak_from_this();
    services_.scheduler->Start(id, Milliseconds(delayMs), [self, id] {
        auto tool = self.lock();
        // ReleaseHost resets debugTool_, so a timer that fires after it has no effect.
        if (tool == nullptr || tool->debugTool_ == nullptr) {
            return;
        }
        if (id == kTimerRuntimeHalt || id == kTimerRuntimeReset) {
            // A step the target refuses (one that cannot be reset answers E_NOTIMPL) ends the
            // sequence where it is: left waiting, the next halt of any kind would run the target.
            const support::HResult hr =
                id == kTimerRuntimeHalt ? tool->debugTool_->Halt() : tool->debugTool_->Reset();
            if (support::Failed(hr)) {
                tool->runtimeChangeState_ = kChangeIdle;
            }
        } else if (!tool->targetRunning_ && tool->PrepareRun()) {
            // Prepared (written) before the run, as the Run button does: a target that refuses
            // writes while it runs (all-stop) takes the new values while still halted.
            tool->runAnnounced_ = false;
            tool->debugTool_->Run();
        }
    });
}

// Moves a change sequence on by one step; false means an unknown step. For 254 the halt is asked
// for after 50 ms, the reported halt leads to a reset 300 ms later, and the next reported halt to
// a run after another 300 ms. 255 leaves out the reset.
bool CQUORIXUI::RuntimeChangeStep(int step) {
    switch (step) {
        case kStepHaltResetWriteRun:
        case kStepHaltWriteRun:
            // A request made while a sequence is waiting is accepted but starts nothing new, as
            // the coming run writes the current values anyway.
            if (runtimeChangeState_ == kChangeIdle) {
                runtimeChangeState_ = step == kStepHaltResetWriteRun ? kChangeHaltingForReset
                                                                     : kChangeHaltingForWrite;
                StartRuntimeTimer(kTimerRuntimeHalt, 50);
            }
            return true;
        case kStepAfterHalt:
            if (runtimeChangeState_ == kChangeHaltingForWrite ||
                runtimeChangeState_ == kChangeResetting) {
                // Idle again before the timer fires, so a further halted event does not schedule a
                // second run.
                runtimeChangeState_ = kChangeIdle;
                StartRuntimeTimer(kTimerRuntimeRun, 300);
            } else if (runtimeChangeState_ == kChangeHaltingForReset) {
                runtimeChangeState_ = kChangeResetting;
                // The state is now kChangeResetting, so the halt reported after the reset takes
                // the branch above and leads to the run.
                StartRuntimeTimer(kTimerRuntimeReset, 300);
            }
            // A halt with no sequence waiting changes nothing and is still a known step.
            return true;
        default:
            return false;
    }
}

void CQUORIXUI::OnCommand(int buttonId) {
    switch (buttonId) {
        case kButtonRunHalt:
            RunOrHalt();
            break;
        case kButtonSaveProfile:
            SaveProfile();
            break;
        case kButtonLoadProfile:
            LoadProfile();
            break;
        case kButtonRefresh:
            // Checked here as well, so a command that arrives while the button is disabled, as
            // during a run, reads nothing.
            if (window_.Button(kButtonRefresh).enabled) {
                Refresh();
            }
            break;
        case kButtonExit:
            // Cancel in the save question keeps the window open.
            if (AskSaveBeforeExit()) {
                OnCloseWindow();
            }
            break;
        case kButtonRemoteTransmit:
            RemoteTransmitAll();
            break;
        case kButtonRemoteReceive:
            RemoteReceiveAll();
            break;
        case kButtonRealtimeWrite:
            RealtimeWriteAll();
            break;
        case kButtonRealtimeRead:
            RealtimeReadAll();
            break;
        case kButtonViewToggle:
            // A mode other than tabbed leads to the tabbed view.
            SwitchView(window_.ViewMode() == kViewTabbed ? kViewTiled : kViewTabbed);
            break;
        case kButtonHelp:
            ShowToolWindowHelp();
            break;
        default:
            break;
    }
}

void CQUORIXUI::ShowToolWindowHelp() {
    if (services_.help != nullptr) {
        // The window supplies the topic, so the help can follow what it currently shows.
        services_.help->ShowHelp(window_.HelpTopic());
    }
}

}  // namespace vimo::core
