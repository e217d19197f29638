// The commands of the charts that the view pane runs, and the charts' customisation.
#include <gtest/gtest.h>

#include "view_pane_fixture.h"

namespace vimo::graphs {
namespace {

using testing::ViewPaneRig;

// Runs chart commands, customisations and imports through the view pane by chart id, where 10000
// belongs to graph 1 and 10003 to graph 4. Each test applies a graph sheet first, then checks the
// effect both in the pane's graph state and in what the rig's charts were told to show. A
// customisation or an imported file thus has to turn up in the graph's plot header as well as on
// its chart. ViewModes gathers the view modes with graph 1 first, so that a whole layout compares
// in one step.
std::vector<std::uint8_t> ViewModes(DataViewPane& pane) {
    std::vector<std::uint8_t> modes;
    for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
        modes.push_back(pane.GraphView(n).settings.viewMode);
    }
    return modes;
}

TEST(DataViewPaneCharts, KeysSetAViewAndTheMenuToggles) {
    ViewPaneRig f;
    // Only graph 4 is configured, yet its half page view still hides graph 2, the other graph of
    // its column.
    f.pane->ApplyGraphSheet({f.Standard(4, "wave_table", 64)});
    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::HalfPageView));
    EXPECT_EQ(ViewModes(*f.pane),
              (std::vector<std::uint8_t>{0, kViewHiddenBesideHalfPage, 0, kViewHalfPage}));
    // The key again keeps the view; the checked menu item leaves it.
    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::HalfPageView));
    EXPECT_EQ(f.pane->GraphView(4).settings.viewMode, kViewHalfPage);
    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::ToggleHalfPageView));
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::FullPageView));
    EXPECT_TRUE(f.charts.Of(10003).menu.fullPageChecked);
    EXPECT_TRUE(f.charts.Of(10003).look.enlarged) << "the chart is enlarged in the view";
    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::TiledView));
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(f.charts.Of(10003).look.enlarged);

    // Drops the lines of the view changes above, so that exactly the two sheet requests remain to
    // compare.
    f.observer.Clear();
    EXPECT_TRUE(f.pane->RunChartCommand(10000, ChartCommand::ConfigureDataSource));
    EXPECT_TRUE(f.pane->RunChartCommand(10003, ChartCommand::MergePlotData));
    EXPECT_EQ(f.observer.Lines(),
              (std::vector<std::string>{"graph sheet 10000", "merge sheet 10003"}));
    // The chart window's own commands and unknown charts are not the pane's.
    EXPECT_FALSE(f.pane->RunChartCommand(10003, ChartCommand::Maximize));
    // The ids of the four graphs end at 10003, so 10009 finds no graph and the command is refused
    // without touching a view.
    EXPECT_FALSE(f.pane->RunChartCommand(10009, ChartCommand::FullPageView));
    EXPECT_EQ(ViewModes(*f.pane), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(DataViewPaneCharts, ACustomisationIsStoredAndShownInTheNewColour) {
    ViewPaneRig f;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64), f.Standard(2, "samples", 32)});
    // Both graphs need data before the merge; the result 2 is the number of graphs read and drawn.
    ASSERT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 2);
    // Graph 2 shows graph 1 merged.
    f.pane->ApplyMergeSheet(2, 0b0001, false);
    const ChartCustomisation opened = f.pane->CustomisationOf(10000);
    EXPECT_EQ(opened.colour, kGraphColours[0]);
    EXPECT_EQ(opened.look, ChartLook{});
    EXPECT_EQ(opened.yScaleMode, y_scale::kAutomatic);

    // The graph sheets may have reported changes already, so the test counts from here: one
    // customisation must give exactly one notice.
    const int modifiedBefore = f.configModified;
    ChartCustomisation chosen;
    chosen.look.line = LineStyle::Steps;
    chosen.look.marker = PointMarker::Circle;
    chosen.yMinimum = -40000;
    chosen.yMaximum = -10;
    chosen.yScaleMode = y_scale::kFixed;
    chosen.colour = 0x808080;
    ASSERT_TRUE(f.pane->ApplyCustomisation(10000, chosen));
    EXPECT_EQ(f.pane->CustomisationOf(10000), chosen);
    const PlotDataHeader& header = f.pane->GraphView(1).plot.header;
    // LineStyle::Steps is stored as the number 2 in the header.
    EXPECT_EQ(header.custom2703, 2u);
    EXPECT_EQ(header.yScaleMode, y_scale::kFixed);
    EXPECT_TRUE(f.pane->IsModified());
    EXPECT_EQ(f.configModified, modifiedBefore + 1);

    const auto chart = f.charts.Of(10000);
    EXPECT_EQ(chart.look, chosen.look);
    EXPECT_EQ(chart.yAxis.mode, y_scale::kFixed);
    EXPECT_EQ(chart.yAxis.minimum, -40000);
    ASSERT_EQ(chart.series.subsets.size(), 1u);
    EXPECT_EQ(chart.series.subsets[0].colour, 0x808080u);
    // The merged chart shows graph 1 in its new colour too.
    const auto merged = f.charts.Of(10001);
    ASSERT_EQ(merged.series.subsets.size(), 2u);
    // Subset 0 is graph 2's own data and subset 1 the merged graph 1, so recolouring graph 1 has
    // to redraw the charts that merge it as well.
    EXPECT_EQ(merged.series.subsets[1].colour, 0x808080u);

    // An unusable choice changes nothing.
    ChartCustomisation empty = chosen;
    // Both limits are now -40000, a range without any height.
    empty.yMaximum = empty.yMinimum;
    EXPECT_FALSE(f.pane->ApplyCustomisation(10000, empty));
    // The customisation itself is usable here, but 10007 belongs to no graph. Both refusals must
    // leave the stored customisation as it was.
    EXPECT_FALSE(f.pane->ApplyCustomisation(10007, chosen));
    EXPECT_EQ(f.pane->CustomisationOf(10000), chosen);
}

