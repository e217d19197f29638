// The input pane on the simulated target: the demo program's symbols through the catalogue,
// live memory, a program reload, panel files on disk, a fake monitor link and a second thread.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <thread>

#include "input_pane_fixture.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/config/config_file.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {
namespace {

namespace sim = backends::sim;
using testing::SimInputPane;

TEST(InputPaneOnTheSimulator, EnterWritesTheInputAndARefreshReadsItBack) {
    SimInputPane f;
    // Configuring does not by itself show that a value reached the target; the commits below do.
    f.Configure(1, 1, {.symbol = "setpoint", .value = 500});
    f.Configure(2, 3,
                {.symbol = "",
                 .address = f.AddressOf("adc_raw"),
                 .range = input_code::kUnsigned,
                 .format = input_code::kHex});

    EXPECT_EQ(f.pane->CommitEdit(1, 1, "-250", true), EditCommit::kAccepted);
    EXPECT_EQ(f.Signed16("setpoint"), -250);
    EXPECT_EQ(f.pane->CommitEdit(2, 3, "0x1f", true), EditCommit::kAccepted);
    // The typed 0x1f is stored as 1F 00, low byte first, and shown again padded to the four digits
    // of a 16-bit value.
    EXPECT_EQ(f.Bytes("adc_raw"), (std::vector<std::uint8_t>{0x1F, 0}));
    EXPECT_EQ(f.pane->View(2, 3).fieldText, "0x001F");

    // Changes memory behind the pane's back, so the new texts can only come from the read. The
    // cast turns -7 into 0xFFF9, which a signed 16-bit input shows as -7 again.
    f.Poke16("setpoint", static_cast<std::uint16_t>(-7));
    f.Poke16("adc_raw", 0xBEEF);
    // The result counts the inputs that were read, here both configured ones.
    EXPECT_EQ(f.pane->ReadInputs(), 2);
    EXPECT_EQ(f.pane->View(1, 1).fieldText, "-7");
    EXPECT_EQ(f.pane->View(1, 1).config.value, -7);
    EXPECT_EQ(f.pane->View(2, 3).fieldText, "0xBEEF");
    EXPECT_TRUE(f.messages.Messages().empty());
}

// A rejected text asks once and keeps the value in force; Yes puts the last accepted text back.
TEST(InputPaneOnTheSimulator, ARejectedTextAsksOnceAndNeverReachesTheTarget) {
    SimInputPane f;
    f.Configure(1, 2, {.symbol = "trim", .size = input_code::kBits8, .value = 3});
    // Puts 3 into the target as the known value that the rejected texts must leave alone.
    ASSERT_EQ(f.pane->WriteInputs(0), 1);

    f.messages.QueueAnswer(support::IDNO);
    // A signed 8-bit input takes -128 to 127 in decimal, so 200 is refused. Answering No keeps the
    // text in the field with its error mark.
    EXPECT_EQ(f.pane->CommitEdit(1, 2, "200", true), EditCommit::kKeep);
    EXPECT_TRUE(f.pane->View(1, 2).error);
    // The input is already marked as in error, so another bad text is refused without a message.
    // The count below would be 2 otherwise.
    EXPECT_EQ(f.pane->CommitEdit(1, 2, "300", true), EditCommit::kKeep);  // no second question
    ASSERT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_EQ(f.messages.Messages()[0].text, support::LoadText(kTextRestorePreviousValue));
    EXPECT_EQ(f.messages.Messages()[0].caption, "Input 2");
    EXPECT_EQ(f.Bytes("trim"), (std::vector<std::uint8_t>{3}));

    // Hexadecimal is taken as a bit pattern: 0xFF fits in 8 bits and means -1, although decimal
    // 255 would lie outside the signed range. Accepting it also clears the error mark.
    EXPECT_EQ(f.pane->CommitEdit(1, 2, "0xFF", true), EditCommit::kAccepted);
    EXPECT_EQ(f.Bytes("trim"), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_EQ(f.pane->View(1, 2).fieldText, "-1");
    EXPECT_FALSE(f.pane->View(1, 2).error);

    f.messages.QueueAnswer(support::IDYES);
    // -129 is one below the smallest signed 8-bit value. The error was cleared by the accepted
    // text, so this rejection asks again.
    EXPECT_EQ(f.pane->CommitEdit(1, 2, "-129", false), EditCommit::kRestore);
    EXPECT_FALSE(f.pane->View(1, 2).error);
    // The text that comes back is the one typed, 0xFF, not the -1 the field showed after the
    // commit. The value in force stays -1.
    EXPECT_EQ(f.pane->View(1, 2).fieldText, "0xFF");
    EXPECT_EQ(f.pane->View(1, 2).config.value, -1);
}

// The float variable takes the integer as a float, and a read gives the integer back.
TEST(InputPaneOnTheSimulator, AFloatVariableIsWrittenAndReadAsItsType) {
    SimInputPane f;
    // The input is set up as a 32-bit integer; the float type comes from the symbol's binding.
    f.Configure(3, 1, {.symbol = "temperature", .size = input_code::kBits32, .value = 0});
    EXPECT_EQ(f.pane->CommitEdit(3, 1, "-42", true), EditCommit::kAccepted);
    const auto bytes = f.Bytes("temperature");
    ASSERT_EQ(bytes.size(), 4u);
    std::uint32_t word = 0;
    // Copying the bytes straight into a word relies on the host storing the low byte first, as the
    // target does.
    std::memcpy(&word, bytes.data(), 4);
    EXPECT_EQ(std::bit_cast<float>(word), -42.0f);

    // 12.75 has an exact float form, so rounding in storage plays no part in the result.
    const float stored = 12.75f;
    const auto raw = std::bit_cast<std::uint32_t>(stored);
    ASSERT_TRUE(
        f.simulator
            .PokeData(f.AddressOf("temperature"),
                      {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
                       static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)})
            .ok());
    EXPECT_EQ(f.pane->ReadInputs(), 1);
    // The fraction is dropped, not rounded: 12.75 becomes 12, where rounding would give 13.
    EXPECT_EQ(f.pane->View(3, 1).config.value, 12);
}

// Loading writes every enabled, configured input at once; the others stay as they are.
TEST(InputPaneOnTheSimulator, LoadingAPanelWritesAllItsEligibleInputs) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("inputs.vimo");
    {
        // The first pane lives only in this scope, so the second one can learn the settings from
        // nothing but the file.
        SimInputPane f;
        f.Configure(1, 1, {.symbol = "setpoint", .value = 123});
        f.Configure(4, 5, {.symbol = "disturbance", .value = -9});
        f.Configure(7, 2, {.symbol = "mode", .sequenceType = input_code::kSequential});
        // Selections count from 0 and the sequential items from 1, so selection 2 stands for the
        // value 3.
        f.pane->ComboSelected(7, 2, 2);  // the item 3
        f.Configure(5, 1, {.symbol = "wave_out", .value = 77});
        // This input stays configured but is no longer ticked, so loading has to pass over it.
        f.pane->EnableCheckClicked(5, 1, false);
        config::ConfigFile file(f.messages);
        ASSERT_TRUE(f.pane->SaveInputs(file, path));
        EXPECT_FALSE(f.pane->IsModified());
    }
    SimInputPane g;
    g.Poke16("setpoint", 0);
    g.Poke16("disturbance", 0);
    g.Poke16("mode", 0);
    // 5 differs from the saved 77 and from a cleared 0, so an unwanted write to this variable
    // would show.
    g.Poke16("wave_out", 5);
    config::ConfigFile file(g.messages);
    ASSERT_TRUE(g.pane->LoadInputs(file, path));
    EXPECT_EQ(g.Signed16("setpoint"), 123);
    EXPECT_EQ(g.Signed16("disturbance"), -9);
    EXPECT_EQ(g.Signed16("mode"), 3);
    EXPECT_EQ(g.Signed16("wave_out"), 5);
    EXPECT_EQ(g.pane->View(7, 2).comboSelection, 2);
    EXPECT_EQ(g.pane->View(1, 1).fieldText, "123");
    // Loading writes to the target but does not count as an edit of the panel.
    EXPECT_FALSE(g.pane->IsModified());
    EXPECT_TRUE(g.messages.Messages().empty());
}

