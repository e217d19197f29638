// The view pane's user actions, symbol checks, messages and panel files, on the simulated demo
// program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "view_pane_fixture.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/config/config_file.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/debug_tool.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

using testing::ViewPaneRig;

// Drives the view pane as its user and its host would: view changes, check boxes, resets, merge
// sheets, saving and loading, program and debug tool changes, resizing and run starts. Effects are
// read back from the pane's graphs, the rig's charts, the shown messages and the observer's lines.
// Those lines pile up, so a test that compares the whole list clears it before the step in
// question. The tests of panel files load into a second rig, which leaves the file as the only way
// for state to get across. ReadFileBytes gives an empty vector for a file that cannot be opened.
std::vector<char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the modes through GraphView, graph 1 first. Comparing all of them at once also catches a
// neighbour that was left hidden.
std::vector<std::uint8_t> ViewModes(DataViewPane& pane) {
    std::vector<std::uint8_t> modes;
    for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
        modes.push_back(pane.GraphView(n).settings.viewMode);
    }
    return modes;
}

// Configures all four graphs, so that a view test can pick any of them. The sources are of mixed
// kinds and lengths, with the ring buffer in graph 3.
void ConfigureFour(ViewPaneRig& f) {
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64), f.Standard(2, "wave_table", 32),
                             f.Circular(3, "samples", "sample_index", 128),
                             f.Standard(4, "samples", 128)});
}

TEST(DataViewPane, UncheckingAGraphInFullPageViewReturnsToTheTiles) {
    ViewPaneRig f;
    ConfigureFour(f);
    f.observer.Clear();
    f.pane->FullPageView(2);
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, kViewFullPage, 0, 0}));
    EXPECT_EQ(f.charts.Of(10001).menu.fullPageChecked, true);
    // The other graphs keep their mode 0 in a full page view, so graph 2 alone is reported.
    EXPECT_EQ(f.observer.Lines(), std::vector<std::string>{"changed 2 view"});
    // Entering the view may already have counted as a change, so the count for the unchecking
    // starts here.
    const int modifiedBefore = f.configModified;

    f.observer.Clear();
    f.pane->EnableBoxClicked(2, false);
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(f.pane->GraphView(2).settings.enabled, 0u);
    EXPECT_FALSE(f.charts.Of(10001).menu.fullPageChecked);
    // Unchecking changes two things, the enabled state and the view, but they are reported in one
    // line and as one modification.
    EXPECT_EQ(f.observer.Lines(), std::vector<std::string>{"changed 2 enabled view"});
    EXPECT_TRUE(f.pane->IsModified());
    EXPECT_EQ(f.configModified, modifiedBefore + 1);
    // A disabled graph enters no view.
    f.pane->FullPageView(2);
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(DataViewPane, AHalfPageViewHidesTheOtherGraphOfItsColumn) {
    ViewPaneRig f;
    ConfigureFour(f);
    f.pane->HalfPageView(3);
    // Graphs 1 and 3 share a column, as do 2 and 4, so a half page view of graph 3 hides graph 1
    // and leaves the modes of 2 and 4 at 0.
    EXPECT_EQ(ViewModes(*f.pane),
              (std::vector<std::uint8_t>{kViewHiddenBesideHalfPage, 0, kViewHalfPage, 0}));
    f.pane->FullPageView(4);  // from one view to another: through the tiles
    // Graph 1 was hidden by the view before. Without the way through the tiles it would keep that
    // mode here, and would still be missing after the next call.
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, kViewFullPage}));
    f.pane->FullPageView(4);  // the checked item goes back
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(DataViewPane, ResetDisabledGraphsResetsOnlyTheUncheckedOnes) {
    ViewPaneRig f;
    ConfigureFour(f);
    // Unchecked graphs keep their configuration; it is the reset command that drops it.
    f.pane->EnableBoxClicked(2, false);
    f.pane->EnableBoxClicked(4, false);
    EXPECT_TRUE(f.pane->ResetCommand(kCommandResetDisabledGraphs));
    for (const std::uint32_t n : {1u, 3u}) {
        EXPECT_TRUE(IsConfigured(f.pane->GraphView(n).settings)) << n;
        // Applying the sheet clears each chart once, so a count of 2 here would mean that the
        // reset reached an enabled graph.
        EXPECT_EQ(f.charts.Of(static_cast<std::int32_t>(kFirstChartId + n - 1)).clearCalls, 1)
            << "by the sheet only";
    }
    for (const std::uint32_t n : {2u, 4u}) {
        const GraphControl graph = f.pane->GraphView(n);
        EXPECT_FALSE(IsConfigured(graph.settings)) << n;
        EXPECT_EQ(graph.settings.title, "No Data Source");
        // A reset graph goes back to its initial settings but keeps its chart id, 10001 for graph
        // 2 and 10003 for graph 4. With a common default id its chart could no longer be told from
        // the others.
        EXPECT_EQ(graph.settings.chartId, kFirstChartId + n - 1);
        EXPECT_EQ(graph.plot.elementCount, kInitialElementCount);
        const auto chart = f.charts.Of(static_cast<std::int32_t>(kFirstChartId + n - 1));
        EXPECT_EQ(chart.clearCalls, 2) << "once by the sheet, once by the reset";
        EXPECT_EQ(chart.titles.title, "No Data Source");
    }
    // An id that is none of the reset commands is refused, which tells the caller that it was not
    // handled here.
    EXPECT_FALSE(f.pane->ResetCommand(16391));
    f.pane->PaneRightClick();
    EXPECT_EQ(f.observer.Lines().back(), "reset menu");
}

