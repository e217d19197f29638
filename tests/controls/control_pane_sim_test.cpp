// The control pane on the simulated target: the demo program's real symbol table through the
// symbol catalogue, live memory, a stepped clock and a program reload.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "vimo/backends/host/host_services.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/config/config_file.h"
#include "vimo/controls/catalogue_symbols.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::controls {
namespace {

namespace sim = backends::sim;

// Binary mode keeps the bytes as stored, so two saves can be compared exactly. A file that cannot
// be opened gives an empty vector, which is why callers assert that the save succeeded before they
// compare.
std::vector<char> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins the pane harness to a simulator. The base classes are constructed first, so simulator
// exists when catalogue asks it for services, and catalogueSymbols refers to catalogue and must
// stay below it. The constructor fills in the site's services before it calls Create.
struct SimPane : testing::PaneHarness, fakes::SimTarget {
    target::SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
    CataloguePaneSymbols catalogueSymbols{catalogue};

    SimPane() {
        site->debugger = simulator.DebuggerServices();
        site->project = simulator.ProjectServices();
        site->itemLists = std::make_shared<backends::host::MemoryItemListFactory>();
        Create(&catalogueSymbols, false);
    }

    // Looks the name up afresh on each call, so after a program reload it gives the new address.
    // Keep the number, not the name, to remember where a variable used to be.
    std::uint32_t AddressOf(const std::string& name) {
        target::VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding.startAddress;
    }
    // Writes to the target behind the pane's back, low byte first. A failed assertion leaves only
    // this helper, and the calling test goes on.
    void Poke16(const std::string& name, std::uint16_t value) {
        ASSERT_TRUE(simulator
                        .PokeData(AddressOf(name), {static_cast<std::uint8_t>(value),
                                                    static_cast<std::uint8_t>(value >> 8)})
                        .ok());
    }
};

TEST(ControlPaneOnTheSimulator, AReleasedSliderWritesOnlyItsVariableAndHandsItsRangeToTheHost) {
    SimPane f;
    f.ConfigureSlider(1, {.symbol = "setpoint", .lower = -1000, .upper = 1000}, f.catalogueSymbols);
    f.ConfigureSlider(2, {.symbol = "disturbance", .lower = -1000, .upper = 1000},
                      f.catalogueSymbols);
    const auto disturbance = f.Bytes("disturbance");
    // Binding a control may already have left entries in these lists, so the counts are taken
    // after the set-up and only what follows them is compared.
    const auto registrationsBefore = f.simulator.ItemRegistrations().size();
    const auto refreshesBefore = f.simulator.ViewRefreshes().size();

    // Positions run against values: a signed slider shows -1 - position, so 249 stands for -250.
    f.pane->SliderMoved(1, 249);  // the value -250
    f.pane->SliderLeftButtonUp(1, true);

    EXPECT_EQ(f.Signed16("setpoint"), -250);
    EXPECT_EQ(f.Bytes("disturbance"), disturbance);
    const std::uint32_t setpoint = f.AddressOf("setpoint");
    const auto refreshes = f.simulator.ViewRefreshes();
    // Guards the next line, where an iterator past the end would be undefined if the list had
    // become shorter.
    ASSERT_GE(refreshes.size(), refreshesBefore);
    EXPECT_EQ(std::vector<host::MemoryItem>(refreshes.begin() + refreshesBefore, refreshes.end()),
              (std::vector<host::MemoryItem>{{setpoint, 2}}));
    const auto registrations = f.simulator.ItemRegistrations();
    // One release adds exactly two entries, the registration of the item and its removal.
    ASSERT_EQ(registrations.size(), registrationsBefore + 2);
    EXPECT_TRUE(registrations[registrationsBefore].registered);
    EXPECT_EQ(registrations[registrationsBefore].items,
              (std::vector<host::MemoryItem>{{setpoint, 2}}));
    EXPECT_FALSE(registrations.back().registered);

    // The program runs with the new setpoint.
    f.RunFor(20);
    EXPECT_EQ(f.Signed16("setpoint"), -250);
}

// The demo program starts with setpoint 500. A control bound on the property sheet shows what
// its variable holds, and the next batch gives the program back that value.
TEST(ControlPaneOnTheSimulator, ANewlyBoundControlTakesItsVariablesValueAndTheBatchWritesItBack) {
    SimPane f;
    const std::uint32_t leds = f.AddressOf("led_flags");
    // 0x31 includes the bit 0x10, so the masked boolean bound below must come up as ON. The other
    // bits are there to show that the batch keeps them.
    ASSERT_TRUE(f.simulator.PokeData(leds, {0x31}).ok());
    f.Poke16("disturbance", static_cast<std::uint16_t>(-40));
    f.Poke16("manual_output", 7);
    f.ConfigureSlider(3, {.symbol = "setpoint", .lower = -1000, .upper = 1000}, f.catalogueSymbols);
    // Slider 4 moves to another variable of the same size and limits: it takes that one's value.
    f.ConfigureSlider(4, {.symbol = "setpoint", .lower = -1000, .upper = 1000}, f.catalogueSymbols);
    f.ConfigureSlider(4, {.symbol = "disturbance", .lower = -1000, .upper = 1000},
                      f.catalogueSymbols);
    f.ConfigureBoolean(1, {.symbol = "manual_output", .trueValue = 7}, f.catalogueSymbols);
    f.ConfigureBoolean(2, {.symbol = "led_flags", .size = boolean_code::kBit1, .mask = 0x10},
                       f.catalogueSymbols);
    EXPECT_EQ(f.pane->SliderView(3).valueText, "500");
    EXPECT_EQ(f.pane->SliderView(4).valueText, "-40");
    EXPECT_EQ(f.pane->BooleanView(1).buttonText, "ON");
    EXPECT_EQ(f.pane->BooleanView(2).buttonText, "ON");

    // Two sliders and two booleans are written, each with the value it took when it was bound, so
    // the target must look the same afterwards.
    EXPECT_EQ(f.pane->WriteControlsHost(0), 4);
    EXPECT_EQ(f.Signed16("setpoint"), 500);
    EXPECT_EQ(f.Signed16("disturbance"), -40);
    EXPECT_EQ(f.Signed16("manual_output"), 7);
    EXPECT_EQ(f.simulator.PeekData(leds, 1), (std::vector<std::uint8_t>{0x31}));
    EXPECT_TRUE(f.messages.Messages().empty());
}

// Bound while the target runs: read where the debug tool reads a running target (real-time
// memory), otherwise left unwritten until the user sets it. The mark is not in the panel file.
TEST(ControlPaneOnTheSimulator, ABoundControlThatCouldNotBeReadWaitsForTheUser) {
    struct Case {
        bool running, realtime, read;
    };
    // A halted target can be read whatever the real-time flag says. Only a running target without
    // real-time memory leaves the controls unread.
    const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    const fakes::TestFolder folder;
    const std::string path = folder.Path("unread.vimo");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.running << c.realtime);
        SimPane f;
        f.Poke16("manual_output", 7);
        if (c.running) {
            std::shared_ptr<host::IDebugTool> tool;
            ASSERT_TRUE(support::Succeeded(f.simulator.DebuggerServices()->GetDebugTool(tool)));
            ASSERT_TRUE(support::Succeeded(tool->Run()));
        }
        // The pane is told the run state before the controls are bound, because that state decides
        // whether binding reads the variable.
        f.pane->UpdateRunTimeIndication(c.running, c.realtime);
        f.ConfigureSlider(3, {.symbol = "setpoint", .lower = -1000, .upper = 1000},
                          f.catalogueSymbols);
        f.ConfigureBoolean(1, {.symbol = "manual_output", .trueValue = 7}, f.catalogueSymbols);
        EXPECT_EQ(f.pane->SliderView(3).unread, !c.read);
        EXPECT_EQ(f.pane->BooleanView(1).unread, !c.read);
        // An unread slider shows 0 while its variable holds 500. Writing it in a batch would
        // destroy the 500, so the batch skips such controls and returns 0.
        EXPECT_EQ(f.pane->SliderView(3).valueText, c.read ? "500" : "0");