// After a rebuild setpoint lies elsewhere (followed without a word), manual_output grew (#1011)
// and trim is gone (#1012); each warning shows once.
TEST(InputPaneOnTheSimulator, AfterAReloadAMovedSymbolIsFollowedAndChangedOnesAreDisabled) {
    SimInputPane f;
    f.Configure(1, 1, {.symbol = "setpoint", .value = 321});
    f.Configure(1, 2, {.symbol = "manual_output", .value = 4});
    f.Configure(1, 3, {.symbol = "trim", .size = input_code::kBits8, .value = 1});
    f.Configure(2, 1, {.symbol = "disturbance", .value = 8});
    const std::uint32_t before = f.AddressOf("setpoint");

    f.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));
    // Guards the test itself: if the rebuilt program left setpoint in place, following a moved
    // symbol would not be tested.
    ASSERT_NE(f.AddressOf("setpoint"), before);
    // Of the four inputs only setpoint and disturbance still match their symbols, so two are
    // written and the other two are unticked.
    EXPECT_EQ(f.pane->WriteInputs(0), 2);

    EXPECT_EQ(f.Signed16("setpoint"), 321);
    EXPECT_EQ(f.Signed16("disturbance"), 8);
    // The stored address is updated as well, so it agrees with the new symbol table.
    EXPECT_EQ(f.pane->View(1, 1).config.address, f.AddressOf("setpoint"));
    EXPECT_TRUE(f.pane->View(1, 1).checked);
    EXPECT_FALSE(f.pane->View(1, 2).checked);
    EXPECT_FALSE(f.pane->View(1, 2).fieldEnabled);
    EXPECT_FALSE(f.pane->View(1, 3).checked);
    // The warnings come in input order: position 2, whose symbol changed, before position 3, whose
    // symbol is gone.
    EXPECT_EQ(f.MessageTexts(),
              (std::vector<std::string>{support::LoadText(kTextSymbolPropertiesChanged),
                                        support::LoadText(kTextSymbolNoLongerAvailable)}));
    // The checks changed the configuration itself, so the panel now differs from its saved state.
    EXPECT_TRUE(f.pane->IsModified());
}

