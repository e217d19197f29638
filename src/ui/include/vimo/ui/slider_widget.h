#pragma once

#include <QSlider>

#include "vimo/controls/slider_ex.h"

namespace vimo::ui {

// The trackbar of a slider column: a vertical slider whose smallest position is at the top (the
// slider's upper limit), so that Up and Page Up move the thumb up. It shows a SliderEx state
// (range, position, steps, colour ranges, thumb colour) and forwards the user's mouse and key
// events to it; the state sends the notifications. The tick marks on both sides are painted in
// the colour ranges, the thumb in the colour of the slider's run-time mode.
//
// The state is owned by the control pane and must outlive the widget; GUI thread only.
class SliderWidget : public QSlider {
    Q_OBJECT

  public:
    explicit SliderWidget(controls::SliderEx& state, QWidget* parent = nullptr);

    // Shows the state again after the pane changed it.
    void SyncFromState();
    controls::SliderEx& State() { return state_; }

    // The pixel row of a trackbar position (the centre of the thumb there).
    int PixelOf(int position) const;
    // The channel the thumb runs in.
    QRect ChannelRect() const;

  signals:
    // The user moved the thumb (drag, click or key): the pane shows the new value.
    void PositionChangedByUser(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void TakeUserPosition(int position);
    bool syncing_ = false;
    controls::SliderEx& state_;
};

// The colour of a Windows colour value.
QColor ColourOf(controls::WinColour colour);

}  // namespace vimo::ui
