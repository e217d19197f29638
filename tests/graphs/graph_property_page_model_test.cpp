/*
 * Drives the property page model as a dialog would: it opens a page on one graph's settings, types
 * into fields or picks symbols, then checks the settings, the controls, the focus and the messages
 * that result. The fixture owns a rig with a simulated target, the symbols taken from its
 * catalogue, and a scheduler that moves only when a test advances it. A test first picks its tool
 * and program, then opens the page, then queues an answer for a question it expects, since the
 * page asks while the call is running. Messages gather in the rig until cleared, so loops that
 * keep one rig clear them before each row.
 */
#include "vimo/graphs/graph_property_page_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view_pane_fixture.h"
#include "vimo/backends/common/program_image.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/stepped_scheduler.h"
#include "vimo/support/strings.h"
#include "vimo/target/page_symbol_tree.h"

namespace vimo::graphs {
namespace {

using backends::sim::DebugToolKind;
using target::PageField;
using target::PageOutcome;

// Matches the name "Graph 1" that Open passes to the page, so the two must change together. Some
// messages use a caption from the text table instead, and those tests compare with Text().
constexpr const char* kCaption = "Graph Properties - Graph 1";

// Expected messages are loaded by id, so a change of wording does not break the tests, while a
// message with the wrong id still does.
std::string Text(int id) {
    return support::LoadText(id);
}

// A program with a 16-bit array of 10 elements, which the demo program lacks.

backends::common::ProgramImage TenElementProgram() {
    // One dimension of 10 two-byte integers, so the valid indexes are 0 to 9 and a count of 11 is
    // the smallest that goes too far.
    backends::common::ImageBuilder b("ten", 0x1000, 2);
    b.Global("readings", backends::common::ArrayType(
                             backends::common::ScalarType(host::type_code::kInt, 2), {10}));
    return b.Build();
}

class GraphPage : public ::testing::Test {
  protected:
    void SetUp() override { UseTarget(DebugToolKind::Simulator); }

    // Rebuilds the whole target. SetUp has already built a simulator, so a test calling this
    // throws away that rig with its recorded messages and any open page. Pages must therefore be
    // opened afterwards.
    void UseTarget(DebugToolKind tool,
                   std::optional<backends::common::ProgramImage> program = std::nullopt) {
        // The page goes first, because its context holds pointers to the symbols and to the rig's
        // message service. Both are about to be replaced.
        page.reset();
        backends::sim::SimulatorConfig config;
        config.debugTool = tool;
        config.program = std::move(program);
        // The symbols were built from the old rig's catalogue, so they are dropped before that rig
        // is destroyed and built anew from the next one.
        symbols.reset();
        rig = std::make_unique<testing::ViewPaneRig>(std::move(config));
        symbols.emplace(rig->catalogue);
    }

    // Replaces any page that is still open. The new page is fully constructed before the
    // assignment destroys the old one, so for a moment both exist and share pageScheduler. The
    // returned reference lasts until the next Open or UseTarget.
    GraphPropertyPageModel& Open(const GraphSettings& settings) {
        GraphPageContext context;
        context.site = rig->site;
        context.symbols = &*symbols;
        context.messages = &rig->messages;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(FetchDataMemory(rig->Host(), context.dataMemory));
        context.scheduler = &pageScheduler;
        page = std::make_unique<GraphPropertyPageModel>(settings, "Graph 1", std::move(context));
        return *page;
    }

    // A new graph 1 in symbol mode (or absolute mode), not configured.
    static GraphSettings Fresh(std::uint32_t addressMode = kAddressBySymbol) {
        GraphSettings s = GraphSettings::Defaults(1);
        s.enabled = 1;
        s.addressMode = addressMode;
        return s;
    }

    // Picks a tree item by its full name, such as "wave_table[54]", taking the first match in tree
    // order. SelectSymbol may ask a question at once, so its answer has to be queued before this
    // call.
    void Select(const std::string& name) {
        const target::SymbolTreeItem* found = nullptr;
        page->Tree().ForEach([&](const target::SymbolTreeItem& item) {
            if (found == nullptr && target::FullNameOf(item) == name) {
                found = &item;
            }
        });
        // A fatal failure here leaves only this helper, and the test body carries on with nothing
        // selected. The name is printed to explain the failures that follow.
        ASSERT_NE(found, nullptr) << name;
        page->SelectSymbol(found);
    }

