/*
 * Drives the boolean property page model without a window: each test builds a page from settings,
 * makes the choices a user would make, and reads back the combos, texts, messages and resulting
 * settings. EditValues stands for the check made while typing, and Apply for the OK button, which
 * is where the texts become the stored values. Answers to message boxes must be queued before the
 * call that shows the box. In the results, kUpperLimit refers to the true value and kLowerLimit to
 * the false value.
 */
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "vimo/controls/boolean_property_page_model.h"

namespace vimo::controls {
namespace {

// Range 0 is signed and 1 unsigned; format 0 is decimal, 1 hex and 2 fractional. The address 0x200
// lies below the memory end of 0x7FF, and the texts stay at their defaults "1" and "0", so Apply
// has valid input unless a test changes it.
BooleanSettings DataBoolean(std::uint32_t size, std::uint32_t range, std::uint32_t format = 0) {
    BooleanSettings s = BooleanSettings::Defaults(3);
    s.enabled = 1;
    s.addressSource = boolean_code::kDataAddress;
    s.addressText = "0x200";
    s.dataSize = size;
    s.dataRange = range;
    s.displayFormat = format;
    s.memory.memoryEnd = 0x7FF;
    return s;
}

using BooleanPage = testing::PageTest;

TEST_F(BooleanPage, TrueAndFalseBothZeroAreRefused) {
    BooleanPropertyPageModel page(DataBoolean(boolean_code::kBits8, 0), "Boolean 3", &symbols,
                                  messages);
    // Equal values would leave true and false indistinguishable. The page points at the true value
    // and puts both texts back to their defaults.
    EXPECT_EQ(page.EditValues("0", "0"), target::PageField::kUpperLimit);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Boolean Control Properties");
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning! A Boolean True/False range value has exceeded valid limits. Resetting to "
              "default value(s).");
    EXPECT_EQ(page.TrueText(), "1");
    EXPECT_EQ(page.FalseText(), "0");

    // Typed again without the live check, OK refuses it with OK and Cancel.
    BooleanSettings zero = DataBoolean(boolean_code::kBits8, 0);
    // The false text is already "0" by default, so this alone makes both zero. Passing it in
    // through the settings bypasses EditValues and leaves the refusal to Apply.
    zero.trueText = "0";
    BooleanPropertyPageModel again(zero, "Boolean 3", &symbols, messages);
    messages.Clear();
    // Answering OK keeps the page open with the focus on the true value. The message clear above
    // is needed because both pages share one message service, and the count below expects a single
    // message.
    messages.QueueAnswer(support::IDOK);
    const target::PageApplyResult result = again.Apply();
    EXPECT_EQ(result.outcome, target::PageOutcome::kStay);
    EXPECT_EQ(result.focus, target::PageField::kUpperLimit);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Boolean Control Properties - Boolean 3");
    EXPECT_EQ(messages.Messages()[0].style, support::MB_OKCANCEL);
}

struct ValueCase {
    std::uint32_t size;
    std::uint32_t range;
    const char* trueText;
    const char* falseText;
    // The field reported as wrong, or kNone where both texts are accepted.
    target::PageField wrong;
};

TEST_F(BooleanPage, ValueChecksPointAtTheFieldFoundWrong) {
    using enum target::PageField;
    // The values sit on or just past the limits: signed 8 bits accepts 127 and -128 but neither
    // 128 nor -129, and unsigned 16 bits ends at 65535, so 65536 fails.
    const ValueCase cases[] = {
        {boolean_code::kBits8, 0, "127", "-128", kNone},
        {boolean_code::kBits8, 0, "128", "0", kUpperLimit},
        {boolean_code::kBits8, 0, "-129", "0", kUpperLimit},
        {boolean_code::kBits8, 0, "1", "-129", kLowerLimit},
        {boolean_code::kBits8, 1, "255", "0", kNone},
        {boolean_code::kBits16, 1, "1", "65536", kLowerLimit},
    };
    for (const ValueCase& c : cases) {
        // A new page for each case, so that texts reset after a refusal cannot carry over into the
        // next one.
        BooleanPropertyPageModel page(DataBoolean(c.size, c.range), "Boolean 3", &symbols,
                                      messages);
        EXPECT_EQ(page.EditValues(c.trueText, c.falseText), c.wrong)
            << c.trueText << " " << c.falseText;
    }
}

TEST_F(BooleanPage, HexTrueValueOfASigned8BitBooleanIsSignExtended) {
    // 0x80 is 128. In the signed range its top bit is the sign, so the value becomes 128 - 256 =
    // -128, while in the unsigned range it stays 128. The stored texts have two hex digits in both
    // cases, so "0x0" becomes "0x00".
    for (const auto& [range, expected] :
         {std::pair<std::uint32_t, std::int64_t>{0, -128}, {1, 128}}) {
        BooleanPropertyPageModel page(DataBoolean(boolean_code::kBits8, range, 1), "Boolean 3",
                                      &symbols, messages);
        EXPECT_EQ(page.EditValues("0x80", "0x0"), target::PageField::kNone);
        ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
        EXPECT_EQ(page.Settings().trueValue, expected) << "range " << range;
        EXPECT_EQ(page.Settings().trueText, "0x80");
        EXPECT_EQ(page.Settings().falseText, "0x00");
    }
}

TEST_F(BooleanPage, HexTextsAreZeroPaddedOnOk) {
    BooleanPropertyPageModel page(DataBoolean(boolean_code::kBits16, 1), "Boolean 3", &symbols,
                                  messages);
    // Changing the format rewrites the decimal "1" as "0x1" without padding. Only Apply widens it
    // to four digits for 16 bits, and it also turns the address text into the number 0x200.
    page.ChooseDisplayFormat(1);
    EXPECT_EQ(page.TrueText(), "0x1");
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().trueText, "0x0001");
    EXPECT_EQ(page.Settings().configured, 1u);
    EXPECT_EQ(page.Settings().absoluteAddress, 0x200u);
    EXPECT_EQ(page.Settings().binding.elementSize, 2u);
}

