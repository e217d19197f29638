#pragma once

#include <cstdint>
#include <string>

#include "vimo/controls/slider_ex.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/support/message_service.h"

namespace vimo::controls {

// How a slider maps trackbar positions to values. Positions are 16-bit signed and the smallest
// position is at the top, where the upper limit is.
enum class SliderMapping {
    Fractional,             // value = lower + upper - position
    Signed,                 // value = NOT position (-position - 1)
    Unsigned8,              // value = lower + upper - position
    UnsignedDirect,         // 16/32 bits, upper < 32768, lower >= 0: lower + upper - position
    UnsignedPositionSpace,  // 16/32 bits otherwise: value = 32767 - position; the limits are
                            // stored as positions so that values up to 65535 fit
};

SliderMapping MappingOf(const SliderSettings& s);

// The position is read as a 16-bit signed number first.
std::int64_t PositionToValue(const SliderSettings& s, std::int32_t position);
// The same mapping the other way (each case is its own inverse).
std::int32_t ValueToPosition(const SliderSettings& s, std::int64_t value);

// The value a slider shows for what was read from its variable: the low 8 bits (8-bit slider)
// or 16 bits (16 and 32 bits) of the bytes read, sign-extended for Signed and Fractional.
std::int64_t ValueFromTarget(const SliderSettings& s, std::uint64_t read);

// "%d" (Decimal), "0x%X" (Hex), or for Fractional "%0.4f" of value / 128 (8 bits) or
// value / 32768 (16 and 32 bits).
std::string FormatSliderValue(const SliderSettings& s, std::int64_t value);

// Operation codes of SliderCommand.
constexpr int kCommandUpArrow = 1;
constexpr int kCommandDownArrow = 2;
constexpr int kCommandPageUp = 3;
constexpr int kCommandPageDown = 4;

// One slider column: its settings, its widget state and what the column shows. Owned by the
// control pane, which guards it with its lock; no locking of its own.
class Slider {
  public:
    // The slider of number 1..9 with its defaults; notify receives the widget's notifications.
    Slider(std::uint32_t number, SliderEx::Notify notify, support::MessageService* messages);

    SliderSettings settings;
    SliderEx trackbar;
    std::string caption;       // "Slider 3"
    std::string valueText;     // the edit above the trackbar
    std::string variableText;  // the edit below: label, symbol name or address text
    std::string trackbarToolTip;
    std::string valueToolTip;
    // Not yet read: bound on the property sheet while its variable could not be read, so the
    // value shown is not the program's. Such a slider is never written until the user moves it
    // or a read takes the variable's value. Held in memory only (never in the panel file).
    bool unread = false;

    // Range, tick frequency, line and page size, colour range and position from the settings.
    // Without restorePosition a signed slider starts at value 0 and an unsigned one at its lower
    // limit; with it the slider shows the stored value (settings.position).
    void ConfigureTrackbar(bool restorePosition);

    // The text for the current trackbar position; stores the value into settings.position and
    // the binding's value. forToolTip (the user drags) also sets `changed` and the trackbar's
    // tool tip, and clears `unread`.
    std::string ValueText(bool forToolTip);

    // Takes a value (read from the target): stored as it is, the trackbar set to its position
    // (clamped to the range) and the text showing it.
    void ShowValue(std::int64_t value);
    // ShowValue for a value read from the variable: the slider now shows the program's value,
    // which clears `unread`.
    void TakeReadValue(std::int64_t value);

    // The run-state notice for this slider (enabled and configured ones only).
    void UpdateRunTimeIndication(bool running, bool realtimeAvailable);

    // Commands 1..4: one line or page up or down from the current value, clamped by the
    // trackbar (the value is then set: `unread` is cleared). False (nothing changed) for any
    // other command.
    bool Step(int command);

    // The column's texts and tool tips from the settings.
    void Show();

    bool TakesPart() const { return settings.enabled != 0 && settings.configured != 0; }
};

}  // namespace vimo::controls
