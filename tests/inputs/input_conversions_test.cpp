/*
 * Checks how a user input turns numbers into text and text into numbers. Input and EnumInput build
 * a configuration with its range applied; a test then sets a few fields and runs a conversion:
 * FormatValue for a value that was read, CommitText for typed text, StepText for steps up or down,
 * NormaliseText for the refresh and FillSequence for number lists. These calls share the value,
 * its text, the binding's value and the chosen entry, so the tests also fix which of them a call
 * changes and which it leaves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vimo/inputs/user_input_config.h"

namespace vimo::inputs {
namespace {

constexpr std::uint32_t k8 = input_code::kBits8;
constexpr std::uint32_t k16 = input_code::kBits16;
constexpr std::uint32_t k24 = input_code::kBits24;
constexpr std::uint32_t k32 = input_code::kBits32;
constexpr std::uint32_t kS = input_code::kSigned;
constexpr std::uint32_t kU = input_code::kUnsigned;
constexpr std::uint32_t kDec = input_code::kDecimal;
constexpr std::uint32_t kHex = input_code::kHex;
constexpr std::uint32_t kFrac = input_code::kFractional;
constexpr std::uint32_t kEnum = input_code::kEnumList;

// A configured edit input of that size, range and format, its range applied.
UserInputConfig Input(std::uint32_t size, std::uint32_t range, std::uint32_t format) {
    UserInputConfig c = UserInputConfig::Defaults(101);
    c.enabled = 1;
    c.configured = 1;
    c.dataSize = size;
    c.dataRange = range;
    c.displayFormat = format;
    // Size and range must be set before this call, which derives minValue and maxValue from them
    // and copies the value into the binding.
    EXPECT_TRUE(c.ApplyRange());
    return c;
}

// Entries 0 "Off" 0, 1 "On" 1, 2 "Boost" 0x10, 3 "Spare" 1 (disabled), 5 "Again" 1; the others
// at their defaults (disabled).
UserInputConfig EnumInput(std::uint32_t size = k16, std::uint32_t range = kS) {
    UserInputConfig c = Input(size, range, kEnum);
    // The parts are the label, the value as text, the value as a number, the enabled flag and a
    // last one left empty. Entries 1, 3 and 5 all hold 1, and 3 is disabled, so a search for 1 has
    // to choose between them.
    c.enumEntries[0] = {"Off", "0", 0, 1, {}};
    c.enumEntries[1] = {"On", "1", 1, 1, {}};
    c.enumEntries[2] = {"Boost", "0x10", 16, 1, {}};
    c.enumEntries[3] = {"Spare", "1", 1, 0, {}};
    c.enumEntries[5] = {"Again", "1", 1, 1, {}};
    return c;
}

TEST(InputRange, FollowsSizeAndRangeAndSetsTheBindingsValue) {
    const struct {
        std::uint32_t size;
        std::uint32_t range;
        std::int64_t min;
        std::int64_t max;
    } cases[] = {
        {k8, kS, -128, 127},
        {k8, kU, 0, 255},
        {k16, kS, -32768, 32767},
        {k16, kU, 0, 65535},
        {k24, kS, -8388608, 8388607},
        {k24, kU, 0, 16777215},
        {k32, kS, -2147483648LL, 2147483647},
        {k32, kU, 0, 2147483647},  // not 4294967295
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << "/" << c.range);
        UserInputConfig input = UserInputConfig::Defaults(101);
        input.dataSize = c.size;
        input.dataRange = c.range;
        input.value = -5;
        ASSERT_TRUE(input.ApplyRange());
        EXPECT_EQ(input.minValue, c.min);
        EXPECT_EQ(input.maxValue, c.max);
        // -5 in 64 unsigned bits is 2^64 - 5, which ends in FB. The binding gets the whole
        // sign-extended value, neither cut to the data size nor clamped: the unsigned cases expect
        // it too, although their minimum is 0.
        EXPECT_EQ(input.binding.value, 0xFFFFFFFFFFFFFFFBu);
    }
    UserInputConfig unknown = UserInputConfig::Defaults(101);
    // A size that ApplyRange does not know makes it return false. The limits are then those of 16
    // signed bits, and the binding still takes the value.
    unknown.dataSize = 4;
    unknown.value = 7;
    EXPECT_FALSE(unknown.ApplyRange());
    EXPECT_EQ(unknown.minValue, -32768);
    EXPECT_EQ(unknown.maxValue, 32767);
    EXPECT_EQ(unknown.binding.value, 7u);
}

TEST(InputFormat, AReadValueShowsInTheInputsFormat) {
    // Hex shows two digits for each byte of the size and drops the bits above: 0x12345 in 16 bits
    // is 0x2345. Signed decimal takes the top bit of the size as the sign, so 0x800000 in 24 bits
    // is -8388608. A fraction is the value divided by 128 for 8 bits and by 32768 for the other
    // sizes, even the larger ones: 16384 gives 0.5000, and 0x10000 in 32 bits gives 2.0000.
    const struct {
        std::uint32_t size;
        std::uint32_t range;
        std::uint32_t format;
        std::int64_t value;
        const char* text;
    } cases[] = {
        {k8, kU, kHex, 10, "0x0A"},
        {k16, kU, kHex, 10, "0x000A"},
        {k24, kU, kHex, 10, "0x00000A"},
        {k32, kU, kHex, 10, "0x0000000A"},
        {k8, kS, kHex, -1, "0xFF"},
        {k16, kS, kHex, 0x12345, "0x2345"},
        {k32, kS, kHex, -1, "0xFFFFFFFF"},
        {k8, kS, kDec, 0xFF, "-1"},
        {k16, kS, kDec, 0x8000, "-32768"},
        {k24, kS, kDec, 0x800000, "-8388608"},
        {k24, kS, kDec, 0x7FFFFF, "8388607"},
        {k32, kS, kDec, 0xFFFFFFFF, "-1"},
        {k8, kU, kDec, 200, "200"},
        {k16, kU, kDec, 0xFFFF, "65535"},
        {k16, kS, kDec, 0x100000005, "5"},  // the low 32 bits only
        {k16, kS, kFrac, 16384, "0.5000"},
        {k16, kS, kFrac, -32768, "-1.0000"},
        {k8, kS, kFrac, -64, "-0.50"},
        {k8, kS, kFrac, 0xC0, "-0.50"},  // as read: the byte, sign-extended
        {k24, kS, kFrac, 0x4000, "0.5000"},
        {k32, kS, kFrac, 0x10000, "2.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UserInputConfig input = Input(c.size, c.range, c.format);
        input.value = c.value;
        EXPECT_TRUE(input.FormatValue());
        EXPECT_EQ(input.valueText, c.text);
    }
}

TEST(InputFormat, AFractionOutsideTheRangeOrAnUnknownSizeLeavesTheText) {
    UserInputConfig fraction = Input(k16, kS, kFrac);
    // Lowering only the maximum is enough: 16384 / 32768 would be a valid 0.5, but 16384 is above
    // 100, so FormatValue returns false and the old text stays.
    fraction.maxValue = 100;
    fraction.value = 16384;
    fraction.valueText = "0.0020";
    EXPECT_FALSE(fraction.FormatValue());
    EXPECT_EQ(fraction.valueText, "0.0020");

    UserInputConfig unknown = Input(k16, kS, kDec);
    // The size 9 matches no known code, so the value 3 is not shown and the text remains the "0"
    // it had before.
    unknown.dataSize = 9;
    unknown.value = 3;
    EXPECT_FALSE(unknown.FormatValue());
    EXPECT_EQ(unknown.valueText, "0");
}

TEST(InputFormat, AnEnumeratedValueSelectsTheNextMatchingEnabledEntryAfterThenBefore) {
    // False means that no other entry matched, and then the index and text stay as they were. That
    // includes the case where the current entry already holds the value, as with index 0 reading
    // 0. In the last case 0x10010 is cut to 16 bits, which leaves 0x10 = 16 and finds entry 2.
    const struct {
        int enumIndex;
        std::int64_t read;
        int expected;  // the entry that becomes enumIndex; -1: no match
    } cases[] = {
        {1, 1, 5},        // after 1: 3 is disabled, 5 matches
        {5, 1, 1},        // nothing after 5: before it, 1 (3 disabled)
        {2, 1, 5},        //
        {5, 0, 0},        //
        {0, 0, -1},       // the current entry itself is not compared
        {1, 7, -1},       // no entry holds 7
        {0, 16, 2},       //
        {4, 0x10010, 2},  // within 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enumIndex << " reads " << c.read);
        UserInputConfig input = EnumInput();
        input.enumIndex = static_cast<std::uint8_t>(c.enumIndex);
        input.value = c.read;
        input.valueText = "before";
        EXPECT_EQ(input.FormatValue(), c.expected >= 0);
        EXPECT_EQ(input.enumIndex, c.expected >= 0 ? c.expected : c.enumIndex);
        EXPECT_EQ(input.valueText, c.expected >= 0 ? input.EnumText() : "before");
    }
    // Shown by value, the text is the entry's value text.
    UserInputConfig byValue = EnumInput();
    byValue.showLabels = 0;
    byValue.value = 16;
    ASSERT_TRUE(byValue.FormatValue());
    EXPECT_EQ(byValue.valueText, "0x10");
}

// An unsigned 32-bit entry above 0x7FFFFFFF matches the value read, which arrives sign-extended
// from 32 bits.
TEST(InputFormat, AnEnumeratedValueMatchesWithinTheDataWidth) {
    UserInputConfig input = EnumInput(k32, kU);
    input.enumEntries[7] = {"High", "0xFFFFFFF0", 0xFFFFFFF0, 1, {}};
    // -16 and 0xFFFFFFF0 have the same low 32 bits, and only these are compared at this size. As
    // 64-bit numbers they differ, so comparing without the cut would find nothing.
    input.value = -16;
    ASSERT_TRUE(input.FormatValue());
    EXPECT_EQ(input.enumIndex, 7);
    EXPECT_EQ(input.valueText, "High");
    EXPECT_EQ(input.FindEntryByValue(0, 0xFFFFFFF0), 7);
    // The bit above the lower 32 is dropped before comparing, so this is the same search as the
    // one before.
    EXPECT_EQ(input.FindEntryByValue(0, 0x1FFFFFFF0), 7);
    // Starting from entry 7 the search leaves out that entry, so -1 here does not mean that the
    // value is absent from the list.
    EXPECT_EQ(input.FindEntryByValue(7, 0xFFFFFFF0), -1);
}

TEST(InputCommit, ATypedTextIsCheckedAgainstTheRangeOfItsFormat) {
    // A typed fraction is multiplied by 127 for 8 bits and by 32767 otherwise, then cut towards
    // zero: 0.5 gives 16383.5 and so 16383, and -0.5 in 8 bits gives -63.5 and so -63. FormatValue
    // divides by 128 or 32768 instead, so a value does not always return to the same number, and
    // -1.0 gives -32767, not -32768.
    const struct {
        std::uint32_t size;
        std::uint32_t range;
        std::uint32_t format;
        const char* text;
        // For signed inputs, hex text is the bit pattern of the size: 0xFF in 8 bits is -1, while
        // decimal 200 exceeds 127 and is refused. The 0x in the text decides this, not the display
        // format, so 65535 is refused even by a signed 16-bit hex input. Unsigned inputs below 32
        // bits are masked before the range check, which turns -1 into 255 in 8 bits.
        std::optional<std::int64_t> value;  // none: rejected
    } cases[] = {
        {k8, kS, kDec, "0xFF", -1},
        {k8, kS, kDec, "0x80", -128},
        {k8, kS, kDec, "200", std::nullopt},
        {k8, kS, kDec, "0x1FF", std::nullopt},
        {k8, kS, kDec, "-128", -128},
        {k8, kS, kDec, "-129", std::nullopt},
        {k8, kS, kDec, "127", 127},
        {k8, kU, kDec, "255", 255},
        {k8, kU, kDec, "0x1FF", 255},  // masked to the width
        {k8, kU, kDec, "-1", 255},
        {k16, kS, kDec, "010", 8},  // octal
        {k16, kS, kHex, "0xFFFF", -1},
        {k16, kS, kHex, "0x8000", -32768},
        {k16, kS, kHex, "65535", std::nullopt},
        {k24, kS, kDec, "0xFFFFFF", -1},
        {k24, kU, kDec, "16777215", 16777215},
        {k32, kU, kDec, "2147483647", 2147483647},
        {k32, kU, kDec, "2147483648", std::nullopt},
        {k32, kU, kDec, "-1", std::nullopt},
        {k32, kU, kHex, "0x100000005", std::nullopt},  // 32 bits are not masked
        {k32, kS, kDec, "0xFFFFFFFF", -1},
        {k32, kS, kDec, "-2147483648", -2147483648LL},
        {k32, kS, kDec, "2147483648", std::nullopt},
        {k32, kS, kDec, "99999999999999999999999", std::nullopt},
        {k16, kS, kFrac, "0.5", 16383},
        {k16, kS, kFrac, "1.0", 32767},
        {k16, kS, kFrac, "-1.0", -32767},
        {k16, kS, kFrac, "1.5", std::nullopt},
        {k16, kS, kFrac, "-1.0001", std::nullopt},
        {k8, kS, kFrac, "-0.5", -63},
        {k8, kS, kFrac, "1.1", std::nullopt},
        {k32, kS, kFrac, "0.25", 8191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UserInputConfig input = Input(c.size, c.range, c.format);
        // Starting from 3 with the change flag cleared lets the rejected cases prove that neither
        // value, text nor flag was touched.
        input.value = 3;
        input.valueText = "3";
        input.changed = 0;
        const CommitOutcome outcome = input.CommitText(c.text);
        if (c.value) {
            EXPECT_EQ(outcome, CommitOutcome::kAccepted);
            EXPECT_EQ(input.value, *c.value);
            EXPECT_EQ(input.binding.value, static_cast<std::uint64_t>(*c.value));
            // The text is kept as typed and not rebuilt from the value: "0xFF" stays even in a
            // decimal input whose value is now -1.
            EXPECT_EQ(input.valueText, c.text);
            EXPECT_EQ(input.changed, 1u);
        } else {
            EXPECT_EQ(outcome, CommitOutcome::kRejected);
            EXPECT_EQ(input.value, 3);
            EXPECT_EQ(input.valueText, "3");
            EXPECT_EQ(input.changed, 0u);
        }
    }
}

TEST(InputCommit, NothingIsCheckedForListsComboBoxesUnconfiguredInputsOrEmptyText) {
    UserInputConfig list = EnumInput();
    UserInputConfig combo = Input(k16, kS, kDec);
    combo.kind = input_code::kComboBox;
    UserInputConfig unconfigured = Input(k16, kS, kDec);
    unconfigured.configured = 0;
    UserInputConfig empty = Input(k16, kS, kDec);
    for (auto* input : {&list, &combo, &unconfigured, &empty}) {
        // 99999 is above the 16-bit maximum, so a result of kIgnored and not kRejected shows that
        // the range was never consulted.
        const std::string text = input == &empty ? "" : "99999";
        EXPECT_EQ(input->CommitText(text), CommitOutcome::kIgnored);
        EXPECT_EQ(input->value, 0);
        EXPECT_EQ(input->valueText, "0");
    }
}

TEST(InputCommit, TheSameValueAgainIsNoChangeAndALongTextIsCut) {
    UserInputConfig input = Input(k16, kS, kDec);
    // The input already holds 0, so the text is accepted but the change flag stays clear.
    ASSERT_EQ(input.CommitText("0"), CommitOutcome::kAccepted);
    EXPECT_EQ(input.changed, 0u);
    // The blanks after the number do not spoil the reading; only the stored text is cut, to 259
    // characters.
    const std::string longText = "12" + std::string(300, ' ');
    ASSERT_EQ(input.CommitText(longText), CommitOutcome::kAccepted);
    EXPECT_EQ(input.value, 12);
    EXPECT_EQ(input.valueText, longText.substr(0, 259));
}

TEST(InputStep, DecimalAndHexStepsWrapClampOrMaskByTheirRules) {
    // Signed decimal wraps at the size: 127 + 1 gives -128 in 8 bits, and 254 + 1 = 255 is the
    // byte 0xFF and shows as -1. Unsigned decimal stops at the maximum, so 250 + 10 gives 255, but
    // it has no stop at 0. Hex is masked to the size, so 0xFFFF + 1 becomes 0x0000 in 16 bits.
    const struct {
        std::uint32_t size;
        std::uint32_t range;
        std::uint32_t format;
        const char* text;
        std::int64_t steps;
        const char* expected;
    } cases[] = {
        {k8, kS, kDec, "5", 3, "8"},
        {k8, kS, kDec, "127", 1, "-128"},
        {k8, kS, kDec, "-128", -1, "127"},
        {k8, kS, kDec, "126", 1, "127"},
        {k8, kS, kDec, "254", 1, "-1"},
        {k8, kS, kDec, "0", -1, "-1"},
        {k16, kS, kDec, "32767", 1, "-32768"},
        {k16, kS, kDec, "-32768", -1, "32767"},
        {k24, kS, kDec, "8388607", 1, "-8388608"},
        {k32, kS, kDec, "2147483647", 1, "-2147483648"},
        {k32, kS, kDec, "-2147483648", -1, "2147483647"},
        {k8, kU, kDec, "255", 1, "255"},
        {k8, kU, kDec, "250", 10, "255"},
        {k8, kU, kDec, "0", -1, "-1"},  // not clamped: the commit judges it
        {k16, kU, kDec, "65535", 2, "65535"},
        {k16, kU, kHex, "0x000A", 1, "0x000B"},
        {k16, kU, kHex, "0xFFFF", 1, "0x0000"},
        {k8, kU, kHex, "0x0A", 16, "0x1A"},
        {k16, kS, kHex, "0x000A", 1, "0x0009"},  // signed hex counts the other way
        {k16, kS, kHex, "0x0000", 1, "0xFFFF"},
        {k32, kS, kHex, "0x00000000", 1, "0xFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " by " << c.steps);
        UserInputConfig input = Input(c.size, c.range, c.format);
        // The step starts from the text passed in, not from the stored value, which Input leaves
        // at 0.
        EXPECT_EQ(input.StepText(c.text, c.steps), c.expected);
    }
}

TEST(InputStep, FractionalStepsMoveTheValueByTheScaledIncrementWithinTheFractionRange) {
    // Here the stored value is the start and the text is ignored, the reverse of decimal and hex
    // steps. The increment is cut to a whole number before it is added, so 0.0001 × 32767 = 3.2767
    // moves 0 to 3. The sum stops at the ends of the size: 32000 + 3276 becomes 32767. That shows
    // as 1.0000, since 32767 / 32768 rounds up at four decimals, while 127 / 128 at two decimals
    // shows as 0.99.
    const struct {
        std::uint32_t size;
        std::int64_t value;
        std::int64_t steps;
        std::int64_t after;
        const char* text;
    } cases[] = {
        {k16, 16384, 1000, 19660, "0.6000"},  // ".1": 1000 × 0.0001 × 32767 = 3276
        {k16, 16384, -1000, 13108, "0.4000"},
        {k16, 0, 1, 3, "0.0001"},
        {k16, 32000, 1000, 32767, "1.0000"},
        {k16, -32000, -1000, -32768, "-1.0000"},
        {k8, 0, 1000, 12, "0.09"},  // 1000 × 0.0001 × 127 = 12.7
        {k8, 120, 1000, 127, "0.99"},
        {k8, -128, -1000, -128, "-1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.steps);
        UserInputConfig input = Input(c.size, kS, kFrac);
        input.value = c.value;
        EXPECT_EQ(input.StepText("ignored", c.steps), c.text);
        EXPECT_EQ(input.value, c.after);
    }
}

TEST(InputStep, AnEnumeratedListMovesToTheNextEnabledEntryAndStopsAtItsEnds) {
    // From entry 2, one step and four steps both end at 5, as 3 and 4 are disabled and no enabled
    // entry follows 5. At either end, and for 0 steps, the entry stays the same.
    const struct {
        int from;
        std::int64_t steps;
        int to;
    } cases[] = {{2, 1, 5}, {2, 4, 5}, {5, 1, 5}, {2, -1, 1}, {0, -1, 0}, {1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.steps);
        UserInputConfig input = EnumInput();
        input.enumIndex = static_cast<std::uint8_t>(c.from);
        const std::string text = input.StepText("", c.steps);
        EXPECT_EQ(input.enumIndex, c.to);
        EXPECT_EQ(text, input.enumEntries[static_cast<std::size_t>(c.to)].label);
        // The value is set from the entry even when the index does not move: staying at entry 5
        // still changes the value from 0 to 1.
        EXPECT_EQ(input.value, input.enumEntries[static_cast<std::size_t>(c.to)].value);
    }
}

TEST(InputNormalise, TheRefreshRebuildsTheTextAndTakesItsValue) {
    // Text that CommitText would reject is brought into range here. In fractional format, text
    // with a decimal point is a fraction scaled as in a commit, so 0.5 gives 16383, while a whole
    // number is the raw value, so 16384 shows as 0.5000. Values beyond either end become 1.0 or
    // -1.0: 40000 gives 32767 and -40000 gives -32767, yet -32768 is still in range and stays.
    // Decimal and hex wrap instead: 65535 in 16 signed bits is -1.
    const struct {
        std::uint32_t size;
        std::uint32_t range;
        std::uint32_t format;
        const char* text;
        const char* shown;
        std::int64_t value;
    } cases[] = {
        {k16, kS, kFrac, "1.5", "1.0", 32767},
        {k16, kS, kFrac, "-2.5", "-1.0", -32767},
        {k16, kS, kFrac, "0.5", "0.5", 16383},
        {k16, kS, kFrac, "16384", "0.5000", 16384},
        {k16, kS, kFrac, "40000", "1.0", 32767},
        {k16, kS, kFrac, "-32768", "-1.0000", -32768},
        {k16, kS, kFrac, "-40000", "-1.0", -32767},
        {k8, kS, kFrac, "64", "0.50", 64},
        {k8, kS, kFrac, "200", "1.0", 127},
        {k16, kS, kDec, "65535", "-1", -1},
        {k16, kS, kDec, "32768", "-32768", -32768},
        {k16, kS, kDec, "0x10", "16", 16},
        {k16, kS, kDec, "-5", "-5", -5},
        {k8, kU, kDec, "0x1F", "31", 31},
        {k16, kU, kHex, "10", "0x000A", 10},
        {k16, kU, kHex, "0x12345", "0x2345", 0x2345},
        {k16, kS, kHex, "0xFFFF", "0xFFFF", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UserInputConfig input = Input(c.size, c.range, c.format);
        EXPECT_EQ(input.NormaliseText(c.text), c.shown);
        EXPECT_EQ(input.value, c.value);
        EXPECT_EQ(input.binding.value, static_cast<std::uint64_t>(c.value));
        EXPECT_EQ(input.valueText, "0");  // the last accepted text stays
    }
    UserInputConfig list = EnumInput();
    // For a list the text passed in has no effect: the chosen entry supplies both the shown text
    // and the value, and showLabels decides which of its two texts is returned.
    list.enumIndex = 2;
    EXPECT_EQ(list.NormaliseText("anything"), "Boost");
    EXPECT_EQ(list.value, 16);
    list.showLabels = 0;
    EXPECT_EQ(list.NormaliseText("anything"), "0x10");
}

TEST(InputIncrement, StepsAndListsFollowTheFormatAndSize) {
    // Whole-number steps are the index plus 1, so 15 gives 16, and an index past the 16 choices
    // falls back to 1. Fractional steps are counted in units of 0.0001, so index 0, which is .1,
    // gives 1000, and index 1 gives 100. Inputs of 8 bits offer only these two, which is why index
    // 2 gives 1 for them but 10 for 24 bits.
    const struct {
        std::uint32_t index;
        bool fractional;
        std::uint32_t size;
        std::int64_t step;
    } cases[] = {{0, false, k16, 1},   {15, false, k8, 16}, {16, false, k16, 1},
                 {0, true, k16, 1000}, {1, true, k32, 100}, {2, true, k24, 10},
                 {3, true, k16, 1},    {4, true, k16, 1},   {1, true, k8, 100},
                 {2, true, k8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.fractional << " " << c.size);
        EXPECT_EQ(UserInputConfig::IncrementFor(c.index, c.fractional, c.size), c.step);
    }
    EXPECT_EQ(UserInputConfig::IncrementList(kFrac, k8), (std::vector<std::string>{".1", ".01"}));
    EXPECT_EQ(UserInputConfig::IncrementList(kFrac, k24),
              (std::vector<std::string>{".1", ".01", ".001", ".0001"}));
    const std::vector<std::string> whole = UserInputConfig::IncrementList(kHex, k16);
    ASSERT_EQ(whole.size(), 16u);
    EXPECT_EQ(whole.front(), "1");
    EXPECT_EQ(whole.back(), "16");

    UserInputConfig input = Input(k16, kS, kFrac);
    input.incrementIndex = 1;
    EXPECT_EQ(input.Increment(), 100);
}

TEST(InputIncrement, TheToolTipNamesTheStepOrTheOtherSideOfTheEntry) {
    UserInputConfig fraction = Input(k16, kS, kFrac);
    fraction.value = 16384;
    // The factor has four decimals here but two for 8 bits. The target value is the raw stored
    // number in hex, 16384 = 0x4000.
    EXPECT_EQ(fraction.StepToolTip(), "Increment/Decrement Factor = 0.1000, Target Value = 0x4000");
    UserInputConfig small = Input(k8, kS, kFrac);
    small.incrementIndex = 1;
    small.value = -64;
    // The negative value is shown in 32 bits and not cut to its byte, so -64 reads 0xFFFFFFC0
    // where FormatValue would give 0xC0.
    EXPECT_EQ(small.StepToolTip(), "Increment/Decrement Factor = 0.01, Target Value = 0xFFFFFFC0");
    UserInputConfig whole = Input(k16, kU, kHex);
    whole.incrementIndex = 2;
    EXPECT_EQ(whole.StepToolTip(), "Increment/Decrement Value = 3");
    UserInputConfig list = EnumInput();
    list.enumIndex = 2;
    EXPECT_EQ(list.StepToolTip(), "Current Enum List Value = 0x10");
    list.showLabels = 0;
    EXPECT_EQ(list.StepToolTip(), "Current Enum List Name = Boost");
}

// Reduces the items to their texts in order, so that one comparison covers both the length and the
// content of a sequence.
std::vector<std::string> Texts(const std::vector<SequenceItem>& items) {
    std::vector<std::string> texts;
    for (const SequenceItem& item : items) {
        texts.push_back(item.text);
    }
    return texts;
}

TEST(InputSequence, EachTypeGivesItsNumbers) {
    using Strings = std::vector<std::string>;
    // The length index starts at 0, so index 2 gives the three numbers 2, 4 and 6. The types with
    // zero differ: for even and odd numbers the 0 takes one of the places, so index 3 gives 0, 2,
    // 4, 6, but for powers of two and sequential numbers it is one item more, so index 2 gives 0,
    // 1, 2, 3. Hex texts have no leading zeros here, unlike those of FormatValue.
    const struct {
        std::uint32_t type;
        std::uint32_t lengthIndex;
        std::uint32_t size;
        std::uint32_t format;
        Strings texts;
    } cases[] = {
        {input_code::kEven, 0, k16, kDec, {"2"}},
        {input_code::kEven, 2, k16, kDec, {"2", "4", "6"}},
        {input_code::kEvenWithZero, 3, k16, kDec, {"0", "2", "4", "6"}},
        {input_code::kOdd, 2, k16, kDec, {"1", "3", "5"}},
        {input_code::kOddWithZero, 3, k16, kDec, {"0", "1", "3", "5"}},
        {input_code::kPowersOfTwo, 4, k16, kDec, {"1", "2", "4", "8", "16"}},
        {input_code::kPowersOfTwoWithZero, 3, k16, kDec, {"0", "1", "2", "4", "8"}},
        {input_code::kSequential, 1, k16, kDec, {"1", "2"}},
        {input_code::kSequentialWithZero, 2, k16, kDec, {"0", "1", "2", "3"}},
        {input_code::kSequential,
         11,
         k16,
         kHex,
         {"0x1", "0x2", "0x3", "0x4", "0x5", "0x6", "0x7", "0x8", "0x9", "0xA", "0xB", "0xC"}},
        // A length the list cannot offer is cut to the longest it does.
        {input_code::kPowersOfTwo, 31, k8, kDec, {"1", "2", "4", "8", "16", "32", "64", "128"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.lengthIndex);
        UserInputConfig input = Input(c.size, kS, c.format);
        input.kind = input_code::kComboBox;
        input.sequenceType = c.type;
        input.sequenceLengthIndex = c.lengthIndex;
        const std::vector<SequenceItem> items = input.FillSequence();
        EXPECT_EQ(Texts(items), c.texts);
    }
}

TEST(InputSequence, DataAreIntsAndTheSelectionStaysWithinTheItems) {
    UserInputConfig input = Input(k32, kS, kDec);
    input.sequenceType = input_code::kPowersOfTwo;
    input.sequenceLengthIndex = 31;
    input.comboSelection = 31;
    const std::vector<SequenceItem> powers = input.FillSequence();
    ASSERT_EQ(powers.size(), 32u);
    // The last of the 32 powers is 2^31 = 2147483648, one more than a signed 32-bit int can hold,
    // so it appears as -2147483648.
    EXPECT_EQ(powers.back().text, "-2147483648");
    EXPECT_EQ(powers.back().data, -2147483648LL);
    EXPECT_EQ(input.comboSelection, 31u);
    // Filling the list also writes the selected item into the binding. The item is negative as
    // data but is not sign-extended here, unlike the values that ApplyRange and CommitText store.
    EXPECT_EQ(input.binding.value, 0x80000000u);  // upper 32 bits 0

    // The "Include 0" kinds have one item more than the length: its last stays selectable.
    input.sequenceType = input_code::kSequentialWithZero;
    input.sequenceLengthIndex = 3;
    input.comboSelection = 4;
    EXPECT_EQ(input.FillSequence().size(), 5u);
    EXPECT_EQ(input.comboSelection, 4u);
    EXPECT_EQ(input.binding.value, 4u);
    // Five items have the positions 0 to 4, so 5 is outside. The selection then goes back to the
    // first item, not to the nearest one, and the binding follows it.
    input.comboSelection = 5;
    input.FillSequence();
    EXPECT_EQ(input.comboSelection, 0u);
    EXPECT_EQ(input.binding.value, 0u);

    input.sequenceType = input_code::kSequential;
    // An index far past the offered lengths gives the longest list, 32 items, and no error.
    input.sequenceLengthIndex = 1000;
    EXPECT_EQ(input.FillSequence().size(), 32u);
}

TEST(InputSequence, TheLengthListIsThirtyTwoOrTheWidthForPowersOfTwo) {
    // Powers of two get one length for each bit of the size, since 2^7 = 128 is the last one that
    // fits into 8 bits. The other types offer 32 lengths whatever the size.
    const struct {
        std::uint32_t type;
        std::uint32_t size;
        std::uint32_t count;
    } cases[] = {{input_code::kPowersOfTwo, k8, 8},   {input_code::kPowersOfTwoWithZero, k16, 16},
                 {input_code::kPowersOfTwo, k24, 24}, {input_code::kPowersOfTwoWithZero, k32, 32},
                 {input_code::kEven, k8, 32},         {input_code::kOddWithZero, k16, 32},
                 {input_code::kSequential, k8, 32},   {input_code::kSequentialWithZero, k24, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.size);
        EXPECT_EQ(UserInputConfig::SequenceLengthCount(c.type, c.size), c.count);
    }
}

TEST(InputEnumList, NextEnabledEntryLooksAfterOrBeforeTheIndex) {
    const UserInputConfig input = EnumInput();  // enabled: 0, 1, 2, 5
    // The starting index itself is not examined, so -1 searches from the front and 32 from the
    // back. A direction of 0 looks backwards like a negative one: from 3 it finds 2. When no
    // enabled entry is left on that side, the result is -1.
    const struct {
        int from;
        int direction;
        int expected;
    } cases[] = {{-1, 1, 0}, {0, 1, 1},   {2, 1, 5},   {5, 1, -1}, {31, 1, -1},
                 {5, -1, 2}, {0, -1, -1}, {32, -1, 5}, {3, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.direction);
        EXPECT_EQ(input.NextEnabledEntry(c.from, c.direction), c.expected);
    }
    UserInputConfig outside = EnumInput();
    outside.enumIndex = 40;  // a damaged file
    // An index beyond the entries gives an empty text, so a caller can show the result without
    // checking the index first.
    EXPECT_EQ(outside.EnumText(), "");
}

}  // namespace
}  // namespace vimo::inputs
