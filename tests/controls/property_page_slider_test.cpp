/*
 * Plays the user of the slider property page: chooses formats, sizes and ranges, types limits,
 * addresses and increments, picks symbols, and presses OK through Apply. Apart from the two symbol
 * tests, each test opens a page on DataSlider settings, drives it, then reads back the edit texts,
 * the combos or the stored Settings. Limits are checked as soon as they are edited, increments on
 * Apply. An answer to a question must be queued before the Apply that asks it.
 */
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "vimo/controls/slider.h"
#include "vimo/controls/slider_property_page_model.h"

namespace vimo::controls {
namespace {

// Data memory runs from 0 to 0x7FF, so the address 0x100 lies inside it and 0x800 is the first one
// past the end. The limits are not set here; tests that need particular ones type them through
// EditLimits.
SliderSettings DataSlider(std::uint32_t size, std::uint32_t range) {
    SliderSettings s = SliderSettings::Defaults(3);
    s.enabled = 1;
    s.addressSource = slider_code::kDataAddress;
    s.addressText = "0x100";
    s.dataSize = size;
    s.dataRange = range;
    s.memory.memoryStart = 0;
    s.memory.memoryEnd = 0x7FF;
    s.arrowIncrement = 1;
    s.pageIncrement = 5;
    return s;
}

using SliderPage = testing::PageTest;

// Fractional depends on the data range, so a change to unsigned must drop both the combo entry and
// a selection that used it; Decimal is the fallback in the combo and in Settings. Going back to
// signed offers the entry again without selecting it.
TEST_F(SliderPage, FractionalIsOfferedOnlyForSigned) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    page.ChooseDisplayFormat(slider_code::kFractional);
    EXPECT_EQ(page.UpperText(), "1.0000");
    EXPECT_EQ(page.LowerText(), "0.0000");

    page.ChooseDataRange(slider_code::kUnsigned);
    EXPECT_EQ(fakes::Texts(page.FormatCombo()), (std::vector<std::string>{"Decimal", "Hex"}));
    EXPECT_EQ(page.FormatCombo().SelectedCode(), slider_code::kDecimal);
    EXPECT_EQ(page.Settings().displayFormat, slider_code::kDecimal);

    page.ChooseDisplayFormat(slider_code::kHex);
    page.ChooseDataRange(slider_code::kSigned);
    EXPECT_EQ(fakes::Texts(page.FormatCombo()),
              (std::vector<std::string>{"Decimal", "Hex", "Fractional"}));
    EXPECT_EQ(page.FormatCombo().SelectedCode(), slider_code::kHex);
}

// Negative hex limits are shown as a sign and a magnitude, not as two's complement: -128 reads
// -0x80 and -32768 reads -0x8000. The size change writes new full-range limits but has to keep the
// chosen hex format.
TEST_F(SliderPage, HexLimitsOfASigned16BitSliderAfterASizeChange) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits8, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    page.ChooseDisplayFormat(slider_code::kHex);
    EXPECT_EQ(page.UpperText(), "0x7F");
    EXPECT_EQ(page.LowerText(), "-0x80");
    page.ChooseDataSize(slider_code::kBits16);
    EXPECT_EQ(page.UpperText(), "0x7FFF");
    EXPECT_EQ(page.LowerText(), "-0x8000");
    EXPECT_EQ(page.LimitFormat(), target::DisplayFormat::Hex);
}

// A format change rewrites the same numbers: 100 becomes 0x64. A size change replaces the limits
// with the new full range, even though 100 would still fit in signed 8 bits, and leaves the
// increments alone.
TEST_F(SliderPage, FormatChangeKeepsLimitsInRangeButSizeChangeResetsThem) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    EXPECT_EQ(page.EditLimits("100", "-100"), target::PageField::kNone);
    page.ChooseDisplayFormat(slider_code::kHex);
    EXPECT_EQ(page.UpperText(), "0x64");
    EXPECT_EQ(page.LowerText(), "-0x64");
    page.ChooseDataSize(slider_code::kBits8);
    EXPECT_EQ(page.UpperText(), "0x7F");
    EXPECT_EQ(page.ArrowText(), "1");
    EXPECT_EQ(page.PageText(), "5");
}