// The symbol notices reach an open sheet's pages once the pane has checked its own inputs; a
// repaint is the pane's alone.
TEST(InputPaneOnTheSimulator, SymbolNoticesArePassedOnToTheSheetsPagesAfterTheCheck) {
    SimInputPane f;
    f.Configure(1, 3, {.symbol = "trim", .size = input_code::kBits8, .value = 1});
    // The reload alone does not run the pane's check here; the notice sent below does.
    f.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));

    f.pane->OnPaneMessage(kPaneRepaint);
    EXPECT_TRUE(f.observer.forwards.empty());
    f.pane->OnPaneMessage(kPaneSymbolsReloaded);
    // The pane has dealt with its own input by the time the call returns.
    EXPECT_FALSE(f.pane->View(1, 3).checked) << "trim is gone";
    f.pane->OnPaneMessage(kPaneSymbolsChanged);
    // Both notices appear in the order they were sent, and the repaint is absent.
    EXPECT_EQ(f.observer.forwards,
              (std::vector<std::uint32_t>{kPaneSymbolsReloaded, kPaneSymbolsChanged}));
}

TEST(InputPaneOnTheSimulator, AutomatedStepsMoveAComboWithinItsItemsAndAlwaysWrite) {
    SimInputPane f;
    f.Configure(7, 1, {.symbol = "mode", .sequenceType = input_code::kEven});
    ASSERT_EQ(f.pane->View(7, 1).comboSelection, 0);
    // 99 is not an item of the list, so finding 2 later proves a write even though the selection
    // did not move.
    f.Poke16("mode", 99);

    // A step up at the first item stays at index 0, yet it writes that item's value, 2, and counts
    // as one input written.
    EXPECT_EQ(f.pane->AutomatedStep(453, kCommandStepUp), 1);
    EXPECT_EQ(f.pane->View(7, 1).comboSelection, 0);
    EXPECT_EQ(f.Signed16("mode"), 2);

    EXPECT_EQ(f.pane->AutomatedStep(453, kCommandStepDown), 1);
    EXPECT_EQ(f.Signed16("mode"), 4);
    // The selection is already at index 1. Five more steps down would reach 6, but it stops at 3,
    // whose value is 8.
    for (int i = 0; i < 5; ++i) {
        f.pane->AutomatedStep(453, kCommandStepDown);
    }
    EXPECT_EQ(f.pane->View(7, 1).comboSelection, 3);  // the last of four items
    EXPECT_EQ(f.Signed16("mode"), 8);

    // An edit field steps by its increment (index 2: 3).
    f.Configure(2, 2, {.symbol = "setpoint", .value = 10});
    // front() is input 202 here because it is the only ticked input of group 2.
    UserInputConfig copy = f.pane->SheetCopies(2).front();
    copy.incrementIndex = 2;
    f.pane->ApplySheet(f.pane->GroupCopy(2), {copy});
    // For an edit field, down lowers the value: 10 - 3 = 7. For a combo, down moves to the next
    // item, which raised the value above.
    EXPECT_EQ(f.pane->AutomatedStep(292, kCommandStepDown), 1);
    EXPECT_EQ(f.Signed16("setpoint"), 7);
    EXPECT_EQ(f.pane->AutomatedStep(291, kCommandStepUp), 0);  // not configured
    EXPECT_TRUE(f.posted.empty());
}

