#pragma once

#include <QPoint>
#include <QTest>

#include <algorithm>

#include "vimo/ui/slider_widget.h"

namespace vimo::app {

// Drags the slider's thumb with the left button as a user does: pressed on the thumb, moved
// along the channel to the height y, released there. The release is what writes the value.
inline void DragThumbTo(ui::SliderWidget& trackbar, int y) {
    const int x = trackbar.ChannelRect().center().x();
    const QPoint onThumb(x, trackbar.PixelOf(trackbar.value()));
    const QPoint target(x, y);
    QTest::mousePress(&trackbar, Qt::LeftButton, {}, onThumb);
    QTest::mouseMove(&trackbar, (onThumb + target) / 2);
    QTest::mouseMove(&trackbar, target);
    QTest::mouseRelease(&trackbar, Qt::LeftButton, {}, target);
}

// The height of the channel's top end, where the thumb stands at the slider's upper limit.
inline int TopOfChannel(const ui::SliderWidget& trackbar) {
    return std::min(trackbar.PixelOf(trackbar.minimum()), trackbar.PixelOf(trackbar.maximum()));
}

}  // namespace vimo::app
