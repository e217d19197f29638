#include <gtest/gtest.h>

#include "tool_fixture.h"
#include "vimo/core/core_texts.h"
#include "vimo/core/tool_timers.h"
#include "vimo/host/tool_id.h"
#include "vimo/support/strings.h"

namespace vimo::core {
namespace {

using std::chrono::milliseconds;

class RunCycleTest : public ToolFixture {
  protected:
    // Compares whole lines, unlike the log's Matching, which also finds a line by part of its
    // text. "tool.Run" therefore counts only exact entries.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : host.log->Lines()) {
            n += l == line ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RunCycleTest, RunWithNothingConfiguredAsksOnceAndCancelLeavesEverythingHalted) {
    Start();
    // The answer has to be queued before the command, because the question is put and answered
    // inside OnCommand.
    messages.QueueAnswer(support::IDCANCEL);
    tool->OnCommand(kButtonRunHalt);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, support::LoadText(kTextNothingConfigured));
    EXPECT_EQ(messages.Messages()[0].caption, "VIMO - Vimolux");
    EXPECT_EQ(Count("tool.Run"), 0);
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonRun);
    EXPECT_TRUE(tool->Window().Button(kButtonRefresh).enabled);

    // The second press finds the same empty configuration but runs without asking, so the message
    // count stays at 1 while tool.Run goes from 0 to 1.
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(Count("tool.Run"), 1);
    EXPECT_TRUE(tool->TargetRunning());
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonHalt);
}

// No answer is queued here: with its owner hidden the question cannot be put to the user, and the
// run is dropped just as if it had been cancelled.
TEST_F(RunCycleTest, AHiddenWindowTakesThePathOfCancel) {
    Start();
    messages.SetOwnerVisible(false);
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(Count("tool.Run"), 0);
    EXPECT_FALSE(tool->TargetRunning());
}

TEST_F(RunCycleTest, ConfiguredControlsAreWrittenBeforeTheRunInOrder) {
    Start();
    // A positive result means something was written, so the run goes ahead without a question. 0
    // stands for nothing configured and a negative value for a failed write.
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(Count("tool.Run"), 1);
    EXPECT_TRUE(messages.Messages().empty());
    // The whole list is compared, so an added, lost or reordered call fails. Controls and inputs
    // are both written before the panes hear of the run and before capture starts; the values must
    // be in the target by then.
    EXPECT_EQ(PaneLog().Lines(), (std::vector<std::string>{
                                     "input.RemoveKeyboardHook",
                                     "control.WriteControlsHost",
                                     "input.WriteInputsHost",
                                     "control.NotifyRunState(running,realtime)",
                                     "view.ResetGraphData",
                                     "view.StartCapture",
                                     "view.PrepareWatchGraphs",
                                 }));
    EXPECT_TRUE(tool->RealtimeAvailable());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarRunning);
    EXPECT_TRUE(tool->Window().Button(kButtonRealtimeRead).enabled);
    EXPECT_FALSE(tool->Window().Button(kButtonRefresh).enabled);
    // A depth of 0 shows that the cursor changes made during the command were all undone. The
    // failure tests check the same, since an early exit could leave one behind.
    EXPECT_EQ(cursor.Depth(), 0);
    // The host's announcement of the run prepares nothing again.
    SendRunState(host::kRunStateRunning);
    // The count is still the 1 from the toolbar's run, although the announcement arrives as a
    // second trigger for the same preparation.
    EXPECT_EQ(PaneLog().Matching("control.WriteControlsHost").size(), 1u);
}

// Here the target is already running when the tool first hears of it, so a failed write cannot
// hold the run back; the tool has to send a halt. On the toolbar's path the write comes first and
// tool.Run is simply not sent.
TEST_F(RunCycleTest, AFailedWriteAtARunTheHostStartedAsksTheHostToHalt) {
    Start();
    Control().writeResult = -1;
    SendRunState(host::kRunStateRunning);
    EXPECT_EQ(Count("tool.Halt"), 1);
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_EQ(cursor.Depth(), 0);
}