    // Returns the texts in the order they were recorded since the last Clear or since the rig was
    // built. Comparing the whole vector also proves that no second message appeared.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : rig->messages.Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    // Members are destroyed in reverse order: page, symbols, rig, then this scheduler. That way
    // the page can still reach everything its context points to while it is being destroyed,
    // including the scheduler on which it stops its timers.
    support::SteppedScheduler pageScheduler;
    std::unique_ptr<testing::ViewPaneRig> rig;
    std::optional<target::CataloguePageSymbols> symbols;
    std::unique_ptr<GraphPropertyPageModel> page;
};

// ---- the edge cases -------------------------------------------------------------------------

TEST_F(GraphPage, OkClampsTheHistoryTo8000AndRefusesZero) {
    // Too large and too small are treated differently. "9000" is accepted and lowered to 8000,
    // while "0" keeps the page open and leaves the stored 256 as it was.
    struct Case {
        const char* typed;
        PageOutcome outcome;
        std::uint16_t stored;
    };
    for (const Case c :
         {Case{"9000", PageOutcome::kAccepted, 8000}, Case{"0", PageOutcome::kStay, 256}}) {
        SCOPED_TRACE(c.typed);
        rig->messages.Clear();
        Open(rig->Streaming(1, "setpoint", StreamingKind::SimulatorRealtimeUpdate));
        page->SetHistoryText(c.typed);
        const target::PageApplyResult result = page->Apply();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(page->Settings().historyLength, c.stored);
        // Holds for both rows: the sample count is the streaming limit even when the history is
        // refused.
        EXPECT_EQ(page->Settings().sampleCount, kStreamingPointLimit);
        if (c.outcome == PageOutcome::kStay) {
            EXPECT_EQ(result.focus, PageField::kHistoryLength);
            // ASSERT protects the next line, which indexes the first message and would read past
            // the end of an empty list.
            ASSERT_EQ(Shown(), std::vector{Text(graph_page_text::kHistoryInvalid)});
            EXPECT_EQ(rig->messages.Messages()[0].caption, kCaption);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
}

TEST_F(GraphPage, HistoryKeyChecksAgainstTheCountShown) {
    // The history must be a number, at least the count shown and at most 8000. So 100 against 200
    // fails, 200 against 200 passes, 8001 is over the limit and "12a" is no number. Unlike Apply,
    // which lowers 9000 to 8000, the key refuses a value that is too large.
    struct Case {
        const char* history;
        const char* count;
        bool valid;
    };
    for (const Case c : {Case{"100", "200", false}, Case{"200", "200", true},
                         Case{"8001", "1", false}, Case{"12a", "1", false}}) {
        SCOPED_TRACE(std::string(c.history) + " / " + c.count);
        rig->messages.Clear();
        Open(rig->Streaming(1, "samples", StreamingKind::SimulatorRealtimeUpdate));
        page->SetCountText(c.count);
        page->SetHistoryText(c.history);
        EXPECT_EQ(page->HistoryKey(true),
                  c.valid ? target::FocusMove::kNext : target::FocusMove::kStay);
        EXPECT_EQ(Shown().size(), c.valid ? 0u : 1u);
    }
    // A saved streaming graph's stored count (8000) is no lower bound.
    rig->messages.Clear();
    // If the stored 8000 were the lower bound, a history of 300 would be refused. Only the typed
    // count of 1 matters, so 300 passes without a message.
    GraphSettings saved = rig->Streaming(1, "setpoint", StreamingKind::SimulatorRealtimeUpdate);
    saved.sampleCount = kStreamingPointLimit;
    saved.firstIndex = 0;
    saved.lastIndex = 0;
    Open(saved);
    page->SetCountText("1");
    page->SetHistoryText("300");
    EXPECT_EQ(page->HistoryKey(true), target::FocusMove::kNext);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GraphPage, AnEmptyAbsoluteAddressIsNamedOnOk) {
    // The count is filled in so that the address is the only thing missing, and the message and
    // focus can only be about that.
    Open(Fresh(kAddressAbsolute));
    page->SetAddressText("");
    page->SetCountText("4");
    const target::PageApplyResult result = page->Apply();
    EXPECT_EQ(result.outcome, PageOutcome::kStay);
    EXPECT_EQ(result.focus, PageField::kAddress);
    ASSERT_EQ(Shown(), std::vector{Text(graph_page_text::kNoAbsoluteAddress)});
    EXPECT_EQ(rig->messages.Messages()[0].caption, kCaption);
    // The box offers Cancel too. With no answer queued the page stays open here, whereas the
    // queued IDCANCEL in ACountBeyondTheArrayIsRefused closes it.
    EXPECT_EQ(rig->messages.Messages()[0].style, support::MB_OKCANCEL);
}

TEST_F(GraphPage, ACountBeyondTheArrayIsRefused) {
    UseTarget(DebugToolKind::Simulator, TenElementProgram());
    Open(Fresh());
    Select("readings");
    // Selecting the array fills in its full length, so the test starts from a valid count and goes
    // one past it.
    EXPECT_EQ(page->CountText(), "10");
    page->SetCountText("11");
    // Cancel in answer to the refusal closes the page instead of returning to the field, and the
    // graph stays unconfigured.
    rig->messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kClosed);
    EXPECT_EQ(Shown(), std::vector{Text(graph_page_text::kExceedsArray)});
    EXPECT_EQ(page->Settings().standardConfigured, 0u);
}

TEST_F(GraphPage, AScalarForAStandardGraphIsAskedFor) {
    // A scalar can serve a standard graph only as an array of one value, and the user decides. Yes
    // marks it as a scalar source with count 1, which Apply then accepts; No leaves the symbol
    // name empty.
    for (const support::MessageAnswer answer : {support::IDYES, support::IDNO}) {
        SCOPED_TRACE(answer);
        rig->messages.Clear();
        Open(Fresh());
        // Queued before Select, because the question is asked inside SelectSymbol and not on OK.
        rig->messages.QueueAnswer(answer);
        Select("setpoint");
        ASSERT_EQ(Shown(), std::vector{Text(graph_page_text::kNotAnArray)});
        // This question takes its caption from the text table, not the one naming the graph that
        // most checks here compare with kCaption.
        EXPECT_EQ(rig->messages.Messages()[0].caption, Text(graph_page_text::kCaption));
        EXPECT_EQ(rig->messages.Messages()[0].style, support::MB_YESNO);
        if (answer == support::IDNO) {
            EXPECT_EQ(page->Settings().symbolName, "");
            EXPECT_EQ(page->Settings().scalarSource, 0u);
            continue;
        }
        EXPECT_EQ(page->Settings().scalarSource, 1u);
        EXPECT_EQ(page->CountText(), "1");
        ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
        EXPECT_EQ(page->Settings().symbolName, "setpoint");
        EXPECT_EQ(page->Settings().sampleCount, 1u);
        EXPECT_EQ(page->Settings().standardConfigured, 1u);
    }
}

TEST_F(GraphPage, TailPointerBeforeAValidArrayReturnsToArray) {
    GraphSettings s = Fresh();
    // Circular mode with no array chosen yet. The tail pointer cannot be picked before the array
    // is valid, so the combo goes back to the array, the slot stays circular and the focus moves
    // to the first index.
    s.circularMode = 1;
    Open(s);
    EXPECT_EQ(page->ChooseResource(kResourceTailPointer), PageField::kFirstIndex);
    EXPECT_EQ(page->ResourceCombo().SelectedCode(), kResourceArray);
    EXPECT_EQ(page->CurrentSlot(), kCircularSlot);
    ASSERT_EQ(Shown(), std::vector{Text(graph_page_text::kSelectArray)});
    EXPECT_EQ(rig->messages.Messages()[0].caption, kCaption);
    EXPECT_EQ(rig->messages.Messages()[0].style, support::MB_OK);
}

TEST_F(GraphPage, WithTheSimulatorADataCaptureGraphOpensAsNone) {
    // Data capture does not work with the simulator, so opening the page turns the kind to None.
    // The capture box ends up unchecked and disabled, and only the simulator box can be used.
    GraphSettings s = rig->Streaming(1, "setpoint", StreamingKind::DataCapture);
    Open(s);
    EXPECT_EQ(page->Settings().streamingKind, StreamingKind::None);
    EXPECT_FALSE(page->DataCaptureBox().enabled);
    EXPECT_FALSE(page->RuntimeWatchBox().enabled);
    EXPECT_TRUE(page->SimulatorBox().enabled);
    EXPECT_FALSE(page->DataCaptureBox().checked);
    EXPECT_FALSE(page->HistoryEnabled());
    // Twice the 1000 ms after which delayed warnings appear, so a warning timer started by mistake
    // would have shown its message by now.
    pageScheduler.Advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(Shown().empty());
    // It is a one-value array now: its count is shown, and OK takes it.
    EXPECT_EQ(page->CountText(), "1");
    EXPECT_TRUE(page->CountEnabled());
    EXPECT_EQ(page->Apply().outcome, target::PageOutcome::kAccepted)
        << ::testing::PrintToString(Shown());
}

TEST_F(GraphPage, DelayedWarningsRunOnThePagesOwnScheduler) {
    // Each row pairs a tool and a streaming kind with the timer that Open must start and the text
    // it must show. UseTarget gives every row a new rig, so no messages are left over from the row
    // before.
    struct Case {
        DebugToolKind tool;
        StreamingKind kind;
        support::TimerId timer;
        int textId;
    };
    for (const Case c : {Case{DebugToolKind::Probe, StreamingKind::DataCapture,
                              kTimerCaptureWarning, graph_page_text::kNoCaptureEntries},
                         Case{DebugToolKind::Probe, StreamingKind::RuntimeWatch,
                              kTimerRuntimeWatchWarning, graph_page_text::kNoRuntimeWatchEntries},
                         Case{DebugToolKind::None, StreamingKind::SimulatorRealtimeUpdate,
                              kTimerToolWarning, kTextStreamingNotSupported}}) {
        SCOPED_TRACE(c.timer);
        UseTarget(c.tool);
        support::SteppedScheduler toolScheduler;
        Open(rig->Streaming(1, "setpoint", c.kind));
        EXPECT_TRUE(pageScheduler.IsRunning(c.timer));
        EXPECT_FALSE(toolScheduler.IsRunning(c.timer));
        // Pins the delay to 1000 ms: nothing at 999, the message one millisecond later. The timer
        // fires once and is no longer running afterwards.
        pageScheduler.Advance(std::chrono::milliseconds(999));
        EXPECT_TRUE(Shown().empty());
        pageScheduler.Advance(std::chrono::milliseconds(1));
        ASSERT_EQ(Shown(), std::vector{Text(c.textId)});
        EXPECT_EQ(rig->messages.Messages()[0].caption, Text(graph_page_text::kWarningCaption));
        EXPECT_FALSE(pageScheduler.IsRunning(c.timer));
    }
}

TEST_F(GraphPage, AProbeWithCaptureEntriesGivesNoWarning) {
    UseTarget(DebugToolKind::Probe);
    // The entries have to exist before Open, since the warning timer is already running when Open
    // returns if there are none. With an entry for setpoint the capture box is checked and no
    // timer starts.
    ASSERT_TRUE(rig->simulator.SetCaptureEntries({{"setpoint", 0}}).ok());
    Open(rig->Streaming(1, "setpoint", StreamingKind::DataCapture));
    EXPECT_TRUE(page->DataCaptureBox().checked);
    EXPECT_TRUE(page->DataCaptureBox().enabled);
    EXPECT_FALSE(page->SimulatorBox().enabled);
    EXPECT_TRUE(page->HistoryEnabled());
    EXPECT_FALSE(pageScheduler.IsRunning(kTimerCaptureWarning));
}

TEST_F(GraphPage, ClosingThePageStopsItsTimers) {
    UseTarget(DebugToolKind::Probe);
    Open(rig->Streaming(1, "setpoint", StreamingKind::DataCapture));
    // This target and kind start the capture warning on opening, as the delayed warning test
    // shows. pageScheduler outlives the page, so a timer left running could fire for a page that
    // is gone.
    page.reset();
    EXPECT_FALSE(pageScheduler.IsRunning(kTimerCaptureWarning));
}

// ---- the index rule -------------------------------------------------------------------------

TEST_F(GraphPage, IndexFieldsFollowTheSelectedRow) {
    // The count is last minus first plus one: 127 - 0 + 1 = 128 for samples, 2 - 0 + 1 = 3 for
    // grid. A single element such as wave_table[54] keeps its own index at both ends and counts as
    // 1.
    struct Case {
        const char* symbol;
        const char* first;
        const char* last;
        const char* count;
    };
    for (const Case c : {Case{"samples", "0", "127", "128"}, Case{"grid", "0", "2", "3"},
                         Case{"wave_table[54]", "54", "54", "1"}}) {
        SCOPED_TRACE(c.symbol);
        Open(Fresh());
        rig->messages.QueueAnswer(support::IDYES);  // an element is no array
        Select(c.symbol);
        EXPECT_EQ(page->FirstIndexText(), c.first);
        EXPECT_EQ(page->LastIndexText(), c.last);
        EXPECT_EQ(page->CountText(), c.count);
    }
}

TEST_F(GraphPage, ATypedCountEndsTheWindowAtTheRowOrBeyondIt) {
    // After typing, the last index is the larger of the typed count and the row's 128 elements:
    // 100 gives 128, 200 gives 200. The field takes the count itself, so it reads 128 where
    // selecting the row alone showed 127.
    struct Case {
        const char* count;
        const char* last;
    };
    for (const Case c : {Case{"100", "128"}, Case{"128", "128"}, Case{"200", "200"}}) {
        SCOPED_TRACE(c.count);
        Open(Fresh());
        Select("samples");
        page->SetCountText(c.count);
        EXPECT_EQ(page->FirstIndexText(), "0");
        EXPECT_EQ(page->LastIndexText(), c.last);
        EXPECT_EQ(page->CountText(), c.count);
    }
}

TEST_F(GraphPage, IndexFieldsAreClearedWhereTheSlotHasNone) {
    UseTarget(DebugToolKind::Probe);
    // A runtime watch graph has no index window, so the count is blank and disabled instead of
    // showing 1 for the scalar.
    Open(rig->Streaming(1, "setpoint", StreamingKind::RuntimeWatch));
    EXPECT_EQ(page->CountText(), "");
    EXPECT_FALSE(page->CountEnabled());
}

// ---- the address check ----------------------------------------------------------------------

TEST_F(GraphPage, AnAddressOutsideDataMemoryAsksOkOrCancel) {
    // 0x9000 lies above the range end 0x7FFF, so the page asks. OK keeps the address and returns
    // true, Cancel returns false.
    for (const support::MessageAnswer answer : {support::IDOK, support::IDCANCEL}) {
        rig->messages.Clear();
        Open(Fresh(kAddressAbsolute));
        EXPECT_EQ(page->RangeText(), "0x0000 - 0x7FFF");
        page->SetAddressText("0x9000");
        rig->messages.QueueAnswer(answer);
        EXPECT_EQ(page->LeaveAddressEdit(), answer == support::IDOK);
        ASSERT_EQ(Shown(), std::vector{Text(target::kTextAddressOutOfRange)});
        EXPECT_EQ(rig->messages.Messages()[0].caption, kCaption);
    }
    rig->messages.Clear();
    page->SetAddressText("0x100");
    // The result does not say whether the address is valid: 0x100 is in range, yet the call
    // returns false and asks nothing. The true seen above came from an OK to the question.
    EXPECT_FALSE(page->LeaveAddressEdit());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GraphPage, AnAbsoluteArrayBeyondDataMemoryIsRefused) {
    Open(Fresh(kAddressAbsolute));
    // From 0x7FF0 to 0x7FFF there are 16 addresses left. Sixteen elements of two bytes would need
    // 32 and run past the end, while four need only 8.
    page->SetAddressText("0x7FF0");
    page->SetCountText("16");
    EXPECT_EQ(page->IndexKey(true), target::FocusMove::kStay);
    EXPECT_EQ(Shown(), std::vector{Text(graph_page_text::kExceedsMemory)});
    rig->messages.Clear();
    page->SetCountText("4");
    EXPECT_EQ(page->IndexKey(true), target::FocusMove::kNext);
    EXPECT_EQ(page->FirstIndexText(), "0");
    // As with a typed count on a symbol, the last index shows the count itself, 4, and not 3.
    EXPECT_EQ(page->LastIndexText(), "4");
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Settings().absoluteAddress, 0x7FF0u);
    EXPECT_EQ(page->Settings().sampleCount, 4u);
    EXPECT_TRUE(Shown().empty());
}

// ---- lists ----------------------------------------------------------------------------------

TEST_F(GraphPage, FractionalScaleFollowsTheSize) {
    // The scale is the top bit of the chosen size: 1 << 7 for 8 bits, 1 << 15 for 16 and 1 << 31
    // for 32. A size of 64 bits gets the 16-bit scale, 0x8000.
    struct Case {
        std::uint32_t size;
        std::uint32_t scale;
    };
    for (const Case c : {Case{data_size::kBits8, 0x80}, Case{data_size::kBits16, 0x8000},
                         Case{data_size::kBits32, 0x80000000u}, Case{data_size::kBits64, 0x8000}}) {
        SCOPED_TRACE(c.size);
        GraphSettings s = Fresh(kAddressAbsolute);
        // Starts from 1, which no row expects, so a scale that was never updated is noticed.
        s.sources[kStandardSlot].fractionScale = 1;
        Open(s);
        page->ChooseDataSize(c.size);
        page->ChooseDisplayFormat(display_format::kFractional);
        EXPECT_EQ(page->Settings().sources[kStandardSlot].fractionScale, c.scale);
    }
}

TEST_F(GraphPage, FractionalIsOfferedForSignedOnly) {
    Open(Fresh(kAddressAbsolute));
    page->ChooseDisplayFormat(display_format::kFractional);
    EXPECT_TRUE(page->FormatCombo().Has(display_format::kFractional));
    // Going unsigned while fractional is selected removes the entry, so the selection has to move
    // to decimal. Going back to signed offers fractional again.
    page->ChooseDataRange(data_range::kUnsigned);
    EXPECT_FALSE(page->FormatCombo().Has(display_format::kFractional));
    EXPECT_EQ(page->FormatCombo().SelectedCode(), display_format::kDecimal);
    page->ChooseDataRange(data_range::kSigned);
    EXPECT_TRUE(page->FormatCombo().Has(display_format::kFractional));
}

TEST_F(GraphPage, SelectionCaptionNamesTheSlot) {
    struct Case {
        GraphSettings settings;
        bool tail;
        int textId;
    };
    // Built with both its array and its tail pointer, so unlike the unconfigured graph in the
    // earlier test it can switch to the tail slot, and ChooseResource returns kNone.
    GraphSettings circular = rig->Circular(1, "samples", "sample_tail", 128);
    const std::vector<Case> cases{
        {Fresh(), false, graph_page_text::kSelectedStandardArray},
        {rig->Streaming(1, "setpoint", StreamingKind::SimulatorRealtimeUpdate), false,
         graph_page_text::kSelectedSimulatorUpdate},
        {circular, false, graph_page_text::kSelectedCircularArray},
        {circular, true, graph_page_text::kSelectedTailPointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textId);
        Open(c.settings);
        if (c.tail) {
            ASSERT_EQ(page->ChooseResource(kResourceTailPointer), PageField::kNone);
        }
        EXPECT_EQ(page->SelectionCaption(), Text(c.textId));
    }
    // Data capture needs its own target, since the simulator would turn the kind to None and the
    // caption would name another slot.
    UseTarget(DebugToolKind::Probe);
    Open(rig->Streaming(1, "setpoint", StreamingKind::DataCapture));
    EXPECT_EQ(page->SelectionCaption(), Text(graph_page_text::kSelectedDataCapture));
}

// ---- OK -------------------------------------------------------------------------------------

TEST_F(GraphPage, OkConfiguresAStandardGraphAndTitlesIt) {
    Open(Fresh());
    Select("samples");
    // Half of the 128 elements of samples, so the stored 64 must come from the typed count and not
    // from the selected row.
    page->SetCountText("64");
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    const GraphSettings& s = page->Settings();
    EXPECT_EQ(s.standardConfigured, 1u);
    EXPECT_EQ(s.sampleCount, 64u);
    EXPECT_EQ(s.dataSize, data_size::kBits16);
    EXPECT_EQ(s.dataRange, data_range::kSigned);
    EXPECT_EQ(s.title, Text(kTextTitleSymbol) + " samples");
    EXPECT_EQ(s.sources[kStandardSlot].binding.startAddress, rig->AddressOf("samples"));
}

TEST_F(GraphPage, OkConfiguresBothHalvesOfACircularGraph) {
    GraphSettings s = rig->Circular(1, "samples", "sample_tail", 128);
    // Both flags are cleared first, so the ones found afterwards can only have been set by Apply.
    s.circular.configured = 0;
    s.circular.tailConfigured = 0;
    Open(s);
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Settings().circular.configured, 1u);
    EXPECT_EQ(page->Settings().circular.tailConfigured, 1u);
    EXPECT_EQ(page->Settings().standardConfigured, 0u);
}

TEST_F(GraphPage, OkRefusesACircularGraphWithoutItsTailPointer) {
    GraphSettings s = rig->Circular(1, "samples", "sample_tail", 128);
    // The array half is complete and only the tail's size is missing. Apply refuses the graph as a
    // whole, so the array half does not count as configured either.
    s.circular.tailDataSize = data_size::kNotSet;
    Open(s);
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kStay);
    EXPECT_EQ(Shown(), std::vector{Text(graph_page_text::kTailIncomplete)});
    EXPECT_EQ(page->Settings().circular.configured, 0u);
}

