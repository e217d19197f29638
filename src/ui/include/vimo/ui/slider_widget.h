#pragma once

#include <QSlider>

#include <cstdint>

#include "vimo/controls/slider_ex.h"

namespace vimo::ui {

// Where a slider widget sends the user's actions: the control pane (which owns the widget's
// state under its lock), or a SliderEx directly.
class SliderEvents {
  public:
    virtual ~SliderEvents() = default;
    // The pointer moved; insideChannel is for the channel 2 pixels wider on each side and 2
    // pixels shorter at each end.
    virtual void MouseMove(bool insideChannel, bool leftButtonDown) = 0;
    // The user moved the thumb (drag, click or key) to position.
    virtual void Moved(std::int32_t position) = 0;
    // insideChannel is for the channel shrunk by 1 pixel.
    virtual void LeftButtonUp(bool insideChannel) = 0;
    virtual void KeyUp(controls::SliderKey key) = 0;
    virtual void RightButtonUp() = 0;
};

// The events applied to a SliderEx of the caller's, which must outlive it.
class DirectSliderEvents : public SliderEvents {
  public:
    explicit DirectSliderEvents(controls::SliderEx& state) : state_(state) {}
    void MouseMove(bool insideChannel, bool leftButtonDown) override {
        state_.OnMouseMove(insideChannel, leftButtonDown);
    }
    void Moved(std::int32_t position) override { state_.SetPosition(position); }
    void LeftButtonUp(bool insideChannel) override { state_.OnLeftButtonUp(insideChannel); }
    void KeyUp(controls::SliderKey key) override { state_.OnKeyUp(key); }
    void RightButtonUp() override { state_.OnRightButtonUp(); }

  private:
    controls::SliderEx& state_;
};

// The trackbar of a slider column: a vertical slider whose smallest position is at the top (the
// slider's upper limit), so that Up and Page Up move the thumb up. It shows a copy of a SliderEx
// state (range, position, steps, colour ranges, thumb colour) and forwards the user's mouse and
// key events to its SliderEvents, whose owner sends the notifications and shows the new state.
// The tick marks on both sides are painted in the colour ranges, the thumb in the colour of the
// slider's run-time mode.
//
// The events object, when set, must outlive the widget; GUI thread only.
class SliderWidget : public QSlider {
    Q_OBJECT

  public:
    explicit SliderWidget(QWidget* parent = nullptr);

    void SetEvents(SliderEvents* events) { events_ = events; }
    // Shows a state (after the pane changed it).
    void Show(const controls::SliderEx& state);
    const controls::SliderEx& Shown() const { return state_; }

    // The pixel row of a trackbar position (the centre of the thumb there).
    int PixelOf(int position) const;
    // The channel the thumb runs in.
    QRect ChannelRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool syncing_ = false;
    controls::SliderEx state_;
    SliderEvents* events_ = nullptr;
};

// The colour of a Windows colour value.
QColor ColourOf(controls::WinColour colour);

}  // namespace vimo::ui