        EXPECT_EQ(f.pane->WriteControlsHost(0), c.read ? 2 : 0);
        f.pane->OnControlNotification(kSliderReleased, 225);  // a click without a move
        EXPECT_EQ(f.Signed16("setpoint"), 500);
        EXPECT_EQ(f.Signed16("manual_output"), 7);
        if (c.read) {
            continue;
        }
        // A refresh of a variable that holds what the control shows only clears the mark.
        config::ConfigFile file(f.messages);
        ASSERT_TRUE(f.pane->SaveControls(file, path));
        // Saved while both controls are still marked as unread. The second save, made after the
        // marks are gone, must be identical byte for byte.
        const auto marked = ReadFileBytes(path);
        // The variables are set to what the unread controls already show, so the refresh has no
        // new value to bring and any difference between the files could only come from the mark.
        f.Poke16("setpoint", 0);
        f.Poke16("manual_output", 0);
        EXPECT_EQ(f.pane->ReadControlsHost(), 2);
        EXPECT_FALSE(f.pane->SliderView(3).unread);
        ASSERT_TRUE(f.pane->SaveControls(file, path));
        EXPECT_EQ(ReadFileBytes(path), marked);

        // What the user sets is written.
        f.ConfigureSlider(5, {.symbol = "setpoint", .lower = -1000, .upper = 1000},
                          f.catalogueSymbols);
        f.ConfigureBoolean(2, {.symbol = "manual_output", .trueValue = 7}, f.catalogueSymbols);
        // Fresh controls are needed here because the refresh has already cleared the marks of
        // slider 3 and boolean 1.
        ASSERT_TRUE(f.pane->SliderView(5).unread);
        // By the same rule as for other signed sliders, -1 - (-101) = 100.
        f.pane->SliderMoved(5, -101);  // the value 100
        f.pane->SliderLeftButtonUp(5, true);
        EXPECT_EQ(f.Signed16("setpoint"), 100);
        f.pane->BooleanClicked(2, true);
        EXPECT_EQ(f.Signed16("manual_output"), 7);
        // All four now count: slider 3 and boolean 1 through the refresh, slider 5 and boolean 2
        // because the user set them.
        EXPECT_EQ(f.pane->WriteControlsHost(0), 4);
    }
}

