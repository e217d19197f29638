/*
 * Translates between a slider's value and the trackbar position that shows it, and keeps settings,
 * binding and shown texts in step. MappingOf picks the arithmetic, which places higher values at
 * lower positions; PositionToValue and ValueToPosition apply it in the two directions. Values from
 * the target arrive through ShowValue, which stores them and then moves the trackbar, while moves
 * of the trackbar are picked up by ValueText, which reads the position and stores the value. After
 * a change of limits, size, range or format ConfigureTrackbar has to run, because the mapping
 * follows the settings at once but the trackbar's ends do not.
 */
#include "vimo/controls/slider.h"

#include <algorithm>

#include "vimo/controls/control_texts.h"
#include "vimo/support/strings.h"
#include "vimo/target/codec.h"

namespace vimo::controls {
namespace {

bool Is8Bit(const SliderSettings& s) {
    return s.dataSize == slider_code::kBits8;
}
bool IsFractional(const SliderSettings& s) {
    return s.displayFormat == slider_code::kFractional;
}
bool IsSigned(const SliderSettings& s) {
    return s.dataRange == slider_code::kSigned;
}

target::DataSize ShownSize(const SliderSettings& s) {
    return Is8Bit(s) ? target::DataSize::Bits8
                     : (s.dataSize == slider_code::kBits32 ? target::DataSize::Bits32
                                                           : target::DataSize::Bits16);
}

struct Bounds {
    std::int32_t min;
    std::int32_t max;
};

// The widest trackbar range, in positions, for a size and format. Unsigned 16 and 32-bit sliders
// take the whole signed 16-bit span, because the trackbar holds its ends within 16 bits.
Bounds WidgetBounds(const SliderSettings& s) {
    if (IsFractional(s)) {
        return Is8Bit(s) ? Bounds{0, 255} : Bounds{0, 32767};
    }
    if (IsSigned(s)) {
        return Is8Bit(s) ? Bounds{-128, 127} : Bounds{-32768, 32767};
    }
    return Is8Bit(s) ? Bounds{0, 255} : Bounds{-32768, 32767};
}

// Keeps the low 32 bits without clamping, so 4294967295 becomes -1.
std::int32_t Narrow(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(value));
}

int SizeToolTipId(std::uint32_t dataSize) {
    switch (dataSize) {
        case slider_code::kBits8:
            return kText8BitValue;
        case slider_code::kBits16:
            return kText16BitValue;
        case slider_code::kBits32:
            return kText32BitValue;
        case 3:
            return kText24BitValue;
        default:
            return kTextCurrentSliderValue;
    }
}

}  // namespace

// Fractional is tested before the data range, so a signed fractional slider mirrors within its
// limits instead of using ~.
SliderMapping MappingOf(const SliderSettings& s) {
    if (IsFractional(s)) {
        return SliderMapping::Fractional;
    }
    if (IsSigned(s)) {
        return SliderMapping::Signed;
    }
    if (Is8Bit(s)) {
        return SliderMapping::Unsigned8;
    }
    // Limits within 0..32767 fit the trackbar as plain values. Values 0..40000 are stored as upper
    // 32767 and lower 32767 - 40000 = -7233, and that negative lower limit selects position space.
    if (s.upperLimit < 32768 && s.lowerLimit >= 0) {
        return SliderMapping::UnsignedDirect;
    }
    return SliderMapping::UnsignedPositionSpace;
}

std::int64_t PositionToValue(const SliderSettings& s, std::int32_t position) {
    const std::int64_t p = static_cast<std::int16_t>(position);
    switch (MappingOf(s)) {
        case SliderMapping::Signed:
            // ~p is -p - 1, so position -51 is value 50. Plain negation would turn -32768 into
            // 32768, outside the 16-bit range.
            return ~p;
        case SliderMapping::UnsignedPositionSpace:
            return 32767 - p;
        default:
            // Mirrors within the limits: with 10..90, position 10 gives 90 and position 90 gives
            // 10.
            return s.lowerLimit + s.upperLimit - p;
    }
}