// One pair of typed limits and the field EditLimits must return for it; kNone means the pair is
// accepted without a message.
struct LimitCase {
    std::uint32_t size;
    std::uint32_t range;
    const char* upper;
    const char* lower;
    target::PageField wrong;
};

TEST_F(SliderPage, LimitChecksPointAtTheFieldFoundWrong) {
    using enum target::PageField;
    // With upper 10 and lower 20 the lower field is blamed, but 0 and 0 on an unsigned slider
    // blames the upper one. A signed 32-bit slider has no more room than a 16-bit one, so 40000 is
    // refused for being above 32767. Hex text is accepted although no hex format was chosen.
    const LimitCase cases[] = {
        {slider_code::kBits8, slider_code::kUnsigned, "0", "0", kUpperLimit},
        {slider_code::kBits8, slider_code::kUnsigned, "10", "-1", kLowerLimit},
        {slider_code::kBits8, slider_code::kUnsigned, "10", "20", kLowerLimit},
        {slider_code::kBits8, slider_code::kUnsigned, "256", "0", kUpperLimit},
        {slider_code::kBits8, slider_code::kUnsigned, "255", "0", kNone},
        {slider_code::kBits16, slider_code::kUnsigned, "65536", "0", kUpperLimit},
        {slider_code::kBits32, slider_code::kUnsigned, "65535", "0", kNone},
        {slider_code::kBits16, slider_code::kUnsigned, "5", "6", kLowerLimit},
        {slider_code::kBits16, slider_code::kSigned, "0", "-32769", kLowerLimit},
        {slider_code::kBits16, slider_code::kSigned, "32768", "0", kUpperLimit},
        {slider_code::kBits16, slider_code::kSigned, "-5", "5", kLowerLimit},
        {slider_code::kBits8, slider_code::kSigned, "0x7F", "-0x80", kNone},
        {slider_code::kBits32, slider_code::kSigned, "40000", "0", kUpperLimit},
    };
    for (const LimitCase& c : cases) {
        messages.Clear();
        // A refused edit resets the limits, so each case gets a page of its own.
        SliderPropertyPageModel page(DataSlider(c.size, c.range), "Slider 3", &symbols, messages);
        EXPECT_EQ(page.EditLimits(c.upper, c.lower), c.wrong) << c.upper << " " << c.lower;
        EXPECT_EQ(messages.Messages().size(), c.wrong == kNone ? 0u : 1u);
    }
}

// The lower limit must be below the upper, so 0.5 with 0.5 is refused. Unlike with whole numbers,
// a bad lower limit such as -0.1 is also reported at the upper field.
TEST_F(SliderPage, FractionalLimitsMustLieBetweenZeroAndOne) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    page.ChooseDisplayFormat(slider_code::kFractional);
    EXPECT_EQ(page.EditLimits("0.5", "0.5"), target::PageField::kUpperLimit);
    EXPECT_EQ(page.EditLimits("1.5", "0"), target::PageField::kUpperLimit);
    EXPECT_EQ(page.EditLimits("0.5", "-0.1"), target::PageField::kUpperLimit);
    EXPECT_EQ(page.EditLimits("0.5", "0.25"), target::PageField::kNone);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    // Fractions are scaled by 32767 and the rest is cut off: 0.5 * 32767 = 16383.5 gives 16383,
    // and 0.25 * 32767 = 8191.75 gives 8191.
    EXPECT_EQ(page.Settings().upperLimit, 16383);
    EXPECT_EQ(page.Settings().lowerLimit, 8191);
}

// 40000 is above the signed 16-bit maximum of 32767. The reset covers both fields, so the valid
// lower limit 0 is replaced by -32768 too. This warning offers OK alone and its caption lacks the
// slider's name, unlike the questions Apply asks.
TEST_F(SliderPage, LiveWarningResetsToTheFullRange) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    EXPECT_EQ(page.EditLimits("40000", "0"), target::PageField::kUpperLimit);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Slider Control Properties");
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning! A Slider range value has exceeded valid limits. Resetting to default "
              "maximums.");
    EXPECT_EQ(messages.Messages()[0].style, support::MB_OK);
    EXPECT_EQ(page.UpperText(), "32767");
    EXPECT_EQ(page.LowerText(), "-32768");
}