TEST_F(RunCycleTest, AFailedWriteAtTheToolbarsRunLeavesTheWindowHalted) {
    Start();
    // Only the inputs fail. The controls keep their default result, so this one failure is enough
    // to stop the run.
    Input().writeResult = -1;
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(Count("tool.Run"), 0);
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonRun);
    EXPECT_TRUE(tool->Window().Button(kButtonRefresh).enabled);
    EXPECT_FALSE(tool->RealtimeAvailable());
    // No real-time session may stay open for a run that never began.
    EXPECT_EQ(host.realtime->Sessions(), 0);
    // The controls were written before the inputs failed; nothing after the writes happened.
    EXPECT_TRUE(PaneLog().Matching("view.StartCapture").empty());
    EXPECT_TRUE(PaneLog().Matching("control.NotifyRunState").empty());
}

TEST_F(RunCycleTest, HaltRefreshesTheGraphsOnlyAndRefreshReadsControlsAndInputs) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    // Drops the lines of the run, so that the list below holds only what the halt causes.
    PaneLog().Clear();
    // The same button halts when the target runs, so this second press sends tool.Halt instead of
    // tool.Run.
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(Count("tool.Halt"), 1);
    SendRunState(host::kRunStateHalted);
    // Graphs are refreshed from the host before the watch graphs are released and capture stops.
    // No ReadControlsHost or ReadInputsHost appears: a halt leaves the values shown in those panes
    // alone, and only the Refresh button below reads them.
    EXPECT_EQ(PaneLog().Lines(), (std::vector<std::string>{
                                     "view.RefreshAllGraphs(host,-1)",
                                     "view.ReleaseWatchGraphs",
                                     "view.StopCapture",
                                     "control.NotifyRunState(halted)",
                                     "input.InstallKeyboardHook",
                                 }));
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(host.realtime->Sessions(), 0);

    PaneLog().Clear();
    tool->OnCommand(kButtonRefresh);
    EXPECT_EQ(PaneLog().Lines(), (std::vector<std::string>{
                                     "view.RefreshAllGraphs(host,-1)",
                                     "control.ReadControlsHost",
                                     "input.ReadInputsHost",
                                 }));
}

TEST_F(RunCycleTest, HostEventsReachThePanesInOrder) {
    Start();
    tool->OnEvent(nullptr, host::kEventHaltReset4, nullptr);
    // The event reaches the three panes as one message, in the order control, input, view, and the
    // graph data is reset only after the view has had it.
    EXPECT_EQ(PaneLog().Lines(), (std::vector<std::string>{
                                     "control.Message(0x34FF)",
                                     "input.Message(0x34FF)",
                                     "view.Message(0x34FF)",
                                     "view.ResetGraphData",
                                 }));
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarReset);
    PaneLog().Clear();
    tool->OnEvent(nullptr, host::kEventHaltReset6, nullptr);
    tool->OnEvent(nullptr, host::kEventDropEventData5, nullptr);
    tool->OnEvent(nullptr, host::kEventDebugToolChanged, nullptr);
    tool->OnEvent(nullptr, host::kEventDropEventData11, nullptr);
    // An event number without a meaning to the tool is ignored; it adds nothing to the list below.
    tool->OnEvent(nullptr, 99, nullptr);
    // The nine lines come from four events: the reset gives 0x34FD to three panes plus the graph
    // reset, each dropped-data event gives 0x34FC to the view alone, and the changed debug tool
    // gives 0x34FE to three panes without a graph reset.
    EXPECT_EQ(PaneLog().Lines(),
              (std::vector<std::string>{
                  "control.Message(0x34FD)", "input.Message(0x34FD)", "view.Message(0x34FD)",
                  "view.ResetGraphData", "view.Message(0x34FC)", "control.Message(0x34FE)",
                  "input.Message(0x34FE)", "view.Message(0x34FE)", "view.Message(0x34FC)"}));
    tool->OnEvent(nullptr, host::kEventHaltReset3, nullptr);
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarDisabled);
    EXPECT_FALSE(tool->Window().Button(kButtonRunHalt).enabled);
}

// A memory-change event as the host's event thread delivers it.
class FakeMemoryChangeEvent : public host::IMemoryChangeEvent {
  public:
    // Reports success but hands out no items. That is enough here, since the test looks only at
    // which method of the view pane the event reaches.
    support::HResult GetItems(std::shared_ptr<host::IMemoryItems>& items) override {
        items.reset();
        return support::S_OK;
    }
};

// One case of routing: whether the view has its real-time component, which tool is connected, and
// the single pane call expected.
struct WatchRow {
    bool componentFound;
    host::ToolId tool;
    const char* update;  // nullptr: the event goes nowhere
};