TEST(DataViewPane, AStreamingGraphIsNoValidMergeSource) {
    ViewPaneRig f;
    GraphSettings capture = f.Standard(3, "wave_out", 100);
    // Graph 3 is configured and enabled, so its streaming kind alone rules it out as a merge
    // source.
    capture.streamingKind = StreamingKind::DataCapture;
    f.pane->ApplyGraphSheet(
        {f.Standard(1, "wave_table", 64), f.Standard(2, "wave_table", 64), capture});
    const MergePage page = f.pane->MergeSheetOf(1);
    // The siblings are the other three graphs in ascending order, and valid runs parallel to them:
    // index 1 is graph 3, index 2 graph 4.
    EXPECT_EQ(page.siblings, (std::array<std::uint32_t, 3>{2, 3, 4}));
    EXPECT_EQ(page.valid, (std::array<bool, 3>{true, false, false})) << "4 is not configured";
    EXPECT_FALSE(page.separateAxesEnabled);

    // Only the valid sibling's bit is kept, and separate axes only with a sibling.
    f.pane->ApplyMergeSheet(1, 0b0110, true);
    EXPECT_EQ(f.pane->GraphView(1).settings.mergeMask, 0b0010);
    EXPECT_EQ(f.pane->GraphView(1).settings.separateAxes, 1);
    EXPECT_TRUE(f.pane->MergeSheetOf(1).separateAxesEnabled);
    // This time graph 3 is the only choice. The mask ends up 0, and the wish for separate axes is
    // dropped with it although true was passed.
    f.pane->ApplyMergeSheet(1, 0b0100, true);
    EXPECT_EQ(f.pane->GraphView(1).settings.mergeMask, 0);
    EXPECT_EQ(f.pane->GraphView(1).settings.separateAxes, 0);

    f.observer.Clear();
    // Chart 10002 is the streaming graph, for which no merge sheet opens, so this call leaves no
    // line. The data source sheet does open for graph 4, which is not configured yet.
    f.pane->MergePlotData(10002);
    f.pane->MergePlotData(10000);
    f.pane->ConfigureDataSource(10003);
    EXPECT_EQ(f.observer.Lines(),
              (std::vector<std::string>{"merge sheet 10000", "graph sheet 10003"}));
}