// A trackbar position is a signed 16-bit number, so 60000 does not fit. Both limits are then
// stored as 32767 minus the value, which swaps their roles: the typed lower 0 becomes the stored
// upper 32767, and the typed upper 60000 becomes the stored lower -27233. The text is kept as
// typed.
TEST_F(SliderPage, Unsigned16BitLimitsBeyond32767AreStoredInPositionSpace) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kUnsigned),
                                 "Slider 3", &symbols, messages);
    page.EditLimits("60000", "0");
    const target::PageApplyResult result = page.Apply();
    EXPECT_EQ(result.outcome, target::PageOutcome::kAccepted);
    const SliderSettings& s = page.Settings();
    EXPECT_EQ(s.configured, 1u);
    EXPECT_EQ(s.upperLimit, 32767);
    EXPECT_EQ(s.lowerLimit, 32767 - 60000);
    EXPECT_EQ(s.maxValue, 32767);
    EXPECT_EQ(s.minValue, -32768);
    EXPECT_EQ(s.upperLimitText, "60000");
    EXPECT_EQ(s.variableAddress, 0x100u);
    EXPECT_EQ(s.binding.startAddress, 0x100u);
    EXPECT_EQ(s.binding.elementSize, 2u);
    EXPECT_TRUE(messages.Messages().empty());
}

// Up to 32767 the numbers fit a position directly, so these limits are stored without the
// conversion or the swap.
TEST_F(SliderPage, SmallUnsignedLimitsStayAsTyped) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kUnsigned),
                                 "Slider 3", &symbols, messages);
    page.EditLimits("1000", "10");
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().upperLimit, 1000);
    EXPECT_EQ(page.Settings().lowerLimit, 10);
}

// Whatever OK stores, the slider's mapping reads it back as typed: the top of the trackbar (its
// smallest position, the stored lower limit) is the typed upper limit, the bottom the lower.
TEST_F(SliderPage, UnsignedWideLimitsReadBackAsTypedAtBothEndsOfTheTrackbar) {
    struct Case {
        const char* upper;
        const char* lower;
        std::int64_t top, bottom;
    };
    // The rows lie on both sides of 32767. For 65535 and 40000 the stored limits are -32768 and
    // -7233, and 32767 - (-32768) gives 65535 back. For 1000 and 10 the limits are stored directly
    // and the mapping mirrors them: 10 + 1000 - 10 = 1000 at the top.
    const Case cases[] = {
        {"60000", "0", 60000, 0},         {"65535", "40000", 65535, 40000},
        {"32768", "0", 32768, 0},         {"32767", "0", 32767, 0},
        {"1000", "10", 1000, 10},         {"5", "5", 5, 5},
        {"40000", "40000", 40000, 40000},
    };
    for (const std::uint32_t size : {slider_code::kBits16, slider_code::kBits32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.lower) + ".." + c.upper);
            SliderPropertyPageModel page(DataSlider(size, slider_code::kUnsigned), "Slider 3",
                                         &symbols, messages);
            page.EditLimits(c.upper, c.lower);
            // Equal limits leave no room for the increments: Cancel goes on without them.
            messages.QueueAnswer(support::IDCANCEL);
            // One answer for each of the two increments, 1 and 5, neither of which fits a range of
            // 0.
            messages.QueueAnswer(support::IDCANCEL);
            ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
            const SliderSettings& s = page.Settings();
            EXPECT_EQ(PositionToValue(s, static_cast<std::int32_t>(s.lowerLimit)), c.top);
            EXPECT_EQ(PositionToValue(s, static_cast<std::int32_t>(s.upperLimit)), c.bottom);
            messages.Clear();
        }
    }
}