TEST_F(RunCycleTest, MemoryChangesGoToTheViewPaneByTheDebugToolsIdentity) {
    // The last row repeats the simulator's identity without the component, which shows that a
    // known tool alone is not enough; the third shows the same for the component alone.
    const WatchRow rows[] = {
        {true, host::kSimulatorToolId, "view.OnSimulatorUpdate"},
        {true, host::kRuntimeWatchDebuggerToolId, "view.OnWatchUpdate"},
        {true, host::kNullToolId, nullptr},
        {false, host::kSimulatorToolId, nullptr},
    };
    Start();
    Control().writeResult = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.componentFound << " " << (row.update ? row.update : "-"));
        host.tool->id = row.tool;
        View().realtimeComponent = row.componentFound;
        SendRunState(host::kRunStateRunning);
        // The announced run has just prepared the panes and filled the log; without this the
        // comparison would see those lines too.
        PaneLog().Clear();
        tool->OnEvent(nullptr, host::kEventData, std::make_shared<FakeMemoryChangeEvent>());
        const auto lines = PaneLog().Lines();
        EXPECT_EQ(lines,
                  row.update ? std::vector<std::string>{row.update} : std::vector<std::string>{});
        // Halting ends the row's run, so the next row's announcement starts a new one under its
        // own tool identity.
        SendRunState(host::kRunStateHalted);
    }
}

TEST_F(RunCycleTest, RealtimeWriteAllWritesControlsThenInputsOnlyWhileTheTargetRuns) {
    Start();
    // While halted the command is swallowed without a message or a write; the same command after
    // the run writes both panes.
    tool->OnCommand(kButtonRealtimeWrite);
    EXPECT_TRUE(PaneLog().Lines().empty());
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    PaneLog().Clear();
    tool->OnCommand(kButtonRealtimeWrite);
    EXPECT_EQ(PaneLog().Lines(),
              (std::vector<std::string>{"control.WriteControlsHost", "input.WriteInputsHost"}));
    // The button must come up again after the work, because a button that is still pressed takes
    // no further command.
    EXPECT_FALSE(tool->Window().Button(kButtonRealtimeWrite).pressed);
    EXPECT_EQ(cursor.Depth(), 0);
}

TEST_F(RunCycleTest, RemoteReceiveAllRefreshesGraphsThenReadsControlsAndInputsOverTheLink) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    remoteLink->enabled = true;
    Start();
    tool->OnCommand(kButtonRemoteReceive);
    EXPECT_EQ(PaneLog().Lines(),
              (std::vector<std::string>{"view.RefreshAllGraphs(remote,-1)",
                                        "control.ReadControlsRemote", "input.ReadInputsRemote"}));
    EXPECT_FALSE(tool->Window().Button(kButtonRemoteReceive).pressed);
    // A button that is still pressed takes no second command.
    PaneLog().Clear();
    tool->Window().PressButton(kButtonRemoteTransmit, true);
    tool->OnCommand(kButtonRemoteTransmit);
    EXPECT_TRUE(PaneLog().Lines().empty());
}

// Uses the window state alone, without a tool. In the disabled state ShowRunButton is ignored and
// the text stays at Halt; after the change to the reset state the same call takes effect.
TEST(ToolWindowStateTest, TheRunButtonKeepsItsTextWhileDisabled) {
    ToolWindowState window;
    window.ApplyToolbarState(kToolbarRunning, false);
    window.ShowRunButton(kRunButtonHalt);
    EXPECT_EQ(window.RunButtonText(), kRunButtonHalt);
    window.ApplyToolbarState(kToolbarDisabled, false);
    window.ShowRunButton(kRunButtonRun);
    EXPECT_EQ(window.RunButtonText(), kRunButtonHalt);
    window.ApplyToolbarState(kToolbarReset, false);
    window.ShowRunButton(kRunButtonRun);
    EXPECT_EQ(window.RunButtonText(), kRunButtonRun);
}

// Expected enabling for one toolbar state. The realtime column stands for both the write and the
// read button, which go together.
struct ToolbarRow {
    int state;
    bool run, toggle, refresh, exit, realtime;
};

