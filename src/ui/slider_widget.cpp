/*
 * Draws and drives a vertical slider that behaves like a trackbar, with its smallest position at
 * the top. Show copies a state into both state_ and the QSlider, whose range and value then place
 * the drawing while state_ supplies the colours. Ticks, colour ranges and thumb all get their rows
 * from PixelOf, so they line up. User input goes to QSlider first, except for a right-button
 * release, and is then reported to events_ if that is set.
 */
#include "vimo/ui/slider_widget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

namespace vimo::ui {
namespace {

constexpr int kTickLength = 4;
constexpr int kTickGap = 2;
constexpr int kThumbWidth = 19;
constexpr int kGrooveWidth = 6;

controls::SliderKey KeyOf(int key) {
    switch (key) {
        case Qt::Key_PageUp:
            return controls::SliderKey::PageUp;
        case Qt::Key_PageDown:
            return controls::SliderKey::PageDown;
        case Qt::Key_Left:
            return controls::SliderKey::Left;
        case Qt::Key_Right:
            return controls::SliderKey::Right;
        case Qt::Key_Up:
            return controls::SliderKey::Up;
        case Qt::Key_Down:
            return controls::SliderKey::Down;
        default:
            return controls::SliderKey::Other;
    }
}

// The channel's colour: lightened by 10 in each component below 246.
QColor Lightened(QColor c) {
    // The limit keeps a component within 255: 245 becomes 255, while 246 stays as it is.
    auto up = [](int v) { return v < 246 ? v + 10 : v; };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

}  // namespace

QColor ColourOf(controls::WinColour colour) {
    const controls::Rgb rgb = controls::ToRgb(colour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

SliderWidget::SliderWidget(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    // A Qt vertical slider puts its minimum at the bottom and lets Up add; the trackbar has its
    // smallest position at the top, and Up moves the thumb up, towards it.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setTickPosition(QSlider::TicksBothSides);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Ticks, gaps and thumb column need 4 + 2 + 19 + 2 + 4 = 31 pixels, which fit within this
    // minimum.
    setMinimumWidth(40);
    connect(this, &QAbstractSlider::valueChanged, this, [this](int position) {
        // valueChanged does not tell a user's move from a change made by Show; syncing_ does, so
        // the model's own position is not reported back as a move.
        if (!syncing_ && events_ != nullptr) {
            events_->Moved(position);
        }
    });
    // Loads the initial state into the QSlider, so its range and steps are valid before the first
    // outside call of Show.
    Show(state_);
}

void SliderWidget::Show(const controls::SliderEx& state) {
    state_ = state;
    syncing_ = true;
    // The range goes first because setValue clamps to the current one: going from 0..10 to 0..100
    // with position 60, the reverse order would stop at 10. Narrowing the range can itself change
    // the value, hence syncing_ is already set.
    setRange(state_.RangeMin(), state_.RangeMax());
    setValue(state_.Position());
    // Steps and tick interval are kept at 1 or more; with a step of 0 the keys would not move the
    // thumb.
    setSingleStep(std::max(1, state_.LineSize()));
    setPageStep(std::max(1, state_.PageSize()));
    setTickInterval(std::max(1, state_.TickFrequency()));
    syncing_ = false;
    // Colours can change while range and value stay the same, and then QSlider would not ask for a
    // repaint itself.
    update();
}

QRect SliderWidget::ChannelRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // A column of thumb width centred on the style's groove: with the groove's centre at x = 20 it
    // starts at 20 - 9 = 11 and covers 11 to 29.
    return QRect(groove.center().x() - kThumbWidth / 2, groove.top(), kThumbWidth, groove.height());
}

int SliderWidget::PixelOf(int position) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels over the groove's height less one handle. With a groove from 0,
    // 200 high, and a handle of 20, the span is 180, so in a range of 0..100 position 0 lies at
    // 10, 50 at 100 and 100 at 190.
    const int span = groove.height() - handle.height();
    return groove.top() + handle.height() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), position, span, option.upsideDown);
}

void SliderWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect column = ChannelRect();
    const QRect channel(column.center().x() - kGrooveWidth / 2, column.top() + 2, kGrooveWidth,
                        column.height() - 4);

    // Tick marks on both sides, coloured through each colour range's gradient.
    QPainterPath ticks;
    // In a long range, neighbouring ticks can fall on the same row. The winding rule joins such
    // overlapping rectangles, where the default odd-even rule would cancel them out.
    ticks.setFillRule(Qt::WindingFill);
    const int interval = std::max(1, tickInterval());
    auto addTick = [&](int position) {
        const int y = PixelOf(position);
        ticks.addRect(column.left() - kTickGap - kTickLength, y, kTickLength, 1);
        ticks.addRect(column.right() + kTickGap + 1, y, kTickLength, 1);
    };
    // The counter is wider than int so that the last step past a maximum near the int limit cannot
    // overflow. The maximum gets its own tick after the loop: 0..10 with interval 4 gives 0, 4, 8
    // and then 10.
    long long p = minimum();
    for (; p < maximum(); p += interval) {
        addTick(static_cast<int>(p));
    }
    addTick(maximum());
    painter.save();
    // With the ticks as clip, the wide fills below colour only the tick marks. Ticks outside the
    // colour ranges keep the text colour, and where ranges overlap the later one wins.
    painter.setClipPath(ticks);
    painter.fillPath(ticks, palette().color(QPalette::WindowText));
    for (const controls::ColourRange& range : state_.ColorRanges()) {
        const int y0 = PixelOf(range.low);
        const int y1 = PixelOf(range.high);
        QLinearGradient gradient(0, y0, 0, y1);
        gradient.setColorAt(0, ColourOf(range.lowColour));
        gradient.setColorAt(1, ColourOf(range.highColour));
        // The minimum and the absolute difference keep the rectangle valid whichever end is higher
        // up; the extra 1 includes both end rows, so rows 40 to 100 make 61.
        painter.fillRect(QRect(0, std::min(y0, y1), width(), std::abs(y1 - y0) + 1), gradient);
    }
    painter.restore();

    // The sunken channel.
    const QColor face = Lightened(palette().color(QPalette::Button));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(channel, face);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(channel.topLeft(), channel.topRight());
    painter.drawLine(channel.topLeft(), channel.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(channel.bottomLeft(), channel.bottomRight());
    painter.drawLine(channel.topRight(), channel.bottomRight());

    // The thumb in the colour of the mode; a column that is switched off looks switched off in
    // every mode.
    const int y = PixelOf(value());
    // Eleven rows with the position in the middle: y = 100 covers 95 to 105.
    const QRect thumb(column.left(), y - 5, kThumbWidth, 11);
    const QColor colour = isEnabled() ? ColourOf(state_.ThumbColour())
                                      : palette().color(QPalette::Disabled, QPalette::Mid);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(thumb, 2, 2);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SliderWidget::mouseMoveEvent(QMouseEvent* event) {
    QSlider::mouseMoveEvent(event);
    // The area counted as near is two pixels wider on the left and right than the column and two
    // shorter at top and bottom. Mouse tracking delivers moves with no button held, too.
    const QRect near = ChannelRect().adjusted(-2, 2, 2, -2);
    if (events_ != nullptr) {
        events_->MouseMove(near.contains(event->position().toPoint()),
                           (event->buttons() & Qt::LeftButton) != 0);
    }
}

void SliderWidget::leaveEvent(QEvent* event) {
    QSlider::leaveEvent(event);
    if (events_ != nullptr) {
        // No further move arrives once the pointer has left, so this tells the receiver that it is
        // outside.
        events_->MouseMove(false, false);
    }
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The right button is handled here and does not reach QSlider.
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (events_ != nullptr) {
            events_->RightButtonUp();
        }
        return;
    }
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && events_ != nullptr) {
        // The outermost pixel on each side counts as outside. QSlider has handled the release by
        // now, so any move it made was reported before this event.
        const QRect inside = ChannelRect().adjusted(1, 1, -1, -1);
        events_->LeftButtonUp(inside.contains(event->position().toPoint()));
    }
}

void SliderWidget::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // A held key produces repeated release events; only the real release is reported, and keys
    // without a code of their own arrive as Other.
    if (!event->isAutoRepeat() && events_ != nullptr) {
        events_->KeyUp(KeyOf(event->key()));
    }
}

void SliderWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The right button configures the slider; the pane's reset menu must not open here.
    event->accept();
}

}  // namespace vimo::ui