// The range is 20 - 10 = 10, and an increment has to be smaller than that, so 10 is refused while
// the page increment 4 passes.
TEST_F(SliderPage, AnArrowIncrementEqualToTheRangeIsRefused) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits8, slider_code::kUnsigned),
                                 "Slider 3", &symbols, messages);
    page.EditLimits("20", "10");
    page.SetArrowText("10");
    page.SetPageText("4");
    messages.QueueAnswer(support::IDOK);
    target::PageApplyResult result = page.Apply();
    EXPECT_EQ(result.outcome, target::PageOutcome::kStay);
    EXPECT_EQ(result.focus, target::PageField::kArrowIncrement);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning! The Arrow up/down value is greater than the specified slider range.\n "
              "Please re-enter a smaller value.");
    EXPECT_EQ(messages.Messages()[0].caption, "Slider Control Properties - Slider 3");
    EXPECT_EQ(messages.Messages()[0].style, support::MB_OKCANCEL);

    // Cancel goes on without the increment.
    messages.QueueAnswer(support::IDCANCEL);
    result = page.Apply();
    EXPECT_EQ(result.outcome, target::PageOutcome::kAccepted);
    // The typed 10 is dropped and the earlier 1 stays, while the page increment typed beside it is
    // stored.
    EXPECT_EQ(page.Settings().arrowIncrement, 1);
    EXPECT_EQ(page.Settings().pageIncrement, 4);
}

// 0x800 is one past the end of data memory. OK goes back to the page with the focus on the
// address; Cancel closes the page with nothing accepted, whereas Cancel on a refused increment
// still accepts the rest.
TEST_F(SliderPage, AnAddressOutsideDataMemoryAsksOkOrCancel) {
    SliderSettings s = DataSlider(slider_code::kBits16, slider_code::kSigned);
    SliderPropertyPageModel page(s, "Slider 3", &symbols, messages);
    page.SetAddressText("0x800");
    messages.QueueAnswer(support::IDOK);
    target::PageApplyResult result = page.Apply();
    EXPECT_EQ(result.outcome, target::PageOutcome::kStay);
    EXPECT_EQ(result.focus, target::PageField::kAddress);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Slider Control Properties - Slider 3");

    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kClosed);

    // A hidden window answers nothing, which counts as Cancel.
    messages.SetOwnerVisible(false);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kClosed);
    EXPECT_EQ(page.Settings().configured, 0u);
}

// On a good address the true key moves on and the false key stays; on a bad one the false key
// sends the focus back and the true key stays. 0x1000 lies beyond 0x7FF, and the two messages
// match one warning for each key pressed on it.
TEST_F(SliderPage, AddressKeysMoveTheFocus) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    page.SetAddressText("0x10");
    EXPECT_EQ(page.AddressKey(true), target::FocusMove::kNext);
    EXPECT_EQ(page.AddressKey(false), target::FocusMove::kStay);
    page.SetAddressText("0x1000");
    EXPECT_EQ(page.AddressKey(false), target::FocusMove::kBack);
    EXPECT_EQ(page.AddressKey(true), target::FocusMove::kStay);
    EXPECT_EQ(messages.Messages().size(), 2u);
}

// Default settings take the variable from the symbol tree, so the address edit is off. A symbol of
// known size decides size and range, sets the limits to match and locks both combos; one of
// unknown size has to unlock them again.
TEST_F(SliderPage, ASymbolFixesSizeAndRange) {
    // The third argument is the size in bytes, with 0 for unknown, and the fourth tells whether
    // the symbol is signed.
    symbols.Add("gain", 0x120, 1, true);
    symbols.Add("speed", 0x122, 0, false);
    SliderSettings s = SliderSettings::Defaults(2);
    s.enabled = 1;
    s.arrowIncrement = 1;
    s.pageIncrement = 5;
    SliderPropertyPageModel page(s, "Slider 2", &symbols, messages);
    ASSERT_TRUE(page.TreeEnabled());
    EXPECT_FALSE(page.AddressEditEnabled());
    ASSERT_EQ(page.Tree().TopItems().size(), 2u);

    page.SelectSymbol(symbols.Item(page.Tree(), "gain"));
    EXPECT_EQ(page.SelectedName(), "gain");
    EXPECT_EQ(page.SelectedAddress(), "0x120");
    EXPECT_EQ(page.SizeCombo().SelectedCode(), slider_code::kBits8);
    EXPECT_EQ(page.RangeCombo().SelectedCode(), slider_code::kSigned);
    EXPECT_FALSE(page.SizeCombo().enabled);
    EXPECT_FALSE(page.RangeCombo().enabled);
    EXPECT_EQ(page.UpperText(), "127");
    EXPECT_EQ(page.LowerText(), "-128");

    page.SelectSymbol(symbols.Item(page.Tree(), "speed"));
    EXPECT_TRUE(page.SizeCombo().enabled) << "unknown size: the user chooses";
    EXPECT_TRUE(page.RangeCombo().enabled);

    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().symbolName, "speed");
    EXPECT_EQ(page.Settings().variableAddress, 0x122u);
}

