#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vimo/graphs/graph_control.h"

namespace vimo::graphs {

// How a graph's raw elements turn into plotted values.
struct ElementFormat {
    std::uint32_t elementSize = 2;  // bytes
    std::uint32_t dataRange = data_range::kSigned;
    std::uint32_t displayFormat = display_format::kDecimal;
    std::uint32_t fractionScale = 0x8000;  // divisor of Fractional values
};

// The format of a graph's plotted data (the circular array's codes for a circular graph).
ElementFormat PlottedFormat(const GraphSettings& settings);

// Decodes count elements of raw (element k at byte k x elementSize, little-endian; an element
// that does not lie wholly inside raw reads as 0) into values. At most 8000.
std::vector<double> DecodeElements(std::span<const std::uint8_t> raw, std::uint32_t count,
                                   const ElementFormat& format);

// The plotted values of a graph's sample buffer: its clipped count of elements.
std::vector<double> DecodeSamples(const GraphControl& graph);

// The values a streaming append carries: count values of elementSize bytes from raw, at most
// 8000, in the streaming decoders' rules.
std::vector<double> DecodeStream(std::span<const std::uint8_t> raw, std::uint32_t count,
                                 const ElementFormat& format);

// Decimals of the Y axis labels for a format: 0 for integers, 5 for Float; Fractional 2, 3 or 7
// for 8-, 16- and 32/64-bit elements.
int YDecimals(const ElementFormat& format);

}  // namespace vimo::graphs
