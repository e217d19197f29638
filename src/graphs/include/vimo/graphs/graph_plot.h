#pragma once

#include <optional>
#include <span>
#include <string>

#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/graph_control.h"

namespace vimo::graphs {

// What a graph's chart shows, from its settings and plot data: the model's side of drawing.

// Title, subtitle and axis labels. A graph without a configured source shows "No Data Source"
// and the configure hint; otherwise the subtitle is the source description.
ChartTitles TitlesOf(const GraphSettings& settings);

// The caption of graph number 1..4 ("Graph 1" ..).
std::string GraphCaption(std::uint32_t number);

// The picture of an array graph after an acquisition: one subset of the decoded clipped count
// placed from the first index on, the point window of the element count and the point limit.
// A graph with a merge mask also shows each sibling of graphs (all four, in order) that the
// mask names and that is enabled, configured and not streaming: the own subset labelled with
// its caption, each sibling's with its caption, " " and its title, each in its graph's colour,
// decoded with its graph's own format.
ChartSeries ArraySeries(const GraphControl& graph, std::span<const GraphControl> graphs);

// The Y axis before an array drawing or at set-up: the remembered range of header when usable,
// otherwise 0..1 for Unsigned data and -1..1 for the others, imposed on the chart; the label
// decimals of the graph's format. Remembers what it chose in header.
ChartYAxis YAxisFor(const GraphSettings& settings, PlotDataHeader& header);

// A streaming graph's history: the history length, history x view scale / 100 visible.
// The subset is labelled label (the graph's caption).
ChartStreaming StreamingOf(const GraphSettings& settings, std::uint32_t colour, std::string label);

ChartMenuState MenuOf(const GraphSettings& settings);

// How a graph's values read in a data point's tool tip.
ChartValueFormat ValueFormatOf(const GraphSettings& settings);

// The tool tip of a data point of value in format: Decimal Signed "%d" and Unsigned "%u"
// (negative values as 0) of the value truncated, Hex "0x%X" (a negative Unsigned value "0x0");
// none for Float and Fractional values, which the chart shows with their decimals.
std::optional<std::string> PointToolTip(const ChartValueFormat& format, double value);

}  // namespace vimo::graphs
