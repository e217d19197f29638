#include <gtest/gtest.h>

#include <string>

#include "sim_sliders.h"
#include "simulated_tool_test.h"
#include "vimo/fakes/recording_panes.h"

namespace vimo::core {
namespace {

namespace sim = backends::sim;
using std::chrono::milliseconds;

// With recording panes.
class SimSessionTest : public SimulatedToolTest<fakes::RecordingPaneFactory> {
  protected:
    using SimulatedToolTest::SimulatedToolTest;

    void SetUp() override {
        SimulatedToolTest::SetUp();
        panes->control->writeResult = 1;
    }
};

TEST_F(SimSessionTest, TheHeadlessHostsPlacementMakesTheWindowInformationValid) {
    tool->SelectTab(1);
    tool->OnCommand(kButtonViewToggle);
    ASSERT_EQ(tool->Window().ViewMode(), kViewTiled);
    ASSERT_TRUE(session.SaveWorkspace().ok());
    std::vector<std::uint8_t> block = session.Workspace().StreamData(kWorkspaceStreamName);
    ASSERT_EQ(block.size(), WorkspaceBlock::kSize);
    WorkspaceBlock saved;
    ASSERT_TRUE(records::DecodeRecord(block, saved));
    const WindowInfo tabbed = WindowInfo::Decode(saved.tabbedWindowInfo);
    const WindowInfo tiled = WindowInfo::Decode(saved.tiledWindowInfo);
    EXPECT_TRUE(tabbed.Valid());
    EXPECT_TRUE(tiled.Valid());
    EXPECT_EQ(tiled.showState, host::kShowNormal);
    EXPECT_EQ(saved.selectedTab, 1u);
}

TEST_F(SimSessionTest, RunAndHaltFromTheToolbarFollowTheTargetsEvents) {
    EXPECT_TRUE(session.Menu().Find(kMenuScaleGraphs).has_value());
    EXPECT_EQ(tool->ToolIdentity(), host::kSimulatorToolId);
    tool->OnCommand(kButtonRunHalt);
    Step(1);
    EXPECT_TRUE(simulator.IsRunning());
    EXPECT_TRUE(tool->TargetRunning());
    EXPECT_EQ(panes->log->Matching("control.WriteControlsHost").size(), 1u);
    Step(20);
    tool->OnCommand(kButtonRunHalt);
    Step(1);
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_TRUE(panes->log->Contains("view.RefreshAllGraphs(host,-1)"));
    EXPECT_TRUE(panes->log->Matching("control.ReadControlsHost").empty());
    // The graphs are refreshed at a halt because the tool prepared the run, whoever halts: the
    // program stopping by itself (a breakpoint) refreshes them too, once.
    panes->log->Clear();
    simulator.SetBreakpoint(simulator.Ticks() + 5);
    tool->OnCommand(kButtonRunHalt);
    Step(10);
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(panes->log->Matching("view.RefreshAllGraphs").size(), 1u);
}

TEST_F(SimSessionTest, RunWithNothingConfiguredAsksOnceAndCancelLeavesTheTargetHalted) {
    panes->control->writeResult = 0;
    messages.QueueAnswer(support::IDCANCEL);
    tool->OnCommand(kButtonRunHalt);
    Step(5);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "VIMO - Vimolux");
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(simulator.Ticks(), 0u);
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonRun);

    tool->OnCommand(kButtonRunHalt);
    Step(5);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(simulator.IsRunning());
}

TEST_F(SimSessionTest, AFailedWriteWhenTheHostStartsTheTargetHaltsItAgain) {
    panes->control->writeResult = -1;
    std::shared_ptr<host::IDebugTool> debugTool;
    simulator.DebuggerServices()->GetDebugTool(debugTool);
    debugTool->Run();
    Step(2);
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_FALSE(tool->TargetRunning());
}

TEST_F(SimSessionTest, HaltResetWriteRunOnTheSimulatedTarget) {
    tool->OnCommand(kButtonRunHalt);
    Step(10);
    panes->log->Clear();
    ASSERT_TRUE(tool->RuntimeChangeStep(254));
    Step(49);
    EXPECT_TRUE(simulator.IsRunning());
    Step(1);
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(tool->RuntimeChangeState(), 16);
    Step(300);
    EXPECT_EQ(simulator.Ticks(), 0u);  // reset
    EXPECT_EQ(tool->RuntimeChangeState(), 0);
    EXPECT_FALSE(simulator.IsRunning());
    Step(300);
    EXPECT_TRUE(simulator.IsRunning());
    // The run that ends the sequence writes the controls again.
    EXPECT_EQ(panes->log->Matching("control.WriteControlsHost").size(), 1u);
}

