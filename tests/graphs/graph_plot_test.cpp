/*
 * Checks what the chart is handed for a graph: titles, point window, value series, y axis,
 * streaming view, menu state and tool tips. Most of these are computed from the settings alone.
 * ArraySeries also decodes the sample buffer and, for a merged graph, the buffers of its siblings,
 * each by its own settings. YAxisFor both returns an axis and writes it back into the plot header,
 * so the header remembers what the chart shows.
 */
#include "vimo/graphs/graph_plot.h"

#include <gtest/gtest.h>

#include <vector>

#include "vimo/graphs/graph_binding.h"

namespace vimo::graphs {
namespace {

using Values = std::vector<double>;

// Graph number, enabled and configured as a standard array of count 16-bit elements whose
// element k holds first + k.
GraphControl ArrayGraph(std::int32_t number, std::uint32_t count, std::uint8_t first = 0) {
    // Filled in by hand, so the identity, the settings and the buffer must be kept in step here.
    // The number must be at least 1, because number minus one is the index into the colours.
    GraphControl graph;
    graph.index = static_cast<std::uint32_t>(number - 1);
    graph.number = number;
    graph.chartId = 10000 + number - 1;
    graph.settings.graphNumber = static_cast<std::uint32_t>(number);
    graph.settings.enabled = 1;
    graph.settings.standardConfigured = 1;
    graph.plot.header.colour = kGraphColours[graph.index];
    graph.plot.header.pointLimit = kArrayPointLimit;
    // Allocation has to come before the loop, which writes straight into the buffer it provides.
    EXPECT_TRUE(graph.plot.Allocate(count, 2));
    for (std::uint32_t k = 0; k < count; ++k) {
        // Only the low byte of each element is written and the high byte stays 0. The cast wraps
        // at 256, so in a 3000-element graph the values repeat; such graphs are checked for their
        // size only.
        graph.plot.samples[2 * k] = static_cast<std::uint8_t>(first + k);
    }
    return graph;
}

TEST(TitlesOf, AGraphWithoutASourceAsksToBeConfigured) {
    GraphSettings settings;
    // The stored title is hidden while the graph has no source, not erased: the same text comes
    // back below once the graph is configured.
    settings.title = "Left over";
    const ChartTitles titles = TitlesOf(settings);
    EXPECT_EQ(titles.title, "No Data Source");
    EXPECT_EQ(titles.subtitle,
              "Right click mouse in graph display area to configure data source...");
    EXPECT_EQ(titles.xAxisLabel, "X Axis");
    EXPECT_EQ(titles.yAxisLabel, "Y Axis");

    settings.standardConfigured = 1;
    settings.symbolName = "samples";
    settings.yAxisLabel = "mV";
    const ChartTitles configured = TitlesOf(settings);
    EXPECT_EQ(configured.title, "Left over");
    // Compared with SourceDescription itself, so the wording of the subtitle is pinned down in one
    // place, the binding tests.
    EXPECT_EQ(configured.subtitle, SourceDescription(settings));
    EXPECT_EQ(configured.yAxisLabel, "mV");
}

TEST(GraphCaption, GraphsOneToFour) {
    EXPECT_EQ(GraphCaption(1), "Graph 1");
    EXPECT_EQ(GraphCaption(4), "Graph 4");
    // Numbers next to the valid range on both sides give an empty caption.
    EXPECT_EQ(GraphCaption(0), "");
    EXPECT_EQ(GraphCaption(5), "");
}

TEST(ArraySeries, ThePointWindowFollowsTheCountAndTheFirstIndex) {
    struct Case {
        const char* what;
        std::uint32_t count;
        std::uint32_t firstIndex;
        std::uint32_t lastIndex;
        ChartPointWindow window;
    };
    // From 2048 elements on, 2048 points are visible; 100 elements leave visible at 0. With a
    // first index of 10, the 20 elements end at index 10 + 20 - 1 = 29. Then points is that last
    // index, while visible and dataPoints stay at 20.
    const std::vector<Case> cases{
        {"3000 elements", 3000, 0, 0, {.points = 3000, .visible = 2048, .dataPoints = 3000}},
        {"2048 elements", 2048, 0, 0, {.points = 2048, .visible = 2048, .dataPoints = 2048}},
        {"100 elements", 100, 0, 0, {.points = 100, .visible = 0, .dataPoints = 100}},
        {"first index 10",
         20,
         10,
         29,
         {.firstIndex = 10, .firstIndexSet = true, .points = 29, .visible = 20, .dataPoints = 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphControl graph = ArrayGraph(1, c.count);
        graph.settings.firstIndex = c.firstIndex;
        graph.settings.lastIndex = c.lastIndex;
        // An empty list of siblings is enough for a graph that merges nothing.
        const ChartSeries series = ArraySeries(graph, {});
        EXPECT_EQ(series.window, c.window);
        ASSERT_EQ(series.subsets.size(), 1u);
        EXPECT_EQ(series.subsets[0].values.size(), std::min(c.count, 8000u));
        EXPECT_EQ(series.subsets[0].colour, kGraphColours[0]);
        EXPECT_FALSE(series.separateAxes);
    }
}

TEST(ArraySeries, ACircularGraphTakesItsCircularIndexes) {
    GraphControl graph = ArrayGraph(2, 20);
    graph.settings.circularMode = 1;
    graph.settings.circular.configured = 1;
    graph.settings.circular.tailConfigured = 1;
    graph.settings.circular.firstIndex = 10;
    graph.settings.circular.lastIndex = 29;
    // The standard index stays at 0, so a window starting at 10 can come only from the circular
    // settings.
    graph.settings.firstIndex = 0;
    const ChartSeries series = ArraySeries(graph, {});
    EXPECT_EQ(series.window.firstIndex, 10u);
    EXPECT_TRUE(series.window.firstIndexSet);
    EXPECT_EQ(series.window.points, 29u);
}

TEST(ArraySeries, AMergedGraphShowsTheShownSiblingsItsMaskNames) {
    // The graphs stand in the order of their numbers, so bit 0 of the mask is graph 1 and bit 3 is
    // graph 4.
    std::vector<GraphControl> graphs{ArrayGraph(1, 3, 1), ArrayGraph(2, 2, 0xFE), ArrayGraph(3, 2),
                                     ArrayGraph(4, 4, 7)};
    graphs[0].settings.mergeMask = 0x0F;  // its own bit and all three siblings
    graphs[0].settings.separateAxes = 1;
    graphs[0].settings.yAxisLabel = "mV";
    graphs[1].settings.title = "Pressure";
    graphs[1].settings.dataSize = data_size::kBits8;  // decoded with its own format
    graphs[1].settings.dataRange = data_range::kSigned;
    graphs[1].settings.yAxisLabel = "kPa";
    // Graph 3 is enabled, configured and named by the mask, but it streams, so it is left out of
    // an array series.
    graphs[2].settings.streamingKind = StreamingKind::DataCapture;
    graphs[3].settings.title = "Flow";

    ChartSeries series = ArraySeries(graphs[0], graphs);
    // Three subsets and not four or five: graph 3 is missing, and graph 1's own bit in the mask
    // doesn't add it a second time.
    ASSERT_EQ(series.subsets.size(), 3u);
    EXPECT_TRUE(series.separateAxes);
    EXPECT_EQ(series.subsets[0].label, "Graph 1");
    EXPECT_EQ(series.subsets[0].colour, kGraphColours[0]);
    EXPECT_EQ(series.subsets[0].yAxisLabel, "mV");
    EXPECT_EQ(series.subsets[0].values, (Values{1, 2, 3}));
    // A sibling's label carries its title after the caption, while the merging graph has its
    // caption alone.
    EXPECT_EQ(series.subsets[1].label, "Graph 2 Pressure");
    EXPECT_EQ(series.subsets[1].colour, kGraphColours[1]);
    EXPECT_EQ(series.subsets[1].yAxisLabel, "kPa");
    // Four bytes 0xFE 0x00 0xFF 0x00 as signed 8-bit elements; the clipped count is 2.
    EXPECT_EQ(series.subsets[1].values, (Values{-2, 0}));
    // Tool tips read each subset in its own graph's format.
    EXPECT_EQ(series.subsets[1].format.dataRange, data_range::kSigned);
    EXPECT_EQ(series.subsets[0].format.dataRange, graphs[0].settings.dataRange);
    EXPECT_EQ(series.subsets[2].label, "Graph 4 Flow");
    // Graph 4 is the third subset but keeps the fourth colour. The position of a subset is not the
    // index of its graph once a sibling has been skipped.
    EXPECT_EQ(series.subsets[2].colour, kGraphColours[3]);
    EXPECT_EQ(series.subsets[2].values, (Values{7, 8, 9, 10}));

    // Two more reasons for leaving a sibling out: graph 4 is no longer enabled and graph 2 no
    // longer configured. With graph 3 still streaming, graph 1 remains alone.
    graphs[3].settings.enabled = 0;
    graphs[1].settings.standardConfigured = 0;
    series = ArraySeries(graphs[0], graphs);
    ASSERT_EQ(series.subsets.size(), 1u);
    EXPECT_EQ(series.subsets[0].label, "Graph 1");
}

TEST(YAxisFor, AnUnusableRangeIsReplacedAndImposed) {
    struct Case {
        const char* what;
        std::uint32_t range;
        double minimum;
        double maximum;
        std::int32_t mode;
        ChartYAxis axis;
    };
    // An axis is imposed when the remembered one can't be used. The substitute is -1 to 1, or 0 to
    // 1 for unsigned data. Mode 0 discards even a good range such as -5 to 5. If both limits lie
    // within 0.1 of 0, the range is replaced but mode 2 stays. A maximum below the minimum, or
    // mode 4, resets the mode to 0 as well.
    const std::vector<Case> cases{
        {"not set",
         data_range::kSigned,
         kYLimitNotSet,
         kYLimitNotSet,
         kYModeNotSet,
         {.minimum = -1, .maximum = 1, .mode = 0, .imposed = true}},
        {"not set, unsigned",
         data_range::kUnsigned,
         kYLimitNotSet,
         kYLimitNotSet,
         kYModeNotSet,
         {.minimum = 0, .maximum = 1, .mode = 0, .imposed = true, .signedData = false}},
        {"remembered", data_range::kSigned, -5, 5, 1, {.minimum = -5, .maximum = 5, .mode = 1}},
        {"mode 0",
         data_range::kSigned,
         -5,
         5,
         0,
         {.minimum = -1, .maximum = 1, .mode = 0, .imposed = true}},
        {"both within 0.1 of 0",
         data_range::kSigned,
         -0.05,
         0.05,
         2,
         {.minimum = -1, .maximum = 1, .mode = 2, .imposed = true}},
        // Below 0.1, but a range: kept.
        {"all negative", data_range::kSigned, -3, -1, 1, {.minimum = -3, .maximum = -1, .mode = 1}},
        {"down to 0.05",
         data_range::kSigned,
         -3,
         0.05,
         2,
         {.minimum = -3, .maximum = 0.05, .mode = 2}},
        {"maximum below minimum",
         data_range::kSigned,
         5,
         -5,
         1,
         {.minimum = -1, .maximum = 1, .mode = 0, .imposed = true}},
        {"mode out of range",
         data_range::kSigned,
         -5,
         5,
         4,
         {.minimum = -1, .maximum = 1, .mode = 0, .imposed = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphSettings settings;
        settings.dataRange = c.range;
        PlotDataHeader header;
        header.yMinimum = c.minimum;
        header.yMaximum = c.maximum;
        header.yScaleMode = c.mode;
        EXPECT_EQ(YAxisFor(settings, header), c.axis);
        // The header must agree with the returned axis, also when the axis was imposed. Otherwise
        // the next call would start from limits the chart isn't showing.
        EXPECT_EQ(header.yMinimum, c.axis.minimum);
        EXPECT_EQ(header.yMaximum, c.axis.maximum);
        EXPECT_EQ(header.yScaleMode, c.axis.mode);
    }
}

TEST(YAxisFor, AFractional16BitGraphLabelsWithThreeDecimals) {
    GraphSettings settings;
    settings.displayFormat = display_format::kFractional;
    PlotDataHeader header;
    // The default data size is 16 bits, so this is the same 3 that YDecimals gives for 2-byte
    // fractions.
    EXPECT_EQ(YAxisFor(settings, header).decimals, 3);
}

TEST(StreamingOf, TheViewScaleSetsTheVisiblePoints) {
    GraphSettings settings;
    settings.streamingKind = StreamingKind::RuntimeWatch;
    settings.historyLength = 1000;
    // The view scale is a percentage of the history: 25 of 1000 points leaves 250 visible.
    settings.viewScale = 25;
    EXPECT_EQ(StreamingOf(settings, 0xFF0000, "Graph 1"), (ChartStreaming{.historyLength = 1000,
                                                                          .visible = 250,
                                                                          .colour = 0xFF0000,
                                                                          .label = "Graph 1",
                                                                          .format = {}}));
    settings.historyLength = 0;  // shown and kept as 1024
    settings.viewScale = 100;
    EXPECT_EQ(StreamingOf(settings, 0, "").historyLength, 1024u);
    // The replacement of 0 happens before scaling, so 100 percent gives 1024 visible points and
    // not 0.
    EXPECT_EQ(StreamingOf(settings, 0, "").visible, 1024u);
}

TEST(MenuOf, MergeIsNotForStreamingGraphsAndTheViewIsChecked) {
    GraphSettings settings;
    EXPECT_EQ(MenuOf(settings), ChartMenuState{});
    settings.streamingKind = StreamingKind::DataCapture;
    settings.viewMode = kViewHalfPage;
    // The whole state is compared, so this also shows that the full-page mark stays clear in
    // half-page view.
    EXPECT_EQ(MenuOf(settings), (ChartMenuState{.mergeAvailable = false, .halfPageChecked = true}));
    settings.viewMode = kViewFullPage;
    EXPECT_TRUE(MenuOf(settings).fullPageChecked);
}

TEST(PointToolTip, ByTheFormatAndRangeOfTheSubset) {
    using display_format::kDecimal;
    using display_format::kFractional;
    using display_format::kHex;
    struct Case {
        std::uint32_t format, range;
        double value;
        // An empty optional means that no text is supplied and the chart writes its own.
        std::optional<std::string> text;
    };
    // Integers are cut towards zero, not rounded: -3.7 gives -3 and 255.9 gives 0xFF. A negative
    // value in an unsigned range becomes 0, while signed hex shows the 32-bit two's complement, so
    // -1 is 0xFFFFFFFF. The same text stands for 4294967295 in an unsigned range. A float range
    // leaves the text to the chart even in hex.
    const std::vector<Case> cases{
        {kDecimal, data_range::kSigned, -3.7, "-3"},
        {kDecimal, data_range::kSigned, 32767, "32767"},
        {kDecimal, data_range::kUnsigned, 4294967295.0, "4294967295"},
        {kDecimal, data_range::kUnsigned, -2, "0"},
        {kHex, data_range::kUnsigned, 255.9, "0xFF"},
        {kHex, data_range::kUnsigned, -1, "0x0"},
        {kHex, data_range::kSigned, -1, "0xFFFFFFFF"},
        {kHex, data_range::kUnsigned, 4294967295.0, "0xFFFFFFFF"},
        // The chart's own text, with the axis decimals.
        {kFractional, data_range::kSigned, 0.5, std::nullopt},
        {kDecimal, data_range::kFloat, 1.25, std::nullopt},
        {kHex, data_range::kFloat, 1.25, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << "/" << c.range << " " << c.value);
        EXPECT_EQ(PointToolTip({.displayFormat = c.format, .dataRange = c.range}, c.value), c.text);
    }
}

}  // namespace
}  // namespace vimo::graphs
