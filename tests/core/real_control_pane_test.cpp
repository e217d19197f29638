// The plug-in object with the control pane StandardPaneFactory makes, as vimo and vimo-cli run
// it, in the headless host on the simulated target: the toolbar's halt, run, refresh, save and
// load, the slider's own write, checked in the target's memory and in the panel file on disk.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim_sliders.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_index.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/core/component_entry.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/standard_panes.h"
#include "vimo/fakes/counting_wait_cursor.h"
#include "vimo/fakes/scripted_file_dialog_service.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/records/record_layout.h"
#include "vimo/support/stepped_scheduler.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;
namespace sim = backends::sim;

class RealControlPaneTest : public ::testing::Test {
  protected:
    RealControlPaneTest() : simulator({}, clock, session.Dispatch()) {
        session.AttachDebugger(simulator.DebuggerServices(), simulator.ProjectServices());
        const auto entry = QuorixComponentEntry([this] {
            ToolServices services;
            services.messages = &messages;
            services.fileDialogs = &dialogs;
            services.scheduler = &scheduler;
            services.waitCursor = &cursor;
            services.panes = std::make_shared<StandardPaneFactory>();
            return services;
        });
        registry.Register(entry.versionIndependentProgId, entry.create);
    }

    void SetUp() override {
        char pattern[] = "/tmp/vimo-real-pane-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(session.LoadTool(registry.Create("QUORIX.CoQUORIXUI")), support::S_OK);
        tool = std::dynamic_pointer_cast<CQUORIXUI>(session.Tool());
        ASSERT_NE(tool, nullptr);
        control = dynamic_cast<ControlPaneAdapter*>(tool->Panes().control.get());
        ASSERT_NE(control, nullptr) << "the factory's control pane";
    }
    void TearDown() override {
        session.UnloadTool(true);
        fs::remove_all(folder);
    }

    controls::ControlPane& Pane() { return control->Pane(); }

    // Enables slider n and accepts its property page for the signed 16-bit variable symbol.
    void BindSlider(std::uint32_t n, const std::string& symbol) {
        BindSignedSlider(*control, n, symbol);
    }
    // The user drags slider n to value (a signed slider's position is NOT value) and lets go.
    void DragSlider(std::uint32_t n, std::int16_t value) {
        Pane().SliderMouseMove(n, true, true);
        Pane().SliderMoved(n, -value - 1);
        Pane().SliderLeftButtonUp(n, true);
    }
    std::string Shown(std::uint32_t n) { return Pane().SliderView(n).valueText; }

    std::int16_t Memory(const std::string& name) { return Signed16(simulator, name); }
    void Poke(const std::string& name, std::int16_t value) {
        target::VariableBinding binding;
        ASSERT_TRUE(control->Catalogue().Resolve(name, binding)) << name;
        const auto raw = static_cast<std::uint16_t>(value);
        ASSERT_TRUE(simulator
                        .PokeData(binding.startAddress, {static_cast<std::uint8_t>(raw),
                                                         static_cast<std::uint8_t>(raw >> 8)})
                        .ok());
    }

    // Presses a toolbar button and lets ms of the target's and the window's time pass.
    void Press(int button, int ms = 5) {
        tool->OnCommand(button);
        for (int i = 0; i < ms; ++i) {
            clock->Advance(std::chrono::milliseconds(1));
            simulator.Poll();
            session.Events().Settle();
            scheduler.RunPosted();
            scheduler.Advance(std::chrono::milliseconds(1));
            session.Events().Settle();
            scheduler.RunPosted();
        }
    }