// Inverse of PositionToValue for 16-bit positions. The result may lie outside the trackbar's
// range; callers leave the clamping to SetPosition.
std::int32_t ValueToPosition(const SliderSettings& s, std::int64_t value) {
    switch (MappingOf(s)) {
        case SliderMapping::Signed:
            return Narrow(~value);
        case SliderMapping::UnsignedPositionSpace:
            return Narrow(32767 - value);
        default:
            return Narrow(s.lowerLimit + s.upperLimit - value);
    }
}

// Fractional values are sign-extended whatever the data range says. On an 8-bit slider a read of
// 0xFF gives -1 when signed and 255 when unsigned and not fractional.
std::int64_t ValueFromTarget(const SliderSettings& s, std::uint64_t read) {
    if (Is8Bit(s)) {
        return IsSigned(s) || IsFractional(s) ? std::int64_t{static_cast<std::int8_t>(read)}
                                              : std::int64_t{static_cast<std::uint8_t>(read)};
    }
    return IsSigned(s) || IsFractional(s) ? std::int64_t{static_cast<std::int16_t>(read)}
                                          : std::int64_t{static_cast<std::uint16_t>(read)};
}

std::string FormatSliderValue(const SliderSettings& s, std::int64_t value) {
    if (IsFractional(s)) {
        return target::FormatSliderFraction(value, ShownSize(s));
    }
    const auto format = s.displayFormat == slider_code::kHex ? target::DisplayFormat::Hex
                                                             : target::DisplayFormat::Decimal;
    return target::FormatInteger(value, format, ShownSize(s));
}

// The trackbar takes its identifier from settings, so settings must be declared before trackbar in
// the class. The captions need consecutive text ids from kTextSlider1 on.
Slider::Slider(std::uint32_t number, SliderEx::Notify notify, support::MessageService* messages)
    : settings(SliderSettings::Defaults(number)),
      trackbar(static_cast<std::int32_t>(settings.controlId), std::move(notify), messages),
      caption(support::LoadText(kTextSlider1 + static_cast<int>(number) - 1)) {}

// The order matters: ends first, because SetPosition clamps to them and a colour range outside
// them can be refused, then the position.
void Slider::ConfigureTrackbar(bool restorePosition) {
    const SliderSettings& s = settings;
    const Bounds bounds = WidgetBounds(s);
    const bool mirrored = MappingOf(s) == SliderMapping::Signed;
    // Mirroring swaps the ends: signed limits -100..50 become positions ~50 = -51 to ~(-100) = 99.
    const std::int64_t first = mirrored ? ~s.upperLimit : s.lowerLimit;
    const std::int64_t last = mirrored ? ~s.lowerLimit : s.upperLimit;
    trackbar.SetBounds(bounds.min, bounds.max, false);
    trackbar.SetRangeMin(Narrow(first), false);
    trackbar.SetRangeMax(Narrow(last), false);
    const std::int64_t span = s.upperLimit - s.lowerLimit;
    // Aims at about 32 tick intervals: a span of 65535 gives a tick every 2047 positions.
    trackbar.SetTickFrequency(Narrow(span > 32 ? span / 32 : span));
    trackbar.SetLineSize(s.arrowIncrement != 0 ? s.arrowIncrement : 1);
    trackbar.SetPageSize(s.pageIncrement != 0 ? s.pageIncrement : 5);
    trackbar.ClearColorRanges();
    trackbar.AddColorRange(trackbar.RangeMin(), trackbar.RangeMax(), slider_colour::kRed,
                           slider_colour::kGreen);
    // The one repaint for the calls above, which passed false for redraw; passing the present
    // colour keeps a mode's thumb colour.
    trackbar.Redraw(trackbar.ThumbColour());
    if (restorePosition) {
        ShowValue(s.position);
        return;
    }
    if (mirrored) {
        // Position 0 is the value -1; that number as a position shows the value 0.
        trackbar.SetPosition(0);
        trackbar.SetPosition(Narrow(PositionToValue(s, trackbar.Position())));
    } else {
        // The bottom end is the lowest value: full unsigned 16-bit limits put the thumb at 32767,
        // which is value 0.
        trackbar.SetPosition(Narrow(s.upperLimit));
    }
    // Called for its effect: it stores the value now shown in settings, binding and valueText.
    ValueText(false);
}

