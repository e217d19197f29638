#include <QTest>

#include <gtest/gtest.h>

#include "host_rig.h"
#include "slider_drag.h"
#include "slider_sheet.h"
#include "vimo/core/tool_window_state.h"

namespace vimo::app {
namespace {

std::int64_t ReadInt16(backends::sim::Simulator& target, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(target.ReadVariable(name, bytes).ok()) << name;
    return bytes.size() < 2 ? 0 : static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

TEST(DesktopProgram, SliderBoundThroughThePropertyPageDrivesTheRunningDemo) {
    HostRig rig;
    backends::sim::SimulatorConfig target;
    target.debugTool = backends::sim::DebugToolKind::Probe;
    HostWindow& window = rig.Open(target);
    window.resize(1280, 800);
    ASSERT_TRUE(window.StartTool());
    ASSERT_TRUE(window.Watch()->Add("measured"));
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    ASSERT_NE(pane, nullptr);

    ASSERT_TRUE(BindSliderOneThroughItsSheet(rig, *pane, "setpoint"));
    ui::SliderWidget* trackbar = pane->Trackbar(1);

    // Run on the probe until the loop settled at the slider's value.
    window.ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    rig.Step(3000);
    ASSERT_TRUE(window.Target().IsRunning());
    const std::int64_t before = ReadInt16(window.Target(), "setpoint");
    EXPECT_EQ(pane->SliderValue(1)->text().toLongLong(), before);
    const std::int64_t measuredBefore = ReadInt16(window.Target(), "measured");
    const QString watchedBefore = window.Watch()->ValueOf("measured");
    // Three seconds in 10 ms steps; whether the target was seen halted at any of them.
    const auto StepWatchingForAHalt = [&] {
        bool halted = false;
        for (int ms = 0; ms < 3000; ms += 10) {
            rig.Step(10);
            halted = halted || !window.Target().IsRunning();
        }
        return halted;
    };

    // Page Up moves the thumb up and raises the value by the page step; a key writes the value at
    // once, while the target runs.
    trackbar->setFocus();
    const int thumbBefore = trackbar->PixelOf(trackbar->value());
    QTest::keyClick(trackbar, Qt::Key_PageUp);
    EXPECT_LT(trackbar->PixelOf(trackbar->value()), thumbBefore);
    EXPECT_EQ(pane->SliderValue(1)->text().toLongLong(), before + 400);
    EXPECT_FALSE(StepWatchingForAHalt()) << "a key writes while the target runs";
    EXPECT_TRUE(window.Target().IsRunning());
    EXPECT_EQ(ReadInt16(window.Target(), "setpoint"), before + 400);
    const std::int64_t measuredAfter = ReadInt16(window.Target(), "measured");
    EXPECT_GT(measuredAfter, measuredBefore + 200) << "the loop follows the new set point";
    EXPECT_NE(window.Watch()->ValueOf("measured"), watchedBefore);
    EXPECT_TRUE(window.Watch()->ValueOf("measured").startsWith(QString::number(measuredAfter)));

    // A drag to the top of the channel stops at the page's upper limit, and its release runs
    // Halt, Write, Run: the target halts, takes the value and runs on.
    DragThumbTo(*trackbar, TopOfChannel(*trackbar));
    EXPECT_EQ(pane->SliderValue(1)->text().toStdString(), "2000");
    EXPECT_TRUE(StepWatchingForAHalt()) << "the release halts the target before it writes";
    EXPECT_TRUE(window.Target().IsRunning()) << "and runs it again";
    EXPECT_EQ(ReadInt16(window.Target(), "setpoint"), 2000);
    EXPECT_GT(ReadInt16(window.Target(), "measured"), measuredAfter)
        << "the loop follows the new set point";
    EXPECT_TRUE(rig.boxes.asked.empty()) << rig.boxes.asked.front().text;
}

}  // namespace
}  // namespace vimo::app