TEST(DataViewPane, APanelSavedWithGraph4InHalfPageViewOpensInIt) {
    ViewPaneRig f;
    const fakes::TestFolder folder;
    const std::string path = folder.Path("half.vimo");
    ConfigureFour(f);
    f.pane->HalfPageView(4);
    config::ConfigFile file(f.messages);
    ASSERT_TRUE(f.pane->SaveGraphs(file, path));

    // A fresh pane with nothing configured, so whatever it shows after the load came out of the
    // file.
    ViewPaneRig g;
    config::ConfigFile reader(g.messages);
    ASSERT_TRUE(g.pane->LoadGraphs(reader, path));
    // The hidden mode of graph 2 has to come back together with the half page view of graph 4, or
    // the two would overlap in the column.
    EXPECT_EQ(ViewModes(*g.pane),
              (std::vector<std::uint8_t>{0, kViewHiddenBesideHalfPage, 0, kViewHalfPage}));
    EXPECT_TRUE(g.charts.Of(10003).menu.halfPageChecked);
    for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
        EXPECT_TRUE(IsConfigured(g.pane->GraphView(n).settings)) << n;
    }
    // Restoring the view must not count as a change by the user.
    EXPECT_FALSE(g.pane->IsModified());
    EXPECT_TRUE(g.messages.Messages().empty());
    // The loaded graphs read as configured.
    g.RunFor(20);
    // The result is 4 because graph 2 is read too: being hidden by a view does not take a graph
    // out of the acquisition.
    EXPECT_EQ(g.pane->RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 4);
    EXPECT_EQ(g.Plotted(1), g.Memory("wave_table", 64));
}

TEST(DataViewPane, ALoadAndSaveRoundTripKeepsEveryByte) {
    ViewPaneRig f;
    const fakes::TestFolder folder;
    const std::string first = folder.Path("first.vimo");
    const std::string second = folder.Path("second.vimo");
    GraphSettings odd = f.Standard(2, "wave_table", 16);
    // These values sit mostly in reserved bytes and rarely used members. A save that rebuilt the
    // records from the members it understands would lose them, and the two files would differ.
    odd.reserved28[5] = 0x5A;
    odd.reserved135[0] = 0xA5;
    odd.subtitle = "kept";
    odd.persistPreviousRun = 1;
    odd.subsets[1].parameters.further[7] = 0x77;
    odd.circular.reserved1356[3] = 0x33;
    GraphSettings streaming = f.Standard(3, "wave_out", 256);
    // A streaming graph goes through a symbol check of its own, which could mark the panel as
    // modified or alter its settings during the load.
    streaming.streamingKind = StreamingKind::SimulatorRealtimeUpdate;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64), odd, streaming,
                             f.Circular(4, "samples", "sample_tail", 128)});
    // The panel is saved in a view as well, so restoring that view must not alter the bytes
    // either.
    f.pane->FullPageView(3);
    config::ConfigFile file(f.messages);
    ASSERT_TRUE(f.pane->SaveGraphs(file, first));

    ViewPaneRig g;
    config::ConfigFile reader(g.messages);
    ASSERT_TRUE(g.pane->LoadGraphs(reader, first));
    EXPECT_FALSE(g.pane->IsModified())
        << "an unchanged streaming symbol leaves the panel as loaded";
    config::ConfigFile writer(g.messages);
    ASSERT_TRUE(g.pane->SaveGraphs(writer, second));
    const std::vector<char> before = ReadFileBytes(first);
    // Two files that could not be read would compare equal as empty vectors. The size rules that
    // out: 4 * 17756 is 71024 bytes.
    EXPECT_GT(before.size(), 4 * 17756u);
    EXPECT_TRUE(before == ReadFileBytes(second));
}

