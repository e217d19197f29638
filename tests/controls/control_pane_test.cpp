/*
 * Drives a control pane of sliders and booleans through user actions, batch transfers, sheets and
 * panel files, and compares the result with fake host memory, a call log, a message recorder and
 * an observer. Tests bind columns to symbols or absolute addresses, usually clear the log or the
 * observer so that earlier steps don't count, then act on the pane and check return counts, memory
 * bytes and shown texts. Writes can go to the host or over a link with its own memory, so the same
 * symbol address can hold different bytes on the two sides. The real-time tests feed received
 * blocks into the pane, the last one from a second thread.
 */
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pane_fixture.h"
#include "vimo/config/config_file.h"
#include "vimo/support/strings.h"

namespace vimo::controls {
namespace {

using testing::PaneHarness;
using Lines = std::vector<std::string>;

// The texts are compared whole, so spacing counts: a space stands before each line break, and this
// text also ends with a space while the one for vanished symbols does not.
const std::string kChanged =
    "Warning! Symbol properties have changed for one or more Slider or Boolean controls. \nThe "
    "affected control(s) will be disabled and must be reconfigured. ";
const std::string kVanished =
    "Warning! A symbol assigned to a Slider or Boolean control(s) is no longer available. \nThe "
    "control(s) will be disabled and must be reconfigured.";

// Puts a pane on top of a fake host with four known symbols. Three are two bytes wide and "mode"
// is one byte, which is why tests bind "mode" with the 8-bit size. Tests may change the site, the
// symbol table or the host after construction to simulate a fault.
struct FakeHostPane : PaneHarness {
    fakes::FakeHost host{0x800, 0x800};