// A boolean whose variable holds neither its TRUE nor its FALSE value cannot stand for it.
TEST(ControlPaneOnTheSimulator, ABooleanBoundToAValueItCannotShowIsNotWrittenUntilPressed) {
    SimPane f;
    // 3 differs from the true value 7 and from the false value, so neither ON nor OFF would be
    // right and the control stays unread.
    f.Poke16("manual_output", 3);
    f.ConfigureBoolean(1, {.symbol = "manual_output", .trueValue = 7}, f.catalogueSymbols);
    EXPECT_TRUE(f.pane->BooleanView(1).unread);
    EXPECT_EQ(f.pane->WriteControlsHost(0), 0);
    EXPECT_EQ(f.Signed16("manual_output"), 3);
    // Real-time blocks that show one of its values take the mark away.
    const std::vector<host::RealtimeBlock> blocks{{f.AddressOf("manual_output"), {0x07, 0x00}}};
    EXPECT_EQ(f.pane->ApplyRealtimeBlocks(-1, blocks), 1);
    EXPECT_FALSE(f.pane->BooleanView(1).unread);
    EXPECT_EQ(f.pane->WriteControlsHost(0), 1);
    // The block changed the control and not the target, which still held 3, so the 7 found here
    // comes from the batch.
    EXPECT_EQ(f.Signed16("manual_output"), 7);
}

TEST(ControlPaneOnTheSimulator, ARefreshShowsTheValuesReadForSignedAndUnsignedSliders) {
    SimPane f;
    f.ConfigureSlider(1, {.symbol = "setpoint", .lower = -1000, .upper = 1000}, f.catalogueSymbols);
    // Unsigned 0..60000: the limits in position space.
    f.ConfigureSlider(2,
                      {.symbol = "wave_amplitude",
                       .range = slider_code::kUnsigned,
                       .lower = 32767 - 60000,
                       .upper = 32767},
                      f.catalogueSymbols);
    f.ConfigureSlider(3, {.symbol = "measured"}, f.catalogueSymbols);
    f.Poke16("setpoint", static_cast<std::uint16_t>(-123));
    f.Poke16("wave_amplitude", 50000);
    f.RunFor(50);  // the plant moves "measured"
    const std::int64_t measured = f.Signed16("measured");
    // Zero would prove nothing, since a slider that was never refreshed could show it too.
    ASSERT_NE(measured, 0);

    EXPECT_EQ(f.pane->ReadControlsHost(), 3);
    const Slider one = f.pane->SliderView(1);
    EXPECT_EQ(one.valueText, "-123");
    EXPECT_EQ(PositionToValue(one.settings, one.trackbar.Position()), -123);
    const Slider two = f.pane->SliderView(2);
    EXPECT_EQ(two.valueText, "50000");
    // 50000 sits at position 32767 - 50000 = -17233. Converting the position back must give the
    // same number, so text and trackbar agree.
    EXPECT_EQ(PositionToValue(two.settings, two.trackbar.Position()), 50000);
    EXPECT_EQ(f.pane->SliderView(3).valueText, std::to_string(measured));

    // Writing them back leaves the target as it was read.
    EXPECT_EQ(f.pane->WriteControlsHost(0), 3);
    EXPECT_EQ(f.Signed16("setpoint"), -123);
    // Signed16 gives 50000 as -15536, and the cast brings back the unsigned value.
    EXPECT_EQ(static_cast<std::uint16_t>(f.Signed16("wave_amplitude")), 50000);
}