TEST(DataViewPane, ASymbolThatChangedOrVanishedDisablesItsGraphWithOneWarningEach) {
    ViewPaneRig f;
    // manual_output grows from 2 to 4 bytes in the relinked program, trim is gone, wave_table
    // moves.
    f.pane->ApplyGraphSheet({f.Standard(1, "manual_output", 1), f.Standard(2, "manual_output", 1),
                             f.Standard(3, "trim", 1), f.Standard(4, "wave_table", 64)});
    // The new program replaces the one that the graphs were configured from, and RunAll then
    // delivers the events waiting from the load, so that the check below meets a settled state.
    f.simulator.LoadProgram(backends::sim::MakeDemoProgram(backends::sim::DemoBuild::Relinked));
    f.dispatch->RunAll();
    f.observer.Clear();

    f.pane->OnPaneMessage(kPaneSymbolsLoaded);
    const auto shown = f.messages.Messages();
    // Three graphs lose their symbol but only two messages appear: graphs 1 and 2 both use
    // manual_output and share one warning, and trim in graph 3 gives the other.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, support::LoadText(kTextSymbolPropertiesChanged));
    EXPECT_EQ(shown[0].caption, "VIMO - Vimolux");
    EXPECT_EQ(shown[1].text, support::LoadText(kTextSymbolNoLongerAvailable));
    for (const std::uint32_t n : {1u, 2u, 3u}) {
        EXPECT_EQ(f.pane->GraphView(n).settings.enabled, 0u) << n;
    }
    // A moved array keeps its graph, which follows it.
    const GraphControl moved = f.pane->GraphView(4);
    EXPECT_EQ(moved.settings.enabled, 1u);
    // The size and type still fit, so only the stored address is replaced by the new one, and the
    // graph is marked as modified.
    EXPECT_EQ(moved.settings.absoluteAddress, f.AddressOf("wave_table"));
    EXPECT_EQ(moved.settings.modified, 1u);
    // The pane passes the message on after its own check, so this line comes last.
    EXPECT_EQ(f.observer.Lines().back(), "forward 0x34FD");

    // The next check finds nothing more to say.
    f.messages.Clear();
    // Graph 4 is the only one still enabled, hence 1. The disabled graphs are skipped, which is
    // why their warnings do not come back.
    EXPECT_EQ(f.pane->CheckSymbols(true), 1);
    EXPECT_TRUE(f.messages.Messages().empty());
}

TEST(DataViewPane, AStreamingGraphsCheckMarksThePanelModifiedOnlyWhenItsSymbolChanged) {
    ViewPaneRig f;
    GraphSettings streaming = f.Standard(1, "wave_out", 500);
    streaming.streamingKind = StreamingKind::SimulatorRealtimeUpdate;
    f.pane->ApplyGraphSheet({streaming});
    EXPECT_EQ(f.pane->CheckSymbols(true), 1);
    EXPECT_FALSE(f.pane->IsModified());
    // The second check starts from what the first one wrote back. If that differed from the symbol
    // in any way, the panel would turn modified here.
    EXPECT_EQ(f.pane->CheckSymbols(true), 1);
    EXPECT_FALSE(f.pane->IsModified());

    f.simulator.LoadProgram(backends::sim::MakeDemoProgram(backends::sim::DemoBuild::Relinked));
    f.dispatch->RunAll();
    // The streaming graph follows its symbol to the new address without a message and stays in
    // use; the modified panel is the only sign of it.
    EXPECT_EQ(f.pane->CheckSymbols(true), 1);
    EXPECT_TRUE(f.pane->IsModified());
    EXPECT_EQ(f.pane->GraphView(1).settings.absoluteAddress, f.AddressOf("wave_out"));
    EXPECT_TRUE(f.messages.Messages().empty());
}

// The debugger services of the simulator with another debug tool's identity.
class OtherTool final : public host::IDebugTool, public host::IDebugToolInfo {
  public:
    // The pane only needs this tool's identity in the test, so running, halting and resetting are
    // left unimplemented.
    support::HResult Run() override { return support::E_NOTIMPL; }
    support::HResult Halt() override { return support::E_NOTIMPL; }
    support::HResult Reset() override { return support::E_NOTIMPL; }
    std::shared_ptr<host::IDebugToolInfo> GetDebugToolInfo() override {
        // The pointer shares ownership with the whole tool while pointing at its info interface,
        // so the tool lives as long as its info is held. A new shared_ptr made from this alone
        // would delete the object a second time.
        return std::shared_ptr<host::IDebugToolInfo>(self.lock(), this);
    }
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override { return nullptr; }
    support::HResult Refresh() override { return support::S_OK; }
    support::HResult GetToolId(host::ToolId& id) override {
        // The value matters only in that it differs from the tools the pane can stream with.
        id = host::ToolId{{0x4F, 0x54, 0x48, 0x45, 0x52}};
        return support::S_OK;
    }
    // Set by the owner once the tool is held by a shared_ptr. It is weak because a strong pointer
    // to itself would keep the tool alive forever.
    std::weak_ptr<OtherTool> self;
};

