#include "vimo/graphs/graph_plot.h"

#include <algorithm>

#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

// The stored history length 0 is shown (and used) as 1024.
constexpr std::uint32_t kHistoryWhenZero = 1024;
constexpr std::uint32_t kMaximumSubsets = 4;

bool Shown(const GraphControl& graph) {
    return graph.settings.enabled != 0 && IsConfigured(graph.settings) &&
           !graph.settings.Streaming();
}

ChartSubset SubsetOf(const GraphControl& graph, std::string label) {
    return {.label = std::move(label),
            .colour = graph.plot.header.colour,
            .yAxisLabel = graph.settings.yAxisLabel,
            .values = DecodeSamples(graph)};
}

ChartPointWindow WindowOf(const GraphControl& graph) {
    const GraphSettings& s = graph.settings;
    const std::uint32_t first = s.Circular() ? s.circular.firstIndex : s.firstIndex;
    const std::uint32_t last = s.Circular() ? s.circular.lastIndex : s.lastIndex;
    const std::uint32_t count = graph.plot.elementCount;
    ChartPointWindow window{.firstIndex = first, .dataPoints = count};
    if (first > 0) {
        window.firstIndexSet = true;
        window.points = last;
        window.visible = count;
        return window;
    }
    const std::uint32_t limit =
        graph.plot.header.pointLimit != 0 ? graph.plot.header.pointLimit : kArrayPointLimit;
    window.points = count;
    window.visible = count >= limit ? kArrayPointLimit : 0;
    return window;
}

}  // namespace

ChartTitles TitlesOf(const GraphSettings& settings) {
    if (!IsConfigured(settings)) {
        return {.title = GraphSettings{}.title,
                .subtitle = support::LoadText(kTextConfigureHint),
                .xAxisLabel = settings.xAxisLabel,
                .yAxisLabel = settings.yAxisLabel};
    }
    return {.title = settings.title,
            .subtitle = SourceDescription(settings),
            .xAxisLabel = settings.xAxisLabel,
            .yAxisLabel = settings.yAxisLabel};
}

std::string GraphCaption(std::uint32_t number) {
    if (number < 1 || number > kGraphCount) {
        return {};
    }
    return support::LoadText(static_cast<int>(kFirstCaptionTextId + number - 1));
}

ChartSeries ArraySeries(const GraphControl& graph, std::span<const GraphControl> graphs) {
    const GraphSettings& s = graph.settings;
    const std::uint32_t number = graph.number > 0 ? static_cast<std::uint32_t>(graph.number) : 0;
    ChartSeries series;
    series.window = WindowOf(graph);
    series.subsets.push_back(SubsetOf(graph, GraphCaption(number)));
    if (s.mergeMask == 0) {
        return series;
    }
    for (const GraphControl& sibling : graphs) {
        if (series.subsets.size() == kMaximumSubsets) {
            break;
        }
        const bool named = sibling.number >= 1 && sibling.number <= static_cast<int>(kGraphCount) &&
                           (s.mergeMask & (1u << (sibling.number - 1))) != 0;
        if (!named || sibling.number == graph.number || !Shown(sibling)) {
            continue;
        }
        series.subsets.push_back(
            SubsetOf(sibling, GraphCaption(static_cast<std::uint32_t>(sibling.number)) + " " +
                                  sibling.settings.title));
    }
    series.separateAxes = s.separateAxes != 0;
    return series;
}

ChartYAxis YAxisFor(const GraphSettings& settings, PlotDataHeader& header) {
    const ElementFormat format = PlottedFormat(settings);
    const bool remembered = header.yMinimum != kYLimitNotSet && header.yMaximum != kYLimitNotSet &&
                            header.yMaximum >= header.yMinimum && header.yScaleMode >= 0 &&
                            header.yScaleMode <= 3;
    ChartYAxis axis{.decimals = YDecimals(format),
                    .signedData = format.dataRange != data_range::kUnsigned};
    if (!remembered || header.yScaleMode == 0 || (header.yMinimum < 0.1 && header.yMaximum < 0.1)) {
        axis.minimum = format.dataRange == data_range::kUnsigned ? 0.0 : -1.0;
        axis.maximum = 1.0;
        axis.mode = remembered ? header.yScaleMode : 0;
        axis.imposed = true;
    } else {
        axis.minimum = header.yMinimum;
        axis.maximum = header.yMaximum;
        axis.mode = header.yScaleMode;
    }
    header.yMinimum = axis.minimum;
    header.yMaximum = axis.maximum;
    header.yScaleMode = axis.mode;
    return axis;
}

ChartStreaming StreamingOf(const GraphSettings& settings, std::uint32_t colour) {
    const std::uint32_t history = std::min<std::uint32_t>(
        settings.historyLength != 0 ? settings.historyLength : kHistoryWhenZero,
        kStreamingPointLimit);
    // A damaged scale outside 1..100 shows the whole history.
    const std::uint32_t scale =
        settings.viewScale >= 1 && settings.viewScale <= 100 ? settings.viewScale : 100;
    return {.historyLength = history, .visible = history * scale / 100, .colour = colour};
}

ChartMenuState MenuOf(const GraphSettings& settings) {
    return {.mergeAvailable = !settings.Streaming(),
            .fullPageChecked = settings.viewMode == kViewFullPage,
            .halfPageChecked = settings.viewMode == kViewHalfPage};
}

}  // namespace vimo::graphs