    // Slider n's record in the panel file at path, as the file holds it.
    controls::SliderSettings SavedSlider(const std::string& path, std::uint32_t n) {
        controls::SliderSettings saved;
        auto file = config::OpenPanelFile(path, config::OpenMode::kRead);
        EXPECT_TRUE(file.ok());
        if (!file.ok()) {
            return saved;
        }
        auto index = config::ReadPanelIndex(*file.value());
        const config::DirectoryEntry* entry =
            index.ok() ? index.value().Find(controls::SliderSettings::kKind, n) : nullptr;
        EXPECT_NE(entry, nullptr);
        if (entry != nullptr) {
            std::vector<std::uint8_t> bytes(entry->size);
            EXPECT_EQ(file.value()->ReadAt(entry->offset, bytes), bytes.size());
            EXPECT_TRUE(records::DecodeRecord(bytes, saved));
        }
        return saved;
    }

    fs::path folder;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    backends::host::HostSession session;
    sim::Simulator simulator;
    backends::host::ToolRegistry registry;
    fakes::ScriptedMessageService messages;
    fakes::ScriptedFileDialogService dialogs;
    support::SteppedScheduler scheduler;
    fakes::CountingWaitCursor cursor;
    std::shared_ptr<CQUORIXUI> tool;
    ControlPaneAdapter* control = nullptr;
};

// The demo program starts with setpoint 500 and drives measured towards the setpoint.
TEST_F(RealControlPaneTest, WriteRunHaltRefreshSaveAndLoadReachTheTargetAndThePanelFile) {
    BindSlider(3, "setpoint");
    BindSlider(1, "measured");
    EXPECT_EQ(Shown(3), "500") << "a slider bound while halted shows its variable";
    ASSERT_FALSE(simulator.IsRunning());

    DragSlider(3, 42);
    EXPECT_EQ(Memory("setpoint"), 42) << "letting go of the slider writes it";

    Press(kButtonRunHalt, 300);
    ASSERT_TRUE(simulator.IsRunning());
    EXPECT_TRUE(tool->TargetRunning());
    Press(kButtonRunHalt);
    ASSERT_FALSE(simulator.IsRunning());
    EXPECT_FALSE(tool->TargetRunning());
    EXPECT_EQ(Memory("setpoint"), 42);
    const std::int16_t measured = Memory("measured");
    EXPECT_NE(measured, 0) << "the program ran";

    // The program's values change under the halted panel; Refresh shows them.
    Poke("setpoint", -77);
    Press(kButtonRefresh);
    EXPECT_EQ(Shown(3), "-77");
    EXPECT_EQ(Shown(1), std::to_string(measured));

    const std::string path = (folder / "panel.vimo").string();
    dialogs.QueueAnswer(path);
    Press(kButtonSaveProfile);
    ASSERT_TRUE(fs::exists(path));
    const controls::SliderSettings saved = SavedSlider(path, 3);
    EXPECT_EQ(saved.configured, 1u);
    EXPECT_EQ(saved.symbolName, "setpoint");
    EXPECT_EQ(saved.variableAddress, Pane().SliderView(3).settings.binding.startAddress);
    EXPECT_EQ(saved.position, -77);
    EXPECT_EQ(SavedSlider(path, 1).symbolName, "measured");

    // Moved away and unbound, then loaded: the file's controls are back and written into the
    // program, and the next run writes them again.
    Pane().SliderMoved(3, 4);
    Pane().EnableCheckClicked(controls::ColumnKind::Slider, 1, false);
    Poke("setpoint", 0);
    dialogs.QueueAnswer(path);
    Press(kButtonLoadProfile);
    EXPECT_EQ(Shown(3), "-77");
    EXPECT_EQ(Pane().SliderView(1).settings.symbolName, "measured");
    EXPECT_NE(Pane().SliderView(1).settings.enabled, 0u);
    EXPECT_EQ(Memory("setpoint"), -77);

    Poke("setpoint", 0);
    Press(kButtonRunHalt);
    EXPECT_TRUE(simulator.IsRunning());
    EXPECT_EQ(Memory("setpoint"), -77);
    EXPECT_EQ(cursor.Depth(), 0);
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().at(0).text;
}

}  // namespace
}  // namespace vimo::core