TEST_F(BooleanPage, FractionalTextsAndAvailability) {
    BooleanPropertyPageModel page(DataBoolean(boolean_code::kBits16, 0), "Boolean 3", &symbols,
                                  messages);
    page.ChooseDisplayFormat(2);
    EXPECT_EQ(page.TrueText(), "1.0000");
    EXPECT_EQ(page.FalseText(), "0.0000");
    // 1.5 lies outside the signed fractional range, so it is refused, while 0.5 on the next line
    // is accepted.
    EXPECT_EQ(page.EditValues("1.5", "0"), target::PageField::kUpperLimit);
    EXPECT_EQ(page.EditValues("0.5", "0"), target::PageField::kNone);
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    // Agrees with a full scale of 32767: 0.5 x 32767 = 16383.5, cut down to 16383 and not rounded
    // up.
    EXPECT_EQ(page.Settings().trueValue, 16383);

    // Fractional is offered for the signed range only. Going unsigned while it is selected removes
    // the entry, so the selection has to fall back to decimal, code 0.
    page.ChooseDataRange(1);
    EXPECT_EQ(fakes::Texts(page.FormatCombo()), (std::vector<std::string>{"Decimal", "Hex"}));
    EXPECT_EQ(page.FormatCombo().SelectedCode(), 0u);
}

TEST_F(BooleanPage, OneBitShowsTheMaskListAndLocksFalse) {
    BooleanPropertyPageModel page(DataBoolean(boolean_code::kBits8, 0), "Boolean 3", &symbols,
                                  messages);
    EXPECT_EQ(page.TrueLabel(), "TRUE Value:");
    page.ChooseDataSize(boolean_code::kBit1);
    EXPECT_EQ(page.TrueLabel(), "Bit Mask TRUE:");
    EXPECT_EQ(page.FalseLabel(), "Bit Mask FALSE:");
    EXPECT_FALSE(page.TrueEditShown());
    EXPECT_FALSE(page.FalseEditEnabled());
    EXPECT_EQ(page.FalseText(), "0x0");
    EXPECT_FALSE(page.FormatCombo().enabled);
    EXPECT_FALSE(page.RangeCombo().enabled);
    ASSERT_EQ(page.MaskCombo().items.size(), 32u) << "an absolute address offers 32 masks";
    EXPECT_EQ(page.MaskCombo().items[31].text, "0x80000000");
    // Entry n stands for bit n, so 2 gives 1 << 2 = 4. That one number ends up as mask value, true
    // value and binding mask, and the text "0x4" is not padded, unlike the hex texts of wider
    // sizes.
    page.ChooseMask(2);
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().maskIndex, 2u);
    EXPECT_EQ(page.Settings().maskValue, 4u);
    EXPECT_EQ(page.Settings().trueValue, 4);
    EXPECT_EQ(page.Settings().binding.bitMask, 4u);
    EXPECT_EQ(page.Settings().trueText, "0x4");
}