    // The site's services and the symbols are filled in before Create, so the pane finds a
    // complete host from its first moment. withLink decides whether the pane also gets the remote
    // link.
    explicit FakeHostPane(bool withLink = false) {
        site->debugger = host.debugger;
        site->project = host.project;
        site->itemLists = host.itemLists;
        symbols.Add("speed", 0x900, 2);
        symbols.Add("gain", 0x904, 2);
        symbols.Add("flags", 0x910, 2);
        symbols.Add("mode", 0x920, 1);
        Create(&symbols, withLink);
    }
    // Joins two bytes low byte first, so {0x2A, 0x00} gives 42. The result is unsigned: a stored
    // -25 reads as 0xFFE7, and tests for negative values must cast their expectation to the same
    // type.
    std::uint16_t Word(std::uint32_t address) {
        const auto b = host.data->Peek(address, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    // Picks the write calls out of the host log in the order they happened. Clearing the log
    // therefore restarts this list too, and transfers over the link do not show up in it.
    std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        for (const auto& line : host.log->Lines()) {
            if (line.find(".Write(") != std::string::npos) {
                writes.push_back(line);
            }
        }
        return writes;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& m : messages.Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }
};

// A batch that can't reach its host must report -1, which differs from the 0 of a batch with
// nothing to do. It must also stop before it logs a host call, checks a symbol or shows a message.
TEST(ControlPaneBatch, MissingHostServicesGiveMinusOneAndTouchNothing) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    // Configuring the slider above may have used the host and checked symbols, so the log is
    // emptied and the check count noted before the batches run.
    f.host.log->Clear();
    const std::uint32_t checks = f.symbols.checks;
    f.site->project = nullptr;
    EXPECT_EQ(f.pane->WriteControlsHost(0), -1);
    EXPECT_EQ(f.pane->ReadControlsHost(), -1);
    // The project is put back so that the absent device is the only reason left for the next -1.
    f.site->project = f.host.project;
    f.host.debugger->device = nullptr;
    EXPECT_EQ(f.pane->WriteControlsHost(0), -1);
    EXPECT_TRUE(f.host.log->Lines().empty());
    EXPECT_EQ(f.symbols.checks, static_cast<int>(checks));
    EXPECT_TRUE(f.messages.Messages().empty());
}

// An empty batch succeeds with 0 and must not make the host's other views refresh for memory that
// did not change.
TEST(ControlPaneBatch, WithNoColumnEnabledNothingIsWrittenAndTheHostIsNotTold) {
    FakeHostPane f;
    EXPECT_EQ(f.pane->WriteControlsHost(0), 0);
    EXPECT_TRUE(f.Writes().empty());
    for (const auto& line : f.host.log->Lines()) {
        EXPECT_EQ(line.find("Register"), std::string::npos) << line;
        EXPECT_EQ(line.find("NotifyViews"), std::string::npos) << line;
    }
}

// Two sliders are bound so that a write of too many columns would show up in the log. Slider 3
// holds "gain" and must appear only when the full batch runs.
TEST(ControlPaneBatch, ReleasingSliderFourWritesOnlySliderFourAndHandsItsRangeToTheHost) {
    FakeHostPane f;
    f.ConfigureSlider(3, {.symbol = "gain", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureSlider(4, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.host.log->Clear();
    // Dragged to position -43 (value 42), released inside the channel.
    f.pane->SliderMoved(4, -43);
    // The drag alone leaves the new value in the pane and the release sends it. For this signed
    // range the numbers in the file fit value = -1 - position, so position -43 gives -1 + 43 = 42.
    f.pane->SliderLeftButtonUp(4, true);
    EXPECT_EQ(f.Writes(), (Lines{"data.Write(0x900,2)"}));
    EXPECT_EQ(f.Word(0x900), 42);
    const Lines& log = f.host.log->Lines();
    const Lines handed{"list1.Add(0x900,2)", "data.reg.Register(pane,[0x900:2])",
                       "data.reg.NotifyViews(pane)", "data.reg.Unregister(pane,[0x900:2])"};
    ASSERT_GE(log.size(), handed.size());
    // Only the last four log lines are compared, because the write itself comes earlier. The order
    // matters: the range is added to the list, registered, announced to the views and then
    // unregistered, so the registration doesn't outlast the announcement.
    EXPECT_EQ(Lines(log.end() - 4, log.end()), handed);
    EXPECT_EQ(f.pane->SliderView(4).valueText, "42");
    EXPECT_TRUE(f.pane->IsModified());

    // A key released over it writes again; the other sliders stay out.
    f.host.log->Clear();
    f.pane->SliderKeyUp(4, SliderKey::PageUp);
    EXPECT_EQ(f.Writes(), (Lines{"data.Write(0x900,2)"}));
    // All: both.
    f.host.log->Clear();
    EXPECT_EQ(f.pane->WriteControlsHost(0), 2);
    // The writes follow the column numbers, not the addresses: slider 3 at 0x904 comes before
    // slider 4 at 0x900.
    EXPECT_EQ(f.Writes(), (Lines{"data.Write(0x904,2)", "data.Write(0x900,2)"}));
}

// Three of five columns lose their symbol: "speed" and "flags" are gone and "gain" has moved from
// 0x904 to 0x980. Two vanished symbols still give a single message of that kind, and the changed
// warning comes before the vanished one.
TEST(ControlPaneBatch, ChangedAndVanishedSymbolsDisableTheirColumnsWithEachWarningOnce) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    f.ConfigureSlider(2, {.symbol = "gain"}, f.symbols);
    f.ConfigureSlider(3, {.symbol = "", .address = 0x930}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "flags"}, f.symbols);
    f.ConfigureBoolean(2, {.symbol = "mode", .size = boolean_code::kBits8}, f.symbols);
    f.symbols.table.erase("speed");
    f.symbols.table.erase("flags");
    f.symbols.table["gain"].startAddress = 0x980;
    // The observer also heard of the five configurations, so its list is emptied before the count
    // of disabled columns.
    f.observer.changes.clear();

    // Slider 3 (absolute) and boolean 2 remain.
    EXPECT_EQ(f.pane->WriteControlsHost(0), 2);
    EXPECT_EQ(f.Texts(), (Lines{kChanged, kVanished}));
    EXPECT_EQ(f.messages.Messages()[0].caption, "VIMO - Vimolux");
    EXPECT_EQ(f.messages.Messages()[0].style, support::MB_OK);
    EXPECT_EQ(f.pane->SliderView(1).settings.enabled, 0u);
    EXPECT_EQ(f.pane->SliderView(2).settings.enabled, 0u);
    EXPECT_EQ(f.pane->BooleanView(1).settings.enabled, 0u);
    EXPECT_EQ(f.pane->SliderView(3).settings.enabled, 1u);
    EXPECT_EQ(f.pane->SliderView(1).trackbar.ThumbColour(), 0xC0C0C0u);
    // Counts change notices that carry the enabled flag, whatever other flags they carry. Sliders
    // 1 and 2 and boolean 1 give one each, so a second notice for the same column would make the
    // count fail.
    const auto disabled =
        std::count_if(f.observer.changes.begin(), f.observer.changes.end(),
                      [](const ColumnChange& c) { return (c.fields & shown::kEnabled) != 0; });
    EXPECT_EQ(disabled, 3);

    // The next batch finds them disabled and says nothing.
    f.messages.Clear();
    // The result is 2 again, for slider 3 and boolean 2. Disabled columns are skipped before their
    // symbols are judged, otherwise both warnings would return with every batch.
    EXPECT_EQ(f.pane->WriteControlsHost(0), 2);
    EXPECT_TRUE(f.messages.Messages().empty());
}

// The table's symbols, but "speed" vanishes after its first check (the program is rebuilt
// while a batch runs).
class VanishingAfterOneCheck final : public PaneSymbols {
  public:
    explicit VanishingAfterOneCheck(testing::TableSymbols& table) : table_(table) {}
    bool Resolve(const std::string& name, target::VariableBinding& binding) override {
        return table_.Resolve(name, binding);
    }
    StoredSymbolCheck CheckStoredSymbol(const std::string& name, target::VariableBinding& stored,
                                        std::optional<std::uint32_t> absolute) override {
        // The outcome is taken before the erase, so the first check still sees the symbol and only
        // a later one finds it gone. Erasing a name that is already absent does nothing.
        const StoredSymbolCheck outcome = table_.CheckStoredSymbol(name, stored, absolute);
        if (name == "speed") {
            table_.table.erase(name);
        }
        return outcome;
    }

  private:
    testing::TableSymbols& table_;
};

// Loading a panel runs one batch with two legs, host and link. The symbols are arranged to fail in
// different legs, so the single warning shows that both legs share one record of what was already
// reported.
TEST(ControlPaneBatch, ABatchOverTheHostAndTheLinkWarnsOnce) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("twice.vimo");
    {
        // The saving pane lives in its own block and is gone before the load, so the bindings of
        // the second pane can come only from the file.
        FakeHostPane f;
        f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
        f.ConfigureSlider(2, {.symbol = "gain"}, f.symbols);
        config::ConfigFile file(f.messages);
        ASSERT_TRUE(f.pane->SaveControls(file, path));
    }
    FakeHostPane g(true);
    g.symbols.table.erase("gain");
    VanishingAfterOneCheck symbols(g.symbols);
    // The constructor already made a pane on the plain table. This second Create replaces it with
    // one that asks the vanishing symbols, and it has to happen before the load.
    g.Create(&symbols, true);
    config::ConfigFile file(g.messages);
    // The host leg finds gain gone, the link's leg speed: one warning.
    ASSERT_TRUE(g.pane->LoadControls(file, path));
    EXPECT_EQ(g.Texts(), (Lines{kVanished}));
    EXPECT_EQ(g.pane->SliderView(1).settings.enabled, 0u);
    EXPECT_EQ(g.pane->SliderView(2).settings.enabled, 0u);
}

// A symbol whose stored description was brought up to date is no error: it counts, shows no
// message and leaves its control usable. The pane becomes modified because the file now holds the
// older description.
TEST(ControlPaneBatch, ARefreshedDescriptionCountsAndMarksTheControlForSaving) {
    const fakes::TestFolder folder;
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    config::ConfigFile file(f.messages);
    ASSERT_TRUE(f.pane->SaveControls(file, folder.Path("refresh.vimo")));
    // Confirms an unmodified start, so that the flag seen after the check can come only from the
    // refresh.
    ASSERT_FALSE(f.pane->IsModified());
    // Overrides the table's own verdict for this one name, which saves the test from building a
    // real difference between the stored and the current description.
    f.symbols.outcomes["speed"] = StoredSymbolCheck::Refreshed;
    EXPECT_EQ(f.pane->CheckSymbols(0), 1);
    EXPECT_TRUE(f.pane->IsModified());
    EXPECT_TRUE(f.messages.Messages().empty());
}

// The same failure is treated in two ways. A click, a release or a write of one control stays
// silent, while a batch over all controls gathers the failures into one message and returns a
// special code instead of a count.
TEST(ControlPaneBatch, ABatchNamesTheControlsItCouldNotWriteAndSingleWritesStayQuiet) {
    FakeHostPane f;
    // Bound where nothing can be read (so each waits for the user), then set by the user.
    f.ConfigureBoolean(1, {.symbol = "", .address = 0x2000, .size = boolean_code::kBit1, .mask = 4},
                       f.symbols);
    f.ConfigureBoolean(2, {.symbol = "", .address = 0x2002, .size = boolean_code::kBits16},
                       f.symbols);
    f.ConfigureSlider(3, {.symbol = "", .address = 0x2004, .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    // Index 1 is the second enabled boolean, here boolean 2. Its address is retyped without the
    // "0x" prefix, and the message further down shows the text as typed, next to the prefixed
    // addresses of the other two.
    auto copy = f.pane->BooleanSheetCopies().at(1);
    copy.addressText = "2002";  // as typed on the page
    f.pane->ApplyBooleanSheet({copy});
    f.pane->BooleanClicked(1, true);
    f.pane->BooleanClicked(2, true);
    f.pane->SliderMoved(3, -43);
    f.pane->SliderLeftButtonUp(3, true);
    // Moved but not released, so 7 waits in the pane until the batch writes it: -1 + 8 = 7.
    f.pane->SliderMoved(1, -8);  // 7
    EXPECT_TRUE(f.messages.Messages().empty());

    f.host.log->Clear();
    // The code replaces the count even though slider 1 succeeded, so a caller can't learn from it
    // how many controls were written.
    EXPECT_EQ(f.pane->WriteControlsHost(0), kControlsNotWritten);
    // The others were written and handed over all the same.
    EXPECT_EQ(f.Word(0x900), 7);
    EXPECT_NE(std::find(f.host.log->Lines().begin(), f.host.log->Lines().end(),
                        "data.reg.NotifyViews(pane)"),
              f.host.log->Lines().end());
    ASSERT_EQ(f.messages.Messages().size(), 1u);
    const auto shown = f.messages.Messages().at(0);
    // Sliders are listed before booleans, in column order, although slider 3 was configured after
    // both booleans.
    EXPECT_EQ(shown.text,
              "Unable to write the following variables to the target:\n0x2004 (Slider 3)\n0x2000 "
              "(Boolean 1)\n2002 (Boolean 2)");
    EXPECT_EQ(shown.caption, "VIMO - Vimolux");
    EXPECT_EQ(shown.style, support::MB_OK | support::MB_ICONSTOP);

    // One control's write: counted as before and not reported.
    f.messages.Clear();
    // 225 is the identifier of slider 3, whose address can't be written. The result is still 1, so
    // for a single control the count means that it was attempted, not that the bytes arrived.
    EXPECT_EQ(f.pane->WriteControlsHost(225), 1);
    // This pane was created without a link, so the remote batch finds nothing to do and gives 0,
    // not -1.
    EXPECT_EQ(f.pane->WriteControlsRemote(0), 0);
    EXPECT_TRUE(f.messages.Messages().empty());
}

// A read batch goes from memory to display. Slider 2 is bound and enabled but refuses refresh, so
// it is left out of both the count and the display.
TEST(ControlPaneBatch, ReadingShowsTheValuesAndSkipsControlsWithoutRefresh) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureSlider(2, {.symbol = "gain"}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 5},
                       f.symbols);
    // Memory changes only after the columns were configured, so the new texts must come from the
    // read batch. 0xF6, 0xFF is 0xFFF6 low byte first, which is -10 as a signed word.
    f.host.data->Poke(0x900, {0xF6, 0xFF});  // -10
    f.host.data->Poke(0x904, {0x07, 0x00});
    f.host.data->Poke(0x920, {0x05});
    // Slider 2 does not allow refresh.
    auto copies = f.pane->SliderSheetCopies();
    copies[1].allowRefresh = 0;
    // Only the edited copy is handed back, so slider 1 keeps its settings.
    f.pane->ApplySliderSheet({copies[1]});
    f.host.log->Clear();
    f.observer.changes.clear();

    EXPECT_EQ(f.pane->ReadControlsHost(), 2);
    EXPECT_EQ(f.pane->SliderView(1).valueText, "-10");
    EXPECT_EQ(f.pane->SliderView(1).settings.position, -10);
    // The trackbar runs against the value: -10 puts the thumb at -1 + 10 = 9.
    EXPECT_EQ(f.pane->SliderView(1).trackbar.Position(), 9);
    // Memory at 0x904 holds 7, so a "7" here would mean that the refresh setting was ignored.
    EXPECT_EQ(f.pane->SliderView(2).valueText, "0");
    EXPECT_EQ(f.pane->BooleanView(1).buttonText, "ON");
    // The host read is wrapped in a watch item (lists 2 to 4 wrapped the reads on OK).
    const Lines& log = f.host.log->Lines();
    // The range is registered and the views are told before the data is read. The number in the
    // list's name depends on how many lists were made earlier, so another configured column in
    // this test would change the expected text.
    EXPECT_EQ(Lines(log.begin(), log.begin() + 3),
              (Lines{"list5.Add(0x900,2)", "data.reg.Register(pane,[0x900:2])",
                     "data.reg.NotifyViews(pane)"}));
    EXPECT_NE(std::find(log.begin(), log.end(), "data.Read(0x900,2)"), log.end());
    // The observer hears of slider 1's value, trackbar and tool tip, and boolean 1's button.
    EXPECT_NE(std::find(f.observer.changes.begin(), f.observer.changes.end(),
                        ColumnChange{ColumnKind::Slider, 1,
                                     shown::kValueText | shown::kTrackbar | shown::kToolTips}),
              f.observer.changes.end());
    // Searches for the two flags by mask, since other flags may be set in the same notice, whereas
    // slider 1's notice must match exactly.
    EXPECT_NE(std::find_if(f.observer.changes.begin(), f.observer.changes.end(),
                           [](const ColumnChange& c) {
                               return c.kind == ColumnKind::Boolean && c.number == 1 &&
                                      (c.fields & (shown::kButton | shown::kValueText)) ==
                                          (shown::kButton | shown::kValueText);
                           }),
              f.observer.changes.end());
}

// Remote transfers pass two gates, the connection and then the link's answer. Failing either gives
// 0 and moves no data.
TEST(ControlPaneRemote, TheLinkMustBeConnectedAndAnswerAndTransfersGoUnderItsLock) {
    FakeHostPane f(true);
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "flags", .size = boolean_code::kBit1, .mask = 0x10},
                       f.symbols);
    f.link.monitor.Poke(0x910, {0x0F, 0xF0});

