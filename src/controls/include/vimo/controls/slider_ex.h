#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vimo/controls/colour.h"
#include "vimo/support/message_service.h"

namespace vimo::controls {

// Notifications of the slider widget to its parent (the control pane), the trackbar's
// identifier going with each, and the pane's messages to the widget.
constexpr std::uint32_t kSliderReleased = 0x24FB;
constexpr std::uint32_t kSliderRunTimeChange = 0x24FC;
constexpr std::uint32_t kSliderConfigure = 0x24FD;
constexpr std::uint32_t kSliderDisabled = 0x24FE;
constexpr std::uint32_t kSliderEnabled = 0x24FF;

namespace slider_colour {
constexpr WinColour kRed = 0x0000FF;
constexpr WinColour kGreen = 0x00FF00;
constexpr WinColour kThumb = 0x505050;
constexpr WinColour kLight = 0xC0C0C0;
constexpr WinColour kPressed = 0x505050;
constexpr WinColour kReleased = 0x808080;
constexpr WinColour kRunTimeMode = 0x00C0FF;            // amber
constexpr WinColour kNotifyDisabled = 0xFFFFFF;         // white
constexpr WinColour kEnabledNotifyDisabled = 0xFF0000;  // blue
}  // namespace slider_colour

// One colour range of the tick area: positions low..high, painted from lowColour to highColour.
struct ColourRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
    WinColour lowColour = 0;
    WinColour highColour = 0;

    friend bool operator==(const ColourRange&, const ColourRange&) = default;
};

// Keys whose release over the trackbar reports the slider as released.
enum class SliderKey { PageUp, PageDown, Left, Right, Up, Down, Other };

// The slider widget's state without any painting: a vertical trackbar (range with 16-bit ends,
// position, tick frequency, line and page size), its colour ranges, its run-time modes with their
// thumb colours, and the notifications it sends when the user has finished moving it. The Qt
// widget shows this state and forwards mouse and key events to the On... operations; it decides
// the geometry (whether the pointer is within the channel).
//
// Not thread-safe: used on the user-interface thread, or under the lock of its owner.
class SliderEx {
  public:
    using Notify = std::function<void(std::uint32_t message, std::int32_t identifier)>;

    // messages shows the refusal of a colour range when rangeCheck is negative; may be null.
    explicit SliderEx(std::int32_t identifier = -1, Notify notify = {},
                      support::MessageService* messages = nullptr);

    std::int32_t Identifier() const { return identifier_; }

    // ---- The trackbar ----
    std::int32_t RangeMin() const { return rangeMin_; }
    std::int32_t RangeMax() const { return rangeMax_; }
    std::int32_t Position() const { return position_; }
    // Clamped to the range, as the trackbar does.
    void SetPosition(std::int32_t position);
    std::int32_t TickFrequency() const { return tickFrequency_; }
    void SetTickFrequency(std::int32_t frequency) { tickFrequency_ = frequency; }
    std::int32_t LineSize() const { return lineSize_; }
    void SetLineSize(std::int32_t size) { lineSize_ = size; }
    std::int32_t PageSize() const { return pageSize_; }
    void SetPageSize(std::int32_t size) { pageSize_ = size; }

    // Sets both ends (each kept within 16 bits). When the range grows at either end the colour
    // ranges are dropped; a range that shrinks keeps them.
    void SetBounds(std::int32_t min, std::int32_t max, bool redraw = true);
    // One end; the colour ranges are dropped when the range grows at that end.
    void SetRangeMin(std::int32_t min, bool redraw = true);
    void SetRangeMax(std::int32_t max, bool redraw = true);

    // ---- Colour ranges ----
    // Checks low..high against the current range: outside it, rangeCheck 0 refuses silently,
    // a negative rangeCheck refuses with "Bad range (%d,%d) given, must be within (%d,%d)", a
    // positive one clamps the range. Appends the accepted range.
    bool AddColorRange(std::int32_t low, std::int32_t high, WinColour lowColour,
                       WinColour highColour);
    void ClearColorRanges() { colorRanges_.clear(); }
    const std::vector<ColourRange>& ColorRanges() const { return colorRanges_; }
    std::int32_t RangeCheck() const { return rangeCheck_; }
    void SetRangeCheck(std::int32_t check) { rangeCheck_ = check; }

    // ---- Modes ----
    // runTimeMode := on and notifyDisabled := false; the thumb turns amber (remembering the
    // position in lastPosition) or back to grey.
    void SetRunTimeMode(bool on);
    // notifyDisabled := on and runTimeMode := false; the thumb turns white (remembering the
    // position) or back to grey.
    void SetNotifyDisabled(bool on);
    bool RunTimeMode() const { return runTimeMode_; }
    bool NotifyDisabled() const { return notifyDisabled_; }
    std::int32_t LastPosition() const { return lastPosition_; }
    // The pane's "enabled" (0x24FF) and "disabled" (0x24FE) messages.
    void OnEnabled();
    void OnDisabled();
    // Sets the thumb colour and counts a repaint.
    void Redraw(WinColour colour);
    WinColour ThumbColour() const { return thumbColour_; }
    // How often the widget was asked to repaint (the Qt widget follows it).
    std::uint32_t RedrawCount() const { return redraws_; }

    // ---- User actions ----
    // The pointer moved: insideChannel is whether it lies within the channel made 2 pixels wider
    // on each side and 2 pixels shorter at each end.
    void OnMouseMove(bool insideChannel, bool leftButtonDown);
    // The left button was released; insideChannel is for the channel shrunk by 1 pixel.
    // Sends "released" (unless notifications are disabled), then "run-time change" when in
    // run-time mode and the position differs from lastPosition.
    void OnLeftButtonUp(bool insideChannel);
    void OnKeyUp(SliderKey key);
    void OnRightButtonUp();

  private:
    void Send(std::uint32_t message);
    // The pressed and released shades show only in the normal mode; a mode's colour stays.
    void ShowPressed(bool pressed);

    std::int32_t identifier_;
    Notify notify_;
    support::MessageService* messages_;
    std::int32_t rangeMin_ = 0;
    std::int32_t rangeMax_ = 100;
    std::int32_t position_ = 0;
    std::int32_t tickFrequency_ = 1;
    std::int32_t lineSize_ = 1;
    std::int32_t pageSize_ = 5;
    std::vector<ColourRange> colorRanges_;
    std::int32_t rangeCheck_ = 0;
    std::int32_t lastPosition_ = -99999999;
    WinColour thumbColour_ = slider_colour::kThumb;
    bool runTimeMode_ = false;
    bool notifyDisabled_ = false;
    bool thumbPressed_ = false;  // the thumb was last drawn in the pressed shade
    std::uint32_t redraws_ = 0;
};

}  // namespace vimo::controls