TEST_F(SimSessionTest, WithoutADeviceTheLiveInstanceAsksToBeUnloaded) {
    EXPECT_EQ(tool->Initialize(nullptr), support::S_FALSE);
    simulator.SelectDevice(false);
    EXPECT_EQ(tool->Initialize(nullptr), kErrorDeviceNotSupported);
    const auto reports = session.Errors().Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, kErrorDeviceNotSupported);
    EXPECT_EQ(reports[0].source, "IToolPlugin");
    EXPECT_EQ(reports[0].description.substr(0, 66),
              "The currently configured device is not supported by the VIMO tool.");
    // A host that cannot tell which device is selected gets no verdict.
    simulator.SetDeviceAnswer(sim::DeviceAnswer::QueryFails);
    EXPECT_EQ(tool->Initialize(nullptr), support::S_FALSE);
    EXPECT_EQ(session.Errors().Reports().size(), 1u);
}

class ProbeSessionTest : public SimSessionTest {
  protected:
    ProbeSessionTest() : SimSessionTest(sim::DebugToolKind::Probe) {}
};

TEST_F(ProbeSessionTest, ARealtimeReadAllRunsTheChainThroughTheHostsEventThread) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(simulator.ReadVariable("uptime_ms", bytes).ok());
    std::shared_ptr<host::ISymbolServices> symbols;
    simulator.DebuggerServices()->GetSymbolServices(symbols);
    host::SymbolInfo uptime;
    ASSERT_EQ(symbols->FindSymbol("uptime_ms", host::kGlobalScope, uptime), support::S_OK);
    panes->control->script.realtimeReads = {{uptime.address, 4}};

    tool->OnCommand(kButtonRunHalt);
    Step(30);
    ASSERT_TRUE(tool->RealtimeAvailable());
    tool->OnCommand(kButtonRealtimeRead);
    // The probe answers at its next poll, on the host's event thread; the worker applies the
    // blocks and hands the next link back.
    EXPECT_TRUE(tool->RequestPending());
    Step(1);
    while (tool->RequestPending() && scheduler.WaitForPosted()) {
        scheduler.RunPosted();
    }
    EXPECT_FALSE(tool->RequestPending());
    const auto applied = panes->log->Matching("control.ApplyRealtimeBlocks");
    ASSERT_EQ(applied.size(), 1u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "control.ApplyRealtimeBlocks(0x%X:4)", uptime.address);
    EXPECT_EQ(applied[0], expected);
    tool->OnCommand(kButtonRunHalt);
    Step(1);
    EXPECT_FALSE(tool->Realtime().HasWorker());
}

// The program's own control pane in the plug-in object, in the headless host on the simulated
// target (whose data memory ends at 0x7FFF), the clock stepped with the tool window's timers.
class RunCycleOnTheSimulatorTest : public SimulatedToolTest<ProgramPaneFactory> {
  protected:
    controls::ControlPane& Pane() { return panes->control->Pane(); }
    // Enables slider n and accepts its property page for a signed 16-bit variable, bound to the
    // symbol or (empty) to the absolute address.
    void BindSlider(std::uint32_t n, const std::string& symbol, std::uint32_t address = 0) {
        BindSignedSlider(*panes->control, n, symbol, address);
    }
    std::int16_t Signed16(const std::string& name) { return fakes::Signed16(simulator, name); }
    // Step, waiting at each poll for the hand-back of a real-time read that poll answered.
    void StepAnswering(int ms) {
        for (int i = 0; i < ms; ++i) {
            const bool answered = tool->RequestPending();
            clock->Advance(milliseconds(1));
            simulator.Poll();
            session.Events().Settle();
            while (answered && tool->RequestPending() && scheduler.WaitForPosted()) {
                scheduler.RunPosted();
            }
            scheduler.Advance(milliseconds(1));
            session.Events().Settle();
            scheduler.RunPosted();
        }
    }
    std::string ValueOf(std::uint32_t slider) { return Pane().SliderView(slider).valueText; }
};