    f.link.monitor.SetConnected(false);
    EXPECT_EQ(f.pane->WriteControlsRemote(0), 0);
    // A disconnected link isn't even asked, so the cheap connection test comes first.
    EXPECT_EQ(f.link.ensureCalls, 0);
    f.link.monitor.SetConnected(true);
    // The connection is up but the link refuses this one write. The click further down gets
    // through, so the refusal does not last.
    f.link.answers = {false};
    EXPECT_EQ(f.pane->WriteControlsRemote(0), 0);
    EXPECT_EQ(f.link.monitor.Transfers(), 0);

    f.pane->BooleanClicked(1, true);  // written over the host, then over the link (enabled)
    // The monitor held 0x0F, 0xF0. The boolean owns only bit 0x10, so the first byte becomes 0x0F
    // | 0x10 = 0x1F and the second stays as it was.
    EXPECT_EQ(f.link.monitor.Peek(0x910, 2), (std::vector<std::uint8_t>{0x1F, 0xF0}));
    // The click has already used the link, so the batch is measured as a difference from this
    // count.
    const int before = f.link.monitor.Transfers();
    f.host.log->Clear();
    EXPECT_EQ(f.pane->WriteControlsRemote(0), 2);
    EXPECT_EQ(f.link.monitor.Transfers() - before, 3);  // slider write, merge read and write
    // A merged bit needs a read followed by a write. Both must happen under the lock, or another
    // user of the link could change the byte in between and lose its change.
    EXPECT_EQ(f.link.monitor.UnlockedTransfers(), 0);
    EXPECT_EQ(f.link.monitor.Locks(), f.link.monitor.Unlocks());
    EXPECT_TRUE(f.Writes().empty());  // nothing went to the host

