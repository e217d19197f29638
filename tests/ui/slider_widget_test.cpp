/*
 * Checks the slider widget together with the state it displays. Key and mouse input enters the
 * widget, comes out as events, changes the state, and the state is shown in the widget again; a
 * loopback closes this circle in each test and must exist before input is sent. The state reports
 * its messages through a callback, and the fixture records them in order. Tests that drag or read
 * colours ask the widget for pixels after resizing it, since the geometry depends on its size.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "vimo/ui/slider_widget.h"

namespace vimo::ui {
namespace {

// Applies the widget's events to a state and shows the state again, as the pane does.
class Loopback : public SliderEvents {
  public:
    Loopback(controls::SliderEx& state, SliderWidget& widget)
        : direct_(state), state_(state), widget_(widget) {
        // The widget now points at this object, so no input may be sent to it once the loopback is
        // gone.
        widget.SetEvents(this);
        widget.Show(state);
    }
    void MouseMove(bool inside, bool down) override {
        // The state changes first and is shown second; the other way round the widget would
        // display the old values.
        direct_.MouseMove(inside, down);
        widget_.Show(state_);
    }
    void Moved(std::int32_t position) override {
        // Tells a key that moved the slider from one the widget ignored.
        ++moves;
        direct_.Moved(position);
        widget_.Show(state_);
    }
    void LeftButtonUp(bool inside) override {
        direct_.LeftButtonUp(inside);
        widget_.Show(state_);
    }
    void KeyUp(controls::SliderKey key) override {
        direct_.KeyUp(key);
        widget_.Show(state_);
    }
    void RightButtonUp() override {
        direct_.RightButtonUp();
        widget_.Show(state_);
    }

    int moves = 0;

  private:
    DirectSliderEvents direct_;
    controls::SliderEx& state_;
    SliderWidget& widget_;
};

struct Sent {
    std::uint32_t message;
    std::int32_t identifier;
};

class SliderWidgetTest : public testing::Test {
  protected:
    SliderWidgetTest()
        : state(209, [this](std::uint32_t m, std::int32_t id) {
              sent.push_back({m, id});
          }) {
        state.SetBounds(0, 100);
        // The middle of the range, which leaves room to move both ways.
        state.SetPosition(50);
        state.SetLineSize(1);
        state.SetPageSize(10);
        state.SetTickFrequency(10);
        state.AddColorRange(0, 100, controls::slider_colour::kRed, controls::slider_colour::kGreen);
    }

    // Drops the identifiers and keeps the order, for tests that care only about the sequence.
    std::vector<std::uint32_t> Messages() const {
        std::vector<std::uint32_t> m;
        for (const Sent& s : sent) {
            m.push_back(s.message);
        }
        return m;
    }

    // Declared before state, whose callback writes here, so it exists for as long as state does.
    std::vector<Sent> sent;
    controls::SliderEx state;
};

TEST_F(SliderWidgetTest, SmallestPositionIsAtTheTopAndUpMovesTheThumbUp) {
    SliderWidget widget;
    Loopback loop(state, widget);
    widget.resize(50, 300);
    widget.show();
    // Pixels grow downwards, so the smaller value lies nearer the top.
    EXPECT_LT(widget.PixelOf(0), widget.PixelOf(100));

    const int before = widget.PixelOf(widget.value());
    QTest::keyClick(&widget, Qt::Key_Up);
    EXPECT_EQ(state.Position(), 49) << "Up goes towards the smallest position, the upper limit";
    EXPECT_LT(widget.PixelOf(widget.value()), before);
    // One page takes 49 to 39. The line and page down that follow add 1 and 10 and return to 50.
    QTest::keyClick(&widget, Qt::Key_PageUp);
    EXPECT_EQ(state.Position(), 39);
    QTest::keyClick(&widget, Qt::Key_Down);
    QTest::keyClick(&widget, Qt::Key_PageDown);
    EXPECT_EQ(state.Position(), 50);
}

TEST_F(SliderWidgetTest, KeyReleasesReportTheSliderReleased) {
    SliderWidget widget;
    Loopback loop(state, widget);
    widget.show();
    QTest::keyClick(&widget, Qt::Key_Down);
    // Not a slider key, so it adds neither a message nor a move to those of Key_Down.
    QTest::keyClick(&widget, Qt::Key_A);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, controls::kSliderReleased);
    EXPECT_EQ(sent[0].identifier, 209);
    EXPECT_EQ(loop.moves, 1);
}

TEST_F(SliderWidgetTest, MouseReleasesNotifyInOrderAndRunTimeChangesOnlyOnce) {
    SliderWidget widget;
    Loopback loop(state, widget);
    widget.resize(50, 300);
    widget.show();
    state.SetRunTimeMode(true);
    const QPoint onThumb(widget.ChannelRect().center().x(), widget.PixelOf(50));
    const QPoint higher(onThumb.x(), widget.PixelOf(20));

    QTest::mousePress(&widget, Qt::LeftButton, {}, onThumb);
    QTest::mouseMove(&widget, higher);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, higher);
    // Only the direction is checked, as the drag need not end at exactly 20.
    EXPECT_LT(state.Position(), 50);
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{controls::kSliderReleased,
                                                      controls::kSliderRunTimeChange}));

    sent.clear();
    // Pressed where the thumb now stands, so the position does not change and only the release is
    // reported.
    const QPoint there(onThumb.x(), widget.PixelOf(state.Position()));
    QTest::mousePress(&widget, Qt::LeftButton, {}, there);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, there);
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{controls::kSliderReleased}))
        << "the same position is not reported again";
}

TEST_F(SliderWidgetTest, RightButtonAsksToConfigure) {
    SliderWidget widget;
    Loopback loop(state, widget);
    widget.resize(50, 300);
    widget.show();
    // The centre of the 50 by 300 widget; the right button must not move the slider.
    QTest::mouseClick(&widget, Qt::RightButton, {}, QPoint(25, 150));
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{controls::kSliderConfigure}));
    EXPECT_EQ(state.Position(), 50);
}

TEST_F(SliderWidgetTest, PaintsTicksInTheColourRangeAndTheThumbInTheModeColour) {
    SliderWidget widget;
    Loopback loop(state, widget);
    widget.resize(50, 300);
    widget.show();
    state.SetRunTimeMode(true);
    // The mode was set on the state directly, past the loopback, so the widget has to be shown the
    // state again before the grab.
    widget.Show(state);
    const QImage image = widget.grab().toImage();
    const QRect column = widget.ChannelRect();
    const QColor thumb = image.pixelColor(column.center().x(), widget.PixelOf(50));
    // Windows keeps red in the lowest byte, so 0x00C0FF means red 0xFF, green 0xC0 and blue 0x00.
    EXPECT_EQ(thumb, QColor(0xFF, 0xC0, 0x00)) << "amber: Windows 0x00C0FF";

    // The tick at the top (position 0) is red, the one at the bottom green.
    auto tickColour = [&](int position) {
        const int y = widget.PixelOf(position);
        // Searches the tick's row left of the channel. Saturation runs to 255, and the limit of
        // 150 passes over greyish background pixels.
        for (int x = 0; x < column.left(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 150) {
                return c;
            }
        }
        // An invalid colour reads as black, so a missing tick fails the checks for more than 200.
        return QColor();
    };
    EXPECT_GT(tickColour(0).red(), 200);
    EXPECT_LT(tickColour(0).green(), 60);
    EXPECT_GT(tickColour(100).green(), 200);
    EXPECT_LT(tickColour(100).red(), 60);
}

}  // namespace
}  // namespace vimo::ui