TEST(ToolbarStateTest, ButtonsOfEachState) {
    // State 6 is named by the host but never defined; it counts as halted.
    const ToolbarRow rows[] = {
        {0, true, false, false, false, true},   {2, true, true, true, true, false},
        {3, false, false, false, false, false}, {4, true, true, true, true, false},
        {6, true, true, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        ToolWindowState window;
        window.ApplyToolbarState(row.state, true);
        EXPECT_EQ(window.Button(kButtonRunHalt).enabled, row.run);
        EXPECT_EQ(window.Button(kButtonViewToggle).enabled, row.toggle);
        EXPECT_EQ(window.Button(kButtonRefresh).enabled, row.refresh);
        EXPECT_EQ(window.Button(kButtonExit).enabled, row.exit);
        EXPECT_EQ(window.Button(kButtonRealtimeWrite).enabled, row.realtime);
        EXPECT_EQ(window.Button(kButtonRealtimeRead).enabled, row.realtime);
    }
}

TEST_F(RunCycleTest, HaltResetWriteRunStepsThroughItsTimers) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    host.log->Clear();
    // 254 starts the sequence with a reset, 255 the one without. An unknown step such as 7 returns
    // false and leaves the sequence already under way untouched.
    EXPECT_TRUE(tool->RuntimeChangeStep(254));
    EXPECT_FALSE(tool->RuntimeChangeStep(7));
    scheduler.Advance(milliseconds(49));
    EXPECT_TRUE(host.log->Lines().empty());
    scheduler.Advance(milliseconds(1));
    EXPECT_EQ(host.log->Lines(), std::vector<std::string>{"tool.Halt"});
    // The sequence goes on from the host's announcement, not from its own call to halt, and the
    // 300 ms wait counts from here: reset at 50 + 300 = 350, run at 350 + 300 = 650.
    SendRunState(host::kRunStateHalted);  // at 50 ms
    EXPECT_EQ(tool->RuntimeChangeState(), 16);
    scheduler.Advance(milliseconds(299));
    EXPECT_EQ(host.log->Lines().size(), 1u);
    scheduler.Advance(milliseconds(1));
    EXPECT_EQ(host.log->Lines().back(), "tool.Reset");
    SendRunState(host::kRunStateHalted);  // the reset halts at 350 ms
    // The state is back to 0 although the run is still to come, so 0 does not mean that no timer
    // is pending.
    EXPECT_EQ(tool->RuntimeChangeState(), 0);
    scheduler.Advance(milliseconds(300));
    EXPECT_EQ(host.log->Lines().back(), "tool.Run");
    ASSERT_EQ(scheduler.FiredTimers().size(), 3u);
    EXPECT_EQ(scheduler.FiredTimers()[0].atMs, 50);
    EXPECT_EQ(scheduler.FiredTimers()[1].atMs, 350);
    EXPECT_EQ(scheduler.FiredTimers()[2].atMs, 650);
}

// A target that refuses the reset (one that cannot be reset answers E_NOTIMPL) or the halt ends
// the sequence there: a later halt, the user's own, must not run the target.
TEST_F(RunCycleTest, ARefusedResetEndsTheRunTimeChange) {
    Start();
    host.tool->resetResult = support::E_NOTIMPL;
    ASSERT_TRUE(tool->RuntimeChangeStep(254));
    scheduler.Advance(milliseconds(50));
    SendRunState(host::kRunStateHalted);
    scheduler.Advance(milliseconds(300));
    EXPECT_EQ(tool->RuntimeChangeState(), 0);
    SendRunState(host::kRunStateHalted);
    // Well past the 300 ms after which a sequence still alive would have run the target.
    scheduler.Advance(milliseconds(1000));
    EXPECT_EQ(host.log->Lines(), (std::vector<std::string>{"tool.Halt", "tool.Reset"}));
}

TEST_F(RunCycleTest, ARefusedHaltEndsTheRunTimeChange) {
    Start();
    // The halt itself is refused, so the state returns to 0 as soon as the first timer fires at 50
    // ms, and the announced halt that follows starts no further step.
    host.tool->haltResult = support::E_FAIL;
    ASSERT_TRUE(tool->RuntimeChangeStep(255));
    scheduler.Advance(milliseconds(50));
    EXPECT_EQ(tool->RuntimeChangeState(), 0);
    SendRunState(host::kRunStateHalted);
    scheduler.Advance(milliseconds(1000));
    EXPECT_EQ(host.log->Lines(), std::vector<std::string>{"tool.Halt"});
}

