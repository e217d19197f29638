#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "host_rig.h"
#include "slider_drag.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::app {
namespace {

std::int64_t ReadInt16(backends::sim::Simulator& target, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(target.ReadVariable(name, bytes).ok()) << name;
    return bytes.size() < 2 ? 0 : static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

// Fills the slider page as a user would: the symbol from the tree, the page step, the run-time
// method and the limits 0 to 2000, then OK.
void BindSetpoint(ui::PropertySheet* sheet) {
    auto* page = qobject_cast<ui::SliderPropertyPage*>(sheet->Tabs()->currentWidget());
    ASSERT_NE(page, nullptr);
    const auto found = page->tree->findItems("setpoint", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    page->tree->setCurrentItem(found[0]);
    EXPECT_EQ(page->selectedName->text(), "setpoint");
    page->pageEdit->selectAll();
    QTest::keyClicks(page->pageEdit, "400");
    page->applyRunTime->click();
    ASSERT_TRUE(page->methodCombo->isEnabled());
    const int halt = page->methodCombo->findData(
        QVariant::fromValue(static_cast<std::uint32_t>(controls::kHaltWriteRun)));
    ASSERT_GE(halt, 0);
    page->methodCombo->setCurrentIndex(halt);
    emit page->methodCombo->activated(halt);
    // The limits last, typed and taken by OK (a click elsewhere on the page would show the
    // page's own limits again, since no focus change told it of the typing).
    for (QLineEdit* edit : {page->lowerEdit, page->upperEdit}) {
        edit->selectAll();
        QTest::keyClicks(edit, edit == page->lowerEdit ? "0" : "2000");
    }
    sheet->PressOk();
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

    // Enable the first slider and configure it with a right click.
    pane->SliderCheck(1)->click();
    bool sheetShown = false;
    QObject::connect(pane, &ui::ControlPaneWidget::SheetOpened, pane,
                     [&sheetShown](ui::PropertySheet* sheet) {
                         sheetShown = true;
                         // The sheet runs modally; it is filled once its loop runs.
                         QTimer::singleShot(0, sheet, [sheet] { BindSetpoint(sheet); });
                     });
    ui::SliderWidget* trackbar = pane->Trackbar(1);
    QTest::mouseClick(trackbar, Qt::RightButton, {}, trackbar->rect().center());
    rig.Settle();
    ASSERT_TRUE(sheetShown);
    EXPECT_EQ(pane->SliderVariable(1)->text(), "setpoint");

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
