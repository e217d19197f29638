/*
 * Checks the slider's value mapping and the trackbar widget under it. ConfigureTrackbar turns the
 * settings into a range and a position; PositionToValue and ValueToPosition convert between the
 * shown value and a trackbar whose smallest position is at the top. ShowValue, Step and ValueText
 * leave the result in settings.position, which holds a value, while trackbar.Position() holds a
 * position. The SliderEx tests drive the widget alone and record the messages it sends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vimo/controls/colour.h"
#include "vimo/controls/slider.h"
#include "vimo/controls/slider_ex.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/support/strings.h"

namespace vimo::controls {
namespace {

// Makes a configured slider without the property page. The codes are bare numbers: size 0, 1, 2
// for 8, 16, 32 bits, range 0 signed and 1 unsigned, format 0 decimal, 1 hex, 2 fractional. For
// wide unsigned sliders the caller passes limits already in position space, such as 32767 - 60000.
Slider MakeSlider(std::uint32_t size, std::uint32_t range, std::uint32_t format, std::int64_t lower,
                  std::int64_t upper) {
    Slider slider(1, {}, nullptr);
    slider.settings.configured = 1;
    slider.settings.enabled = 1;
    slider.settings.dataSize = size;
    slider.settings.dataRange = range;
    slider.settings.displayFormat = format;
    slider.settings.lowerLimit = lower;
    slider.settings.upperLimit = upper;
    slider.settings.maxValue = upper;
    return slider;
}

struct MappingCase {
    const char* name;
    std::uint32_t size, range, format;
    std::int64_t lower, upper;
    std::int32_t rangeMin, rangeMax;  // the trackbar range
    std::int32_t startPosition;       // after configuring without restoring
    std::string startText;
    std::int32_t topValue;  // the value at the top position (rangeMin)
};

// The rows follow the trackbar configuration and position tables; the first two are the
// published edge cases (signed -100..100, unsigned 0..60000 in position space).
TEST(SliderMapping, TrackbarRangeStartAndTopFollowTheFiveCases) {
    // Signed sliders use value = -1 - position, so limits -100..100 give the range -101..99 with
    // zero at -1. Wide unsigned ones use 32767 - position, so -27233 reads 60000. The others are
    // mirrored, lower + upper - position, so limits 10..200 have 200 at position 10. With nothing
    // restored, signed rows start at zero and the others at rangeMax, their lowest value.
    const MappingCase cases[] = {
        {"signed 16", 1, 0, 0, -100, 100, -101, 99, -1, "0", 100},
        {"unsigned 16 in position space", 1, 1, 0, 32767 - 60000, 32767, -27233, 32767, 32767, "0",
         60000},
        {"signed 8", 0, 0, 0, -128, 127, -128, 127, -1, "0", 127},
        {"unsigned 8", 0, 1, 0, 0, 255, 0, 255, 255, "0", 255},
        {"unsigned 8 hex", 0, 1, 1, 10, 200, 10, 200, 200, "0xA", 200},
        {"unsigned 16 direct", 1, 1, 0, 0, 1000, 0, 1000, 1000, "0", 1000},
        {"unsigned 32 direct", 2, 1, 0, 5, 30000, 5, 30000, 30000, "5", 30000},
        {"fractional 16", 1, 0, 2, 0, 32767, 0, 32767, 32767, "0.0000", 32767},
        {"fractional 8", 0, 0, 2, 0, 127, 0, 127, 127, "0.0000", 127},
        {"signed 32", 2, 0, 0, -32768, 32767, -32768, 32767, -1, "0", 32767},
        {"unsigned 32 in position space (40000..65535)", 2, 1, 0, 32767 - 65535, 32767 - 40000,
         -32768, -7233, -7233, "40000", 65535},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Slider slider = MakeSlider(c.size, c.range, c.format, c.lower, c.upper);
        slider.ConfigureTrackbar(false);
        EXPECT_EQ(slider.trackbar.RangeMin(), c.rangeMin);
        EXPECT_EQ(slider.trackbar.RangeMax(), c.rangeMax);
        EXPECT_EQ(slider.trackbar.Position(), c.startPosition);
        EXPECT_EQ(slider.valueText, c.startText);
        EXPECT_EQ(PositionToValue(slider.settings, c.rangeMin), c.topValue);
        // Each case is its own inverse over the whole range.
        for (std::int32_t p = c.rangeMin; p <= c.rangeMax; p += 97) {
            // The step of 97 samples the range. p is 32 bits wide, so stepping past 32767 ends the
            // loop instead of wrapping round.
            ASSERT_EQ(ValueToPosition(slider.settings, PositionToValue(slider.settings, p)), p);
        }
        // The stored value follows the shown position.
        EXPECT_EQ(slider.settings.position, PositionToValue(slider.settings, c.startPosition));
    }
}

TEST(SliderMapping, PositionsAreReadAsSixteenBitNumbers) {
    Slider slider = MakeSlider(1, 0, 0, -32768, 32767);
    EXPECT_EQ(PositionToValue(slider.settings, 0x1FFFF), 0);  // 0xFFFF is -1
}

// The tick spacing is the span divided by 32 in whole numbers, 200 / 32 = 6. For a span of 20 that
// would be 0, so the span itself is used. The colour range is given in positions, -101..99, not in
// values.
TEST(SliderTrackbar, TicksLineAndPageSizeAndTheColourRange) {
    Slider slider = MakeSlider(1, 0, 0, -100, 100);
    slider.ConfigureTrackbar(false);
    EXPECT_EQ(slider.trackbar.TickFrequency(), 200 / 32);
    EXPECT_EQ(slider.trackbar.LineSize(), 1);  // arrowIncrement 0 keeps the trackbar default
    EXPECT_EQ(slider.trackbar.PageSize(), 5);
    ASSERT_EQ(slider.trackbar.ColorRanges().size(), 1u);
    EXPECT_EQ(slider.trackbar.ColorRanges()[0], (ColourRange{-101, 99, 0x0000FF, 0x00FF00}));

    slider.settings.lowerLimit = 0;
    slider.settings.upperLimit = 20;
    slider.settings.arrowIncrement = 3;
    slider.settings.pageIncrement = 7;
    // The new range -21..-1 lies inside the old one, and the widget keeps its colour ranges when
    // narrowed. The single entry below therefore shows that configuring again does not pile up a
    // second one.
    slider.ConfigureTrackbar(false);
    EXPECT_EQ(slider.trackbar.TickFrequency(), 20);
    EXPECT_EQ(slider.trackbar.LineSize(), 3);
    EXPECT_EQ(slider.trackbar.PageSize(), 7);
    EXPECT_EQ(slider.trackbar.ColorRanges().size(), 1u);
}

TEST(SliderValue, ValuesReadShowAsReadForSignedAndUnsignedSliders) {
    struct Case {
        const char* name;
        std::uint32_t size, range, format;
        std::int64_t lower, upper;
        std::uint64_t read;
        std::int64_t value;
        std::string text;
    };
    // The target delivers raw bits, and signed sliders extend the sign from their own width:
    // 0xFFFB is 65531 - 65536 = -5. A signed 32-bit slider uses the low 16 bits, so 0xFFFFFF9C
    // becomes 0xFF9C, or -100. Fractional 64 reads 64 / 128 = 0.5000; dividing by 127 would show
    // 0.5039.
    const Case cases[] = {
        {"signed 16", 1, 0, 0, -100, 100, 0xFFFB, -5, "-5"},
        {"signed 8", 0, 0, 0, -128, 127, 0xFF, -1, "-1"},
        {"signed 32 (low 16 bits)", 2, 0, 0, -32768, 32767, 0xFFFFFF9C, -100, "-100"},
        {"unsigned 16 position space", 1, 1, 0, 32767 - 60000, 32767, 60000, 60000, "60000"},
        {"unsigned 32 position space", 2, 1, 0, 32767 - 65535, 32767, 40000, 40000, "40000"},
        {"unsigned 8 hex", 0, 1, 1, 0, 255, 0xC8, 200, "0xC8"},
        {"fractional 16", 1, 0, 2, 0, 32767, 16384, 16384, "0.5000"},
        {"fractional 8", 0, 0, 2, 0, 127, 64, 64, "0.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider slider = MakeSlider(c.size, c.range, c.format, c.lower, c.upper);
        slider.ConfigureTrackbar(false);
        const std::int64_t value = ValueFromTarget(slider.settings, c.read);
        EXPECT_EQ(value, c.value);
        slider.ShowValue(value);
        EXPECT_EQ(slider.valueText, c.text);
        EXPECT_EQ(slider.settings.position, c.value);
        // The trackbar shows the value: reading its position back gives the value again.
        EXPECT_EQ(PositionToValue(slider.settings, slider.trackbar.Position()), c.value);
        // A reload (restoring the stored value) shows the same.
        Slider reloaded = MakeSlider(c.size, c.range, c.format, c.lower, c.upper);
        // The stored number is a value such as 60000, so ConfigureTrackbar(true) has to turn it
        // back into the position 32767 - 60000 = -27233.
        reloaded.settings.position = slider.settings.position;
        reloaded.ConfigureTrackbar(true);
        EXPECT_EQ(reloaded.trackbar.Position(), slider.trackbar.Position());
        EXPECT_EQ(reloaded.valueText, c.text);
    }
}

// Position -51 reads -1 - (-51) = 50. ValueText(true) takes the position from the trackbar, stores
// its value in the settings and the binding, and marks the settings as changed, which configuring
// alone does not.
TEST(SliderValue, DraggingSetsChangedAndTheToolTip) {
    Slider slider = MakeSlider(1, 0, 0, -100, 100);
    slider.ConfigureTrackbar(false);
    EXPECT_EQ(slider.settings.changed, 0u);
    slider.trackbar.SetPosition(-51);
    EXPECT_EQ(slider.ValueText(true), "50");
    EXPECT_EQ(slider.settings.changed, 1u);
    EXPECT_EQ(slider.trackbarToolTip, "50");
    EXPECT_EQ(slider.settings.position, 50);
    EXPECT_EQ(slider.settings.binding.value, 50u);
    slider.trackbar.SetPosition(99);
    slider.ValueText(false);
    // binding.value is an unsigned 64-bit number, so -100 is held as its two's complement pattern.
    EXPECT_EQ(slider.settings.binding.value, static_cast<std::uint64_t>(-100));
}

// Up raises the value, which means a smaller trackbar position. With line size 1 and page size 5
// the value runs 0, 1, -4, -5, 0. From 98 a page up would reach 103 and is clamped to 100. An
// unknown command returns false and changes nothing.
TEST(SliderCommand, StepsByLineAndPageAndTheTrackbarClamps) {
    Slider slider = MakeSlider(1, 0, 0, -100, 100);
    slider.ConfigureTrackbar(false);
    ASSERT_TRUE(slider.Step(kCommandUpArrow));
    EXPECT_EQ(slider.settings.position, 1);
    ASSERT_TRUE(slider.Step(kCommandPageDown));
    EXPECT_EQ(slider.settings.position, -4);
    ASSERT_TRUE(slider.Step(kCommandDownArrow));
    ASSERT_TRUE(slider.Step(kCommandPageUp));
    EXPECT_EQ(slider.settings.position, 0);
    slider.ShowValue(98);
    ASSERT_TRUE(slider.Step(kCommandPageUp));
    EXPECT_EQ(slider.settings.position, 100);
    EXPECT_EQ(slider.valueText, "100");
    EXPECT_FALSE(slider.Step(5));
    EXPECT_EQ(slider.settings.position, 100);

    Slider unsignedSlider = MakeSlider(1, 1, 0, 32767 - 60000, 32767);
    unsignedSlider.ConfigureTrackbar(false);
    ASSERT_TRUE(unsignedSlider.Step(kCommandPageUp));
    EXPECT_EQ(unsignedSlider.settings.position, 5);
}

TEST(SliderRunTime, ModesAndToolTipsFollowTheRunState) {
    const std::string active = support::LoadText(64030);
    const std::string native = support::LoadText(64031);
    const std::string disabled = support::LoadText(64032);
    ASSERT_EQ(active,
              "Run-time change option active. New position will be applied on Left Mouse-up.  ");
    ASSERT_EQ(native,
              "Native realtime update support is active. Changes to this slider will be updated "
              "to target memory on Left Mouse-up.  ");
    ASSERT_EQ(disabled,
              "Native realtime update notification is disabled. Changes to this slider will be "
              "written to local memory only. ");
    struct Case {
        bool running;
        std::uint8_t apply, method, disableNotify;
        bool realtime;
        bool runTimeMode, notifyDisabled;
        std::string toolTip;  // "previous" stays
    };
    const std::string previous = "previous";
    // When not running, the tool tip shows the value 7 even with apply set. While running, apply
    // with method 0 or 1 wins over realtime support, and method 2 gives neither the mode nor a new
    // tip. Without apply, both the native and the disabled tip need realtime support; otherwise
    // the old text stays.
    const Case cases[] = {
        {false, 1, 0, 0, true, false, false, "7"},
        {true, 1, 0, 0, false, true, false, active},
        {true, 1, 1, 0, true, true, false, active},
        {true, 1, 2, 0, true, false, false, previous},
        {true, 0, 0, 0, true, false, false, native},
        {true, 0, 0, 0, false, false, false, previous},
        {true, 0, 0, 1, true, false, true, disabled},
        {true, 0, 0, 1, false, false, false, previous},
    };
    for (const Case& c : cases) {
        Slider slider = MakeSlider(1, 0, 0, -100, 100);
        slider.ConfigureTrackbar(false);
        slider.ShowValue(7);
        // The mode is switched on first, so that rows expecting false prove it was left.
        slider.trackbar.SetRunTimeMode(true);
        slider.trackbarToolTip = previous;
        slider.settings.applyRunTimeChanges = c.apply;
        slider.settings.runTimeMethod = c.method;
        slider.settings.disableRealtimeNotify = c.disableNotify;
        slider.UpdateRunTimeIndication(c.running, c.realtime);
        EXPECT_EQ(slider.trackbar.RunTimeMode(), c.runTimeMode);
        EXPECT_EQ(slider.trackbar.NotifyDisabled(), c.notifyDisabled);
        EXPECT_EQ(slider.trackbarToolTip, c.toolTip);
    }
    // An unconfigured slider only leaves the run-time mode.
    Slider idle(2, {}, nullptr);
    idle.trackbar.SetRunTimeMode(true);
    idle.settings.applyRunTimeChanges = 1;
    idle.UpdateRunTimeIndication(true, true);
    EXPECT_FALSE(idle.trackbar.RunTimeMode());
}

// The alternate label wins over the symbol name and the address text, and addressSource picks
// between those two; the symbol name stays set while the address is shown. Until the slider is
// configured the tool tips are general hints.
TEST(SliderShow, ToolTipsAndVariableText) {
    Slider slider(3, {}, nullptr);
    slider.Show();
    EXPECT_EQ(slider.caption, "Slider 3");
    EXPECT_EQ(slider.trackbarToolTip,
              "Right click mouse over control to configure data properties...");
    EXPECT_EQ(slider.valueToolTip, "Current Slider Value...");
    slider.settings.configured = 1;
    slider.settings.symbolName = "speed";
    slider.Show();
    EXPECT_EQ(slider.valueToolTip, "16 Bit Value");
    EXPECT_EQ(slider.variableText, "speed");
    slider.settings.addressSource = slider_code::kDataAddress;
    slider.settings.addressText = "0x0100";
    slider.settings.dataSize = slider_code::kBits8;
    slider.Show();
    EXPECT_EQ(slider.variableText, "0x0100");
    EXPECT_EQ(slider.valueToolTip, "8 Bit Value");
    slider.settings.alternateLabel = "Motor";
    slider.Show();
    EXPECT_EQ(slider.variableText, "Motor");
}

// ---- The widget ----

struct Recorder {
    std::vector<std::pair<std::uint32_t, std::int32_t>> sent;
    // The callback holds a pointer to this recorder, so the recorder must outlive the widget; the
    // tests declare it first.
    SliderEx::Notify Notify() {
        return [this](std::uint32_t message, std::int32_t id) { sent.emplace_back(message, id); };
    }
};

TEST(SliderExRanges, ColourRangesOutsideTheRangeFollowRangeCheck) {
    fakes::ScriptedMessageService messages;
    SliderEx widget(209, {}, &messages);
    widget.SetBounds(0, 100);
    EXPECT_FALSE(widget.AddColorRange(-5, 200, 1, 2));
    EXPECT_TRUE(widget.ColorRanges().empty());
    EXPECT_TRUE(messages.Messages().empty());

    widget.SetRangeCheck(-1);
    EXPECT_FALSE(widget.AddColorRange(-5, 200, 1, 2));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Bad range (-5,200) given, must be within (0,100)");
    EXPECT_EQ(messages.Messages()[0].caption, "Bad Color Range given to SliderEx Control");
    EXPECT_TRUE(widget.ColorRanges().empty());

    widget.SetRangeCheck(1);
    EXPECT_TRUE(widget.AddColorRange(-5, 200, 1, 2));
    EXPECT_EQ(widget.ColorRanges().at(0), (ColourRange{0, 100, 1, 2}));
    EXPECT_TRUE(widget.AddColorRange(10, 20, 3, 4));
    EXPECT_EQ(widget.ColorRanges().size(), 2u);
}

TEST(SliderExRanges, WideningDropsTheColourRangesAndNarrowingKeepsThem) {
    struct Case {
        const char* name;
        void (*change)(SliderEx&);
        bool kept;
    };
    // One end moving outwards is enough to drop the colour ranges, as in the shift to 50..150,
    // where the other end moves inwards. The top is the smallest position, so -1..100 is wider at
    // the top.
    const Case cases[] = {
        {"SetBounds narrower", [](SliderEx& w) { w.SetBounds(10, 90); }, true},
        {"SetBounds same", [](SliderEx& w) { w.SetBounds(0, 100); }, true},
        {"SetBounds wider at the top", [](SliderEx& w) { w.SetBounds(-1, 100); }, false},
        {"SetBounds wider at the bottom", [](SliderEx& w) { w.SetBounds(0, 101); }, false},
        {"SetBounds shifted", [](SliderEx& w) { w.SetBounds(50, 150); }, false},
        {"SetRangeMin up", [](SliderEx& w) { w.SetRangeMin(20); }, true},
        {"SetRangeMin down", [](SliderEx& w) { w.SetRangeMin(-20); }, false},
        {"SetRangeMax down", [](SliderEx& w) { w.SetRangeMax(80); }, true},
        {"SetRangeMax up", [](SliderEx& w) { w.SetRangeMax(120); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderEx widget;
        widget.SetBounds(0, 100);
        ASSERT_TRUE(widget.AddColorRange(0, 100, 0x0000FF, 0x00FF00));
        c.change(widget);
        EXPECT_EQ(widget.ColorRanges().size(), c.kept ? 1u : 0u);
    }
}

// Bounds beyond 16 bits are clamped, not wrapped: cutting 40000 to 16 bits would give -25536.
// Lowering the maximum pulls the position along, from 10 to 5.
TEST(SliderExRanges, EndsAreSixteenBitAndThePositionIsClamped) {
    SliderEx widget;
    widget.SetBounds(-40000, 40000);
    EXPECT_EQ(widget.RangeMin(), -32768);
    EXPECT_EQ(widget.RangeMax(), 32767);
    widget.SetBounds(-10, 10);
    widget.SetPosition(50);
    EXPECT_EQ(widget.Position(), 10);
    widget.SetRangeMax(5);
    EXPECT_EQ(widget.Position(), 5);
}

// A release sends 0x24FB, and in run-time mode 0x24FC after it if the position differs from
// LastPosition. That report moves LastPosition from 0 to -20, so the second release sends 0x24FB
// alone.
TEST(SliderExNotifications, ReleaseThenRunTimeChangeOncePerPosition) {
    Recorder recorder;
    SliderEx widget(209, recorder.Notify());
    widget.SetBounds(-100, 100);
    widget.SetRunTimeMode(true);
    EXPECT_EQ(widget.ThumbColour(), 0x00C0FFu);
    EXPECT_EQ(widget.LastPosition(), 0);
    widget.SetPosition(-20);
    widget.OnLeftButtonUp(true);
    widget.OnLeftButtonUp(true);  // the same position again: reported once
    using Sent = std::vector<std::pair<std::uint32_t, std::int32_t>>;
    EXPECT_EQ(recorder.sent, (Sent{{0x24FB, 209}, {0x24FC, 209}, {0x24FB, 209}}));
    EXPECT_EQ(widget.LastPosition(), -20);
    // The mode's colour stays while the pointer moves.
    widget.OnMouseMove(false, false);
    EXPECT_EQ(widget.ThumbColour(), 0x00C0FFu);

    // Outside the channel the change counts only when the thumb was last drawn pressed.
    recorder.sent.clear();
    widget.SetPosition(-30);
    widget.OnMouseMove(false, false);
    widget.OnLeftButtonUp(false);
    EXPECT_EQ(recorder.sent, (Sent{{0x24FB, 209}}));
    // The move to -30 is still unreported, because the release above did not count. Once the thumb
    // has been drawn pressed, the next release reports it even outside the channel.
    widget.OnMouseMove(true, true);
    widget.OnLeftButtonUp(false);
    EXPECT_EQ(recorder.sent, (Sent{{0x24FB, 209}, {0x24FB, 209}, {0x24FC, 209}}));

    recorder.sent.clear();
    // The right button sends 0x24FD. PageDown counts as a release, but the position has not
    // changed since the last report, so no 0x24FC follows.
    widget.OnRightButtonUp();
    widget.OnKeyUp(SliderKey::PageDown);
    widget.OnKeyUp(SliderKey::Other);
    EXPECT_EQ(recorder.sent, (Sent{{0x24FD, 209}, {0x24FB, 209}}));
}

TEST(SliderExNotifications, NotificationDisabledModeSendsNoRelease) {
    Recorder recorder;
    SliderEx widget(216, recorder.Notify());
    widget.SetBounds(0, 10);
    widget.SetPosition(4);
    widget.SetRunTimeMode(true);
    // Disabling notifications switches the run-time mode off, so the two modes exclude each other.
    // LastPosition holds 4, the position at the time of the switch, not 0.
    widget.SetNotifyDisabled(true);
    EXPECT_FALSE(widget.RunTimeMode());
    EXPECT_EQ(widget.ThumbColour(), 0xFFFFFFu);
    EXPECT_EQ(widget.LastPosition(), 4);
    widget.SetPosition(6);
    widget.OnLeftButtonUp(true);
    widget.OnKeyUp(SliderKey::Up);
    EXPECT_TRUE(recorder.sent.empty());
    // Enabling replaces the white of the mode although notifications are still disabled. Once the
    // mode has ended, mouse moves choose the colour again.
    widget.OnEnabled();
    EXPECT_EQ(widget.ThumbColour(), 0xFF0000u);
    widget.OnDisabled();
    EXPECT_EQ(widget.ThumbColour(), 0xC0C0C0u);
    widget.SetNotifyDisabled(false);
    EXPECT_EQ(widget.ThumbColour(), 0x505050u);
    widget.OnMouseMove(true, false);
    EXPECT_EQ(widget.ThumbColour(), 0x505050u);
    widget.OnMouseMove(false, false);
    EXPECT_EQ(widget.ThumbColour(), 0x808080u);
}

// Windows packs a colour as 0x00BBGGRR, so red is the lowest byte: 0x00C0FF has red 255, green
// 0xC0 = 192 and no blue. The top byte is ignored, as 0xFF505050 shows.
TEST(Colour, WindowsColourValuesConvertToRgb) {
    EXPECT_EQ(ToRgb(0xFF0000), (Rgb{0, 0, 255}));
    EXPECT_EQ(ToRgb(0x0000FF), (Rgb{255, 0, 0}));
    EXPECT_EQ(ToRgb(0x00C0FF), (Rgb{255, 192, 0}));
    EXPECT_EQ(ToRgb(0xFF505050), (Rgb{0x50, 0x50, 0x50}));
}

}  // namespace
}  // namespace vimo::controls