TEST(DataViewPaneCharts, ACustomisedStreamingChartKeepsItsHistory) {
    backends::sim::SimulatorConfig probe;
    probe.debugTool = backends::sim::DebugToolKind::Probe;
    ViewPaneRig f(probe);
    // The entry has to be there before StartCapture, which looks up the graph's variable among the
    // capture entries and takes over channel 3.
    ASSERT_TRUE(f.simulator.SetCaptureEntries({{"wave_out", 3}}).ok());
    f.pane->ApplyGraphSheet({f.Streaming(1, "wave_out", StreamingKind::DataCapture)});
    f.pane->StartCapture();
    ASSERT_EQ(f.pane->GraphView(1).settings.captureChannel, 3);
    CaptureBatch batch(3, 2, 4);
    // Three 16-bit values, low byte first: 01 00 is 1, 02 00 is 2, and FD FF is 0xFFFD, which is
    // -3 as a signed number.
    const std::uint8_t values[] = {1, 0, 2, 0, 0xFD, 0xFF};
    std::uint32_t left = 0;
    batch.Add(values, 3, {}, left);
    f.pane->DeliverBatch(batch);
    // The chart is read right after this call, so the stop has to deliver the waiting batch before
    // it returns. The argument true makes the stop a quiet one, without capture warnings.
    f.pane->StopCapture(true);
    ASSERT_EQ(f.charts.Of(10000).appended, (std::vector<double>{1, 2, -3}));

    ChartCustomisation chosen = f.pane->CustomisationOf(10000);
    chosen.colour = 0x123456;
    ASSERT_TRUE(f.pane->ApplyCustomisation(10000, chosen));
    const auto chart = f.charts.Of(10000);
    EXPECT_TRUE(chart.streaming);
    EXPECT_EQ(chart.history.colour, 0x123456u);
    EXPECT_EQ(chart.history.label, "Graph 1");
    // The new colour starts the streaming chart over and appends the stored history again. Six
    // values here would mean that the old points were not removed first, and none that the history
    // was lost.
    EXPECT_EQ(chart.appended, (std::vector<double>{1, 2, -3})) << "the history again";
}

TEST(DataViewPaneCharts, AnImportShowsTheFileUntilTheNextAcquisition) {
    ViewPaneRig f;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64)});
    // A fixed range of -7 to 7 is set first, so that a refused range in the file can be told from
    // one that was reset to the default.
    ChartCustomisation fixed = f.pane->CustomisationOf(10000);
    fixed.yScaleMode = y_scale::kFixed;
    fixed.yMinimum = -7;
    fixed.yMaximum = 7;
    ASSERT_TRUE(f.pane->ApplyCustomisation(10000, fixed));

    PlotFile file;
    file.yMinimum = 5.0;  // above the maximum: the range is not taken
    file.yMaximum = -5.0;
    file.yScaleMode = y_scale::kAutomatic;
    file.subsets.push_back(
        {.label = "Graph 1", .colour = 0x0000FF, .keys = {10, 12}, .values = {1.5, -2}});
    // The path has 10 + 300 + 9 = 319 characters, more than the 259 that are kept.
    const std::string path = "/tmp/runs/" + std::string(300, 'p') + ".vimoplot";
    ASSERT_TRUE(f.pane->ImportPlotData(10000, file, path));
    const PlotDataHeader header = f.pane->GraphView(1).plot.header;
    EXPECT_EQ(header.importPath, path.substr(0, 259));
    EXPECT_EQ(header.yMinimum, -7);
    // Range and mode are taken together or not at all: the file's automatic mode is dropped along
    // with its reversed range, although the data is still imported.
    EXPECT_EQ(header.yScaleMode, y_scale::kFixed);
    auto chart = f.charts.Of(10000);
    // The limit applies to the finished subtitle. Its prefix takes 13 characters, which leaves 246
    // for the path.
    EXPECT_EQ(chart.titles.subtitle, ("Source File: " + path).substr(0, 259));
    EXPECT_EQ(chart.titles.title, "wave_table");
    EXPECT_EQ(chart.yAxis.minimum, -7);
    ASSERT_EQ(chart.series.subsets.size(), 1u);
    EXPECT_EQ(chart.series.subsets[0].keys, (std::vector<double>{10, 12}));
    EXPECT_EQ(chart.series.subsets[0].values, (std::vector<double>{1.5, -2}));

    // A usable range is taken; the next acquisition plots the target and forgets the file.
    file.yMinimum = -3;
    file.yMaximum = 3;
    file.yScaleMode = y_scale::kSymmetric;
    ASSERT_TRUE(f.pane->ImportPlotData(10000, file, "/tmp/b.vimoplot"));
    EXPECT_EQ(f.pane->GraphView(1).plot.header.yScaleMode, y_scale::kSymmetric);
    EXPECT_EQ(f.pane->GraphView(1).plot.header.yMaximum, 3);
    ASSERT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 1);
    EXPECT_TRUE(f.pane->GraphView(1).plot.header.importPath.empty());
    chart = f.charts.Of(10000);
    EXPECT_EQ(chart.series.subsets[0].values, f.Memory("wave_table", 64));
    // The keys 10 and 12 came from the file; a plot of the target's array has none, so they must
    // not outlive the import.
    EXPECT_TRUE(chart.series.subsets[0].keys.empty());
    EXPECT_FALSE(f.pane->ImportPlotData(10008, file, "/tmp/b.vimoplot"));
}

}  // namespace
}  // namespace vimo::graphs