// Three bytes match no supported size, so the page adds an UNSUPPORTED entry with code 4 at the
// end of the size combo and selects it. Apply treats that as incomplete: OK stays, Cancel closes,
// and the slider remains unconfigured.
TEST_F(SliderPage, A24BitSymbolLeavesTheSettingsIncomplete) {
    symbols.Add("wide", 0x130, 3, false);
    SliderSettings s = SliderSettings::Defaults(1);
    s.arrowIncrement = 1;
    s.pageIncrement = 5;
    SliderPropertyPageModel page(s, "Slider 1", &symbols, messages);
    page.SelectSymbol(symbols.Item(page.Tree(), "wide"));
    EXPECT_EQ(page.SizeCombo().items.back().text, "UNSUPPORTED");
    EXPECT_EQ(page.SizeCombo().SelectedCode(), 4u);

    messages.QueueAnswer(support::IDOK);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kStay);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning! Control property settings are incomplete!, please try again.");
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kClosed);
    EXPECT_EQ(page.Settings().configured, 0u);

    // A supported symbol takes the "UNSUPPORTED" entry away again.
    symbols.Add("ok", 0x140, 2, false);
    SliderPropertyPageModel again(page.Settings(), "Slider 1", &symbols, messages);
    again.SelectSymbol(symbols.Item(again.Tree(), "ok"));
    EXPECT_FALSE(again.SizeCombo().Has(4));
}

// Setting either check box clears the other in Settings at once, without an Apply. The method
// combo follows applyRunTimeChanges, whether that box is cleared directly or by the other one.
TEST_F(SliderPage, RunTimeCheckBoxesExcludeEachOther) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    EXPECT_FALSE(page.MethodCombo().enabled);
    EXPECT_EQ(fakes::Texts(page.MethodCombo()),
              (std::vector<std::string>{"Halt, Reset, Write, Run", "Halt, Write, Run"}));
    page.SetDisableRealtimeNotify(true);
    page.SetApplyRunTimeChanges(true);
    EXPECT_TRUE(page.MethodCombo().enabled);
    EXPECT_EQ(page.Settings().disableRealtimeNotify, 0);
    page.SetDisableRealtimeNotify(true);
    EXPECT_FALSE(page.MethodCombo().enabled);
    EXPECT_EQ(page.Settings().applyRunTimeChanges, 0);
    page.SetApplyRunTimeChanges(true);
    page.SetApplyRunTimeChanges(false);
    EXPECT_FALSE(page.MethodCombo().enabled);
}

// The label is cut to 15 characters, and a blank at the cut is kept: 14 characters and a space
// remain here. A label of nothing but blanks is stored as empty.
TEST_F(SliderPage, AlternateLabelIsCutAndBlanksAreEmpty) {
    SliderPropertyPageModel page(DataSlider(slider_code::kBits16, slider_code::kSigned), "Slider 3",
                                 &symbols, messages);
    page.SetLabelText("A label longer than fifteen");
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().alternateLabel, "A label longer ");
    page.SetLabelText("   ");
    ASSERT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(page.Settings().alternateLabel, "");
}

}  // namespace
}  // namespace vimo::controls
