#pragma once

#include <array>
#include <cstdint>

namespace vimo::graphs {

// The plotted values' codes as a graph stores them (each an unsigned 32-bit number).
namespace data_size {
constexpr std::uint32_t kBits8 = 0;
constexpr std::uint32_t kBits16 = 1;
constexpr std::uint32_t kBits32 = 2;
constexpr std::uint32_t kBits64 = 3;
constexpr std::uint32_t kNotSet = 5;  // the bound variable has no usable size
}  // namespace data_size

namespace data_range {
constexpr std::uint32_t kSigned = 0;
constexpr std::uint32_t kUnsigned = 1;
constexpr std::uint32_t kFloat = 2;
constexpr std::uint32_t kNotSet = 3;
}  // namespace data_range

namespace display_format {
constexpr std::uint32_t kDecimal = 0;
constexpr std::uint32_t kHex = 1;  // plotted as Decimal
constexpr std::uint32_t kFractional = 2;
}  // namespace display_format

// Where a streaming graph's values come from (one unsigned byte).
enum class StreamingKind : std::uint8_t {
    None = 0,
    DataCapture = 1,
    SimulatorRealtimeUpdate = 2,
    RuntimeWatch = 3,
};

// How a graph's standard array (or circular array) is addressed.
constexpr std::uint32_t kAddressBySymbol = 0;
constexpr std::uint32_t kAddressAbsolute = 1;

// Bytes per element of a data size code: 1, 2, 4, 8 for codes 0..3 except 1; 2 for any other.
constexpr std::uint32_t ElementSizeOf(std::uint32_t dataSize) {
    switch (dataSize) {
        case data_size::kBits8:
            return 1;
        case data_size::kBits32:
            return 4;
        case data_size::kBits64:
            return 8;
        default:
            return 2;
    }
}

// The divisor of Fractional values for a data size code.
constexpr std::uint32_t FractionScaleOf(std::uint32_t dataSize) {
    switch (dataSize) {
        case data_size::kBits8:
            return 0x80;
        case data_size::kBits32:
            return 0x80000000u;
        default:
            return 0x8000;
    }
}

// The pane's four graphs.
constexpr std::uint32_t kGraphCount = 4;
constexpr std::uint32_t kFirstChartId = 10000;  // graph n: 10000 + n - 1
// The graph number 1..4 of a chart identifier; 0 for another identifier.
constexpr std::uint32_t GraphNumberOfChart(std::int64_t chartId) {
    const std::int64_t index = chartId - kFirstChartId;
    return index >= 0 && index < kGraphCount ? static_cast<std::uint32_t>(index + 1) : 0;
}
constexpr std::uint32_t kFirstFrameId = 366;
constexpr std::uint32_t kFirstEnableBoxId = 370;
constexpr std::uint32_t kFirstCaptionTextId = 2158;  // "Graph 1" .. "Graph 4"
constexpr std::uint32_t kLeftHalfFrameId = 374;      // graphs 1 and 3
constexpr std::uint32_t kRightHalfFrameId = 375;     // graphs 2 and 4
// The chart filter that selects every graph.
constexpr std::int32_t kEveryChart = -1;
// The data-capture channel of a graph that no capture entry feeds.
constexpr std::uint8_t kNoCaptureChannel = 0xFF;

// Colours as 0x00BBGGRR: graph 1 red, 2 green, 3 blue, 4 yellow.
constexpr std::array<std::uint32_t, kGraphCount> kGraphColours{0x0000FF, 0x00FF00, 0xFF0000,
                                                               0x00FFFF};

// Points a chart plots at most: array graphs show windows of 2048, streaming graphs keep a
// history of up to 8000.
constexpr std::uint32_t kArrayPointLimit = 2048;
constexpr std::uint32_t kStreamingPointLimit = 8000;
// A graph's buffers at creation and after a reset: 1024 elements of 2 bytes.
constexpr std::uint32_t kInitialElementCount = 1024;

// View modes of a graph.
constexpr std::uint8_t kViewTiled = 0;
constexpr std::uint8_t kViewFullPage = 2;
constexpr std::uint8_t kViewHalfPage = 3;
constexpr std::uint8_t kViewHiddenBesideHalfPage = 4;

// "Not set" of the imported Y range and scale mode.
constexpr double kYLimitNotSet = -9999.0;
constexpr std::int32_t kYModeNotSet = -1;

}  // namespace vimo::graphs