TEST(ControlPaneOnTheSimulator,
     AfterAReloadMovedAndVanishedSymbolsDisableTheirControlsWarningOnce) {
    SimPane f;
    f.ConfigureSlider(1, {.symbol = "setpoint"}, f.catalogueSymbols);
    f.ConfigureSlider(2, {.symbol = "manual_output"}, f.catalogueSymbols);
    // Bound to a bare address with no symbol, so a reload cannot make it stale. It is the control
    // that must survive.
    f.ConfigureSlider(3, {.symbol = "", .address = 0x0C00}, f.catalogueSymbols);
    f.ConfigureBoolean(1, {.symbol = "trim", .size = boolean_code::kBits8}, f.catalogueSymbols);
    // Proves that all four controls work before the reload, so the later count of 1 is due to the
    // new program alone.
    ASSERT_EQ(f.pane->WriteControlsHost(0), 4);
    ASSERT_TRUE(f.messages.Messages().empty());

    f.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));
    // Lets the work queued by the reload finish before the pane is told that symbols were loaded.
    f.dispatch->RunAll();
    // The plug-in object forwards the host's "program loaded" as 0x34FD.
    f.pane->OnPaneMessage(kPaneSymbolsLoaded);

    const auto shown = f.messages.Messages();
    // Three controls are disabled but only two messages appear: one for changed properties and one
    // for missing symbols, however many controls each concerns.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find("Symbol properties have changed"), std::string::npos);
    EXPECT_NE(shown[1].text.find("is no longer available"), std::string::npos);
    EXPECT_EQ(f.pane->SliderView(1).settings.enabled, 0u);
    EXPECT_EQ(f.pane->SliderView(2).settings.enabled, 0u);
    EXPECT_EQ(f.pane->BooleanView(1).settings.enabled, 0u);
    EXPECT_EQ(f.pane->SliderView(3).settings.enabled, 1u);
    // The pane handles the message and also passes it on, exactly once.
    EXPECT_EQ(f.observer.forwarded, (std::vector<std::uint32_t>{0x34FD}));

    // The next batch writes the absolute-address slider only, without a word.
    f.messages.Clear();
    EXPECT_EQ(f.pane->WriteControlsHost(0), 1);
    EXPECT_TRUE(f.messages.Messages().empty());
}

TEST(ControlPaneOnTheSimulator, AVanishedSymbolAloneGivesTheOneWarningOnTheNextWrite) {
    SimPane f;
    f.ConfigureBoolean(1, {.symbol = "trim", .size = boolean_code::kBits8}, f.catalogueSymbols);
    f.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));
    f.dispatch->RunAll();
    // The pane is not sent kPaneSymbolsLoaded in this test, so the write itself has to notice the
    // missing symbol, disable the control and warn.
    EXPECT_EQ(f.pane->WriteControlsHost(0), 0);
    ASSERT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_EQ(f.messages.Messages()[0].text,
              "Warning! A symbol assigned to a Slider or Boolean control(s) is no longer "
              "available. \nThe control(s) will be disabled and must be reconfigured.");
}