TEST(InputPaneOnTheSimulator, ListConfiguredInputsNamesTheEligibleOnesInGroupOrder) {
    SimInputPane f;
    // Set up out of order on purpose of the check: the list must follow group and position, not
    // the order of configuration.
    f.Configure(3, 2, {.symbol = "disturbance"});
    f.Configure(1, 4, {.symbol = "setpoint"});
    f.Configure(7, 5, {.symbol = "mode"});
    f.Configure(2, 1, {.symbol = "wave_out"});
    // Configured but not ticked, so it must not be listed.
    f.pane->EnableCheckClicked(2, 1, false);
    // The 30 entries already there are kept and new ones are appended. Only two places remain
    // below 32, so inputs 104 and 302 fit and 705 is left out.
    std::vector<ConfiguredInput> list(30);
    f.pane->ListConfiguredInputs(list);
    ASSERT_EQ(list.size(), 32u);  // filled up to 32
    const ConfiguredInput& a = list[30];
    EXPECT_EQ(a.symbolName, "setpoint");
    EXPECT_EQ(a.groupTextId, 1147);
    EXPECT_EQ(a.captionTextId, 2200);
    EXPECT_EQ(a.type, 3u);
    EXPECT_EQ(a.controlId, 290u);
    EXPECT_EQ(a.inputId, 104u);
    EXPECT_EQ(list[31].inputId, 302u);

    // An empty list has room for all three eligible inputs, so 705 appears as the last.
    std::vector<ConfiguredInput> all;
    f.pane->ListConfiguredInputs(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].inputId, 705u);
    EXPECT_EQ(all[2].groupTextId, 1153);
    EXPECT_EQ(all[2].controlId, 457u);
}

TEST(InputPaneOnTheSimulator, TheRemoteWriteAndReadGoThroughTheMonitorUnderItsLock) {
    SimInputPane f(true);
    f.Configure(1, 1, {.symbol = "setpoint", .value = 0x1234});
    f.Configure(1, 2, {.symbol = "", .address = 0x900, .size = input_code::kBits8, .value = 5});
    // Starts disconnected, so the write has to make sure the monitor answers before it transfers
    // anything.
    f.link.monitor.SetConnected(false);

    EXPECT_EQ(f.pane->WriteInputsRemote(0), 2);
    EXPECT_EQ(f.link.ensureCalls, 1);
    const std::uint32_t setpoint = f.AddressOf("setpoint");
    // 0x1234 travels low byte first, in the same order as local memory.
    EXPECT_EQ(f.link.monitor.Peek(setpoint, 2), (std::vector<std::uint8_t>{0x34, 0x12}));
    EXPECT_EQ(f.link.monitor.Peek(0x900, 1), (std::vector<std::uint8_t>{5}));

    // FE FF is 0xFFFE, which is -2 as a signed 16-bit value; 0x81 is 129, or 129 - 256 = -127 as a
    // signed 8-bit one.
    f.link.monitor.Poke(setpoint, {0xFE, 0xFF});
    f.link.monitor.Poke(0x900, {0x81});
    EXPECT_EQ(f.pane->ReadInputsRemote(), 2);
    EXPECT_EQ(f.pane->View(1, 1).fieldText, "-2");
    EXPECT_EQ(f.pane->View(1, 2).fieldText, "-127");
    EXPECT_EQ(f.link.monitor.UnlockedTransfers(), 0);
    // Equal counts mean one lock for each transfer, not one held across the whole batch.
    EXPECT_EQ(f.link.monitor.Locks(), f.link.monitor.Transfers());

    // With communication off nothing goes over the link.
    f.link.enabled = false;
    // Remembers the running total, since the earlier transfers are counted in it too.
    const int transfers = f.link.monitor.Transfers();
    EXPECT_EQ(f.pane->WriteInputsRemote(0), 0);
    EXPECT_EQ(f.pane->ReadInputsRemote(), 0);
    EXPECT_EQ(f.link.monitor.Transfers(), transfers);
}