    // Reading back over the link.
    f.link.monitor.Poke(0x900, {0x9C, 0xFF});  // -100
    f.link.monitor.Poke(0x910, {0x00, 0x00});
    EXPECT_EQ(f.pane->ReadControlsRemote(), 2);
    EXPECT_EQ(f.pane->SliderView(1).valueText, "-100");
    EXPECT_EQ(f.pane->BooleanView(1).settings.state, 0u);
    f.link.monitor.SetConnected(false);
    EXPECT_EQ(f.pane->ReadControlsRemote(), 0);
}

// The transmit-on-change setting governs only what a single user action sends by itself. An
// explicit remote batch ignores it.
TEST(ControlPaneRemote, ASingleChangeGoesOverTheLinkOnlyWhenTransmitOnChangeIsOn) {
    FakeHostPane f(true);
    f.ConfigureBoolean(1, {.symbol = "flags", .size = boolean_code::kBit1, .mask = 0x10},
                       f.symbols);
    f.link.monitor.Poke(0x910, {0x0F, 0xF0});
    f.link.monitor.SetConnected(true);

    f.link.transmitOnChange = false;
    f.pane->BooleanClicked(1, true);
    EXPECT_EQ(f.link.monitor.Transfers(), 0);
    // The batch of the remote button still goes over the link.
    EXPECT_EQ(f.pane->WriteControlsRemote(0), 1);
    EXPECT_EQ(f.link.monitor.Peek(0x910, 2), (std::vector<std::uint8_t>{0x1F, 0xF0}));

    f.link.transmitOnChange = true;
    const int before = f.link.monitor.Transfers();
    f.pane->BooleanClicked(1, false);
    EXPECT_GT(f.link.monitor.Transfers(), before);
    // Switching off clears just the masked bit: 0x1F goes back to 0x0F and the neighbouring bits
    // survive.
    EXPECT_EQ(f.link.monitor.Peek(0x910, 2), (std::vector<std::uint8_t>{0x0F, 0xF0}));
}

// A command must match on three points: the column is configured, the identifier belongs to that
// column, and the command code is known. Anything else returns false.
TEST(ControlPaneCommands, SliderAndBooleanCommandsActOnlyOnTheirControl) {
    FakeHostPane f;
    f.ConfigureSlider(2, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureBoolean(4, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 9},
                       f.symbols);
    EXPECT_FALSE(f.pane->SliderCommand(2, 208, kCommandUpArrow));  // slider 1's identifier
    EXPECT_FALSE(f.pane->SliderCommand(1, 208, kCommandUpArrow));  // not configured
    EXPECT_FALSE(f.pane->SliderCommand(2, 216, 7));
    // The slider stands at 0, so the default page step of 5 gives 5, and the arrow step of 1 then
    // brings it down to 4.
    ASSERT_TRUE(f.pane->SliderCommand(2, 216, kCommandPageUp));
    EXPECT_EQ(f.Word(0x900), 5);
    ASSERT_TRUE(f.pane->SliderCommand(2, 216, kCommandDownArrow));
    EXPECT_EQ(f.Word(0x900), 4);

    // The identifier is right here but the command is not one a boolean knows. The next line has
    // it the other way round, with boolean 1's identifier.
    EXPECT_FALSE(f.pane->BooleanCommand(4, 347, 1));
    EXPECT_FALSE(f.pane->BooleanCommand(4, 344, kCommandOn));
    ASSERT_TRUE(f.pane->BooleanCommand(4, 347, kCommandOn));
    // On writes the configured true value 9 rather than 1, and off writes 0.
    EXPECT_EQ(f.host.data->Peek(0x920, 1)[0], 9);
    EXPECT_EQ(f.pane->BooleanView(4).buttonText, "ON");
    ASSERT_TRUE(f.pane->BooleanCommand(4, 347, kCommandOff));
    EXPECT_EQ(f.host.data->Peek(0x920, 1)[0], 0);
}

