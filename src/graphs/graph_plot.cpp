/*
 * Turns a graph's settings, plot header and samples into the plain descriptions a chart draws
 * from: titles, point window, subsets, Y axis, streaming setup, menu state and tool tip text. An
 * array graph goes through ArraySeries, which decodes the graph's own samples first and then adds
 * those of the siblings named in its merge mask. A streaming graph gets its history and visible
 * width from StreamingOf instead. Nothing is kept here between calls, but YAxisFor writes the
 * range it settled on back into the plot header, where its next call reads it.
 */
#include "vimo/graphs/graph_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

// The stored history length 0 is shown (and used) as 1024.
constexpr std::uint32_t kHistoryWhenZero = 1024;
// Counts the graph's own subset too, so at most three merged siblings fit.
constexpr std::uint32_t kMaximumSubsets = 4;

// Decides whether a sibling may be merged into another graph's chart. ArraySeries does not put the
// graph being drawn through this test.
bool Shown(const GraphControl& graph) {
    return graph.settings.enabled != 0 && IsConfigured(graph.settings) &&
           !graph.settings.Streaming();
}

// The colour comes from the graph's own plot header, so a merged sibling is described with its own
// colour, axis label and value format rather than those of the graph it joins.
ChartSubset SubsetOf(const GraphControl& graph, std::string label) {
    return {.label = std::move(label),
            .colour = graph.plot.header.colour,
            .yAxisLabel = graph.settings.yAxisLabel,
            .format = ValueFormatOf(graph.settings),
            .values = DecodeSamples(graph),
            .keys = {}};
}

ChartPointWindow WindowOf(const GraphControl& graph) {
    const GraphSettings& s = graph.settings;
    const std::uint32_t first = s.Circular() ? s.circular.firstIndex : s.firstIndex;
    const std::uint32_t last = s.Circular() ? s.circular.lastIndex : s.lastIndex;
    const std::uint32_t count = graph.plot.elementCount;
    ChartPointWindow window{.firstIndex = first, .dataPoints = count};
    // A window that starts past element 0 hands the chart its first and last index along with the
    // element count; one that starts at 0 is described by the count alone.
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
    // An unconfigured graph shows the title of a default-constructed GraphSettings and a hint as
    // its subtitle, while its axis labels still come from the stored settings.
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
    // Caption texts must have consecutive ids: number 1 loads kFirstCaptionTextId, number 3 the id
    // two above it. Any number outside 1..kGraphCount gives an empty string.
    if (number < 1 || number > kGraphCount) {
        return {};
    }
    return support::LoadText(static_cast<int>(kFirstCaptionTextId + number - 1));
}

