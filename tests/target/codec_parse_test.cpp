// Parsing of integer and fractional text, including the overflow decisions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "vimo/target/codec.h"

namespace vimo::target {
namespace {

// The two limits to which ParseInteger saturates. They are also legitimate results, so the value
// alone does not reveal an overflow.
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

struct IntegerCase {
    std::string text;
    std::int64_t expected;
};

class ParseIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

// ParseInteger has no failure result: "abc", empty text and "0" all give 0. The quotes in the
// failure message make leading blanks and empty text visible.
TEST_P(ParseIntegerCases, ReadsTheValue) {
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The prefix chooses the base: 0x or 0X is hex, another leading 0 is octal, anything else decimal.
// "0777" is 7 * 64 + 7 * 8 + 7 = 511, and "019" reads 01 and stops at the 9. "0xffffffff" stays
// positive because nothing is cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Bases, ParseIntegerCases,
    ::testing::Values(IntegerCase{"5", 5}, IntegerCase{"0", 0}, IntegerCase{"1234567", 1234567},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31},
                      IntegerCase{"0xFFFF", 65535}, IntegerCase{"0xffffffff", 4294967295LL},
                      IntegerCase{"010", 8}, IntegerCase{"0777", 511}, IntegerCase{"00", 0},
                      // an octal text stops at the first digit that is not octal
                      IntegerCase{"08", 0}, IntegerCase{"019", 1}));

// A sign applies to every base, so "-010" is minus octal 10, that is -8. Blanks are skipped before
// the sign but not after it.
INSTANTIATE_TEST_SUITE_P(SignsAndSpace, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                                           IntegerCase{"-010", -8}, IntegerCase{"-0x8000", -32768},
                                           IntegerCase{"   42", 42},
                                           IntegerCase{"\t\n\r\v\f-3", -3}, IntegerCase{"-0", 0},
                                           // a sign must be followed by the digits directly
                                           IntegerCase{"- 5", 0}, IntegerCase{"+-5", 0}));

// "0x" without a hex digit after it reads as the number 0 followed by a foreign x, not as an
// error.
INSTANTIATE_TEST_SUITE_P(StopsAtFirstForeignCharacter, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"12abc", 12}, IntegerCase{"5 6", 5},
                                           IntegerCase{"1.5", 1}, IntegerCase{"0x1Fg", 31},
                                           IntegerCase{"0x", 0}, IntegerCase{"0xg", 0},
                                           IntegerCase{"abc", 0}, IntegerCase{"", 0},
                                           IntegerCase{"   ", 0}, IntegerCase{"-", 0}));

// Digits are accumulated into 64 unsigned bits and the result is read as signed.
INSTANTIATE_TEST_SUITE_P(SixtyFourBitPatterns, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"0xFFFFFFFFFFFFFFFF", -1},
                                           IntegerCase{"18446744073709551615", -1},
                                           IntegerCase{"0x8000000000000000", kMin64},
                                           IntegerCase{"9223372036854775807", kMax64},
                                           IntegerCase{"-9223372036854775808", kMin64}));

// Decision: beyond 64 bits the result saturates (never wraps to a small value).
INSTANTIATE_TEST_SUITE_P(OverflowSaturates, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"18446744073709551616", kMax64},
                                           IntegerCase{"0x10000000000000000", kMax64},
                                           IntegerCase{"0x10000000000000005", kMax64},
                                           IntegerCase{"99999999999999999999999999", kMax64},
                                           IntegerCase{"02000000000000000000000", kMax64},
                                           IntegerCase{"-18446744073709551616", kMin64},
                                           IntegerCase{"-9223372036854775809", kMin64},
                                           IntegerCase{"-0xFFFFFFFFFFFFFFFF", kMin64}));