// With run-time changes on, a release starts a halt-and-run sequence. The method picks its first
// step: 255 for halt, write, run and 254 when a reset comes in between.
TEST(ControlPaneCommands, RunTimeChangesStartTheSequenceByMethod) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    auto copy = f.pane->SliderSheetCopies().at(0);
    copy.applyRunTimeChanges = 1;
    copy.runTimeMethod = kHaltWriteRun;
    f.pane->ApplySliderSheet({copy});
    EXPECT_TRUE(f.pane->AnyRunTimeChanges());
    // The setting alone is not what this test checks on the trackbar: the run-time look is
    // compared after this call, both when it is switched on and when it is switched off at the
    // end.
    f.pane->UpdateRunTimeIndication(true, false);
    EXPECT_TRUE(f.pane->SliderView(1).trackbar.RunTimeMode());
    f.pane->SliderMoved(1, -20);
    f.pane->SliderLeftButtonUp(1, true);
    // A second release without a new movement must not start the sequence again, so the list of
    // steps below holds a single 255.
    f.pane->SliderLeftButtonUp(1, true);
    EXPECT_EQ(f.steps, (std::vector<int>{255}));
    EXPECT_EQ(f.Word(0x900), 19);

    // Takes a fresh copy, because the slider has moved since the first one and applying the old
    // copy could bring back outdated settings.
    copy = f.pane->SliderSheetCopies().at(0);
    copy.runTimeMethod = kHaltResetWriteRun;
    f.pane->ApplySliderSheet({copy});
    f.pane->UpdateRunTimeIndication(true, false);
    f.pane->SliderMoved(1, -30);
    f.pane->SliderLeftButtonUp(1, true);
    EXPECT_EQ(f.steps, (std::vector<int>{255, 254}));

    // Returns how many controls had the setting, here just slider 1.
    EXPECT_EQ(f.pane->ClearRunTimeChanges(), 1);
    EXPECT_FALSE(f.pane->AnyRunTimeChanges());
    f.pane->UpdateRunTimeIndication(false, false);
    EXPECT_FALSE(f.pane->SliderView(1).trackbar.RunTimeMode());
}

// The observer's whole list is compared, so an extra notice fails as surely as a missing one.
// Changes from one action arrive as one entry with combined flags.
TEST(ControlPaneActions, ObserverHearsExactlyWhatChanged) {
    FakeHostPane f;
    f.ConfigureBoolean(2, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 3},
                       f.symbols);
    f.observer.changes.clear();
    f.pane->BooleanClicked(2, true);
    EXPECT_EQ(
        f.observer.changes,
        (std::vector<ColumnChange>{{ColumnKind::Boolean, 2, shown::kValueText | shown::kButton}}));
    f.observer.changes.clear();
    // Slider 5 was never configured, yet hovering over it still redraws its thumb and nothing
    // else.
    f.pane->SliderMouseMove(5, true, false);
    EXPECT_EQ(f.observer.changes,
              (std::vector<ColumnChange>{{ColumnKind::Slider, 5, shown::kThumb}}));

    // The enable check box: a change of state marks the configuration modified.
    f.observer.changes.clear();
    // The counter may already have moved, so only the difference is judged. Two identical clicks
    // may add just 1, because the second changes no state.
    const int modifiedBefore = f.modified;
    f.pane->EnableCheckClicked(ColumnKind::Slider, 6, true);
    f.pane->EnableCheckClicked(ColumnKind::Slider, 6, true);
    EXPECT_EQ(f.modified, modifiedBefore + 1);
    EXPECT_EQ(
        f.observer.changes,
        (std::vector<ColumnChange>{{ColumnKind::Slider, 6, shown::kEnabled | shown::kThumb}}));
    // A disabled boolean's button cannot be pressed.
    f.pane->BooleanClicked(7, true);
    EXPECT_EQ(f.pane->BooleanView(7).settings.state, 0u);
}

// Column clicks ask for a property sheet, and a click on the pane itself with number 0 asks for
// the reset menu. Both are requests to the observer, so no window is needed.
TEST(ControlPaneActions, RightClicksOpenSheetsOrTheResetMenuAndMessagesAreAnswered) {
    FakeHostPane f;
    f.pane->EnableCheckClicked(ColumnKind::Boolean, 3, true);
    f.pane->SliderRightButtonUp(4);
    // 346 is the identifier of boolean 3, so the notification and the pane click on 3 lead to the
    // same sheet and it is listed twice.
    f.pane->OnControlNotification(kBooleanConfigure, 346);
    f.pane->PaneRightClick(3);
    f.pane->PaneRightClick(0);
    // From here on the same clicks must leave no trace: the list of sheets stays at three and the
    // menu count at one.
    f.pane->SetConfigurationAllowed(false);
    f.pane->SliderRightButtonUp(4);
    f.pane->PaneRightClick(3);
    using Sheets = std::vector<std::pair<ColumnKind, std::uint32_t>>;
    EXPECT_EQ(
        f.observer.sheets,
        (Sheets{{ColumnKind::Slider, 4}, {ColumnKind::Boolean, 3}, {ColumnKind::Boolean, 3}}));
    EXPECT_EQ(f.observer.resetMenus, 1);

    f.pane->OnPaneMessage(kPaneRepaint);
    EXPECT_EQ(f.observer.repaints, 1);
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    f.symbols.table.erase("speed");
    f.pane->OnPaneMessage(kPaneSymbolsLoaded);
    f.pane->OnPaneMessage(kPaneTargetReset);
    // The repaint request is handled as a repaint and doesn't appear among the forwarded messages;
    // the other two do, in the order received.
    EXPECT_EQ(f.observer.forwarded, (std::vector<std::uint32_t>{0x34FD, 0x34FF}));
    // Two pane messages arrive, but "speed" is reported once, since the column is already disabled
    // after the first finding.
    EXPECT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_EQ(f.pane->SliderView(1).settings.enabled, 0u);
}

