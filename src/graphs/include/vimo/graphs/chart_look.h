#pragma once

#include <cstdint>
#include <optional>

#include "vimo/graphs/plot_data.h"

namespace vimo::graphs {

// How a chart's Y axis scales (ChartYAxis::mode, PlotDataHeader::yScaleMode). In the automatic
// modes the chart fits the axis to the data it holds at every change (the given range is its
// range while it has no data); in the fixed mode it keeps the given range.
namespace y_scale {
constexpr std::int32_t kAutomatic = 0;
constexpr std::int32_t kFixed = 1;
constexpr std::int32_t kSymmetric = 2;    // automatic, centred on 0
constexpr std::int32_t kLogarithmic = 3;  // automatic, over the positive values
}  // namespace y_scale

enum class LineStyle : std::uint8_t { None, Line, Steps, Impulses };
enum class PointMarker : std::uint8_t { None, Dot, Circle, Square, Cross, Diamond };
enum class GridLines : std::uint8_t { None, Horizontal, Vertical, Both };

// What the user chose in a chart's customisation dialog, besides its Y range and colour. It is
// kept in the plot data's customisation fields (so it goes with the panel file):
//   custom2703  line style   0 none, 1 line, 2 steps, 3 impulses          (default 1)
//   custom3215  point marker 0 none, 1 dot, 2 circle, 3 square, 4 cross, 5 diamond (default 0)
//   custom2943  grid         0 none, 1 horizontal, 2 vertical, 3 both      (default 3)
//   custom3110  line width   0 or 1: one pixel, up to 5 pixels             (default 0)
//   custom2335  background   0x00BBGGRR, -1: the chart's own (white)       (default -1)
//   custom2672  title size   6..36 points                                  (default 12)
//   custom2435  enlarged     1 while the chart fills a full or half page (larger texts)
// A value out of its range (a damaged or foreign file) is shown as the default; the stored bytes
// stay as they were until the user stores a new look. The other customisation fields have no
// meaning to the chart and are kept as read.
struct ChartLook {
    LineStyle line = LineStyle::Line;
    PointMarker marker = PointMarker::None;
    GridLines grid = GridLines::Both;
    int lineWidth = 1;                        // pixels, 1..5
    std::optional<std::uint32_t> background;  // 0x00BBGGRR; none: the chart's own
    int titlePoints = 12;
    bool enlarged = false;

    friend bool operator==(const ChartLook&, const ChartLook&) = default;
};

// The look the header's fields describe, each field validated.
ChartLook LookOf(const PlotDataHeader& header);
// Stores look in the header's fields (enlarged included).
void StoreLook(const ChartLook& look, PlotDataHeader& header);

// The result of the customisation dialog: the look, the Y range and mode, the colour of the
// graph's own subset.
struct ChartCustomisation {
    ChartLook look;
    double yMinimum = -1.0;
    double yMaximum = 1.0;
    std::int32_t yScaleMode = y_scale::kAutomatic;
    std::uint32_t colour = 0;  // 0x00BBGGRR

    friend bool operator==(const ChartCustomisation&, const ChartCustomisation&) = default;
};

// Whether a customisation can be stored: the range is finite with the maximum above the minimum
// (above 0 for the logarithmic mode) and the mode is one of y_scale.
bool ValidCustomisation(const ChartCustomisation& customisation);

}  // namespace vimo::graphs