// Wraps the simulator's services and passes device, symbols, components and notifications through,
// so that the graphs resolve their symbols as usual. The debug tool is its own, and it offers no
// window host.
class OtherToolDebugger final : public host::IDebuggerServices {
  public:
    explicit OtherToolDebugger(std::shared_ptr<host::IDebuggerServices> inner)
        : inner_(std::move(inner)) {
        // The tool already exists here, since members are initialised before the constructor's
        // body runs. Without this line GetDebugToolInfo would return a pointer that owns nothing.
        tool_->self = tool_;
    }
    support::HResult GetDevice(std::shared_ptr<host::IDevice>& d) override {
        return inner_->GetDevice(d);
    }
    support::HResult GetSymbolServices(std::shared_ptr<host::ISymbolServices>& s) override {
        return inner_->GetSymbolServices(s);
    }
    support::HResult GetDebugTool(std::shared_ptr<host::IDebugTool>& tool) override {
        tool = tool_;
        return support::S_OK;
    }
    support::HResult GetToolComponents(std::shared_ptr<host::IToolComponents>& c) override {
        return inner_->GetToolComponents(c);
    }
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override {
        return inner_->GetNotifyRegistry();
    }
    std::shared_ptr<host::IToolWindowHost> GetToolWindowHost() override { return nullptr; }

  private:
    std::shared_ptr<host::IDebuggerServices> inner_;
    std::shared_ptr<OtherTool> tool_ = std::make_shared<OtherTool>();
};