// Besides returning the text, this overwrites the stored value with the one at the trackbar's
// position. Only forToolTip marks the settings as changed.
std::string Slider::ValueText(bool forToolTip) {
    std::int32_t position = static_cast<std::int16_t>(trackbar.Position());
    if (IsFractional(settings)) {
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow.
        position = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(settings.maxValue, 0)));
    }
    const std::int64_t value = PositionToValue(settings, position);
    const std::string text = FormatSliderValue(settings, value);
    settings.binding.value = static_cast<std::uint64_t>(value);
    settings.position = Narrow(value);
    valueText = text;
    if (forToolTip) {
        settings.changed = 1;
        unread = false;
        trackbarToolTip = text;
    }
    return text;
}

// The value is stored as given, even outside the limits, where only the thumb is clamped. With
// unsigned 8-bit limits 0..100, 150 maps to position -50 and the thumb stops at 0; a later
// ValueText would replace 150 by 100.
void Slider::ShowValue(std::int64_t value) {
    settings.position = Narrow(value);
    settings.binding.value = static_cast<std::uint64_t>(value);
    trackbar.SetPosition(ValueToPosition(settings, value));
    valueText = FormatSliderValue(settings, value);
    // An unconfigured slider keeps its hint to configure it.
    if (settings.configured != 0) {
        trackbarToolTip = valueText;
    }
}

void Slider::TakeReadValue(std::int64_t value) {
    ShowValue(value);
    unread = false;
}

void Slider::UpdateRunTimeIndication(bool running, bool realtimeAvailable) {
    // Clears both modes and their thumb colour first, so the early return and the branches that
    // set no mode leave the normal look.
    trackbar.SetRunTimeMode(false);
    if (!TakesPart() || !running) {
        if (TakesPart()) {
            trackbarToolTip = valueText;
        }
        return;
    }
    // Applying run-time changes takes precedence: the real-time settings count only when it is
    // off.
    if (settings.applyRunTimeChanges != 0) {
        if (settings.runTimeMethod < 2) {
            trackbar.SetRunTimeMode(true);
            trackbarToolTip = support::LoadText(kTextRunTimeChangeActive);
        }
    } else if (settings.disableRealtimeNotify == 0) {
        if (realtimeAvailable) {
            trackbarToolTip = support::LoadText(kTextNativeRealtimeActive);
        }
    } else if (realtimeAvailable) {
        trackbar.SetNotifyDisabled(true);
        trackbarToolTip = support::LoadText(kTextNativeRealtimeNotifyDisabled);
    }
}

// Steps in value space, so "up" raises the value although the position falls. An unknown command
// changes nothing and returns false.
bool Slider::Step(int command) {
    std::int64_t value = PositionToValue(settings, trackbar.Position());
    switch (command) {
        case kCommandUpArrow:
            value += trackbar.LineSize();
            break;
        case kCommandDownArrow:
            value -= trackbar.LineSize();
            break;
        case kCommandPageUp:
            value += trackbar.PageSize();
            break;
        case kCommandPageDown:
            value -= trackbar.PageSize();
            break;
        default:
            return false;
    }
    // SetPosition stops a step at the limit and ValueText reads the result back: at a signed upper
    // limit of 50, one more step asks for position -52, gets -51 and stays at 50.
    trackbar.SetPosition(ValueToPosition(settings, value));
    ValueText(false);
    unread = false;
    return true;
}

void Slider::Show() {
    const SliderSettings& s = settings;
    // The user's label wins over the symbol name or address.
    if (!s.alternateLabel.empty()) {
        variableText = s.alternateLabel;
    } else {
        variableText = s.addressSource == slider_code::kSymbol ? s.symbolName : s.addressText;
    }
    if (s.configured != 0) {
        valueToolTip = support::LoadText(SizeToolTipId(s.dataSize));
        trackbarToolTip = valueText;
    } else {
        valueToolTip = support::LoadText(kTextCurrentSliderValue);
        trackbarToolTip = support::LoadText(kTextConfigureHint);
    }
}

}  // namespace vimo::controls
