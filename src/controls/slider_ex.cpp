/*
 * Holds the trackbar's range, position and thumb colour, and turns pointer and key events into
 * notifications for the parent. Changes of the range pass through SetBounds, which clamps the
 * position again, and changes of the thumb colour end in Redraw, which counts them for the widget
 * to follow. The two modes exclude each other and decide which messages a release sends.
 * Notifications run synchronously through Send, so the parent may call back into the object before
 * an event handler has finished.
 */
#include "vimo/controls/slider_ex.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

#include "vimo/controls/control_texts.h"
#include "vimo/support/strings.h"

namespace vimo::controls {
namespace {

std::int32_t Clamp16(std::int32_t end) {
    return std::clamp<std::int32_t>(end, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

// Puts the numbers in place of the text's "%d", in order.
std::string FormatNumbers(std::string text, std::initializer_list<std::int32_t> numbers) {
    std::size_t from = 0;
    for (const std::int32_t number : numbers) {
        const std::size_t at = text.find("%d", from);
        if (at == std::string::npos) {
            // Numbers without a "%d" left are dropped.
            break;
        }
        const std::string digits = std::to_string(number);
        text.replace(at, 2, digits);
        // Continues behind the inserted digits, so they are not searched again.
        from = at + digits.size();
    }
    return text;
}

}  // namespace

SliderEx::SliderEx(std::int32_t identifier, Notify notify, support::MessageService* messages)
    : identifier_(identifier), notify_(std::move(notify)), messages_(messages) {}

void SliderEx::SetPosition(std::int32_t position) {
    // The ends can be crossed for a moment when SetRangeMin and SetRangeMax are called in turn;
    // std::clamp needs its bounds in order.
    position_ =
        std::clamp(position, std::min(rangeMin_, rangeMax_), std::max(rangeMin_, rangeMax_));
}

void SliderEx::SetBounds(std::int32_t min, std::int32_t max, bool redraw) {
    min = Clamp16(min);
    max = Clamp16(max);
    // Compared with the old ends, so it must come before they are replaced. From 0..100, a change
    // to 0..200 drops the colours and one to 10..50 keeps them.
    if (min < rangeMin_ || max > rangeMax_) {
        colorRanges_.clear();
    }
    rangeMin_ = min;
    rangeMax_ = max;
    SetPosition(position_);
    if (redraw) {
        Redraw(thumbColour_);
    }
}

void SliderEx::SetRangeMin(std::int32_t min, bool redraw) {
    SetBounds(min, rangeMax_, redraw);
}

void SliderEx::SetRangeMax(std::int32_t max, bool redraw) {
    SetBounds(rangeMin_, max, redraw);
}

bool SliderEx::AddColorRange(std::int32_t low, std::int32_t high, WinColour lowColour,
                             WinColour highColour) {
    if (low < rangeMin_ || high > rangeMax_) {
        if (rangeCheck_ == 0) {
            return false;
        }
        if (rangeCheck_ < 0) {
            if (messages_ != nullptr) {
                messages_->Show(FormatNumbers(support::LoadText(kTextBadColorRange),
                                              {low, high, rangeMin_, rangeMax_}),
                                support::LoadText(kTextBadColorRangeCaption), support::MB_OK);
            }
            return false;
        }
        // With a range of 0..100, a request for -10..150 is stored as 0..100.
        low = std::max(low, rangeMin_);
        high = std::min(high, rangeMax_);
    }
    colorRanges_.push_back({low, high, lowColour, highColour});
    return true;
}

void SliderEx::SetRunTimeMode(bool on) {
    runTimeMode_ = on;
    // Cleared for on and off alike, so SetRunTimeMode(false) ends both modes.
    notifyDisabled_ = false;
    if (on) {
        lastPosition_ = position_;
    }
    Redraw(on ? slider_colour::kRunTimeMode : slider_colour::kThumb);
}

void SliderEx::SetNotifyDisabled(bool on) {
    notifyDisabled_ = on;
    runTimeMode_ = false;
    if (on) {
        lastPosition_ = position_;
    }
    Redraw(on ? slider_colour::kNotifyDisabled : slider_colour::kThumb);
}

void SliderEx::OnEnabled() {
    Redraw(notifyDisabled_ ? slider_colour::kEnabledNotifyDisabled : slider_colour::kThumb);
}

// Changes only the colour; the mode flags stay, and OnEnabled uses notifyDisabled_ to choose its
// colour.
void SliderEx::OnDisabled() {
    Redraw(slider_colour::kLight);
}

void SliderEx::Redraw(WinColour colour) {
    thumbColour_ = colour;
    ++redraws_;
}

void SliderEx::ShowPressed(bool pressed) {
    // Recorded in the modes too, where no shade is drawn, because OnLeftButtonUp needs it in
    // run-time mode.
    thumbPressed_ = pressed;
    if (!runTimeMode_ && !notifyDisabled_) {
        Redraw(pressed ? slider_colour::kPressed : slider_colour::kReleased);
    }
}

void SliderEx::OnMouseMove(bool insideChannel, bool leftButtonDown) {
    if (insideChannel) {
        // Hovering is enough for the pressed state. Leaving the channel with the button held keeps
        // it, so a drag that ends outside still counts.
        ShowPressed(true);
    } else if (!leftButtonDown) {
        ShowPressed(false);
    }
}

void SliderEx::OnLeftButtonUp(bool insideChannel) {
    // Must be read before ShowPressed overwrites it.
    const bool wasPressed = thumbPressed_;
    ShowPressed(insideChannel);
    if (!notifyDisabled_) {
        Send(kSliderReleased);
    }
    if (runTimeMode_ && position_ != lastPosition_ && (insideChannel || wasPressed)) {
        // Updated before sending, so a second release at the same position reports no change.
        lastPosition_ = position_;
        Send(kSliderRunTimeChange);
    }
}

// Does not send the run-time change or touch lastPosition_, so in run-time mode a move by key is
// reported at the next qualifying mouse release.
void SliderEx::OnKeyUp(SliderKey key) {
    if (key != SliderKey::Other && !notifyDisabled_) {
        Send(kSliderReleased);
    }
}

void SliderEx::OnRightButtonUp() {
    Send(kSliderConfigure);
}

void SliderEx::Send(std::uint32_t message) {
    // Calling an empty std::function would throw.
    if (notify_) {
        notify_(message, identifier_);
    }
}

}  // namespace vimo::controls
