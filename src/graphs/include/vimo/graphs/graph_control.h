#pragma once

#include <cstdint>

#include "vimo/graphs/graph_settings.h"
#include "vimo/graphs/plot_data.h"

namespace vimo::graphs {

// One of the pane's four graphs: its identity, settings and plot data. A plain value; the
// pane's lock guards it.
struct GraphControl {
    std::uint32_t index = 0;            // 0..3
    std::int32_t number = -1;           // 1..4
    std::int32_t chartId = -1;          // 10000..10003
    std::int32_t frameId = -1;          // 366..369
    std::int32_t enableBoxId = -1;      // 370..373
    std::uint32_t captionTextId = 0;    // "Graph 1" .. "Graph 4"
    std::int32_t halfPageFrameId = -1;  // 374 graphs 1 and 3, 375 graphs 2 and 4
    GraphSettings settings;
    PlotData plot;

    // The graph of a chart identifier 10000..10003 at its defaults, with 1024 elements of 2
    // bytes; any other identifier gives index 0, number and identifiers -1, caption 0, colour
    // red and no chart.
    static GraphControl Create(std::int32_t chartIdentifier);

    bool HasChart() const { return number > 0; }

    // Copies the settings into the graph; returns whether they are configured.
    bool SetSettings(const GraphSettings& from);
};

// A standard or streaming graph: the standard source is configured; a circular graph: both the
// circular array and the tail pointer are.
bool IsConfigured(const GraphSettings& settings);

// The element size of the graph's plotted data (the circular array's size code for a circular
// graph).
std::uint32_t PlottedElementSize(const GraphSettings& settings);

}  // namespace vimo::graphs
