#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vimo/config/record_access.h"
#include "vimo/graphs/graph_settings.h"
#include "vimo/graphs/plot_data.h"
#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::graphs {

// A graph's record kind 3 (key = graph number): the settings' stored front, then the persisted
// plot header. 3284 bytes, little-endian, no padding.
struct GraphSettingsRecord {
    static constexpr std::uint32_t kKind = 3;
    static constexpr std::size_t kSize = 3284;
    static constexpr const char* kName = "GraphSettings";
    static constexpr std::array<std::size_t, 2> kPieces{GraphSettings::kFrontSize,
                                                        PlotDataHeader::kSize};

    GraphSettings settings;
    PlotDataHeader plot;

    static GraphSettingsRecord Defaults(std::uint32_t number);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        GraphSettings::DescribeFront(layout, r.settings);
        PlotDataHeader::DescribeLayout(layout, r.plot, GraphSettings::kFrontSize);
    }
};

// A graph's record kind 7 (key = graph number): the circular extension, then the parameter parts
// of the four subset blocks. 17756 bytes.
struct GraphExtensionRecord {
    static constexpr std::uint32_t kKind = 7;
    static constexpr std::size_t kSize = 17756;
    static constexpr const char* kName = "GraphExtension";
    static constexpr std::array<std::size_t, 2> kPieces{CircularExtension::kSize,
                                                        4 * SubsetParameters::kSize};

    CircularExtension circular;
    std::array<SubsetParameters, 4> subsets;

    static GraphExtensionRecord Defaults(std::uint32_t number);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        CircularExtension::DescribeLayout(layout, r.circular);
        layout.Array("subsets", CircularExtension::kSize, SubsetParameters::kSize, r.subsets,
                     [](auto& element, auto& p) { SubsetParameters::DescribeLayout(element, p); });
    }
};

// Registers records kinds 3 and 7 (section 0xEE) with the panel-file container's registry.
records::Status RegisterGraphRecords(records::RecordRegistry& registry);

// Reads graph number's kind 3 record into settings and header: the header receives whatever of
// it was read; settings are replaced only when the whole record was read (a file older than
// version 1206 has extra bytes before the header, which are skipped). True when it was.
bool ReadGraphSettingsRecord(config::RecordAccess& file, std::uint32_t number,
                             GraphSettings& settings, PlotDataHeader& header);
// Reads graph number's kind 7 record: settings' circular extension and subset parameters are
// replaced only when all of it was read.
bool ReadGraphExtensionRecord(config::RecordAccess& file, std::uint32_t number,
                              GraphSettings& settings);
bool WriteGraphSettingsRecord(config::RecordAccess& file, const GraphSettings& settings,
                              const PlotDataHeader& header);
bool WriteGraphExtensionRecord(config::RecordAccess& file, const GraphSettings& settings);

}  // namespace vimo::graphs