// The two selective resets complement each other. Whatever is cleared, the column keeps its number
// and identifier, because commands and notifications find it by them.
TEST(ControlPaneActions, ResetsKeepNumbersAndFollowTheEnableBoxes) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    f.ConfigureSlider(2, {.symbol = "gain"}, f.symbols);
    // Unticking the box leaves the slider configured. It loses its settings only when the reset
    // for disabled columns runs.
    f.pane->EnableCheckClicked(ColumnKind::Slider, 2, false);
    f.ConfigureBoolean(5, {.symbol = "mode", .size = boolean_code::kBits8}, f.symbols);

    f.pane->ResetControls(ResetWhich::DisabledOnly);
    EXPECT_EQ(f.pane->SliderView(1).settings.configured, 1u);
    EXPECT_EQ(f.pane->SliderView(2).settings.configured, 0u);
    EXPECT_EQ(f.pane->BooleanView(5).settings.configured, 1u);
    f.pane->ResetControls(ResetWhich::EnabledOnly);
    EXPECT_EQ(f.pane->SliderView(1).settings.configured, 0u);
    EXPECT_EQ(f.pane->BooleanView(5).settings.configured, 0u);
    EXPECT_EQ(f.pane->SliderView(1).settings.controlId, 208u);
    EXPECT_EQ(f.pane->BooleanView(5).settings.number, 5u);
    EXPECT_EQ(f.pane->SliderView(1).valueText, "0");
}

// Sheet copies must offer steps that fit the slider's range, whatever was stored. An arrow step
// beyond the range falls back to 1, and a page step is held to half the range.
TEST(ControlPaneSheets, WorkingCopiesGetTheirIncrementsWithinTheRange) {
    FakeHostPane f;
    struct Case {
        std::int64_t lower, upper;
        std::uint16_t arrow, page;
        std::uint16_t wantArrow, wantPage;
    };
    // In the last case the range is 100, so a page step of 80 is cut to 100 / 2 = 50 while the
    // arrow step 7 stays. A stored 0 means no choice was made and gives the trackbar's own sizes,
    // cut the same way: range 4 turns 5 into 2.
    const Case cases[] = {
        {-100, 100, 0, 0, 1, 5},  // the trackbar's line and page size
        {0, 4, 0, 0, 1, 2},       // page size 5 beyond half the range
        {0, 10, 20, 3, 1, 3},     // an arrow step beyond the range
        {0, 100, 7, 80, 7, 50},
    };
    for (const Case& c : cases) {
        f.ConfigureSlider(1, {.symbol = "speed", .lower = c.lower, .upper = c.upper}, f.symbols);
        auto copy = f.pane->SliderSheetCopies().at(0);
        copy.arrowIncrement = c.arrow;
        copy.pageIncrement = c.page;
        f.pane->ApplySliderSheet({copy});
        if (c.arrow == 0) {
            // ConfigureTrackbar used the defaults 1 and 5.
            EXPECT_EQ(f.pane->SliderView(1).trackbar.LineSize(), 1);
        }
        // Asks for copies again, because the corrected steps are judged in the copies a sheet
        // would work on, not in the values just handed in.
        const auto again = f.pane->SliderSheetCopies().at(0);
        EXPECT_EQ(again.arrowIncrement, c.wantArrow) << c.upper;
        EXPECT_EQ(again.pageIncrement, c.wantPage) << c.upper;
    }
    // Only enabled columns get a page.
    f.pane->EnableCheckClicked(ColumnKind::Slider, 1, false);
    EXPECT_TRUE(f.pane->SliderSheetCopies().empty());
}

// The list takes only configured columns, and slider 3 comes before boolean 2 despite its higher
// number.
TEST(ControlPaneState, TheListOfConfiguredControlsTakesSlidersThenBooleansUpToThirtyTwo) {
    FakeHostPane f;
    const std::string longName = "a_rather_long_symbol_name_that_is_cut_here";
    f.symbols.Add(longName, 0x950, 2);
    f.ConfigureSlider(3, {.symbol = longName}, f.symbols);
    f.ConfigureBoolean(2, {.symbol = "mode", .size = boolean_code::kBits8}, f.symbols);
    f.pane->EnableCheckClicked(ColumnKind::Slider, 5, true);  // enabled, not configured
    std::vector<ConfiguredControl> list;
    f.pane->ListConfiguredControls(list);
    ASSERT_EQ(list.size(), 2u);
    // Names longer than 31 characters are cut, so the entry can't be used to look up a long symbol
    // again.
    EXPECT_EQ(list[0].symbolName, longName.substr(0, 31));
    EXPECT_EQ(list[0].caption, "Slider 3");
    EXPECT_EQ(support::LoadText(list[0].captionTextId), "Slider 3");
    EXPECT_EQ(list[0].type, 1u);
    EXPECT_EQ(list[0].controlId, 225u);
    EXPECT_EQ(list[0].number, 3u);
    EXPECT_EQ(list[1].symbolName, "mode");
    EXPECT_EQ(list[1].caption, "Boolean 2");
    EXPECT_EQ(list[1].type, 2u);
    EXPECT_EQ(list[1].controlId, 345u);

    // The caller's existing entries stay and count towards the limit. With 31 taken there is room
    // for one more: the slider gets it and the boolean is dropped.
    std::vector<ConfiguredControl> almostFull(31);
    f.pane->ListConfiguredControls(almostFull);
    EXPECT_EQ(almostFull.size(), 32u);
    EXPECT_EQ(almostFull.back().type, 1u);
}

// Configuring through the fixture leaves the pane unmodified, so the flag seen after the click
// belongs to the click. A successful save clears it.
TEST(ControlPaneState, ClicksMarkThePaneModifiedUntilItIsSaved) {
    FakeHostPane f;
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8}, f.symbols);
    EXPECT_FALSE(f.pane->IsModified());
    f.pane->BooleanClicked(1, true);
    EXPECT_TRUE(f.pane->IsModified());
    config::ConfigFile file(f.messages);
    const fakes::TestFolder folder;
    ASSERT_TRUE(f.pane->SaveControls(file, folder.Path("modified.vimo")));
    EXPECT_FALSE(f.pane->IsModified());
}