TEST_F(RunCycleTest, HaltWriteRunRunsAgain300MsAfterTheHalt) {
    Start();
    EXPECT_TRUE(tool->RuntimeChangeStep(255));
    // Without a reset there is one wait less: halt at 50 ms, run at 350 ms.
    EXPECT_EQ(tool->RuntimeChangeState(), 4);
    scheduler.Advance(milliseconds(50));
    SendRunState(host::kRunStateHalted);
    scheduler.Advance(milliseconds(300));
    EXPECT_EQ(host.log->Lines(), (std::vector<std::string>{"tool.Halt", "tool.Run"}));
}

// A target that refuses writes while it runs (all-stop) must get the values while halted: the
// run of Halt, Write, Run writes the controls before it runs, and the host's announcement of the
// run prepares nothing again.
TEST_F(RunCycleTest, HaltWriteRunWritesTheControlsBeforeItRunsAgain) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    SendRunState(host::kRunStateRunning);
    // Removes the write of the first run, so the count of 1 below belongs to the run that ends the
    // sequence.
    PaneLog().Clear();
    EXPECT_TRUE(tool->RuntimeChangeStep(255));
    scheduler.Advance(milliseconds(50));
    SendRunState(host::kRunStateHalted);
    scheduler.Advance(milliseconds(300));
    EXPECT_EQ(host.log->Lines().back(), "tool.Run");
    // Checked before the host announces the run, which proves that the write came from the tool's
    // own run and not from the announcement.
    EXPECT_EQ(PaneLog().Matching("control.WriteControlsHost").size(), 1u);
    EXPECT_TRUE(tool->TargetRunning());
    SendRunState(host::kRunStateRunning);
    EXPECT_EQ(PaneLog().Matching("control.WriteControlsHost").size(), 1u);
}

TEST_F(RunCycleTest, WithTheRemoteLinkTheRunArmsTheWatchdogAndWithoutItTheButtonsStayOff) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    remoteLink->enabled = true;
    Start();
    // With an enabled link the remote buttons work right after Start, before any run.
    EXPECT_TRUE(tool->Window().Button(kButtonRemoteTransmit).enabled);
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 5000);
    EXPECT_TRUE(tool->Window().Button(kButtonRemoteReceive).enabled);
    remoteLink->answers = false;
    // The watchdog fires, gets no answer and turns the button off, yet arms itself again for
    // another 5000 ms. Without that a link that comes back would go unnoticed.
    scheduler.Advance(milliseconds(5000));
    EXPECT_FALSE(tool->Window().Button(kButtonRemoteReceive).enabled);
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 5000);

    PaneLog().Clear();
    remoteLink->answers = true;
    // The recovery is seen only at the next firing, so the clock has to move a full period before
    // the transmit command is accepted.
    scheduler.Advance(milliseconds(5000));
    tool->OnCommand(kButtonRemoteTransmit);
    EXPECT_EQ(PaneLog().Lines(),
              (std::vector<std::string>{"control.WriteControlsRemote", "input.WriteInputsRemote"}));
}

TEST_F(RunCycleTest, WithoutALinkTheRemoteButtonsStayDisabled) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    EXPECT_FALSE(tool->Window().Button(kButtonRemoteTransmit).enabled);
    EXPECT_FALSE(scheduler.IsRunning(kTimerRemoteWatchdog));
    // Sends the command directly, past the disabled button, to show that the tool itself also
    // refuses it without a link.
    tool->OnCommand(kButtonRemoteReceive);
    EXPECT_TRUE(PaneLog().Matching("view.RefreshAllGraphs(remote").empty());
}

TEST_F(RunCycleTest, RemoteLinkWithRunTimeSlidersAsksAndCancelStopsTheRun) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    remoteLink->enabled = true;
    Start();
    Control().writeResult = 1;
    Control().runTimeChanges = true;
    messages.QueueAnswer(support::IDCANCEL);
    tool->OnCommand(kButtonRunHalt);
    EXPECT_EQ(messages.Messages().at(0).text, support::LoadText(kTextRemoteWithRunTimeSliders));
    EXPECT_EQ(Count("tool.Run"), 0);
    // This press goes through: the controls' run-time changes are cleared and the target runs,
    // while the cancelled press before it sent no tool.Run.
    tool->OnCommand(kButtonRunHalt);
    EXPECT_TRUE(PaneLog().Contains("control.ClearRunTimeChanges"));
    EXPECT_EQ(Count("tool.Run"), 1);
}

}  // namespace
}  // namespace vimo::core
