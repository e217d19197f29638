#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vimo/support/result.h"

namespace vimo::graphs {

// A chart's plotted data as a ".vimoplot" file: what the chart shows, so that an import shows it
// again exactly. The file is text, readable by any spreadsheet after its comment lines:
//
//   # VIMO plot data, version 1
//   # title=Pressure
//   # y-minimum=-1
//   # y-maximum=1
//   # y-scale-mode=0
//   # subset 1 label=Graph 1
//   # subset 1 colour=0x0000FF
//   index,value 1
//   0,0.5
//   1,0.75
//
// Comment lines ("name=value"; a backslash, a line break and a carriage return in a value are
// written "\\", "\n", "\r"; names the reader does not know are passed over) come first; then
// the column line, "index" and one "value N" column per subset; then one row per point index,
// in increasing order, with an empty field where a subset has no point. Numbers are written in
// the C locale with 17 significant digits (whatever the user's locale), so a written file reads
// back to the same doubles.

enum class PlotFileError {
    kDamaged,      // not a plot data file, or a line that does not read
    kTooLarge,     // more subsets, points or bytes than a chart holds
    kNewerVersion  // written by a newer program
};

struct PlotFileSubset {
    std::string label;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    std::vector<double> keys;  // X positions, increasing
    std::vector<double> values;

    friend bool operator==(const PlotFileSubset&, const PlotFileSubset&) = default;
};

struct PlotFile {
    std::string title;
    double yMinimum = 0.0;
    double yMaximum = 1.0;
    std::int32_t yScaleMode = 0;
    std::vector<PlotFileSubset> subsets;

    friend bool operator==(const PlotFile&, const PlotFile&) = default;
};

constexpr int kPlotFileVersion = 1;
constexpr std::size_t kPlotFileMaximumSubsets = 4;
constexpr std::size_t kPlotFileMaximumPoints = 8000;  // per subset
// A file of 4 full subsets with long numbers is below 1 MiB; anything far larger is refused
// before it is read.
constexpr std::size_t kPlotFileMaximumBytes = 8u << 20;

// The file's text. Subsets beyond the maximum and points beyond the maximum are not written;
// keys that do not increase end the subset's points there.
std::string WritePlotFile(const PlotFile& file);

// Reads a whole file's text; nothing is taken from a text that fails anywhere. The error names
// the line that failed.
support::Result<PlotFile, PlotFileError> ParsePlotFile(std::string_view text);

}  // namespace vimo::graphs
