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
#include "simulated_tool_test.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_index.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/records/record_layout.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

class RealControlPaneTest : public SimulatedToolTest<ProgramPaneFactory> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vimo-real-pane-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        SimulatedToolTest::SetUp();
        control = panes->control.get();
    }
    void TearDown() override {
        SimulatedToolTest::TearDown();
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

    std::int16_t Memory(const std::string& name) { return fakes::Signed16(simulator, name); }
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
        Step(ms);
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
