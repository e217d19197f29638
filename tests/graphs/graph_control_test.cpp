/*
 * Pins down the state a new graph starts in and the rules other graph code builds on. Create
 * derives the graph's identity from its chart identifier and supplies default settings and
 * buffers. Reset returns used settings to those defaults. The remaining tests cover how size codes
 * become bytes and when a graph counts as configured, which is also what SetSettings reports.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "vimo/graphs/graph_control.h"

namespace vimo::graphs {
namespace {

TEST(GraphControl, AFreshGraphShowsTheDefaultTitlesHistoryAndSize) {
    const GraphControl graph = GraphControl::Create(10000);
    const GraphSettings& s = graph.settings;
    EXPECT_EQ(s.title, "No Data Source");
    EXPECT_EQ(s.xAxisLabel, "X Axis");
    EXPECT_EQ(s.yAxisLabel, "Y Axis");
    EXPECT_EQ(s.historyLength, 256);
    EXPECT_EQ(s.viewScale, 100);
    EXPECT_EQ(s.dataSize, 1u);  // 16 bits
    EXPECT_EQ(s.graphNumber, 1u);
    EXPECT_EQ(s.chartId, 10000u);
    EXPECT_EQ(s.captureChannel, 0xFF);
    EXPECT_EQ(s.autoAssignTitle, 1u);
    EXPECT_EQ(s.reserved20, 1u);
    // 0x8000 is 2 to the 15th, the scale for 16-bit fractions, and so agrees with the default size
    // code 1.
    for (const GraphSource& slot : s.sources) {
        EXPECT_EQ(slot.fractionScale, 0x8000u);
    }
    EXPECT_EQ(s.circular.dataSize, 1u);
    // The tail starts with codes outside the usual ones: sizes use 0 to 3 and ranges 0 to 2. Don't
    // treat them as a size and range already chosen.
    EXPECT_EQ(s.circular.tailDataSize, 5u);
    EXPECT_EQ(s.circular.tailDataRange, 3u);
    EXPECT_FALSE(IsConfigured(s));
    // 1024 elements of 2 bytes in both buffers.
    EXPECT_EQ(graph.plot.elementCount, 1024u);
    EXPECT_EQ(graph.plot.elementSize, 2u);
    EXPECT_EQ(graph.plot.samples.size(), 2048u);
    EXPECT_EQ(graph.plot.snapshot.size(), 2048u);
}

// The identity table: index, number, frame, enable box, caption, half-page frame and colour.
TEST(GraphControl, EachChartIdentifierGivesItsGraphsIdentity) {
    struct Row {
        std::int32_t chart;
        std::uint32_t index;
        std::int32_t number, frame, enableBox;
        std::uint32_t caption;
        std::int32_t halfPage;
        std::uint32_t colour;
    };
    // For the four charts the values follow from the offset to 10000: 10002 has offset 2, hence
    // index 2, number 3 and frame 366 + 2 = 368. The half-page frame takes turns instead, 374 for
    // even offsets and 375 for odd ones. Colours keep red in the lowest byte.
    const Row rows[] = {
        {10000, 0, 1, 366, 370, 2158, 374, 0x0000FF},
        {10001, 1, 2, 367, 371, 2159, 375, 0x00FF00},
        {10002, 2, 3, 368, 372, 2160, 374, 0xFF0000},
        {10003, 3, 4, 369, 373, 2161, 375, 0x00FFFF},
        // Outside the four charts: no chart, identifiers -1, caption 0, red.
        {9999, 0, -1, -1, -1, 0, -1, 0x0000FF},
        {10004, 0, -1, -1, -1, 0, -1, 0x0000FF},
        {-5, 0, -1, -1, -1, 0, -1, 0x0000FF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chart);
        const GraphControl graph = GraphControl::Create(row.chart);
        // Index 0 belongs both to graph 1 and to a graph without a chart, so the index can't tell
        // them apart. HasChart or the number must be asked.
        EXPECT_EQ(graph.index, row.index);
        EXPECT_EQ(graph.number, row.number);
        EXPECT_EQ(graph.chartId, row.number > 0 ? row.chart : -1);
        EXPECT_EQ(graph.frameId, row.frame);
        EXPECT_EQ(graph.enableBoxId, row.enableBox);
        EXPECT_EQ(graph.captionTextId, row.caption);
        EXPECT_EQ(graph.halfPageFrameId, row.halfPage);
        EXPECT_EQ(graph.plot.header.colour, row.colour);
        EXPECT_EQ(graph.HasChart(), row.number > 0);
        // The number in the settings is unsigned, so a missing chart is 0 there, where the control
        // itself has -1.
        EXPECT_EQ(graph.settings.graphNumber, row.number > 0 ? std::uint32_t(row.number) : 0u);
    }
}

TEST(GraphSettings, ResetBringsBackEveryDefault) {
    // Starting as graph 2 lets the checks show that Reset takes the new identity, 10003 and 4, and
    // doesn't keep the old one.
    GraphSettings s = GraphSettings::Defaults(2);
    s.title = "Speed";
    s.historyLength = 9;
    s.circularMode = 1;
    s.streamingKind = StreamingKind::DataCapture;
    s.sources[kTailSlot].fractionScale = 0x80;
    s.circular.tailDataSize = 2;
    // The changes reach into nested parts, a source slot, the circular settings and two subsets,
    // because a reset of the outer fields alone would leave these behind.
    s.subsets[3].parameters.further[12] = 0;
    s.subsets[1].sources[0].fractionScale = 7;
    s.Reset(10003, 4);
    EXPECT_EQ(s.chartId, 10003u);
    EXPECT_EQ(s.graphNumber, 4u);
    EXPECT_EQ(s.title, "No Data Source");
    EXPECT_EQ(s.historyLength, 256);
    EXPECT_EQ(s.circularMode, 0);
    EXPECT_EQ(s.streamingKind, StreamingKind::None);
    EXPECT_EQ(s.sources[kTailSlot].fractionScale, 0x8000u);
    EXPECT_EQ(s.circular.tailDataSize, 5u);
    EXPECT_EQ(s.subsets[3].parameters.further[12], 1);
    EXPECT_EQ(s.subsets[1].sources[0].fractionScale, 0x8000u);

    // The chart identifier is 10000 plus the number minus one, so graph 3 gives 10002. Number 5
    // has no chart and gives 0.
    EXPECT_EQ(GraphSettings::Defaults(3).chartId, 10002u);
    EXPECT_EQ(GraphSettings::Defaults(5).chartId, 0u);
}

TEST(GraphSettings, ElementSizesOfTheSizeCodes) {
    // Codes above 3 fall back to 2 bytes, so a caller gets a usable size even for code 5 or 99.
    const std::uint32_t sizes[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 2}, {5, 2}, {99, 2}};
    for (const auto& [code, bytes] : sizes) {
        GraphSettings s;
        s.dataSize = code;
        EXPECT_EQ(PlottedElementSize(s), bytes) << "code " << code;
        // A circular graph plots its circular array's elements.
        s.circularMode = 1;
        // Code 0 means 1 byte, so reading the standard code by mistake would fail for every code
        // but 0.
        s.dataSize = 0;
        s.circular.dataSize = code;
        EXPECT_EQ(PlottedElementSize(s), bytes) << "circular code " << code;
    }
}

TEST(GraphSettings, ACircularGraphNeedsBothItsArrayAndItsTailConfigured) {
    struct Row {
        std::uint8_t circular;
        std::uint32_t standard, array, tail;
        bool configured;
    };
    const Row rows[] = {
        {0, 0, 1, 1, false}, {0, 1, 0, 0, true}, {1, 1, 1, 0, false},
        {1, 1, 0, 1, false}, {1, 0, 1, 1, true},
    };
    for (const Row& row : rows) {
        GraphSettings s = GraphSettings::Defaults(1);
        s.circularMode = row.circular;
        s.standardConfigured = row.standard;
        s.circular.configured = row.array;
        s.circular.tailConfigured = row.tail;
        EXPECT_EQ(IsConfigured(s), row.configured)
            << int(row.circular) << row.standard << row.array << row.tail;
        GraphControl graph = GraphControl::Create(10001);
        EXPECT_EQ(graph.SetSettings(s), row.configured);
        // The settings are stored even when SetSettings returns false. The result tells whether
        // the graph is configured, not whether the settings were taken over.
        EXPECT_EQ(graph.settings.circular.tailConfigured, row.tail);
    }
}

}  // namespace
}  // namespace vimo::graphs
