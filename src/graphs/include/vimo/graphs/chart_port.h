#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vimo/graphs/chart_look.h"

namespace vimo::graphs {

// What a chart shows, in the words of the pane model. The model owns the plotted series (import,
// maximise, export and redraw need them); a chart is told each change as a whole.

struct ChartTitles {
    std::string title;
    std::string subtitle;
    std::string xAxisLabel;
    std::string yAxisLabel;
};

// How the values of a series are shown in a data point's tool tip (the codes of graph_codes.h).
struct ChartValueFormat {
    std::uint32_t displayFormat = 0;  // display_format::
    std::uint32_t dataRange = 0;      // data_range::
    int decimals = 0;                 // of a Float or Fractional value

    friend bool operator==(const ChartValueFormat&, const ChartValueFormat&) = default;
};

// One plotted series.
struct ChartSubset {
    std::string label;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    std::string yAxisLabel;    // of its own axis, when the axes are separate
    ChartValueFormat format;
    std::vector<double> values;
    // The X position of each value; empty: the series' window.firstIndex + k for value k.
    std::vector<double> keys;
};

// Which points are shown: the X position of the first value, how many points the X axis holds
// and how many are visible at once (0: all).
struct ChartPointWindow {
    std::uint32_t firstIndex = 0;
    bool firstIndexSet = false;
    std::uint32_t points = 0;
    std::uint32_t visible = 0;
    std::uint32_t dataPoints = 0;

    friend bool operator==(const ChartPointWindow&, const ChartPointWindow&) = default;
};

// An array graph's picture: every subset's values from X = window.firstIndex on.
struct ChartSeries {
    std::vector<ChartSubset> subsets;
    bool separateAxes = false;
    ChartPointWindow window;
};

// The Y axis: the range the program imposes (the chart's range in the fixed mode, its range
// without data in the automatic ones) and the mode of y_scale.
struct ChartYAxis {
    double minimum = -1.0;
    double maximum = 1.0;
    std::int32_t mode = y_scale::kAutomatic;
    bool imposed = false;  // the program set the range, not the chart's own scaling
    int decimals = 0;      // of the axis labels
    bool signedData = true;

    friend bool operator==(const ChartYAxis&, const ChartYAxis&) = default;
};

// A streaming graph's first-in-first-out history.
struct ChartStreaming {
    std::uint32_t historyLength = 256;  // points kept
    std::uint32_t visible = 256;        // points visible at once
    std::uint32_t colour = 0;
    std::string label;  // of the one subset
    ChartValueFormat format;

    friend bool operator==(const ChartStreaming&, const ChartStreaming&) = default;
};

struct ChartMenuState {
    bool mergeAvailable = true;  // "Merge Plot Data" (not for streaming graphs)
    bool fullPageChecked = false;
    bool halfPageChecked = false;

    friend bool operator==(const ChartMenuState&, const ChartMenuState&) = default;
};

// The charts of the pane, addressed by chart identifier (10000..10003). Called from the
// user-interface thread, the real-time worker, the capture consumer and the host's event thread,
// never with the pane's lock held; an implementation never blocks on the user-interface thread
// (it queues what it is told and draws on its own thread).
class ChartPort {
  public:
    virtual ~ChartPort() = default;

    virtual void ShowTitles(std::int32_t chartId, const ChartTitles& titles) = 0;
    virtual void ShowMenuState(std::int32_t chartId, const ChartMenuState& menu) = 0;
    virtual void ShowYAxis(std::int32_t chartId, const ChartYAxis& axis) = 0;
    // The user's customisation (line, markers, grid, background, text size).
    virtual void ShowLook(std::int32_t chartId, const ChartLook& look) = 0;
    // Replaces the plotted data by series.
    virtual void ShowSeries(std::int32_t chartId, const ChartSeries& series) = 0;
    // Makes the chart a streaming chart without data.
    virtual void StartStreaming(std::int32_t chartId, const ChartStreaming& streaming) = 0;
    // Appends values at the end of a streaming chart's history.
    virtual void AppendValues(std::int32_t chartId, std::span<const double> values) = 0;
    // Empties the chart (titles and axes stay).
    virtual void Clear(std::int32_t chartId) = 0;
};

}  // namespace vimo::graphs