TEST(ControlPaneOnTheSimulator, APanelLoadedAfterARelinkDisablesTheControlsWhoseSymbolsMoved) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("relinked.vimo");
    // Declared outside the block because the address must outlive the first pane, whose program
    // still has the old layout.
    std::uint32_t oldSetpoint = 0;
    {
        SimPane f;
        f.ConfigureSlider(1, {.symbol = "setpoint"}, f.catalogueSymbols);
        f.ConfigureSlider(2, {.symbol = "", .address = 0x0C00}, f.catalogueSymbols);
        f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits16, .trueValue = 2},
                           f.catalogueSymbols);
        f.pane->SliderMoved(1, 41);  // the value -42
        f.pane->SliderMoved(2, 99);  // the value -100
        oldSetpoint = f.AddressOf("setpoint");
        config::ConfigFile file(f.messages);
        ASSERT_TRUE(f.pane->SaveControls(file, path));
    }
    SimPane g;
    // The relinked program is in place before the panel is loaded, so the saved addresses are
    // already out of date when LoadControls meets them.
    g.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));
    g.dispatch->RunAll();
    // If the relink left the variable where it was, the rest of the test would pass without
    // checking anything.
    ASSERT_NE(g.AddressOf("setpoint"), oldSetpoint);
    const auto setpoint = g.Bytes("setpoint");
    const auto mode = g.Bytes("mode");
    // Whatever occupies the old address now belongs to the new program. A write based on the saved
    // address would show up here.
    const auto oldPlace = g.simulator.PeekData(oldSetpoint, 2);

    config::ConfigFile file(g.messages);
    ASSERT_TRUE(g.pane->LoadControls(file, path));
    const auto shown = g.messages.Messages();
    // Slider 1 and boolean 1 share this one message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Symbol properties have changed"), std::string::npos);
    EXPECT_EQ(g.pane->SliderView(1).settings.enabled, 0u);
    EXPECT_EQ(g.pane->BooleanView(1).settings.enabled, 0u);
    EXPECT_EQ(g.pane->SliderView(2).settings.enabled, 1u);
    // Only the absolute-address slider was written: neither the symbols nor where one was.
    EXPECT_EQ(g.Bytes("setpoint"), setpoint);
    EXPECT_EQ(g.simulator.PeekData(oldSetpoint, 2), oldPlace);
    EXPECT_EQ(g.Bytes("mode"), mode);
    // Loading writes the enabled slider at once: -100 is 0xFF9C, stored as 9C FF.
    EXPECT_EQ(g.simulator.PeekData(0x0C00, 2), (std::vector<std::uint8_t>{0x9C, 0xFF}));
}

TEST(ControlPaneOnTheSimulator, TheBitMergeKeepsTheOtherBitsWhileTheProgramRuns) {
    SimPane f;
    f.ConfigureBoolean(1, {.symbol = "led_flags", .size = boolean_code::kBit1, .mask = 0x10},
                       f.catalogueSymbols);
    const std::uint32_t leds = f.AddressOf("led_flags");
    ASSERT_TRUE(f.simulator.PokeData(leds, {0xA1}).ok());
    f.pane->BooleanClicked(1, true);
    // 0xA1 | 0x10 = 0xB1, and clearing the same bit below leads back to 0xA1.
    EXPECT_EQ(f.simulator.PeekData(leds, 1), (std::vector<std::uint8_t>{0xB1}));
    f.pane->BooleanClicked(1, false);
    EXPECT_EQ(f.simulator.PeekData(leds, 1), (std::vector<std::uint8_t>{0xA1}));

    // The program drives the low three bits; the control's bit survives and reads back.
    f.pane->BooleanClicked(1, true);
    f.RunFor(1200);
    // The mask 0xF8 drops the three bits the program may have changed during the run. The rest
    // must still be 0xA0 plus the control's 0x10.
    EXPECT_EQ(f.simulator.PeekData(leds, 1)[0] & 0xF8, 0xB0);
    f.pane->BooleanClicked(1, false);
    f.pane->BooleanClicked(1, true);  // settingsChanged and state toggled back
    // 0x07 lacks the bit 0x10, so the refresh has to turn the control from ON to OFF.
    ASSERT_TRUE(f.simulator.PokeData(leds, {0x07}).ok());
    EXPECT_EQ(f.pane->ReadControlsHost(), 1);
    EXPECT_EQ(f.pane->BooleanView(1).buttonText, "OFF");

    // A compiler bit variable over the same byte: its own mask.
    f.ConfigureBoolean(2, {.symbol = "led_heartbeat", .size = boolean_code::kBit1, .mask = 0x01},
                       f.catalogueSymbols);
    f.pane->BooleanClicked(2, true);
    // Bit 0 was already set, so 0x07 stays as it is. Clearing it then gives 0x06, with bits 1 and
    // 2 kept.
    EXPECT_EQ(f.simulator.PeekData(leds, 1), (std::vector<std::uint8_t>{0x07}));
    f.pane->BooleanClicked(2, false);
    EXPECT_EQ(f.simulator.PeekData(leds, 1), (std::vector<std::uint8_t>{0x06}));
}

}  // namespace
}  // namespace vimo::controls