// Loading does more than fill the display, since it also writes the values to the target. The
// second pane has its own host memory, so what is found there was put there by the load.
TEST(ControlPaneFiles, APanelRoundTripsAndIsWrittenToTheTargetAfterLoading) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("roundtrip.vimo");
    {
        FakeHostPane f;
        f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
        f.ConfigureSlider(2,
                          {.symbol = "",
                           .address = 0x940,
                           .size = slider_code::kBits8,
                           .range = slider_code::kUnsigned,
                           .lower = 0,
                           .upper = 255},
                          f.symbols);
        f.ConfigureBoolean(
            3, {.symbol = "", .address = 0x944, .size = boolean_code::kBit1, .mask = 0x8},
            f.symbols);
        f.pane->SliderMoved(1, 24);  // value -25
        // For the unsigned range 0 to 255 the thumb again runs against the value: 255 - 55 = 200.
        f.pane->SliderMoved(2, 55);  // value 200
        f.pane->BooleanClicked(3, true);
        config::ConfigFile file(f.messages);
        ASSERT_TRUE(f.pane->SaveControls(file, path));
    }
    FakeHostPane g;
    // Bit 0 is set beforehand to show that the load merges the boolean's bit 0x8 instead of
    // overwriting the byte: 0x01 | 0x08 = 0x09.
    g.host.data->Poke(0x944, {0x01});
    config::ConfigFile file(g.messages);
    ASSERT_TRUE(g.pane->LoadControls(file, path));
    EXPECT_TRUE(g.messages.Messages().empty());
    const Slider one = g.pane->SliderView(1);
    EXPECT_EQ(one.settings.symbolName, "speed");
    EXPECT_EQ(one.valueText, "-25");
    EXPECT_EQ(one.trackbar.Position(), 24);
    EXPECT_EQ(one.settings.binding.startAddress, 0x900u);
    EXPECT_EQ(one.settings.maxValue, 100);
    EXPECT_EQ(g.pane->SliderView(2).valueText, "200");
    EXPECT_EQ(g.pane->BooleanView(3).buttonText, "ON");
    // The batch after loading must not count as a user change, or a freshly opened panel would ask
    // to be saved.
    EXPECT_FALSE(g.pane->IsModified());
    // Written to the target: the symbol, the absolute address and the merged bit.
    EXPECT_EQ(g.Word(0x900), static_cast<std::uint16_t>(-25));
    EXPECT_EQ(g.host.data->Peek(0x940, 1)[0], 200);
    EXPECT_EQ(g.host.data->Peek(0x944, 1)[0], 0x09);
}

// Damage in one record stays with its control. The load as a whole still succeeds and the other
// columns keep what the file says.
TEST(ControlPaneFiles, ABadRecordResetsItsControlAndTheColumnKeepsItsOwnIdentity) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("bad.vimo");
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed"}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8}, f.symbols);
    config::ConfigFile file(f.messages);
    ASSERT_TRUE(f.pane->SaveControls(file, path));
    {
        // Slider 1's identifier and number overwritten; boolean 1's record cut short by
        // pointing its directory entry past the end of the file.
        auto opened = config::OpenPanelFile(path, config::OpenMode::kReadWrite);
        ASSERT_TRUE(opened.ok());
        auto& access = *opened.value();
        const std::uint64_t slider1 = config::kFirstRecordOffset;
        // Eight bytes cover the identifier and the number, so the symbol name behind them stays
        // intact and can still be loaded.
        const std::uint8_t junk[8] = {0x77, 0, 0, 0, 0, 0, 0, 0};
        access.WriteAt(slider1, junk);
        // Skips the header and nine directory entries to reach the entry of boolean 1. The block
        // around this closes the file before it is loaded again.
        const std::uint64_t booleanEntry = config::kHeaderSize + 9 * config::kEntrySize;
        const std::uint8_t farAway[8] = {0, 0, 0, 0x10, 0, 0, 0, 0};
        access.WriteAt(booleanEntry + 16, farAway);
    }
    FakeHostPane g;
    config::ConfigFile again(g.messages);
    EXPECT_TRUE(g.pane->LoadControls(again, path));
    // The column's own identity wins over the stored one, while the rest of the record, such as
    // "speed", is taken from the file.
    EXPECT_EQ(g.pane->SliderView(1).settings.number, 1u);
    EXPECT_EQ(g.pane->SliderView(1).settings.controlId, 208u);
    EXPECT_EQ(g.pane->SliderView(1).settings.symbolName, "speed");
    // An unreadable record leaves the control reset rather than half filled, and the reset column
    // still has its identifier.
    EXPECT_EQ(g.pane->BooleanView(1).settings.configured, 0u);
    EXPECT_EQ(g.pane->BooleanView(1).settings.controlId, 344u);
}

