// Formatting of values ("Formatting") and hexadecimal sign extension.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "vimo/target/codec.h"

namespace vimo::target {
namespace {

// One call of FormatInteger with its expected text. The style matters for hex; the decimal and
// fractional cases just pass Plain.
struct FormatCase {
    // Held in 64 bits so that a case can exceed its data size. 0x100000005 is written as 5 for
    // Bits32 but in full, 4294967301, for Bits64.
    std::int64_t value;
    DisplayFormat format;
    DataSize size;
    HexStyle style;
    std::string expected;
};

class FormatIntegerCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIntegerCases, WritesTheText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatInteger(c.value, c.format, c.size, c.style), c.expected) << c.value;
}

constexpr auto D = DisplayFormat::Decimal;
constexpr auto H = DisplayFormat::Hex;
constexpr auto F = DisplayFormat::Fractional;
// Plain does not cut to the data size below 32 bits: -1 as Bits16 is written 0xFFFFFFFF.
constexpr auto kPlain = HexStyle::Plain;
// Padded masks to the data size first, so the same -1 as Bits16 gives 0xFFFF. Bit1 is written with
// four digits: 0x20 gives 0x0020.
constexpr auto kPadded = HexStyle::Padded;
// RangeEnd writes a negative limit as a sign and a magnitude, because the text has to survive
// being parsed again.
constexpr auto kEnd = HexStyle::RangeEnd;

// "%d" of the low 32 bits as a signed number.
INSTANTIATE_TEST_SUITE_P(
    Decimal, FormatIntegerCases,
    ::testing::Values(FormatCase{5, D, DataSize::Bits16, kPlain, "5"},
                      FormatCase{-1, D, DataSize::Bits16, kPlain, "-1"},
                      FormatCase{-32768, D, DataSize::Bits16, kPlain, "-32768"},
                      FormatCase{0xFFFFFFFFLL, D, DataSize::Bits32, kPlain, "-1"},
                      FormatCase{0x100000005LL, D, DataSize::Bits32, kPlain, "5"},
                      FormatCase{0x100000005LL, D, DataSize::Bits64, kPlain, "4294967301"}));

// "0x%X" of the low 32 bits.
INSTANTIATE_TEST_SUITE_P(
    HexPlain, FormatIntegerCases,
    ::testing::Values(FormatCase{255, H, DataSize::Bits8, kPlain, "0xFF"},
                      FormatCase{0x7FFF, H, DataSize::Bits16, kPlain, "0x7FFF"},
                      FormatCase{0, H, DataSize::Bits16, kPlain, "0x0"},
                      FormatCase{0xabc, H, DataSize::Bits16, kPlain, "0xABC"},
                      FormatCase{-1, H, DataSize::Bits16, kPlain, "0xFFFFFFFF"},
                      FormatCase{0x123456789LL, H, DataSize::Bits32, kPlain, "0x23456789"},
                      FormatCase{-1, H, DataSize::Bits64, kPlain, "0xFFFFFFFFFFFFFFFF"}));

// "0x%%.%dX" with 2 x byte count digits, of the masked value.
INSTANTIATE_TEST_SUITE_P(
    HexPadded, FormatIntegerCases,
    ::testing::Values(FormatCase{1, H, DataSize::Bits16, kPadded, "0x0001"},
                      FormatCase{1, H, DataSize::Bits32, kPadded, "0x00000001"},
                      FormatCase{1, H, DataSize::Bits8, kPadded, "0x01"},
                      FormatCase{1, H, DataSize::Bits24, kPadded, "0x000001"},
                      FormatCase{0xBEEF, H, DataSize::Bits16, kPadded, "0xBEEF"},
                      FormatCase{-1, H, DataSize::Bits16, kPadded, "0xFFFF"},
                      FormatCase{0x20, H, DataSize::Bit1, kPadded, "0x0020"}));

// The magnitude of -2147483648 is 0x80000000, one more than a signed 32-bit number can hold, so it
// has to be formed in a wider type. Bit1 is the exception to the sign rule: its -1 is written as
// the pattern 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    HexRangeEnds, FormatIntegerCases,
    ::testing::Values(FormatCase{-32768, H, DataSize::Bits16, kEnd, "-0x8000"},
                      FormatCase{32767, H, DataSize::Bits16, kEnd, "0x7FFF"},
                      FormatCase{-128, H, DataSize::Bits8, kEnd, "-0x80"},
                      FormatCase{127, H, DataSize::Bits8, kEnd, "0x7F"},
                      FormatCase{-2147483648LL, H, DataSize::Bits32, kEnd, "-0x80000000"},
                      FormatCase{4294967295LL, H, DataSize::Bits32, kEnd, "0xFFFFFFFF"},
                      FormatCase{65535, H, DataSize::Bits16, kEnd, "0xFFFF"},
                      FormatCase{0, H, DataSize::Bits16, kEnd, "0x0"},
                      // a kept negative limit parses back to itself
                      FormatCase{-100, H, DataSize::Bits16, kEnd, "-0x64"},
                      // all ones is the legitimate upper end of a 4-byte Bit1 range
                      FormatCase{-1, H, DataSize::Bit1, kEnd, "0xFFFFFFFF"}));

// The scale is half the range of the data size: 16384 / 32768 and 64 / 128 both give 0.5. 0x7FFF /
// 0x8000 is 0.99997, which rounds to 1.0000 at four decimals.
INSTANTIATE_TEST_SUITE_P(
    Fractional, FormatIntegerCases,
    ::testing::Values(FormatCase{16384, F, DataSize::Bits16, kPlain, "0.5000"},
                      FormatCase{64, F, DataSize::Bits8, kPlain, "0.5000"},
                      FormatCase{0x7FFF, F, DataSize::Bits16, kPlain, "1.0000"},
                      FormatCase{-0x40000000LL, F, DataSize::Bits32, kPlain, "-0.5000"}));