TEST(DataViewPane, ADebugToolThatCannotStreamIsWarnedAboutOnlyWithStreamingGraphs) {
    struct Case {
        const char* name;
        bool otherTool;
        bool streamingGraph;
        bool warned;
    };
    // The rows show that both conditions are needed: another tool and a streaming graph. Either
    // one alone gives no warning.
    const Case cases[] = {
        {"simulator", false, true, false},
        {"other tool", true, true, true},
        {"other tool, array graphs only", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPaneRig f;
        if (c.otherTool) {
            f.site->debugger = std::make_shared<OtherToolDebugger>(f.simulator.DebuggerServices());
            // The rig's first pane was made with the simulator's services in place, so a new one
            // is made once the site names the other debugger.
            f.pane = f.MakePane();
        }
        GraphSettings graph = f.Standard(2, "wave_out", 100);
        if (c.streamingGraph) {
            graph.streamingKind = StreamingKind::DataCapture;
        }
        f.pane->ApplyGraphSheet({graph});
        f.observer.Clear();
        f.pane->OnPaneMessage(kPaneDebugToolChanged);
        const auto shown = f.messages.Messages();
        ASSERT_EQ(shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(shown[0].text, support::LoadText(kTextStreamingNotSupported));
            EXPECT_EQ(shown[0].caption, "VIMO - Vimolux");
        }
        // The message is forwarded in every case, whether or not a warning was shown.
        EXPECT_EQ(f.observer.Lines(), std::vector<std::string>{"forward 0x34FE"});
    }
}

TEST(DataViewPane, TheTilesScaleWithThePaneOnlyWhileScalingIsOn) {
    struct Case {
        double width, height;
        double widthFactor, heightFactor;
    };
    // The design size is 630 by 314. In the second row 1260 / 630 is 2.0, and 628 / 314 is 2.0
    // plus 0.03. In the third both quotients are 0.1 and are raised to 0.12 and 0.3. In the fourth
    // 235.5 / 314 is exactly 0.75, which gives 0.72. The width gets no such correction.
    const Case cases[] = {
        {630, 314, 1.0, 0.97},    // as designed: from 0.75 up the height gets 0.03 less
        {1260, 628, 2.0, 2.03},   // above 1.0: 0.03 more
        {63, 31.4, 0.12, 0.3},    // the smallest factors
        {315, 235.5, 0.5, 0.72},  // 0.75 itself is lowered
        {315, 157, 0.5, 0.5},     // below 0.75: as is
    };
    ViewPaneRig f;
    f.pane->Resize(1260, 628);
    EXPECT_EQ(f.pane->Scale(), ScaleFactors{}) << "scaling is off";
    f.pane->ApplyScaleGraphs(true);
    // No Resize came after scaling was switched on, so the pane must have kept the size it was
    // given while scaling was off.
    EXPECT_DOUBLE_EQ(f.pane->Scale().width, 2.0) << "the last size is taken";
    for (const Case& c : cases) {
        f.pane->Resize(c.width, c.height);
        // The factors come from divisions and added decimals that binary fractions cannot hold
        // exactly, hence a tolerance.
        EXPECT_NEAR(f.pane->Scale().width, c.widthFactor, 1e-9) << c.width;
        EXPECT_NEAR(f.pane->Scale().height, c.heightFactor, 1e-9) << c.height;
    }
    f.observer.Clear();
    f.pane->ApplyScaleGraphs(false);
    EXPECT_EQ(f.pane->Scale(), ScaleFactors{});
    // Switching scaling off changes the tiles of all graphs, so each graph gets one line, starting
    // with graph 1.
    EXPECT_EQ(f.observer.Lines().size(), kGraphCount);
    EXPECT_EQ(f.observer.Lines()[0], "changed 1 scale");
}

TEST(DataViewPane, StartingARunClearsThePlotsExceptThoseThatPersist) {
    ViewPaneRig f;
    GraphSettings persisting = f.Standard(2, "wave_table", 64);
    persisting.persistPreviousRun = 1;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64), persisting});
    f.RunFor(20);
    ASSERT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 2);
    const std::vector<double> table = f.Memory("wave_table", 64);
    // The cleared plot is compared with zeros below. If the table itself were all zeros, the test
    // could not tell a cleared graph from a kept one.
    ASSERT_NE(table, std::vector<double>(64, 0.0));

    f.pane->ResetGraphData();
    EXPECT_FALSE(f.pane->GraphView(1).plot.dataValid);
    // The chart is not left empty: it shows a line of 64 zeros, as many as the graph has elements.
    EXPECT_EQ(f.charts.Of(10000).series.subsets.at(0).values, std::vector<double>(64, 0.0));
    EXPECT_TRUE(f.pane->GraphView(2).plot.dataValid);
    EXPECT_EQ(f.charts.Of(10001).series.subsets.at(0).values, table);
    // Only the plotted data is dropped; both graphs stay configured for the run.
    EXPECT_EQ(f.pane->CountConfiguredGraphs(), 2);
}

TEST(DataViewPane, ConfiguredGraphsAreListedForTheEventList) {
    ViewPaneRig f;
    GraphSettings disabled = f.Standard(3, "wave_table", 64);
    disabled.enabled = 0;
    f.pane->ApplyGraphSheet(
        {f.Standard(1, "wave_table", 64), f.Circular(2, "samples", "sample_index", 128), disabled});
    std::vector<ConfiguredGraph> list;
    f.pane->ListConfiguredGraphs(list);
    // Graph 3 has a symbol but is disabled, so it is left out, and the entries keep the order of
    // the graph numbers.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].symbolName, "wave_table");
    EXPECT_EQ(list[0].caption, "Graph 1");
    EXPECT_EQ(list[0].captionTextId, 2158);
    EXPECT_EQ(list[0].type, 4u);
    EXPECT_EQ(list[0].chartId, 10000u);
    EXPECT_EQ(list[1].symbolName, "samples");
    // The number is the graph's own, counted from 1, and not the entry's index in the list, which
    // is 1 here.
    EXPECT_EQ(list[1].number, 2u);
}

}  // namespace
}  // namespace vimo::graphs
