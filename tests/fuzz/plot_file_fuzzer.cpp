// Feeds arbitrary text to the plot data file reader, as an import reads a ".vimoplot" file. A
// text that reads must write a file that reads again to the same text when written once more
// (NaN values compare by their text); a text that fails must fail with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vimo/graphs/plot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = vimo::graphs::ParsePlotFile(text);
    if (!read.ok()) {
        if (read.error().message.empty()) {
            std::abort();
        }
        return 0;
    }
    const vimo::graphs::PlotFile& file = read.value();
    if (file.subsets.size() > vimo::graphs::kPlotFileMaximumSubsets) {
        std::abort();
    }
    for (const auto& subset : file.subsets) {
        if (subset.values.size() > vimo::graphs::kPlotFileMaximumPoints ||
            subset.keys.size() != subset.values.size()) {
            std::abort();
        }
    }
    const std::string written = vimo::graphs::WritePlotFile(file);
    const auto again = vimo::graphs::ParsePlotFile(written);
    if (!again.ok() || vimo::graphs::WritePlotFile(again.value()) != written) {
        std::abort();
    }
    return 0;
}
