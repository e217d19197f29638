#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <string>

#include "host_rig.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/ui/control_pane_widget.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::app {

// Fills the slider page as a user would: the symbol from the tree, the page step 400, the
// run-time method Halt, Write, Run and the limits 0 to 2000, then OK.
inline void FillSliderPage(ui::PropertySheet* sheet, const QString& symbol) {
    auto* page = qobject_cast<ui::SliderPropertyPage*>(sheet->Tabs()->currentWidget());
    ASSERT_NE(page, nullptr);
    const auto found = page->tree->findItems(symbol, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    page->tree->setCurrentItem(found[0]);
    EXPECT_EQ(page->selectedName->text(), symbol);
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

// Enables slider 1 and binds it to symbol through its sheet, opened with a right click. Whether
// the sheet was shown and the slider names the symbol afterwards.
inline bool BindSliderOneThroughItsSheet(HostRig& rig, ui::ControlPaneWidget& pane,
                                         const std::string& symbol) {
    pane.SliderCheck(1)->click();
    bool sheetShown = false;
    const QString name = QString::fromStdString(symbol);
    const auto connection = QObject::connect(
        &pane, &ui::ControlPaneWidget::SheetOpened, &pane,
        [&sheetShown, name](ui::PropertySheet* sheet) {
            sheetShown = true;
            // The sheet runs modally; it is filled once its loop runs.
            QTimer::singleShot(0, sheet, [sheet, name] { FillSliderPage(sheet, name); });
        });
    ui::SliderWidget* trackbar = pane.Trackbar(1);
    QTest::mouseClick(trackbar, Qt::RightButton, {}, trackbar->rect().center());
    rig.Settle();
    QObject::disconnect(connection);
    return sheetShown && pane.SliderVariable(1)->text() == name;
}

}  // namespace vimo::app
