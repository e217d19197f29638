/*
 * Walks through the README's slider example on a simulated target: bind the third slider to a
 * variable in its property sheet, run, drag, and see the measured value follow. BindTrim fills in
 * the sheet from a timer once the pane announces it, and ReadSigned reads variables straight from
 * the target, independently of what the widgets show.
 */
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host_rig.h"
#include "slider_drag.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::app {
namespace {

// Joins the bytes lowest first and extends the sign from the variable's own width. The bytes 9C FF
// give raw 0xFF9C; shifted up by 48 and arithmetically back down, that is -100.
std::int64_t ReadSigned(backends::sim::Simulator& target, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(target.ReadVariable(name, bytes).ok()) << name;
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        raw |= std::uint64_t{bytes[i]} << (8 * i);
    }
    const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
    // Widths of 0 and 64 bits skip the shifts: an empty read would shift by 64, which is
    // undefined, and a full-width value needs no extension.
    return bits == 0 || bits >= 64 ? static_cast<std::int64_t>(raw)
                                   : static_cast<std::int64_t>(raw << (64 - bits)) >> (64 - bits);
}

// The page as the README's second step fills it.
void BindTrim(ui::PropertySheet* sheet) {
    auto* page = qobject_cast<ui::SliderPropertyPage*>(sheet->Tabs()->currentWidget());
    ASSERT_NE(page, nullptr);
    const auto found = page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    page->tree->setCurrentItem(found[0]);
    page->upperEdit->setText("100");
    page->lowerEdit->setText("-100");
    page->applyRunTime->click();
    const int method = page->methodCombo->findText("Halt, Write, Run");
    ASSERT_GE(method, 0);
    page->methodCombo->setCurrentIndex(method);
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so it is emitted by hand.
    emit page->methodCombo->activated(method);
    sheet->PressOk();
}

// The three steps of the README's "Bind a slider to a demo variable" on the example panel.
TEST(ReadmeExample, SliderThreeBoundToTrimMovesTheMeasuredValueWithoutAReset) {
    HostRig rig;
    HostWindow& window = rig.Open();
    window.resize(1280, 800);
    ASSERT_TRUE(window.StartTool());
    const std::filesystem::path panel = std::filesystem::path(VIMO_EXAMPLES_DIR) / "session.vimo";
    ASSERT_TRUE(window.Tool()->LoadConfiguration(panel.string(), false));
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    ASSERT_NE(pane, nullptr);
    // Makes sure that the later match on column 3 comes from the binding done here and not from
    // the loaded panel.
    for (std::uint32_t column : {1u, 2u}) {
        EXPECT_NE(pane->SliderVariable(column)->text(), "trim") << "no column holds it yet";
    }

    pane->SliderCheck(3)->click();
    bool sheetShown = false;
    QObject::connect(pane, &ui::ControlPaneWidget::SheetOpened, pane,
                     [&sheetShown](ui::PropertySheet* sheet) {
                         sheetShown = true;
                         // The zero timer defers the input until control is back in an event loop,
                         // after the signal's handlers have returned; with the sheet as context,
                         // the call is dropped if the sheet is destroyed first.
                         QTimer::singleShot(0, sheet, [sheet] { BindTrim(sheet); });
                     });
    ui::SliderWidget* trackbar = pane->Trackbar(3);
    QTest::mouseClick(trackbar, Qt::RightButton, {}, trackbar->rect().center());
    rig.Settle();
    ASSERT_TRUE(sheetShown);
    EXPECT_EQ(pane->SliderVariable(3)->text(), "trim");

    ASSERT_TRUE(window.Watch()->Add("measured"));
    window.ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    rig.Step(3000);
    ASSERT_TRUE(window.Target().IsRunning());
    const std::int64_t setpoint = ReadSigned(window.Target(), "setpoint");
    const std::int64_t uptimeBefore = ReadSigned(window.Target(), "uptime_ms");

    // Drag the thumb up; the release writes the new value.
    DragThumbTo(*trackbar, trackbar->PixelOf(trackbar->value()) - 40);
    // The value shown after the drag is the reference for the checks below, so the test does not
    // depend on how many units 40 pixels make.
    const std::int64_t trim = pane->SliderValue(3)->text().toLongLong();
    // Must exceed the tolerance of 2 used below, or a loop that ignored trim could still pass.
    ASSERT_GT(trim, 5);
    rig.Step(3000);

    EXPECT_TRUE(window.Target().IsRunning());
    EXPECT_EQ(ReadSigned(window.Target(), "trim"), trim);
    EXPECT_EQ(ReadSigned(window.Target(), "setpoint"), setpoint) << "Slider 1 keeps its own";
    EXPECT_NEAR(ReadSigned(window.Target(), "measured"), setpoint + trim, 2);
    // The target was stepped 3000 ms, so 2000 leaves room for the halt during the write, while a
    // count restarted by a reset would fall short.
    EXPECT_GE(ReadSigned(window.Target(), "uptime_ms"), uptimeBefore + 2000)
        << "counted on, not reset: " << uptimeBefore;
    EXPECT_TRUE(window.Watch()
                    ->ValueOf("measured")
                    .startsWith(QString::number(ReadSigned(window.Target(), "measured"))));
}

}  // namespace
}  // namespace vimo::app