// The worker applies a block while the user-interface thread reads the views and edits another
// input; the thread sanitizer checks the lock.
TEST(InputPaneOnTheSimulator, ARealtimeApplyOnASecondThreadShowsTheValue) {
    SimInputPane f;
    f.pane->ResetAll();  // inputs that keep their caption: shown in full, configured or not
    f.Configure(1, 1, {.symbol = "setpoint", .value = 1});
    f.Configure(1, 2, {.symbol = "disturbance", .value = 2});
    f.Configure(1, 3, {.symbol = "wave_out"});
    f.pane->EnableCheckClicked(1, 4, true);  // enabled, not configured: a posted question
    // Input 104 is ticked but not configured, so it is neither written nor counted.
    ASSERT_EQ(f.pane->WriteInputs(0), 3);
    const auto items = f.pane->CollectRealtimeAddresses();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (host::MemoryItem{f.AddressOf("setpoint"), 2}));

    // Must come after the addresses were collected. The zero block for this input is then out of
    // date, and applying it would undo the edit to 40.
    f.pane->CommitEdit(1, 2, "40", false);  // changed since listed: passed over
    std::thread worker([&] {
        // The bytes 2C 01 form 0x012C, which is 300.
        const host::RealtimeBlock blocks[] = {{items[0].address, {0x2C, 0x01}},
                                              {items[1].address, {0x00, 0x00}}};
        // Two blocks go in but only setpoint is taken, so the result is 1.
        EXPECT_EQ(f.pane->ApplyRealtimeValues(-1, blocks), 1);
    });
    for (int i = 0; i < 50; ++i) {
        (void)f.pane->View(1, 1);
        // Edits input 103, which has no block in the worker's data, so the worker's result is the
        // same however the two threads interleave.
        f.pane->CommitEdit(1, 3, std::to_string(i), false);
    }
    // Joining first makes the worker's changes complete and visible to the checks below.
    worker.join();
    EXPECT_EQ(f.pane->View(1, 1).fieldText, "300");
    EXPECT_EQ(f.pane->View(1, 2).fieldText, "40");
    EXPECT_TRUE(f.messages.Messages().empty());

    // The worker asked nothing: its question runs on the user-interface thread, once.
    f.messages.QueueAnswer(support::IDYES);
    // Runs the queued question on this thread, where the Yes queued above resets input 104.
    f.RunPosted();
    ASSERT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_EQ(f.messages.Messages()[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(f.pane->View(1, 4).checked);  // reset
}

// After the user declined to reset an incomplete input, the real-time updates that show its
// group again do not ask once more at every update.
TEST(InputPaneOnTheSimulator, ADeclinedQuestionIsNotAskedAgainByTheNextRealtimeUpdates) {
    SimInputPane f;
    f.pane->ResetAll();
    f.Configure(1, 1, {.symbol = "setpoint", .value = 1});
    f.pane->EnableCheckClicked(1, 4, true);
    ASSERT_EQ(f.pane->WriteInputs(0), 1);
    // Only one answer is queued, for the one question expected over all three updates.
    f.messages.QueueAnswer(support::IDNO);
    for (int update = 0; update < 3; ++update) {
        // Collected afresh in each round, as a real-time cycle would. The single item is setpoint,
        // since the incomplete input has no address to deliver.
        const auto items = f.pane->CollectRealtimeAddresses();
        ASSERT_EQ(items.size(), 1u);
        const host::RealtimeBlock blocks[] = {
            {items[0].address, {static_cast<std::uint8_t>(update), 0x00}}};
        EXPECT_EQ(f.pane->ApplyRealtimeValues(-1, blocks), 1);
        // Runs the posted work inside the loop, so a repeated question would get its chance after
        // every update.
        f.RunPosted();
    }
    EXPECT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_TRUE(f.pane->View(1, 4).checked);
}

// A read that takes several inputs of a group shows the group once: its incomplete input is
// asked about once, however many of its neighbours were read.
TEST(InputPaneOnTheSimulator, AReadOfSeveralInputsAsksAboutTheirIncompleteNeighbourOnce) {
    SimInputPane f;
    f.pane->ResetAll();
    f.Configure(1, 1, {.symbol = "setpoint"});
    f.Configure(1, 2, {.symbol = "disturbance"});
    f.pane->EnableCheckClicked(1, 4, true);
    f.messages.QueueAnswer(support::IDNO);
    // The question is asked during the read itself, so no posted tasks need to run before the
    // count is checked.
    EXPECT_EQ(f.pane->ReadInputs(), 2);
    EXPECT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_TRUE(f.pane->View(1, 4).checked);
}

// Cancel (or a question nobody saw) leaves the file untouched.
TEST(InputPaneOnTheSimulator, CancelOnTheIncompleteQuestionAbandonsTheSave) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("cancel.vimo");
    SimInputPane f;
    // Ticked but never configured, which is what makes the save ask.
    f.pane->EnableCheckClicked(2, 2, true);
    config::ConfigFile file(f.messages);
    for (const auto answer : {support::IDCANCEL, support::kNotShown}) {
        if (answer == support::kNotShown) {
            // With the owner hidden the question is not shown and no message is recorded. That is
            // why two failed saves leave only one message below.
            f.messages.SetOwnerVisible(false);
        } else {
            f.messages.QueueAnswer(answer);
        }
        EXPECT_FALSE(f.pane->SaveInputs(file, path));
        // The path never existed before, so its absence shows that the save stopped before
        // creating a file.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    f.messages.SetOwnerVisible(true);
    const auto shown = f.messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "User Defined Group 2 - Input 2\n\n" + support::LoadText(kTextResetIncomplete));
    EXPECT_EQ(shown[0].caption, "Dynamic Data Input");
    EXPECT_EQ(shown[0].style, support::MB_YESNOCANCEL);

    // No lets the save go on, unlike Cancel, and leaves the incomplete input as it is.
    f.messages.QueueAnswer(support::IDNO);
    EXPECT_TRUE(f.pane->SaveInputs(file, path));
    EXPECT_TRUE(f.pane->View(2, 2).checked);  // No resets nothing
}

