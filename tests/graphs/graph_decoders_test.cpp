/*
 * Checks how raw target bytes, lowest byte first, become the doubles a chart plots. An
 * ElementFormat carries the element size in bytes, the data range, the display format and the
 * fraction scale, and PlottedFormat picks it from the settings. DecodeElements and DecodeStream
 * then read the bytes by that format; they differ in where a fraction's scale comes from.
 * YDecimals uses the same format to choose the digits of the axis labels.
 */
#include "vimo/graphs/graph_decoders.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace vimo::graphs {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<double>;

// The scale is 0 unless a case passes one, so fractional cases that decode with the slot's scale
// must name it.
ElementFormat Format(std::uint32_t size, std::uint32_t range,
                     std::uint32_t format = display_format::kDecimal, std::uint32_t scale = 0) {
    return {
        .elementSize = size, .dataRange = range, .displayFormat = format, .fractionScale = scale};
}

// Shifting the bits out, lowest byte first, gives the same bytes whatever the byte order of the
// machine running the test. 1.5f is 0x3FC00000 and becomes 00 00 C0 3F.
Bytes FloatBytes(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

Bytes DoubleBytes(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Bytes bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr auto kS = data_range::kSigned;
constexpr auto kU = data_range::kUnsigned;
constexpr auto kF = data_range::kFloat;
constexpr auto kHex = display_format::kHex;
constexpr auto kFrac = display_format::kFractional;

// The count is given apart from the bytes, so a case can ask for more elements than raw holds.
struct DecodeCase {
    const char* what;
    Bytes raw;
    std::uint32_t count;
    ElementFormat format;
    Values values;
};

TEST(DecodeElements, EachSizeRangeAndFormat) {
    // Fractions are read as signed even if the range is unsigned: FE FF is -2, and -2 / 32768 is
    // -0.00006103515625. For 64 bits the slot's scale doesn't apply: 0xC0 in the top byte is minus
    // 2 to the 62nd and gives -0.5, a scale of 2 to the 63rd in effect. With floats at 2-byte
    // steps the reads start at 0, 2 and 4, and the last has only two bytes left, so it gives 0. An
    // integer cut by the end also gives 0, not its partial value.
    const std::vector<DecodeCase> cases{
        {"signed 8", {0x7F, 0x80, 0xFF}, 3, Format(1, kS), {127, -128, -1}},
        {"unsigned 8 in hex", {0x7F, 0x80, 0xFF}, 3, Format(1, kU, kHex), {127, 128, 255}},
        {"signed 16", {0xFE, 0xFF}, 1, Format(2, kS), {-2}},
        {"signed 16 fractional",
         {0xFE, 0xFF},
         1,
         Format(2, kS, kFrac, 0x8000),
         {-0.00006103515625}},
        {"unsigned 16 fractional is signed",
         {0xFE, 0xFF},
         1,
         Format(2, kU, kFrac, 0x8000),
         {-0.00006103515625}},
        {"unsigned 16", {0xFE, 0xFF}, 1, Format(2, kU), {65534}},
        {"signed 32", {0xFF, 0xFF, 0xFF, 0xFF}, 1, Format(4, kS), {-1}},
        {"unsigned 32", {0xFF, 0xFF, 0xFF, 0xFF}, 1, Format(4, kU), {4294967295.0}},
        {"fractional 8", {0x80, 0x40}, 2, Format(1, kS, kFrac, 0x80), {-1.0, 0.5}},
        {"fractional 32", {0, 0, 0, 0xC0}, 1, Format(4, kS, kFrac, 0x80000000u), {-0.5}},
        {"float 32", FloatBytes(1.5f), 1, Format(4, kF), {1.5}},
        {"double", DoubleBytes(-2.25), 1, Format(8, kF), {-2.25}},
        {"signed 64", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, Format(8, kS), {-2}},
        {"unsigned 64", {0, 0, 0, 0, 0, 0, 0, 0x80}, 1, Format(8, kU), {9223372036854775808.0}},
        {"fractional 64", {0, 0, 0, 0, 0, 0, 0, 0xC0}, 1, Format(8, kS, kFrac, 0x8000), {-0.5}},
        // Floats at each element's step need their 4 bytes inside the buffer.
        {"float at 2-byte steps",
         Concat({0, 0}, FloatBytes(3.0f)),
         3,
         Format(2, kF),
         {0.0, 3.0, 0.0}},
        {"float at 1-byte steps", FloatBytes(-4.0f), 2, Format(1, kF), {-4.0, 0.0}},
        // At the end of the buffer only bytes inside it are read.
        {"last byte of the buffer", {1, 2, 3}, 3, Format(1, kS), {1, 2, 3}},
        {"element cut by the end", {1, 0, 0, 0, 2, 0}, 2, Format(4, kS), {1, 0}},
        {"count past the buffer", {1, 2}, 4, Format(1, kU), {1, 2, 0, 0}},
        {"no buffer", {}, 2, Format(2, kS), {0, 0}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison is exact. It works because the expected values are sums of powers of two
        // that a double holds without rounding; a new case needs such values too.
        EXPECT_EQ(DecodeElements(c.raw, c.count, c.format), c.values);
    }
}

TEST(DecodeElements, AtMost8000Values) {
    // The buffer holds all 9000 elements, so only the limit can shorten the result.
    const Bytes raw(9000, 1);
    EXPECT_EQ(DecodeElements(raw, 9000, Format(1, kU)).size(), 8000u);
    EXPECT_EQ(DecodeStream(raw, 9000, Format(1, kU)).size(), 8000u);
}

TEST(DecodeStream, FractionsAreScaledByTheirSizeAndFloatsAreKept) {
    // The scales passed in are wrong for their sizes on purpose. 00 C0 is -16384, which gives -0.5
    // with the 16-bit scale 32768 but would give -128 with the 0x80 of the slot.
    const std::vector<DecodeCase> cases{
        // The slot's scale does not count for streamed fractions.
        {"fractional 8", {0x40}, 1, Format(1, kS, kFrac, 0x8000), {0.5}},
        {"fractional 16", {0x00, 0xC0}, 1, Format(2, kS, kFrac, 0x80), {-0.5}},
        {"fractional 32", {0, 0, 0, 0x40}, 1, Format(4, kU, kFrac, 0x8000), {0.5}},
        {"signed 16", {0xFE, 0xFF}, 1, Format(2, kS), {-2}},
        {"unsigned 32", {0xFF, 0xFF, 0xFF, 0xFF}, 1, Format(4, kU), {4294967295.0}},
        {"float", Concat(FloatBytes(0.25f), FloatBytes(-8.0f)), 2, Format(4, kF), {0.25, -8.0}},
        {"double", DoubleBytes(3.5), 1, Format(8, kF), {3.5}},
        {"signed 64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, Format(8, kS), {-1}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeStream(c.raw, c.count, c.format), c.values);
    }
}

TEST(YDecimals, IntegersNoneFloatsFiveFractionsBySize) {
    struct Case {
        ElementFormat format;
        int decimals;
    };
    // The fractional format is looked at before the range, so a 4-byte float shown as a fraction
    // gets 7 decimals and not 5. Fractions get 2 decimals for 1 byte, 3 for 2 bytes, and 7 for 4
    // and 8 bytes.
    const std::vector<Case> cases{
        {Format(2, kS), 0},        {Format(1, kU, kHex), 0},  {Format(4, kF), 5},
        {Format(1, kS, kFrac), 2}, {Format(2, kU, kFrac), 3}, {Format(4, kS, kFrac), 7},
        {Format(8, kS, kFrac), 7}, {Format(4, kF, kFrac), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.elementSize << "/" << c.format.dataRange << "/"
                                        << c.format.displayFormat);
        EXPECT_EQ(YDecimals(c.format), c.decimals);
    }
}

TEST(PlottedFormat, ACircularGraphPlotsItsCircularArraysCodes) {
    GraphSettings settings;
    settings.dataSize = data_size::kBits32;
    settings.displayFormat = display_format::kFractional;
    settings.sources[kStandardSlot].fractionScale = 0x80000000u;
    settings.circular.dataSize = data_size::kBits8;
    settings.circular.dataRange = data_range::kUnsigned;
    settings.sources[kCircularSlot].fractionScale = 0;  // never set: the size's own

    const ElementFormat standard = PlottedFormat(settings);
    // The settings hold a size code and the format holds bytes, so kBits32 must arrive here as 4.
    EXPECT_EQ(standard.elementSize, 4u);
    EXPECT_EQ(standard.displayFormat, display_format::kFractional);
    EXPECT_EQ(standard.fractionScale, 0x80000000u);

    settings.circularMode = 1;
    const ElementFormat circular = PlottedFormat(settings);
    EXPECT_EQ(circular.elementSize, 1u);
    EXPECT_EQ(circular.dataRange, data_range::kUnsigned);
    // The fractional format set above belongs to the standard source and must not carry over to
    // the circular array.
    EXPECT_EQ(circular.displayFormat, display_format::kDecimal);
    // A scale of 0 can't serve as a divisor, so it is replaced by the one for the element size,
    // 0x80 for 8 bits.
    EXPECT_EQ(circular.fractionScale, 0x80u);
}

}  // namespace
}  // namespace vimo::graphs