// The scan keeps apart what ParseInteger folds into one number: magnitude, sign, overflow and the
// count of characters used.
TEST(ScanInteger, ReportsWhatItRead) {
    IntegerScan s = ScanInteger("  -0x1Fz");
    EXPECT_EQ(s.magnitude, 31u);
    EXPECT_TRUE(s.negative);
    EXPECT_FALSE(s.overflow);
    // Skipped blanks count too: two blanks, the sign, "0x" and "1F" make 2 + 1 + 2 + 2 = 7.
    EXPECT_EQ(s.consumed, 7u);

    s = ScanInteger("0x10000000000000000 tail");
    EXPECT_TRUE(s.overflow);
    // On overflow the magnitude is pinned to all ones, not left at the wrapped value, which would
    // be 0 here.
    EXPECT_EQ(s.magnitude, ~std::uint64_t{0});
    EXPECT_EQ(s.consumed, 19u);  // every digit is consumed even after the overflow

    // A sign without digits is not a number, so nothing is consumed and negative is reset.
    // consumed == 0 is how a caller recognises that no number was read.
    s = ScanInteger("-x");
    EXPECT_EQ(s.consumed, 0u);
    EXPECT_FALSE(s.negative);

    s = ScanInteger("0xg");
    EXPECT_EQ(s.consumed, 1u);  // the "0" is the number
    EXPECT_EQ(s.magnitude, 0u);
}

struct FractionCase {
    std::string text;
    // Empty when the text lies beyond the range of a double. Text without a number is not empty
    // but 0.0.
    std::optional<double> expected;
};

class ParseFractionCases : public ::testing::TestWithParam<FractionCase> {};

// Overflow is judged by the whole number and not by the exponent alone: "0.00001e400" is 1e395 and
// too large, while "0e999" is just zero.
TEST_P(ParseFractionCases, ReadsTheValue) {
    const auto value = ParseFraction(GetParam().text);
    // Both sides must agree on whether there is a number before the values are compared; after
    // that, expected can be dereferenced whenever value can.
    ASSERT_EQ(value.has_value(), GetParam().expected.has_value()) << '"' << GetParam().text << '"';
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *GetParam().expected) << '"' << GetParam().text << '"';
    }
}

// Digits may be missing on one side of the point, and trailing text after a complete number is
// ignored.
INSTANTIATE_TEST_SUITE_P(Decimal, ParseFractionCases,
                         ::testing::Values(FractionCase{"1.0", 1.0}, FractionCase{"-1.0", -1.0},
                                           FractionCase{"0.5", 0.5}, FractionCase{"+0.25", 0.25},
                                           FractionCase{".5", 0.5}, FractionCase{"5.", 5.0},
                                           FractionCase{"1e2", 100.0}, FractionCase{"1E-2", 0.01},
                                           FractionCase{"2.5e+1", 25.0},
                                           FractionCase{"  -0.25xyz", -0.25},
                                           FractionCase{"0.9999", 0.9999}));

// An exponent without digits is dropped and the part before it kept, so "1e+" is 1.0. The C
// function strtod would accept "inf", "nan" and "0x10"; here they read as 0.0, the last one
// because only its first 0 counts.
INSTANTIATE_TEST_SUITE_P(StopsAtFirstForeignCharacter, ParseFractionCases,
                         ::testing::Values(FractionCase{"1e", 1.0}, FractionCase{"1e+", 1.0},
                                           FractionCase{"1,5", 1.0}, FractionCase{"0.5.5", 0.5},
                                           FractionCase{"", 0.0}, FractionCase{"abc", 0.0},
                                           FractionCase{"-", 0.0}, FractionCase{".", 0.0},
                                           FractionCase{"inf", 0.0}, FractionCase{"nan", 0.0},
                                           FractionCase{"0x10", 0.0}));