// The worker deals in translated addresses, so the list and the blocks that come back must use the
// same ones. "far" at 0xA0000810 becomes 0x810 + 0x200 = 0xA10, while "mode" keeps 0x920.
TEST(ControlPaneRealtime, ReadListAndBlocksUseTranslatedAddressesSlidersFirst) {
    FakeHostPane f;
    // Segment-mapped addresses outside region A are served by the upper region (+0x200).
    f.host.MakeSegmented(0x800, 0x400, 0xC00, 0xFFF, 0x100, 0x200);
    f.symbols.Add("far", 0xA0000810, 2);
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 5},
                       f.symbols);
    f.ConfigureSlider(2, {.symbol = "far", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureSlider(3, {.symbol = "gain"}, f.symbols);
    auto copies = f.pane->SliderSheetCopies();
    copies[1].allowRefresh = 0;  // slider 3
    f.pane->ApplySliderSheet({copies[1]});
    ASSERT_GE(f.pane->WriteControlsHost(0), 1);  // the batch notes the translations

    const std::vector<host::MemoryItem> blocks = f.pane->RealtimeReadList();
    // The boolean was configured first but comes last. Slider 3 is missing because it refuses
    // refresh.
    EXPECT_EQ(blocks, (std::vector<host::MemoryItem>{{0xA10, 2}, {0x920, 1}}));

    const std::vector<host::RealtimeBlock> received{{0xA10, {0xFB, 0xFF}}, {0x920, {0x05}}};
    // -1 addresses every control, while an identifier limits the update to one. The bytes 0xFB,
    // 0xFF form 0xFFFB, shown as -5.
    EXPECT_EQ(f.pane->ApplyRealtimeBlocks(-1, received), 2);
    EXPECT_EQ(f.pane->SliderView(2).valueText, "-5");
    EXPECT_EQ(f.pane->BooleanView(1).buttonText, "ON");
    // Only the control with the identifier given.
    const std::vector<host::RealtimeBlock> next{{0xA10, {0x07, 0x00}}, {0x920, {0x00}}};
    EXPECT_EQ(f.pane->ApplyRealtimeBlocks(344, next), 1);
    // The block for 0xA10 carried 7, but 344 names boolean 1, so the slider keeps -5.
    EXPECT_EQ(f.pane->SliderView(2).valueText, "-5");
    EXPECT_EQ(f.pane->BooleanView(1).buttonText, "OFF");
}

// Each step: what the user does after the read list was taken, then the blocks arrive.
TEST(ControlPaneRealtime, AReadShowsValuesWithoutWritingAndLeavesTheValueUnderTheUsersHand) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 5},
                       f.symbols);
    ASSERT_EQ(f.pane->WriteControlsHost(0), 2);
    const std::size_t writes = f.Writes().size();
    // The program holds speed 7 and mode 5 (ON) at every read.
    const std::vector<host::RealtimeBlock> program{{0x900, {0x07, 0x00}}, {0x920, {0x05}}};

    // The field "applied" is the number of blocks the pane should accept, and the last two are the
    // texts expected afterwards.
    struct Step {
        const char* what;
        std::function<void()> act;
        int applied;
        const char* slider;
        const char* boolean;
    };
    // The steps build on one another and can't be reordered: the thumb grabbed in the second is
    // still held in the third and fourth. After the release, the -10 survives one more round and
    // the program's 7 returns in the next.
    const Step steps[] = {
        {"nothing", [] {}, 2, "7", "ON"},
        {"the thumb grabbed", [&] { f.pane->SliderMouseMove(1, true, true); }, 1, "7", "ON"},
        {"dragged while held", [&] { f.pane->SliderMoved(1, 9); }, 1, "-10", "ON"},
        {"still held", [] {}, 1, "-10", "ON"},
        {"released", [&] { f.pane->SliderLeftButtonUp(1, true); }, 1, "-10", "ON"},
        {"after the release", [] {}, 2, "7", "ON"},
        {"key moves it",
         [&] {
             f.pane->SliderMoved(1, 19);
             f.pane->SliderKeyUp(1, SliderKey::Up);
         },
         1, "-20", "ON"},
        {"button clicked", [&] { f.pane->BooleanClicked(1, false); }, 1, "7", "OFF"},
        {"after the click", [] {}, 2, "7", "ON"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taking the list marks the start of a round, so it must come before the user's action.
        // Both controls are listed even while the thumb is held; the choice is made when the
        // blocks arrive.
        ASSERT_EQ(f.pane->RealtimeReadList().size(), 2u);
        step.act();
        // Counted after the action and before the blocks, so that the user's own write is not
        // blamed on the read.
        const std::size_t userWrites = f.Writes().size();
        EXPECT_EQ(f.pane->ApplyRealtimeBlocks(-1, program), step.applied);
        EXPECT_EQ(f.Writes().size(), userWrites) << "a read writes nothing";
        EXPECT_EQ(f.pane->SliderView(1).valueText, step.slider);
        EXPECT_EQ(f.pane->BooleanView(1).buttonText, step.boolean);
    }
    // Grabbing and dragging write nothing, so the whole run adds just three writes.
    EXPECT_EQ(f.Writes().size(), writes + 3) << "the user's release, key and click";
}

// Runs both sides at once to exercise the pane's sharing between threads. The shown values depend
// on timing, so the test asks only that blocks get applied and that both threads finish.
TEST(ControlPaneRealtime, TheWorkerAppliesBlocksWhileTheInterfaceThreadWorks) {
    FakeHostPane f;
    f.ConfigureSlider(1, {.symbol = "speed", .lower = -100, .upper = 100}, f.symbols);
    f.ConfigureBoolean(1, {.symbol = "mode", .size = boolean_code::kBits8, .trueValue = 5},
                       f.symbols);
    ASSERT_EQ(f.pane->WriteControlsHost(0), 2);
    std::atomic<bool> stop{false};
    std::promise<void> firstApplied;
    std::future<void> applied = firstApplied.get_future();
    std::thread worker([&] {
        const std::vector<host::RealtimeBlock> blocks{{0x900, {0x03, 0x00}}, {0x920, {0x05}}};
        // A promise may be fulfilled only once and a second set_value would throw, so the flag
        // remembers that it was done.
        bool told = false;
        while (!stop) {
            // The flag is tested last in the condition, so the worker goes on applying blocks
            // after its first success and keeps competing with the loop below.
            if (!f.pane->RealtimeReadList().empty() &&
                f.pane->ApplyRealtimeBlocks(-1, blocks) > 0 && !told) {
                firstApplied.set_value();
                told = true;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        f.pane->BooleanClicked(1, i % 2 == 0);
        f.pane->SliderMoved(1, -(i % 50));
        // 208 is slider 1, the same control that the worker is updating.
        f.pane->WriteControlsHost(208);
    }
    // A worker that never applies a block fails the test at the deadline instead of hanging it;
    // the deadline only bounds the wait and is far beyond what a working pane needs.
    const bool appliedInTime =
        applied.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The flag must be set before the join, or the worker's loop would not end. The join comes
    // before the verdict, so the thread no longer uses the fixture when the test leaves.
    stop = true;
    worker.join();
    EXPECT_TRUE(appliedInTime) << "the worker applied no block within 60 s";
}

}  // namespace
}  // namespace vimo::controls