TEST_F(GraphPage, ADataCaptureGraphBySymbolTakesItsAddress) {
    UseTarget(DebugToolKind::Probe);
    GraphSettings s = Fresh();
    // Set beforehand so that the zeros checked below prove that Apply clears merging and separate
    // axes for a data capture graph.
    s.mergeMask = 0x4;
    s.separateAxes = 1;
    Open(s);
    // The kind is chosen before the symbol, because setpoint is a scalar and a standard graph
    // would ask about it. No answer is queued here.
    page->ChooseStreamingKind(StreamingKind::DataCapture, true);
    Select("setpoint");
    EXPECT_EQ(page->Settings().symbolName, "setpoint");
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    // The graph is addressed by symbol, yet Apply also writes the symbol's address to the absolute
    // address, so it equals the start address in the binding.
    EXPECT_EQ(page->Settings().absoluteAddress, rig->AddressOf("setpoint"));
    EXPECT_EQ(page->Settings().sources[kStandardSlot].binding.startAddress,
              rig->AddressOf("setpoint"));
    EXPECT_EQ(page->Settings().mergeMask, 0u);
    EXPECT_EQ(page->Settings().separateAxes, 0u);
    EXPECT_EQ(page->Settings().standardConfigured, 1u);
}

TEST_F(GraphPage, OkWithoutAChosenArrayPointsAtTheTree) {
    Open(Fresh());
    // Nothing was selected, so the focus goes to the symbol tree, where the missing choice has to
    // be made.
    const target::PageApplyResult result = page->Apply();
    EXPECT_EQ(result.outcome, PageOutcome::kStay);
    EXPECT_EQ(result.focus, PageField::kSymbolTree);
    EXPECT_EQ(Shown(), std::vector{Text(graph_page_text::kSelectArray)});
}

}  // namespace
}  // namespace vimo::graphs
