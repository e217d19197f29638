/*
 * Runs the plug-in object against a simulated target without a real window or real time. The
 * fixture's constructor connects simulator and session and registers a factory for the plug-in;
 * SetUp creates and loads the object, and TearDown unloads it. A test then calls Step to let time
 * pass for target and tool together. The template argument supplies the panes and must offer a
 * control member, which SetUp checks.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/core/component_entry.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/standard_panes.h"
#include "vimo/fakes/counting_wait_cursor.h"
#include "vimo/fakes/scripted_file_dialog_service.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/support/stepped_scheduler.h"

namespace vimo::core {

// The plug-in object in the headless host on the simulated target, with a stepped clock for
// both the target and the tool window's timers, and the panes of the given factory.
template <class Factory>
class SimulatedToolTest : public ::testing::Test {
  protected:
    explicit SimulatedToolTest(
        backends::sim::DebugToolKind kind = backends::sim::DebugToolKind::Simulator)
        : simulator(Config(kind), clock, session.Dispatch()) {
        session.AttachDebugger(simulator.DebuggerServices(), simulator.ProjectServices());
        // The lambda captures the fixture, so the services point at its own members, and the inner
        // lambda returns whatever remoteLink holds at the time of the call.
        const auto entry = QuorixComponentEntry([this] {
            ToolServices services;
            services.messages = &messages;
            services.fileDialogs = &dialogs;
            services.scheduler = &scheduler;
            services.waitCursor = &cursor;
            services.panes = panes;
            services.createRemoteLink = [this] { return remoteLink; };
            return services;
        });
        registry.Register(entry.progId, entry.create);
        registry.Register(entry.versionIndependentProgId, entry.create);
    }
    static backends::sim::SimulatorConfig Config(backends::sim::DebugToolKind kind) {
        backends::sim::SimulatorConfig config;
        config.debugTool = kind;
        return config;
    }

    // A failed assertion here keeps the test body from running, so tests may use tool and
    // panes->control without checking them for null.
    void SetUp() override {
        auto plugin = registry.Create("QUORIX.CoQUORIXUI");
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(session.LoadTool(plugin), support::S_OK);
        tool = std::dynamic_pointer_cast<CQUORIXUI>(plugin);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(panes->control, nullptr);
    }
    void TearDown() override { session.UnloadTool(true); }

    // Steps the target's clock and the tool window's timers together, delivering events.
    void Step(int ms) {
        // Time passes in single milliseconds, so Step(50) makes 50 passes rather than one jump.
        // The clock moves before the poll, so the simulator sees the new time, and posted work
        // runs last, after the events of that millisecond.
        for (int i = 0; i < ms; ++i) {
            clock->Advance(std::chrono::milliseconds(1));
            simulator.Poll();
            scheduler.Advance(std::chrono::milliseconds(1));
            session.Events().Settle();
            scheduler.RunPosted();
        }
    }

    // The clock and the session must stay declared above the simulator, whose constructor uses
    // both; members are initialised in order of declaration.
    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    backends::host::HostSession session;
    backends::sim::Simulator simulator;
    backends::host::ToolRegistry registry;
    fakes::ScriptedMessageService messages;
    fakes::ScriptedFileDialogService dialogs;
    support::SteppedScheduler scheduler;
    fakes::CountingWaitCursor cursor;
    std::shared_ptr<Factory> panes = std::make_shared<Factory>();
    // The program's serial link, when a test sets one before SetUp.
    std::shared_ptr<RemoteLinkPort> remoteLink;
    std::shared_ptr<CQUORIXUI> tool;
};

// The program's own panes, keeping the control pane for the test.
class ProgramPaneFactory final : public PaneFactory {
  public:
    std::shared_ptr<ControlPaneOperations> CreateControlPane(const PaneContext& context) override {
        // The cast gives null if the standard factory returns another type, and the fixture's
        // SetUp then fails.
        control =
            std::dynamic_pointer_cast<ControlPaneAdapter>(standard.CreateControlPane(context));
        return control;
    }
    std::shared_ptr<InputPaneOperations> CreateInputPane(const PaneContext&) override {
        return nullptr;
    }
    std::shared_ptr<ViewPaneOperations> CreateViewPane(const PaneContext&) override {
        return nullptr;
    }

    StandardPaneFactory standard;
    std::shared_ptr<ControlPaneAdapter> control;
};

}  // namespace vimo::core
