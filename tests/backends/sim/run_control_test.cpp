/*
 * Checks run control, tool switching, program reload and connection loss on the simulator,
 * together with the events each one sends. Events wait in a queue until the test runs the
 * user-interface side, and only then does the recording sink see them. In the sink's summaries
 * "0/0" follows a run, "0/1" is activity and "0/2" is a halt, while a number without a slash is
 * another kind of event. The last tests cover lifetime: objects kept longer than the simulator,
 * and tool objects that call back while they are being released.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "sim_fixture.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/tool_components.h"

namespace vimo::backends::sim::testing {
namespace {

using ::testing::ElementsAre;

using Summary = std::vector<std::string>;

// A repeated Run or Halt answers S_FALSE and sends nothing, so a caller can repeat either without
// a flood of events.
TEST(SimRunControl, RunHaltResetSendTheirEventsOnTheUserInterfaceQueue) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);

    EXPECT_EQ(f.Tool()->Run(), support::S_OK);
    EXPECT_TRUE(f.sim.IsRunning());
    EXPECT_EQ(f.Tool()->Run(), support::S_FALSE);  // already running: no second event
    EXPECT_TRUE(f.dispatch->event.empty());
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0"}));

    EXPECT_EQ(f.Tool()->Halt(), support::S_OK);
    EXPECT_EQ(f.Tool()->Halt(), support::S_FALSE);
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2"}));

    // The target is already halted, yet a reset sends its own event and then a second halt. The
    // detail value is what sets this halt apart from an ordinary one.
    EXPECT_EQ(f.Tool()->Reset(), support::S_OK);
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2", "4", "0/2"}));
    std::uint32_t detail = 99;
    vimo::host::QueryInterface<vimo::host::IRunStateEvent>(sink->events.back().data)
        ->GetDetail(detail);
    EXPECT_EQ(detail, kHaltDetailReset);
}

// The two registries share delivery but count membership separately: a sink hears an event once
// while it is in either, and nothing after it has left both.
TEST(SimRunControl, ASinkRegisteredWithBothRegistriesHearsEachEventOnce) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    ASSERT_EQ(f.Tool()->GetNotifyRegistry()->Register(sink, nullptr), support::S_OK);

    f.Tool()->Run();
    f.Tool()->Halt();
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2"}));

    // Still registered with the debug tool after leaving the debugger services' registry.
    EXPECT_EQ(f.sim.DebuggerServices()->GetNotifyRegistry()->Unregister(sink, nullptr),
              support::S_OK);
    f.Tool()->Run();
    f.dispatch->RunUi();
    // Only the new run event was added to the earlier two.
    EXPECT_EQ(sink->events.size(), 3u);
    EXPECT_EQ(f.Tool()->GetNotifyRegistry()->Unregister(sink, nullptr), support::S_OK);
    // Removing a sink that is no longer registered gives S_FALSE, not an error.
    EXPECT_EQ(f.Tool()->GetNotifyRegistry()->Unregister(sink, nullptr), support::S_FALSE);
    f.Tool()->Halt();
    f.dispatch->RunUi();
    EXPECT_EQ(sink->events.size(), 3u);
}

TEST(SimRunControl, TheProgramAdvancesOnlyByTheSteppedClockWhileRunning) {
    SimFixture f;
    // Time that passes while halted is not saved up: after these 50 ms and a run of 100 ms the
    // count is 100, not 150.
    f.Step(50);
    EXPECT_EQ(f.sim.Ticks(), 0u);  // halted
    f.Tool()->Run();
    f.Step(100);
    EXPECT_EQ(f.sim.Ticks(), 100u);
    EXPECT_EQ(f.ReadSigned("uptime_ms"), 100);
    // One microsecond short of a tick, so the poll must not run the program.
    f.clock->Advance(std::chrono::microseconds(999));
    f.sim.Poll();
    EXPECT_EQ(f.sim.Ticks(), 100u);
    f.Step(1);
    EXPECT_EQ(f.sim.Ticks(), 101u);
    f.Tool()->Halt();
    f.Step(100);
    EXPECT_EQ(f.sim.Ticks(), 101u);
    f.Tool()->Reset();
    EXPECT_EQ(f.sim.Ticks(), 0u);
    EXPECT_EQ(f.ReadSigned("uptime_ms"), 0);
    EXPECT_EQ(f.ReadSigned("setpoint"), 500);  // initialised data is back
}

TEST(SimRunControl, ActivityEventsComeAtTheirConfiguredRate) {
    SimulatorConfig config;
    // With 25 ticks and an event for each 10, activity comes at 10 and 20; the last five ticks
    // send nothing.
    config.activityTicks = 10;
    SimFixture f(config);
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    f.Tool()->Run();
    f.Step(25);
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/1", "0/1"}));
}

TEST(SimRunControl, ABreakpointHaltsAtItsTick) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    // The step below offers 100 ms, but the program must stop at tick 25 and drop the rest.
    f.sim.SetBreakpoint(25);
    f.Tool()->Run();
    f.Step(100);
    EXPECT_FALSE(f.sim.IsRunning());
    EXPECT_EQ(f.sim.Ticks(), 25u);
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2"}));
}

// Tools may keep the pointers they got at the start, so a switch has to change the answers of the
// existing objects and not replace them.
TEST(SimRunControl, SwitchingTheDebugToolKeepsTheObjectsAndChangesWhatTheyReport) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    auto debugger = f.sim.DebuggerServices();
    auto tool = f.Tool();
    auto info = tool->GetDebugToolInfo();
    std::shared_ptr<vimo::host::IToolComponents> components;
    debugger->GetToolComponents(components);

    // Refreshes before reading, because the same info object is asked again after each switch.
    auto identity = [&] {
        vimo::host::ToolId id;
        info->Refresh();
        info->GetToolId(id);
        return id;
    };
    auto flags = [&] {
        std::vector<std::shared_ptr<vimo::host::IToolComponent>> list;
        components->EnumComponents(list);
        std::vector<std::uint32_t> out;
        for (auto& c : list) {
            std::uint32_t value = 0;
            c->GetFlags(value);
            out.push_back(value);
        }
        return out;
    };
    EXPECT_EQ(identity(), vimo::host::kSimulatorToolId);
    EXPECT_THAT(flags(), ElementsAre(vimo::host::kComponentRealtimeMemory));

    // Started first so that the switch has a running target to stop: the halt event must come
    // before the two events of the switch.
    tool->Run();
    f.sim.SelectDebugTool(DebugToolKind::Probe);
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2", "11", "10"}));
    EXPECT_FALSE(f.sim.IsRunning());

    std::shared_ptr<vimo::host::IDebugTool> again;
    std::shared_ptr<vimo::host::IToolComponents> componentsAgain;
    debugger->GetDebugTool(again);
    debugger->GetToolComponents(componentsAgain);
    EXPECT_EQ(again, tool);
    EXPECT_EQ(again->GetDebugToolInfo(), info);
    EXPECT_EQ(componentsAgain, components);
    EXPECT_EQ(identity(), vimo::host::kRuntimeWatchDebuggerToolId);
    EXPECT_THAT(flags(), ElementsAre(vimo::host::kComponentRealtimeMemory,
                                     vimo::host::kComponentDataCapture));

    f.sim.SelectDebugTool(DebugToolKind::Probe);  // no change, no event
    f.sim.SelectDebugTool(DebugToolKind::None);
    f.dispatch->RunUi();
    // Four events came before; choosing the probe again adds none, and choosing no tool adds two.
    EXPECT_EQ(sink->events.size(), 6u);
    // Preset to a real id, so that IsNull below proves the failing call cleared it.
    vimo::host::ToolId id = vimo::host::kSimulatorToolId;
    EXPECT_EQ(info->Refresh(), support::E_FAIL);
    EXPECT_EQ(info->GetToolId(id), support::E_FAIL);
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(tool->Run(), support::E_FAIL);
    EXPECT_TRUE(flags().empty());
}

// Loading stops a running target first, then announces the new program and starts again at tick 0.
// Addresses and sizes taken from symbols before a load no longer hold after it.
TEST(SimRunControl, ReloadingTheProgramHaltsSendsTheLoadEventAndChangesTheSymbols) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    const auto before = f.Find("setpoint");
    f.Tool()->Run();
    f.Step(10);
    f.sim.LoadProgram(MakeDemoProgram(DemoBuild::Relinked));
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2", "6"}));
    EXPECT_EQ(f.sim.Ticks(), 0u);

    const auto after = f.Find("setpoint");
    EXPECT_NE(after.address, before.address);     // moved
    EXPECT_EQ(f.Find("manual_output").size, 4u);  // resized
    vimo::host::SymbolInfo gone;
    EXPECT_EQ(f.Symbols()->FindSymbol("trim", vimo::host::kGlobalScope, gone), support::E_FAIL);
    EXPECT_EQ(f.ReadSigned("setpoint"), 500);

    // A halted target reloads without a run-state event.
    f.sim.LoadProgram(MakeDemoProgram());
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "0/2", "6", "6"}));
    // Loading the default build again puts the symbol back at its first address.
    EXPECT_EQ(f.Find("setpoint").address, before.address);
}

// The lost connection is announced before the halt it causes. The refused Run and the new
// connection add no event, so only the explicit memory notice follows.
TEST(SimRunControl, ADisconnectedTargetRefusesTransfersAndRunControl) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    f.Listen(sink);
    f.Tool()->Run();
    f.sim.Disconnect();
    EXPECT_FALSE(f.sim.IsRunning());
    std::uint8_t byte = 0;
    // Preset to a non-zero count to show that a refused read resets it.
    std::uint32_t done = 7;
    EXPECT_EQ(f.Memory()->Read(0x1000, 1, &byte, done), support::E_FAIL);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(f.Tool()->Run(), support::E_FAIL);
    f.sim.Connect();
    EXPECT_EQ(f.Memory()->Read(0x1000, 1, &byte, done), support::S_OK);
    f.sim.NotifyMemoryReplaced();
    f.dispatch->RunUi();
    EXPECT_EQ(sink->Summary(), Summary({"0/0", "3", "0/2", "5"}));
}

// Three answers have to be told apart: a device, success with a null pointer, and failure. A
// caller must therefore check the pointer as well as the result.
TEST(SimRunControl, GetDeviceAnswersTheSelectedDeviceNoneOrFails) {
    SimulatorConfig config;
    config.deviceAnswer = DeviceAnswer::None;
    SimFixture f(config);
    std::shared_ptr<vimo::host::IDevice> device;
    EXPECT_EQ(f.sim.DebuggerServices()->GetDevice(device), support::S_OK);
    EXPECT_EQ(device, nullptr);

    f.sim.SetDeviceAnswer(DeviceAnswer::Selected);
    ASSERT_EQ(f.sim.DebuggerServices()->GetDevice(device), support::S_OK);
    ASSERT_NE(device, nullptr);
    std::uint32_t family = 0;
    EXPECT_EQ(device->GetDeviceProperty(0x43, family), support::S_OK);
    EXPECT_EQ(family, 4u);

    // A device object kept from before answers nothing while none is selected.
    f.sim.SetDeviceAnswer(DeviceAnswer::QueryFails);
    family = 0;
    EXPECT_TRUE(support::Failed(device->GetDeviceProperty(0x43, family)));
    std::shared_ptr<vimo::host::IDevice> again;
    EXPECT_TRUE(support::Failed(f.sim.DebuggerServices()->GetDevice(again)));
    EXPECT_EQ(again, nullptr);
    // Selecting no device turns the failing query back into success with a null device, but the
    // object kept from before still fails.
    f.sim.SelectDevice(false);
    EXPECT_EQ(f.sim.DebuggerServices()->GetDevice(again), support::S_OK);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(support::Failed(device->GetDeviceProperty(0x43, family)));
}

// The block destroys the fixture while the test still holds its objects. From then on their calls
// have to answer E_FAIL instead of reaching for the simulator.
TEST(SimRunControl, ObjectsOutlivingTheSimulatorFailWithoutCrashing) {
    std::shared_ptr<vimo::host::IMemory> memory;
    std::shared_ptr<vimo::host::IDebugTool> tool;
    std::shared_ptr<vimo::host::IDebuggerServices> debugger;
    auto sink = std::make_shared<RecordingSink>();
    {
        SimFixture f;
        f.Listen(sink);
        memory = f.Memory();
        tool = f.Tool();
        debugger = f.sim.DebuggerServices();
    }
    std::uint8_t byte = 0;
    std::uint32_t done = 0;
    EXPECT_EQ(memory->Read(0x1000, 1, &byte, done), support::E_FAIL);
    EXPECT_EQ(tool->Run(), support::E_FAIL);
    // The registry reached through a kept memory object refuses new sinks too.
    EXPECT_EQ(memory->GetNotifyRegistry()->Register(sink, nullptr), support::E_FAIL);
    std::shared_ptr<vimo::host::IDevice> device;
    EXPECT_EQ(debugger->GetDevice(device), support::E_FAIL);
    EXPECT_EQ(device, nullptr);
}

// A tool object that reads the target when it is destroyed, as a tool's object may when the host
// lets go of it.
class ReadingOnRelease final : public vimo::host::IEventSink, public vimo::host::ITriggerReceiver {
  public:
    // Keeps a reference to the caller's variable, which therefore has to outlive this object; the
    // test declares both variables outside the fixture's block.
    ReadingOnRelease(std::shared_ptr<vimo::host::IMemory> memory,
                     std::optional<support::HResult>& answer)
        : memory_(std::move(memory)), answer_(answer) {}
    // The answer stays empty until this runs, so it shows both that the object was released and
    // what the simulator replied at that moment.
    ~ReadingOnRelease() override {
        std::uint8_t byte = 0;
        std::uint32_t done = 0;
        answer_ = memory_->Read(0x1000, 1, &byte, done);
    }
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject>, std::uint32_t,
                             std::shared_ptr<vimo::host::IHostObject>) override {
        return support::S_OK;
    }
    void OnTrigger(std::shared_ptr<vimo::host::ITriggerData>) override {}

  private:
    std::shared_ptr<vimo::host::IMemory> memory_;
    std::optional<support::HResult>& answer_;
};

// Covers release by an explicit unregister and release as the simulator goes away. If the last
// reference were dropped under a lock that Read also needs, the call back could hang.
TEST(SimRunControl, ToolObjectsTheSimulatorLetsGoOfMayCallBackIntoIt) {
    std::optional<support::HResult> afterUnregister;
    std::optional<support::HResult> afterPowerOff;
    {
        SimFixture f;
        std::shared_ptr<vimo::host::IToolComponents> components;
        f.sim.DebuggerServices()->GetToolComponents(components);
        std::uint32_t cookie = 0;
        // The temporary pointer leaves the registration as the only owner, so unregistering by the
        // cookie destroys the receiver at once, while the simulator still answers reads.
        ASSERT_EQ(components->RegisterReceiver(
                      "Debug Trigger Receiver", vimo::host::kTriggerReceiverFlags,
                      std::make_shared<ReadingOnRelease>(f.Memory(), afterUnregister), cookie),
                  support::S_OK);
        ASSERT_EQ(components->UnregisterReceiver(cookie), support::S_OK);
        EXPECT_EQ(afterUnregister, support::S_OK);

        ASSERT_EQ(f.sim.DebuggerServices()->GetNotifyRegistry()->Register(
                      std::make_shared<ReadingOnRelease>(f.Memory(), afterPowerOff), nullptr),
                  support::S_OK);
        // The registry still holds the sink here, so its destructor has not run yet.
        EXPECT_FALSE(afterPowerOff.has_value());
    }
    // This sink was released with the fixture, when the memory object could no longer reach a
    // working simulator, so the read failed cleanly.
    EXPECT_EQ(afterPowerOff, support::E_FAIL);
}

}  // namespace
}  // namespace vimo::backends::sim::testing