// Overflow means no number; underflow reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Overflow, ParseFractionCases,
    ::testing::Values(FractionCase{"1e309", std::nullopt}, FractionCase{"-1e309", std::nullopt},
                      FractionCase{"1e99999999999999999999", std::nullopt},
                      FractionCase{std::string(400, '9'), std::nullopt},
                      FractionCase{"0.00001e400", std::nullopt}, FractionCase{"1e-400", 0.0},
                      FractionCase{"-1e-400", 0.0}, FractionCase{"1e308", 1e308},
                      FractionCase{"0e999", 0.0}));

// A fraction, the integer that stands for 1.0, and the expected product.
struct ToIntegerCase {
    double x;
    std::int64_t maxValue;
    std::int64_t expected;
};

class FractionToIntegerCases : public ::testing::TestWithParam<ToIntegerCase> {};

TEST_P(FractionToIntegerCases, MultipliesAndTruncatesTowardZero) {
    EXPECT_EQ(FractionToInteger(GetParam().x, GetParam().maxValue), GetParam().expected);
}

// 0.5 * 32767 is 16383.5 and is cut to 16383; the negative half gives -16383, where rounding down
// would give -16384. Products beyond 64 bits saturate and NaN gives 0, since converting such a
// double directly to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Codec, FractionToIntegerCases,
    ::testing::Values(ToIntegerCase{1.0, 0x7FFF, 32767}, ToIntegerCase{-1.0, 0x7FFF, -32767},
                      ToIntegerCase{0.5, 0x7FFF, 16383}, ToIntegerCase{-0.5, 0x7FFF, -16383},
                      ToIntegerCase{1.0, 0x7F, 127}, ToIntegerCase{-0.5, 0x7F, -63},
                      ToIntegerCase{1.0, 0x7FFFFF, 0x7FFFFF},
                      ToIntegerCase{1.0, 0x7FFFFFFF, 0x7FFFFFFF}, ToIntegerCase{0.0, 0x7FFF, 0},
                      ToIntegerCase{1e300, 0x7FFF, kMax64}, ToIntegerCase{-1e300, 0x7FFF, kMin64},
                      ToIntegerCase{std::nan(""), 0x7FFF, 0}));

// Storing multiplies by 0x7FFF but showing divides by 0x8000. 1.0 is stored as 32767 and shown as
// 32767 / 32768 = 0.99997, which four decimals round back to 1.0000. A change to either scale or
// to the number of decimals can break this.
TEST(FractionRoundTrip, OneIsStoredAs32767AndShownAgainAsOne) {
    const auto typed = ParseFraction("1.0");
    ASSERT_TRUE(typed);
    const std::int64_t stored = FractionToInteger(*typed, 0x7FFF);
    EXPECT_EQ(stored, 32767);
    EXPECT_EQ(FormatFraction(stored, 0x8000), "1.0000");

    const auto minusOne = ParseFraction("-1.0");
    ASSERT_TRUE(minusOne);
    // -1.0 is stored as -32767, so typing a fraction from -1.0 to 1.0 never reaches -32768.
    EXPECT_EQ(FractionToInteger(*minusOne, 0x7FFF), -32767);
    EXPECT_EQ(FormatFraction(-32767, 0x8000), "-1.0000");

    const auto half = ParseFraction("0.5");
    ASSERT_TRUE(half);
    EXPECT_EQ(FractionToInteger(*half, 0x7FFF), 16383);
    // 16383 / 32768 is 0.49997, so the half lost by truncation disappears in the rounding.
    EXPECT_EQ(FormatFraction(16383, 0x8000), "0.5000");
}

// Shows the intended calling pattern: convert and store only inside the check, so that an
// overflowing text leaves the old value in place instead of replacing it with a saturated one.
TEST(FractionRoundTrip, OverflowGivesNoNumberSoTheStoredValueStays) {
    std::int64_t stored = 1234;
    if (const auto typed = ParseFraction("1e999")) {
        stored = FractionToInteger(*typed, 0x7FFF);
    }
    EXPECT_EQ(stored, 1234);
}

}  // namespace
}  // namespace vimo::target