// The demo program starts with setpoint 500.
TEST_F(RunCycleOnTheSimulatorTest, BindingSliderThreeToTheSetpointAndPressingRunKeepsTheSetpoint) {
    BindSlider(3, "setpoint");
    EXPECT_EQ(Pane().SliderView(3).valueText, "500");
    tool->OnCommand(kButtonRunHalt);
    Step(5);
    ASSERT_TRUE(simulator.IsRunning());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(Signed16("setpoint"), 500);
}

TEST_F(RunCycleOnTheSimulatorTest, AControlThatCannotBeWrittenIsNamedAndTheRunDoesNotStart) {
    BindSlider(3, "setpoint");
    BindSlider(1, "", 0x9000);
    Pane().SliderMoved(1, -43);  // the user sets 42 where nothing can be written
    Pane().SliderMoved(3, -11);  // and 10 into the setpoint
    ASSERT_TRUE(messages.Messages().empty());

    tool->OnCommand(kButtonRunHalt);
    Step(5);
    ASSERT_EQ(messages.Messages().size(), 1u);
    const auto shown = messages.Messages().at(0);
    EXPECT_EQ(shown.text,
              "Unable to write the following variables to the target:\n0x9000 (Slider 1)");
    EXPECT_EQ(shown.caption, "VIMO - Vimolux");
    EXPECT_EQ(shown.style, support::MB_OK | support::MB_ICONSTOP);
    EXPECT_EQ(Signed16("setpoint"), 10);  // the others were written
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(simulator.Ticks(), 0u);
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_FALSE(tool->RealtimeAvailable());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonRun);
    EXPECT_TRUE(tool->Window().Button(kButtonRefresh).enabled);
    EXPECT_EQ(cursor.Depth(), 0);

    // A run the host starts is halted again, with the same message.
    std::shared_ptr<host::IDebugTool> debugTool;
    ASSERT_EQ(simulator.DebuggerServices()->GetDebugTool(debugTool), support::S_OK);
    debugTool->Run();
    Step(5);
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_EQ(tool->Window().ToolbarState(), kToolbarHalted);
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonRun);

    // Without that control the run goes on.
    Pane().EnableCheckClicked(controls::ColumnKind::Slider, 1, false);
    tool->OnCommand(kButtonRunHalt);
    Step(5);
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(simulator.IsRunning());
    EXPECT_EQ(tool->Window().RunButtonText(), kRunButtonHalt);
}

// The demo program drives measured towards the setpoint; the setpoint changes under it.
TEST_F(RunCycleOnTheSimulatorTest, WithLiveOnTheSlidersFollowTheRunningProgramWithoutWritingIt) {
    BindSlider(1, "measured");
    BindSlider(2, "setpoint");
    tool->SetLiveView(true);
    tool->OnCommand(kButtonRunHalt);
    Step(5);
    ASSERT_TRUE(tool->RealtimeAvailable());
    const std::uint64_t writes = simulator.HostWrites();
    const int readsBefore = tool->Live().ReadsStarted();

    StepAnswering(1000);
    EXPECT_GE(tool->Live().ReadsStarted() - readsBefore, 30) << "in one second of the target";
    const std::int16_t measured = Signed16("measured");
    ASSERT_GT(measured, 100) << "the program has moved it";
    EXPECT_NEAR(std::stoi(ValueOf(1)), measured, 50) << "shown as the program has it";
    EXPECT_EQ(ValueOf(2), "500");

    ASSERT_TRUE(simulator.PokeData(Pane().SliderView(2).settings.binding.startAddress, {0x2C, 0x01})
                    .ok());  // 300
    StepAnswering(50);
    EXPECT_EQ(ValueOf(2), "300");
    EXPECT_EQ(simulator.HostWrites(), writes) << "nothing written while following";
    EXPECT_TRUE(messages.Messages().empty());

    // The user drags slider 2: the thumb stays under the pointer until it is let go.
    Pane().SliderMouseMove(2, true, true);
    Pane().SliderMoved(2, 99);  // the value -100
    StepAnswering(100);
    EXPECT_EQ(ValueOf(2), "-100");
    EXPECT_EQ(simulator.HostWrites(), writes);
    Pane().SliderLeftButtonUp(2, true);
    EXPECT_EQ(simulator.HostWrites(), writes + 1) << "the release writes, as ever";
    StepAnswering(100);
    EXPECT_EQ(Signed16("setpoint"), -100);
    EXPECT_EQ(ValueOf(2), "-100");

    tool->OnCommand(kButtonRunHalt);
    Step(5);
    EXPECT_FALSE(tool->Live().Reading());
}

}  // namespace
}  // namespace vimo::core