ChartSeries ArraySeries(const GraphControl& graph, std::span<const GraphControl> graphs) {
    const GraphSettings& s = graph.settings;
    // A negative number becomes 0 before the unsigned conversion, and GraphCaption answers 0 with
    // an empty caption.
    const std::uint32_t number = graph.number > 0 ? static_cast<std::uint32_t>(graph.number) : 0;
    ChartSeries series;
    series.window = WindowOf(graph);
    // The own subset goes in first and unconditionally, so the series has at least one subset even
    // when no sibling qualifies.
    series.subsets.push_back(SubsetOf(graph, GraphCaption(number)));
    if (s.mergeMask == 0) {
        return series;
    }
    for (const GraphControl& sibling : graphs) {
        if (series.subsets.size() == kMaximumSubsets) {
            break;
        }
        // Bit n - 1 of the mask stands for graph n: a mask of 5 (binary 101) names graphs 1 and 3.
        // The range test comes first because a shift by a negative count is undefined.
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
    // Remembered limits count only if both are set, they are in order and the scale mode lies in
    // 0..3; one bad field discards the whole set.
    const bool remembered = header.yMinimum != kYLimitNotSet && header.yMaximum != kYLimitNotSet &&
                            header.yMaximum >= header.yMinimum && header.yScaleMode >= 0 &&
                            header.yScaleMode <= 3;
    ChartYAxis axis{.decimals = YDecimals(format),
                    .signedData = format.dataRange != data_range::kUnsigned};
    // A range that shrank to nothing around 0 is no range to keep; an all-negative one is.
    const bool collapsed = std::fabs(header.yMinimum) < 0.1 && std::fabs(header.yMaximum) < 0.1;
    // Automatic mode starts again from the default range even when limits were remembered. Signed
    // limits of -0.05 and 0.05 count as collapsed and become -1..1, while -8..-3 under another
    // mode is kept.
    if (!remembered || header.yScaleMode == y_scale::kAutomatic || collapsed) {
        axis.minimum = format.dataRange == data_range::kUnsigned ? 0.0 : -1.0;
        axis.maximum = 1.0;
        // The user's scale mode survives a collapsed range; it falls back to automatic only when
        // the header could not be used.
        axis.mode = remembered ? header.yScaleMode : y_scale::kAutomatic;
        axis.imposed = true;
    } else {
        axis.minimum = header.yMinimum;
        axis.maximum = header.yMaximum;
        axis.mode = header.yScaleMode;
    }
    // Stored so that the next call starts from this axis, which is why the header is taken by
    // non-const reference.
    header.yMinimum = axis.minimum;
    header.yMaximum = axis.maximum;
    header.yScaleMode = axis.mode;
    return axis;
}

ChartStreaming StreamingOf(const GraphSettings& settings, std::uint32_t colour, std::string label) {
    const std::uint32_t history = std::min<std::uint32_t>(
        settings.historyLength != 0 ? settings.historyLength : kHistoryWhenZero,
        kStreamingPointLimit);
    // A damaged scale outside 1..100 shows the whole history.
    const std::uint32_t scale =
        settings.viewScale >= 1 && settings.viewScale <= 100 ? settings.viewScale : 100;
    // Integer division rounds the visible part down: a history of 1024 at 3 percent shows 3072 /
    // 100 = 30 points, and a history of 50 at 1 percent gives 0.
    return {.historyLength = history,
            .visible = history * scale / 100,
            .colour = colour,
            .label = std::move(label),
            .format = ValueFormatOf(settings)};
}

ChartMenuState MenuOf(const GraphSettings& settings) {
    return {.mergeAvailable = !settings.Streaming(),
            .fullPageChecked = settings.viewMode == kViewFullPage,
            .halfPageChecked = settings.viewMode == kViewHalfPage};
}

ChartValueFormat ValueFormatOf(const GraphSettings& settings) {
    const ElementFormat format = PlottedFormat(settings);
    return {.displayFormat = format.displayFormat,
            .dataRange = format.dataRange,
            .decimals = YDecimals(format)};
}

std::optional<std::string> PointToolTip(const ChartValueFormat& format, double value) {
    const bool isUnsigned = format.dataRange == data_range::kUnsigned;
    // Float data, infinities and NaN get no tool tip, and neither does a display format other than
    // decimal or hex.
    if (format.dataRange == data_range::kFloat || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Truncated toward 0, held in 64 bits so every 32-bit element fits.
    const double truncated = std::trunc(std::clamp(value, -9.2e18, 9.2e18));
    // The clamp has kept the value inside the long long range (about 9.22e18 either way);
    // converting a larger double would be undefined. 255.9 becomes 255, shown as "255" or "0xFF".
    const auto whole = static_cast<long long>(truncated);
    char text[32];
    switch (format.displayFormat) {
        case display_format::kDecimal:
            // Unsigned data never shows a minus sign: -3 is raised to 0 before the conversion,
            // which would otherwise wrap to a huge number.
            if (isUnsigned) {
                std::snprintf(text, sizeof text, "%llu",
                              static_cast<unsigned long long>(std::max(0LL, whole)));
            } else {
                std::snprintf(text, sizeof text, "%lld", whole);
            }
            return std::string(text);
        case display_format::kHex:
            // Signed -16 keeps its low 32 bits and reads 0xFFFFFFF0. A value such as -0.5 does not
            // come here, since truncation has already made it 0.
            if (whole < 0) {
                if (isUnsigned) {
                    return std::string("0x0");
                }
                // A negative value shows its 32-bit pattern, as the target holds it.
                std::snprintf(text, sizeof text, "0x%X",
                              static_cast<unsigned>(static_cast<std::uint32_t>(whole)));
                return std::string(text);
            }
            std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(whole));
            return std::string(text);
        default:
            return std::nullopt;
    }
}

}  // namespace vimo::graphs