TEST(InputPaneOnTheSimulator, RightClicksOpenTheGroupsSheetOrTheResetMenu) {
    SimInputPane f;
    f.Configure(4, 2, {.symbol = "setpoint"});
    f.pane->RightClick(4, 2);
    f.pane->RightClick(4, 3);  // a disabled input: "General"
    // Position (0, 0) belongs to no input and brings up the reset menu.
    f.pane->RightClick(0, 0);
    f.pane->SetConfigurationAllowed(false);
    // With configuration not allowed the same click opens nothing, so the list below holds two
    // sheets, not three.
    f.pane->RightClick(4, 2);
    EXPECT_EQ(f.observer.sheets,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 2}, {4, 0}}));
    EXPECT_EQ(f.observer.resetMenus, 1);

    f.Configure(4, 4, {.symbol = "disturbance"});
    // With false the inputs that are not ticked are reset, with true the ticked ones: 33 and 2
    // make up all 35.
    EXPECT_EQ(f.pane->ResetEnabled(false), 33);
    EXPECT_TRUE(f.pane->View(4, 2).checked);
    EXPECT_EQ(f.pane->ResetEnabled(true), 2);
    EXPECT_FALSE(f.pane->View(4, 2).checked);
    EXPECT_EQ(f.pane->View(4, 2).config.configured, 0u);
}

}  // namespace
}  // namespace vimo::inputs
