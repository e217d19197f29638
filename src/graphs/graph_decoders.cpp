/*
 * Turns raw sample bytes into doubles for plotting. A format built from the settings gives the
 * element size, range and display form; each element is then decoded on its own, and
 * DecodeElements and DecodeStream differ only in the divisor they pass for fractional values. Data
 * that ends early gives zeros rather than a shorter result.
 */
#include "vimo/graphs/graph_decoders.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vimo::graphs {
namespace {

// 2^63, the divisor of Fractional 64-bit values.
constexpr double kFraction64 = 9223372036854775808.0;

// The little-endian unsigned number of width bytes at offset; false when they are not all
// inside raw.
bool ReadUnsigned(std::span<const std::uint8_t> raw, std::uint64_t offset, std::uint32_t width,
                  std::uint64_t& value) {
    if (offset + width > raw.size()) {
        return false;
    }
    value = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        // The first byte is the lowest: 0x34, 0x12 gives 0x1234.
        value |= std::uint64_t{raw[offset + i]} << (8 * i);
    }
    return true;
}

// Widths must be 1 to 8, since 0 would shift by 64; the callers check IsIntegerSize first.
std::int64_t SignExtend(std::uint64_t value, std::uint32_t width) {
    if (width >= 8) {
        return static_cast<std::int64_t>(value);
    }
    // Moves the value's sign bit to bit 63 and shifts back arithmetically: for width 2 the shift
    // is 48, and 0xFFFE becomes -2.
    const unsigned shift = 64 - 8 * width;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

// Float data: 4-byte floats (at each element's step for 1- and 2-byte elements), 8-byte doubles.
double DecodeFloat(std::span<const std::uint8_t> raw, std::uint64_t offset, std::uint32_t e) {
    std::uint64_t bits = 0;
    if (e == 8) {
        return ReadUnsigned(raw, offset, 8, bits) ? std::bit_cast<double>(bits) : 0.0;
    }
    if (e != 1 && e != 2 && e != 4) {
        return 0.0;
    }
    // Four bytes are read even if the step is 1 or 2, so neighbouring elements overlap and the
    // last ones, lacking four bytes, give 0.
    return ReadUnsigned(raw, offset, 4, bits)
               ? double{std::bit_cast<float>(static_cast<std::uint32_t>(bits))}
               : 0.0;
}

bool IsIntegerSize(std::uint32_t e) {
    return e == 1 || e == 2 || e == 4 || e == 8;
}

// Element k of raw; fractionDivisor(e) gives the divisor of Fractional values.
template <class Divisor>
double DecodeOne(std::span<const std::uint8_t> raw, std::uint64_t k, const ElementFormat& format,
                 Divisor fractionDivisor) {
    const std::uint32_t e = format.elementSize;
    const std::uint64_t offset = k * e;
    // Tested before the data range, so a fractional display treats the bytes as a signed integer
    // even when the range says float or unsigned.
    if (format.displayFormat == display_format::kFractional) {
        std::uint64_t value = 0;
        if (!IsIntegerSize(e) || !ReadUnsigned(raw, offset, e, value)) {
            return 0.0;
        }
        return static_cast<double>(SignExtend(value, e)) / fractionDivisor(e);
    }
    if (format.dataRange == data_range::kFloat) {
        return DecodeFloat(raw, offset, e);
    }
    std::uint64_t value = 0;
    if (!IsIntegerSize(e) || !ReadUnsigned(raw, offset, e, value)) {
        return 0.0;
    }
    if (format.dataRange == data_range::kUnsigned) {
        return static_cast<double>(value);
    }
    // Any range code other than float and unsigned is decoded as signed.
    return static_cast<double>(SignExtend(value, e));
}

// The result holds at most kStreamingPointLimit values, whatever count asks for.
template <class Divisor>
std::vector<double> DecodeAll(std::span<const std::uint8_t> raw, std::uint32_t count,
                              const ElementFormat& format, Divisor fractionDivisor) {
    std::vector<double> values(std::min(count, kStreamingPointLimit));
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = DecodeOne(raw, k, format, fractionDivisor);
    }
    return values;
}

}  // namespace

// Size, range, display format and scale must all come from the same slot; mixing circular and
// standard fields would decode with the wrong step or divisor.
ElementFormat PlottedFormat(const GraphSettings& settings) {
    const bool circular = settings.Circular();
    const std::uint32_t dataSize = circular ? settings.circular.dataSize : settings.dataSize;
    const std::uint32_t scale =
        settings.sources[circular ? kCircularSlot : kStandardSlot].fractionScale;
    return {
        .elementSize = ElementSizeOf(dataSize),
        .dataRange = circular ? settings.circular.dataRange : settings.dataRange,
        .displayFormat = circular ? settings.circular.displayFormat : settings.displayFormat,
        // A scale of 0 would divide by zero: the size's own scale then.
        .fractionScale = scale != 0 ? scale : FractionScaleOf(dataSize),
    };
}

// The format's scale applies to 1-, 2- and 4-byte elements; 8-byte ones use 2^63. With a scale of
// 0x8000, a 2-byte 0x4000 gives 0.5.
std::vector<double> DecodeElements(std::span<const std::uint8_t> raw, std::uint32_t count,
                                   const ElementFormat& format) {
    const double scale = format.fractionScale != 0 ? format.fractionScale : 0x8000;
    return DecodeAll(raw, count, format,
                     [scale](std::uint32_t e) { return e == 8 ? kFraction64 : scale; });
}

std::vector<double> DecodeSamples(const GraphControl& graph) {
    return DecodeElements(graph.plot.samples, graph.plot.clippedCount,
                          PlottedFormat(graph.settings));
}

std::vector<double> DecodeStream(std::span<const std::uint8_t> raw, std::uint32_t count,
                                 const ElementFormat& format) {
    // Streamed fractions are scaled by their size alone (2^-7, 2^-15, 2^-31, 2^-63).
    return DecodeAll(raw, count, format, [](std::uint32_t e) {
        // For e = 1 the divisor is 1 << 7 = 128, so 0xC0, which is -64, gives -0.5. DecodeOne has
        // already refused sizes other than 1, 2, 4 and 8, which keeps the shift in range.
        return e == 8 ? kFraction64 : static_cast<double>(std::uint64_t{1} << (8 * e - 1));
    });
}

// Fractional display is tested first, as in DecodeOne, so it also decides the decimals of float
// data; integers get none.
int YDecimals(const ElementFormat& format) {
    if (format.displayFormat == display_format::kFractional) {
        switch (format.elementSize) {
            case 1:
                return 2;
            case 2:
                return 3;
            default:
                return 7;
        }
    }
    return format.dataRange == data_range::kFloat ? 5 : 0;
}

}  // namespace vimo::graphs