// The value -1 is the telling one: written as the masked pattern 0xFFFF it would read back as
// 65535.
TEST(FormatInteger, RangeEndTextsParseBackToTheirValues) {
    for (std::int64_t v : {-32768LL, -100LL, -1LL, 0LL, 1LL, 32767LL}) {
        EXPECT_EQ(ParseInteger(FormatInteger(v, H, DataSize::Bits16, kEnd)), v) << v;
    }
}

TEST(FormatFraction, FourDecimalsOfValueOverScale) {
    EXPECT_EQ(FormatFraction(16384, 0x8000), "0.5000");
    EXPECT_EQ(FormatFraction(-32768, 0x8000), "-1.0000");
    EXPECT_EQ(FormatFraction(0, 0x8000), "0.0000");
    // 127 / 128 is 0.9921875, so the last decimal is rounded and not cut off. The 8-bit maximum
    // therefore does not show as 1.0000, unlike the 16-bit and 32-bit ones.
    EXPECT_EQ(FormatFraction(127, 0x80), "0.9922");
    EXPECT_EQ(FormatFraction(0x7FFFFFFF, 0x80000000LL), "1.0000");
    EXPECT_EQ(FormatFraction(0x4000, 0), "0.5000");  // no scale: the default 0x8000
}

// The German locale uses a decimal comma. Code relying on the C locale would write "0,5000" and
// would stop reading "0.25" at the point.
TEST(FormatFraction, IgnoresTheCLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so the skip below has no locale to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    // These checks do not abort the test, so the restore below still runs when one fails. The
    // locale belongs to the whole process and would otherwise leak into later tests.
    EXPECT_EQ(FormatFraction(16384, 0x8000), "0.5000");
    EXPECT_EQ(ParseFraction("0.25"), 0.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A raw slider position and the text shown for it.
struct SliderCase {
    std::int64_t position;
    DataSize size;
    std::string expected;
};

class SliderFractionCases : public ::testing::TestWithParam<SliderCase> {};

// The position is first read as a signed number of its size, then multiplied by the step. 0x8000
// as Bits16 is -32768 and gives -1.0000; 0xFF as Bits8 is -1 and gives -1 / 128 = -0.0078. Bits32
// uses the same step as Bits16, so 16384 gives 0.5000 for both and not 16384 / 2^31.
TEST_P(SliderFractionCases, SignedPositionTimesTheStep) {
    EXPECT_EQ(FormatSliderFraction(GetParam().position, GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codec, SliderFractionCases,
                         ::testing::Values(SliderCase{16384, DataSize::Bits16, "0.5000"},
                                           SliderCase{32767, DataSize::Bits16, "1.0000"},
                                           SliderCase{16384, DataSize::Bits32, "0.5000"},
                                           SliderCase{0x8000, DataSize::Bits16, "-1.0000"},
                                           SliderCase{0, DataSize::Bits16, "0.0000"},
                                           SliderCase{64, DataSize::Bits8, "0.5000"},
                                           SliderCase{127, DataSize::Bits8, "0.9922"},
                                           // the position is read as signed 8 bits
                                           SliderCase{0xFF, DataSize::Bits8, "-0.0078"},
                                           SliderCase{1, DataSize::Bits8, "0.0078"}));

// A parsed hex value, the size and range of its variable, and the number it should mean.
struct ExtendCase {
    std::int64_t value;
    DataSize size;
    DataRange range;
    std::int64_t expected;
};

class SignExtendHexCases : public ::testing::TestWithParam<ExtendCase> {};

// Hex text such as 0xFFFF parses to 65535, but in a signed 16-bit variable the same bits mean -1.
// When the top bit of the size is set, all bits above the size are set as well; otherwise the
// value passes through.
TEST_P(SignExtendHexCases, SetsTheBitsAboveTheMask) {
    const ExtendCase& c = GetParam();
    EXPECT_EQ(SignExtendHex(c.value, c.size, c.range), c.expected) << c.value;
}

constexpr auto S = DataRange::Signed;
constexpr auto U = DataRange::Unsigned;

// 0x18000 already has a bit above the 16-bit mask; filling the others gives -32768 as for 0x8000.
// -5 has them all set and stays as it is. An unsigned range turns extension off, and Bit1 is not
// extended, so 0x80 stays 0x80.
INSTANTIATE_TEST_SUITE_P(
    Codec, SignExtendHexCases,
    ::testing::Values(
        ExtendCase{0xFFFF, DataSize::Bits16, S, -1}, ExtendCase{0xFFFF, DataSize::Bits16, U, 65535},
        ExtendCase{0x8000, DataSize::Bits16, S, -32768},
        ExtendCase{0x7FFF, DataSize::Bits16, S, 0x7FFF}, ExtendCase{0xFF, DataSize::Bits8, S, -1},
        ExtendCase{0x80, DataSize::Bits8, S, -128}, ExtendCase{0x7F, DataSize::Bits8, S, 0x7F},
        ExtendCase{0x800000, DataSize::Bits24, S, -8388608},
        ExtendCase{0xFFFFFFFFLL, DataSize::Bits32, S, -1},
        ExtendCase{0x80000000LL, DataSize::Bits32, S, -2147483648LL},
        ExtendCase{0xFFFFFFFFLL, DataSize::Bits32, U, 0xFFFFFFFFLL},
        ExtendCase{0, DataSize::Bits16, S, 0}, ExtendCase{-5, DataSize::Bits16, S, -5},
        ExtendCase{0x18000, DataSize::Bits16, S, -32768},
        ExtendCase{0x80, DataSize::Bit1, S, 0x80}));

}  // namespace
}  // namespace vimo::target