TEST_F(BooleanPage, ABitFieldTurnsThePageToOneBitWithItsMaskLocked) {
    // The mask 0x20 is 1 << 5, so entry 5 must be selected below. The list still has 32 entries
    // although the symbol is two bytes long.
    symbols.Add("flags.ready", 0x300, 2, false, 18, 0x20);
    BooleanSettings s = BooleanSettings::Defaults(1);
    BooleanPropertyPageModel page(s, "Boolean 1", &symbols, messages);
    page.SelectSymbol(symbols.Item(page.Tree(), "flags.ready"));
    EXPECT_TRUE(page.OneBit());
    EXPECT_EQ(page.MaskCombo().items.size(), 32u);
    EXPECT_EQ(page.MaskCombo().selected, 5);
    EXPECT_EQ(page.RangeCombo().SelectedCode(), 1u);
    EXPECT_EQ(page.FormatCombo().SelectedCode(), 1u);
    // The symbol fixes its own bit, so none of the four combos may be changed; a different mask
    // would address a neighbouring field.
    EXPECT_FALSE(page.SizeCombo().enabled);
    EXPECT_FALSE(page.MaskCombo().enabled);
    EXPECT_FALSE(page.RangeCombo().enabled);
    EXPECT_FALSE(page.FormatCombo().enabled);
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().maskValue, 0x20u);
    EXPECT_EQ(page.Settings().absoluteAddress, 0x300u);
}

TEST_F(BooleanPage, ATwoByteSymbolOffersOneBitAndSixteenBitsOnly) {
    symbols.Add("mode", 0x310, 2, true);
    BooleanSettings s = BooleanSettings::Defaults(2);
    BooleanPropertyPageModel page(s, "Boolean 2", &symbols, messages);
    page.SelectSymbol(symbols.Item(page.Tree(), "mode"));
    // The symbol's two bytes rule out the 8-bit and 32-bit widths, leaving a single bit or the
    // whole element.
    EXPECT_EQ(fakes::Texts(page.SizeCombo()), (std::vector<std::string>{"1 Bit", "16 Bits"}));
    EXPECT_EQ(page.SizeCombo().SelectedCode(), boolean_code::kBits16);
    EXPECT_FALSE(page.RangeCombo().enabled);
    EXPECT_EQ(page.RangeCombo().SelectedCode(), 0u);

    // A size that is not in the list is ignored, and the selection stays at 16 bits.
    page.ChooseDataSize(boolean_code::kBits8);
    EXPECT_EQ(page.SizeCombo().SelectedCode(), boolean_code::kBits16);
    page.ChooseDataSize(boolean_code::kBit1);
    EXPECT_TRUE(page.OneBit());
    // A plain two-byte symbol has 2 x 8 = 16 bits to choose from, against 32 for an absolute
    // address.
    EXPECT_EQ(page.MaskCombo().items.size(), 16u);
}

TEST_F(BooleanPage, AnUnsupportedSymbolSizeLeavesTheSettingsIncomplete) {
    // Eight bytes match none of the page's sizes. Size and range then end in an "UNSUPPORTED"
    // entry, and Apply treats the settings as incomplete.
    symbols.Add("big", 0x320, 8, false);
    BooleanPropertyPageModel page(BooleanSettings::Defaults(4), "Boolean 4", &symbols, messages);
    page.SelectSymbol(symbols.Item(page.Tree(), "big"));
    EXPECT_EQ(page.SizeCombo().items.back().text, "UNSUPPORTED");
    EXPECT_EQ(page.RangeCombo().items.back().text, "UNSUPPORTED");
    // Cancel closes the page with configured still 0, whereas answering OK to the refusal of two
    // zero values kept it open.
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kClosed);
    EXPECT_EQ(page.Settings().configured, 0u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning! Control property settings are incomplete!, please try again.");
}

}  // namespace
}  // namespace vimo::controls
