// Valid ranges ("Valid range"), by value and by stored codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "vimo/target/codec.h"

namespace vimo::target {
namespace {

// The lowest 64-bit value cannot be written as a plain literal: the minus sign would apply to
// 9223372036854775808, which does not fit in std::int64_t. Both limits therefore come from
// numeric_limits.
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// One row of the by-value table: the three arguments of ComputeValidRange and the result they must
// give. ValidRange is written as low limit, high limit and fraction scale, in that order.
struct RangeCase {
    const char* name;
    DataSize size;
    DataRange range;
    std::uint32_t byteSize;
    // std::nullopt marks a combination that has no range at all, which differs from a range such
    // as {0, 0, 0x8000}.
    std::optional<ValidRange> expected;
};

class ValidRangeByValue : public ::testing::TestWithParam<RangeCase> {};

// Two optionals are equal when both are empty or when both hold equal values. A row that expects
// std::nullopt therefore fails if a range comes back, whatever its numbers are.
TEST_P(ValidRangeByValue, MatchesTheTable) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(ComputeValidRange(c.size, c.range, c.byteSize), c.expected);
}

// For sizes of 8 to 32 bits, a signed range runs from -2^(n-1) to 2^(n-1)-1 with scale 2^(n-1): n
// = 16 gives -32768, 32767 and 0x8000. Bit1 ignores signedness and takes its high limit from the
// byte count, 256^bytes - 1: three bytes give 0xFFFFFF and zero bytes give 0. Bit1 and the 64-bit
// rows share the scale 0x8000. A high limit of -1 stands for all 64 bits set, so a signed
// comparison of low and high would see it as below 0. The names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Codec, ValidRangeByValue,
    ::testing::Values(
        RangeCase{"Signed8", DataSize::Bits8, DataRange::Signed, 1, ValidRange{-128, 127, 0x80}},
        RangeCase{"Unsigned8", DataSize::Bits8, DataRange::Unsigned, 1, ValidRange{0, 255, 0x80}},
        RangeCase{"Signed16", DataSize::Bits16, DataRange::Signed, 2,
                  ValidRange{-32768, 32767, 0x8000}},
        RangeCase{"Unsigned16", DataSize::Bits16, DataRange::Unsigned, 2,
                  ValidRange{0, 65535, 0x8000}},
        RangeCase{"Signed24", DataSize::Bits24, DataRange::Signed, 3,
                  ValidRange{-8388608, 8388607, 0x800000}},
        RangeCase{"Unsigned24", DataSize::Bits24, DataRange::Unsigned, 3,
                  ValidRange{0, 16777215, 0x800000}},
        // The lower end is sign-extended in 64 bits.
        RangeCase{"Signed32", DataSize::Bits32, DataRange::Signed, 4,
                  ValidRange{-2147483648LL, 2147483647LL, 0x80000000LL}},
        RangeCase{"Unsigned32", DataSize::Bits32, DataRange::Unsigned, 4,
                  ValidRange{0, 4294967295LL, 0x80000000LL}},
        RangeCase{"Bit1OneByte", DataSize::Bit1, DataRange::Unsigned, 1,
                  ValidRange{0, 255, 0x8000}},
        RangeCase{"Bit1TwoBytes", DataSize::Bit1, DataRange::Unsigned, 2,
                  ValidRange{0, 65535, 0x8000}},
        RangeCase{"Bit1ThreeBytes", DataSize::Bit1, DataRange::Signed, 3,
                  ValidRange{0, 0xFFFFFF, 0x8000}},
        // 2^32 wraps to 0 in the 32-bit power: all ones in 64 bits.
        RangeCase{"Bit1FourBytesIsAllOnes", DataSize::Bit1, DataRange::Unsigned, 4,
                  ValidRange{0, -1, 0x8000}},
        RangeCase{"Bit1EightBytesIsAllOnes", DataSize::Bit1, DataRange::Signed, 8,
                  ValidRange{0, -1, 0x8000}},
        RangeCase{"Bit1UnknownSize", DataSize::Bit1, DataRange::Unsigned, 0,
                  ValidRange{0, 0, 0x8000}},
        RangeCase{"Signed64", DataSize::Bits64, DataRange::Signed, 8,
                  ValidRange{kMin64, kMax64, 0x8000}},
        RangeCase{"Unsigned64IsAllOnes", DataSize::Bits64, DataRange::Unsigned, 8,
                  ValidRange{0, -1, 0x8000}},
        RangeCase{"FloatSizeHasNoRange", DataSize::Float, DataRange::Signed, 4, std::nullopt},
        RangeCase{"FloatRangeHasNoRange", DataSize::Bits32, DataRange::Float, 4, std::nullopt},
        RangeCase{"Bit1FloatRangeHasNoRange", DataSize::Bit1, DataRange::Float, 4, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the stored-code table. The codes are size, range and format, in that order, and the
// control kind decides how a size code is read: 3 means 32 bits for a Boolean, 64 bits for a
// Graph, and nothing for a Slider.
struct CodeCase {
    const char* name;
    ControlKind kind;
    StoredCodes codes;
    std::uint32_t byteSize;
    std::optional<ValidRange> expected;
};

class ValidRangeByCodes : public ::testing::TestWithParam<CodeCase> {};

// The first argument picks the overload: with a ControlKind, ComputeValidRange has to decode the
// stored codes before it can work out the limits that the by-value table covers.
TEST_P(ValidRangeByCodes, MatchesTheTable) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(ComputeValidRange(c.kind, c.codes, c.byteSize), c.expected);
}

// Unsupported, unset and out-of-table codes give the same std::nullopt, so a caller cannot tell
// them apart. A Slider is also refused for its format code: {1, 0, 3} has a good size and range
// but still yields nothing. Boolean size code 0 is the Bit1 case, where the byte size sets the
// limit: two bytes give 65535, and four give -1, as in the by-value table.
INSTANTIATE_TEST_SUITE_P(
    Codec, ValidRangeByCodes,
    ::testing::Values(
        CodeCase{"Slider8Signed", ControlKind::Slider, {0, 0, 0}, 1, ValidRange{-128, 127, 0x80}},
        CodeCase{
            "Slider16Unsigned", ControlKind::Slider, {1, 1, 1}, 2, ValidRange{0, 65535, 0x8000}},
        // A slider's positions are 16-bit: Bits32 uses n = 16.
        CodeCase{"Slider32SignedUsesSixteenBits",
                 ControlKind::Slider,
                 {2, 0, 2},
                 4,
                 ValidRange{-32768, 32767, 0x8000}},
        CodeCase{"Slider32UnsignedUsesSixteenBits",
                 ControlKind::Slider,
                 {2, 1, 0},
                 4,
                 ValidRange{0, 65535, 0x8000}},
        CodeCase{"SliderSizeUnsupported", ControlKind::Slider, {4, 0, 0}, 2, std::nullopt},
        CodeCase{"SliderSizeOutsideTable", ControlKind::Slider, {3, 0, 0}, 3, std::nullopt},
        CodeCase{"SliderRangeUnsupported", ControlKind::Slider, {1, 2, 0}, 2, std::nullopt},
        CodeCase{"SliderFormatOutsideTable", ControlKind::Slider, {1, 0, 3}, 2, std::nullopt},
        CodeCase{
            "BooleanBit1FourBytes", ControlKind::Boolean, {0, 1, 1}, 4, ValidRange{0, -1, 0x8000}},
        CodeCase{"BooleanBit1TwoBytes",
                 ControlKind::Boolean,
                 {0, 1, 1},
                 2,
                 ValidRange{0, 65535, 0x8000}},
        CodeCase{"Boolean32Unsigned",
                 ControlKind::Boolean,
                 {3, 1, 0},
                 4,
                 ValidRange{0, 4294967295LL, 0x80000000LL}},
        CodeCase{"Boolean24Signed",
                 ControlKind::Boolean,
                 {4, 0, 0},
                 3,
                 ValidRange{-8388608, 8388607, 0x800000}},
        CodeCase{"BooleanSizeUnsupported", ControlKind::Boolean, {5, 0, 0}, 2, std::nullopt},
        CodeCase{"BooleanRangeUnsupported", ControlKind::Boolean, {1, 2, 0}, 1, std::nullopt},
        CodeCase{"Graph32Signed",
                 ControlKind::Graph,
                 {2, 0, 0},
                 4,
                 ValidRange{-2147483648LL, 2147483647LL, 0x80000000LL}},
        CodeCase{
            "Graph64Signed", ControlKind::Graph, {3, 0, 0}, 8, ValidRange{kMin64, kMax64, 0x8000}},
        CodeCase{"GraphFloatRange", ControlKind::Graph, {2, 2, 0}, 4, std::nullopt},
        CodeCase{"GraphSizeNotSet", ControlKind::Graph, {5, 0, 0}, 4, std::nullopt},
        CodeCase{"GraphSizeOutsideTable", ControlKind::Graph, {4, 0, 0}, 4, std::nullopt},
        CodeCase{"GraphRangeNotSet", ControlKind::Graph, {1, 3, 0}, 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizeHelpers, MasksByteCountsAndFractionScales) {
    EXPECT_EQ(SizeMask(DataSize::Bits8), 0xFFu);
    EXPECT_EQ(SizeMask(DataSize::Bits16), 0xFFFFu);
    EXPECT_EQ(SizeMask(DataSize::Bits24), 0xFFFFFFu);
    EXPECT_EQ(SizeMask(DataSize::Bits32), 0xFFFFFFFFu);
    // The mask needs all 64 bits. A formula such as (1 << n) - 1 does not reach this case, because
    // shifting a 64-bit value by 64 is undefined in C++.
    EXPECT_EQ(SizeMask(DataSize::Bits64), ~std::uint64_t{0});
    EXPECT_EQ(ByteCountOf(DataSize::Bits8), 1u);
    EXPECT_EQ(ByteCountOf(DataSize::Bits16), 2u);
    EXPECT_EQ(ByteCountOf(DataSize::Bits24), 3u);
    EXPECT_EQ(ByteCountOf(DataSize::Bits32), 4u);
    EXPECT_EQ(ByteCountOf(DataSize::Bits64), 8u);
    // Bit1 has no byte count of its own, so the result tests false. Code that needs a size for
    // Bit1 must get it from elsewhere, as ComputeValidRange does through its byteSize argument.
    EXPECT_FALSE(ByteCountOf(DataSize::Bit1));
    EXPECT_EQ(FractionScaleOf(DataSize::Bits8), 0x80);
    EXPECT_EQ(FractionScaleOf(DataSize::Bits16), 0x8000);
    EXPECT_EQ(FractionScaleOf(DataSize::Bits24), 0x800000);
    EXPECT_EQ(FractionScaleOf(DataSize::Bits32), 0x80000000LL);
    // The pattern 2^(n-1) stops at 32 bits: Bits64 has the same scale as kDefaultFractionScale,
    // not 2^63.
    EXPECT_EQ(FractionScaleOf(DataSize::Bits64), 0x8000);
    EXPECT_EQ(kDefaultFractionScale, 0x8000);
}

}  // namespace
}  // namespace vimo::target
