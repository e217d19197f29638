// The "Dynamic Data Input" property sheet in the real window over the simulated demo program:
// which pages a right click opens, what the pages send to the pane and the target after OK, the
// enumerated list edited in place, the pages' rules on screen, Cancel, the keys of the address
// and label fields, the pane's symbol notices and help.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart_helpers.h"
#include "host_rig.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/inputs/input_codes.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/ui/group_property_page.h"
#include "vimo/ui/input_pane_widget.h"
#include "vimo/ui/input_property_page.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

namespace code = inputs::input_code;

constexpr int kInputTab = 1;
const char* const kAddressWarning =
    "Warning! User specified absolute address value is outside valid range. Please re-enter. ";
const char* const kLabelBlank = "User defined description text is blank. Proceed anyway?";

QStringList TabTitles(ui::PropertySheet* sheet) {
    QStringList titles;
    for (int i = 0; i < sheet->Tabs()->count(); ++i) {
        titles << sheet->Tabs()->tabText(i);
    }
    return titles;
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// Chooses the entry of code as the user would (the combo's activated signal).
void Choose(QComboBox* combo, std::uint32_t codeOf) {
    const int index = combo->findData(QVariant::fromValue(codeOf));
    ASSERT_GE(index, 0) << "no entry " << codeOf;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void ChooseSymbol(ui::InputPropertyPage* page, const QString& name) {
    const auto found = page->tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    page->tree->setCurrentItem(found[0]);
    EXPECT_EQ(page->selectedName->text(), name);
}

void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// The focus on the sheet's OK button, as a click on it puts it.
void FocusOk(ui::PropertySheet* sheet) {
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->setFocus();
}

ui::InputPropertyPage* CurrentInputPage(ui::PropertySheet* sheet) {
    return qobject_cast<ui::InputPropertyPage*>(sheet->Tabs()->currentWidget());
}

// The window with the tool started and the input pane's tab shown.
struct SheetRig {
    SheetRig() : window(rig.Open()) {
        started = window.StartTool();
        if (!started) {
            return;
        }
        window.ToolWindow()->Tabs()->setCurrentIndex(kInputTab);
        pane = window.Panes()->InputWidget();
        model = window.Panes()->InputModel();
        window.activateWindow();
        rig.Settle();
    }

    // A right click over the description of input (group, position), or over the group's own
    // area below its inputs (position 0); fill runs in the sheet once its loop runs, and a sheet
    // still open after it is cancelled. Whether a sheet opened.
    bool RightClick(std::uint32_t group, std::uint32_t position,
                    const std::function<void(ui::PropertySheet*)>& fill) {
        bool opened = false;
        const auto connection = QObject::connect(pane, &ui::InputPaneWidget::SheetOpened, pane,
                                                 [&](ui::PropertySheet* sheet) {
                                                     opened = true;
                                                     QTimer::singleShot(0, sheet, [&fill, sheet] {
                                                         fill(sheet);
                                                         if (sheet->isVisible()) {
                                                             sheet->reject();
                                                         }
                                                     });
                                                 });
        QWidget* under = position != 0 ? static_cast<QWidget*>(pane->Label(group, position))
                                       : static_cast<QWidget*>(pane->GroupBox(group));
        const QPoint at =
            position != 0 ? QPoint(2, 2) : QPoint(under->width() / 2, under->height() - 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
        QCoreApplication::sendEvent(under, &click);
        rig.Settle();
        QObject::disconnect(connection);
        return opened;
    }

    // Ticks input (group, position), binds it to name through its page with format, and OKs.
    void ConfigureThroughTheSheet(std::uint32_t group, std::uint32_t position, const QString& name,
                                  std::uint32_t format, const QString& label) {
        pane->Check(group, position)->click();
        rig.Settle();
        ASSERT_TRUE(RightClick(group, position, [&](ui::PropertySheet* sheet) {
            ui::InputPropertyPage* page = CurrentInputPage(sheet);
            ASSERT_NE(page, nullptr);
            ChooseSymbol(page, name);
            Choose(page->formatCombo, format);
            Retype(page->labelEdit, label);
            EXPECT_EQ(page->labelPreview->text(), label);
            sheet->PressOk();
            EXPECT_FALSE(sheet->isVisible());
        }));
    }

    void Type(QLineEdit* field, const QString& text) { Retype(field, text); }

    double Target(const char* name) {
        const std::vector<double> values = Memory(window, name, 1);
        return values.empty() ? -1e9 : values[0];
    }

    HostRig rig;
    HostWindow& window;
    bool started = false;
    ui::InputPaneWidget* pane = nullptr;
    inputs::InputPane* model = nullptr;
};

struct OpenCase {
    const char* name;
    std::uint32_t group;
    std::uint32_t position;  // clicked
    QStringList tabs;
    const char* shown;
};

class InputSheetOpens : public testing::TestWithParam<OpenCase> {};

// The sheet holds "General" and a page per enabled input, and opens on the clicked input's
// page, or on "General" for a disabled input or the group's own area.
TEST_P(InputSheetOpens, OnTheClickedInputsPageOrOnGeneral) {
    const OpenCase& c = GetParam();
    SheetRig r;
    ASSERT_TRUE(r.started);
    for (const std::uint32_t position : {2u, 4u}) {
        r.pane->Check(c.group, position)->click();
    }
    r.rig.Settle();
    QStringList tabs;
    QString shown, title, caption, name;
    bool apply = true;
    QSize minimum, preview;
    int previewPoints = 0;
    const bool opened = r.RightClick(c.group, c.position, [&](ui::PropertySheet* sheet) {
        title = sheet->windowTitle();
        tabs = TabTitles(sheet);
        shown = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
        apply = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply) != nullptr;
        auto* general = qobject_cast<ui::GroupPropertyPage*>(sheet->Tabs()->widget(0));
        ASSERT_NE(general, nullptr);
        caption = general->box->title();
        name = general->nameEdit->text();
        if (auto* page = qobject_cast<ui::InputPropertyPage*>(sheet->Tabs()->widget(1))) {
            minimum = page->minimumSizeHint();
            preview = page->labelPreview->size();
            previewPoints = page->labelPreview->font().pointSize();
        }
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(title, "Dynamic Data Input");
    EXPECT_FALSE(apply);
    EXPECT_EQ(tabs, c.tabs);
    EXPECT_EQ(shown, c.shown);
    const QString group = QString("User Defined Group %1").arg(c.group);
    EXPECT_EQ(caption, group);
    EXPECT_EQ(name, group);
    // Edit field page 300 x 286, combo box page 285 x 254 dialog units of 1.5 x 1.625 pixels.
    EXPECT_EQ(minimum, c.group == 7 ? QSize(428, 413) : QSize(450, 465));
    // The preview is drawn as the pane draws the description.
    EXPECT_EQ(preview, r.pane->Label(c.group, 2)->size());
    EXPECT_EQ(previewPoints, r.pane->Label(c.group, 2)->font().pointSize());
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, InputSheetOpens,
    testing::Values(OpenCase{"EnabledInput", 3, 4, {"General", "Input 2", "Input 4"}, "Input 4"},
                    OpenCase{"DisabledInput", 3, 5, {"General", "Input 2", "Input 4"}, "General"},
                    OpenCase{"GroupArea", 3, 0, {"General", "Input 2", "Input 4"}, "General"},
                    OpenCase{"ComboInput", 7, 2, {"General", "Input 2", "Input 4"}, "Input 2"}),
    [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// A symbol, a format and a label chosen on the page: after OK the pane shows the input bound,
// and Enter in its field writes the typed value to the variable.
TEST(InputSheet, AnInputConfiguredOnItsPageIsWrittenOnEnter) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.ConfigureThroughTheSheet(1, 1, "setpoint", code::kHex, "Set point");
    EXPECT_EQ(r.pane->Check(1, 1)->text(), "setpoint");
    EXPECT_EQ(r.pane->Label(1, 1)->text(), "Set point");
    const inputs::InputView view = r.model->View(1, 1);
    EXPECT_EQ(view.config.configured, 1u);
    EXPECT_EQ(view.config.displayFormat, code::kHex);
    EXPECT_EQ(view.config.symbolName, "setpoint");

    ui::FilteredEdit* field = r.pane->Field(1, 1);
    EXPECT_EQ(field->Mode(), ui::FilterMode::kHex);
    r.Type(field, "0x64");
    QTest::keyClick(field, Qt::Key_Return);
    r.rig.Settle();
    EXPECT_EQ(r.Target("setpoint"), 100);
}

// The enumerated list edited in place: boxes ticked, a label and a value typed into their cells;
// after OK the field shows the entry's label and its arrows step through the ticked entries only.
TEST(InputSheet, TheEnumeratedListIsEditedInPlaceAndTheFieldStepsThroughItsTickedEntries) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(1, 1)->click();
    r.rig.Settle();
    ASSERT_TRUE(r.RightClick(1, 1, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        ChooseSymbol(page, "mode");
        EXPECT_FALSE(page->enumBox->isVisible());
        Choose(page->formatCombo, code::kEnumList);
        QCoreApplication::processEvents();
        ASSERT_TRUE(page->enumBox->isVisible());
        EXPECT_EQ(page->enumHint->text(),
                  "Click on label and value fields to enter data. Select checkbox to enable the "
                  "enum item entry.");
        ui::EditCheckList* list = page->enumList;
        ASSERT_EQ(list->RowCount(), 32);
        EXPECT_EQ(list->Text(2, 0), "2");
        EXPECT_EQ(list->Text(2, 1), "Enum2");
        EXPECT_EQ(list->Text(2, 2), "0x0000");
        for (const int row : {0, 2}) {
            QTest::mouseClick(list->ListViewport(), Qt::LeftButton, {},
                              list->CheckBoxRect(row).center());
        }
        const auto typeInto = [list](int row, int column, const QString& text) {
            QTest::mouseClick(list->ListViewport(), Qt::LeftButton, {},
                              list->CellRect(row, column).center());
            ASSERT_NE(list->CellEditor(), nullptr);
            QTest::keyClicks(list->CellEditor(), text);
            QTest::keyClick(list->CellEditor(), Qt::Key_Return);
            QTest::keyClick(list->CellEditor(), Qt::Key_Escape);
        };
        typeInto(0, 1, "Stop");
        typeInto(2, 1, "Run");
        typeInto(2, 2, "0x3");
        EXPECT_TRUE(list->IsChecked(0));
        EXPECT_FALSE(list->IsChecked(1));
        EXPECT_TRUE(list->IsChecked(2));
        EXPECT_EQ(list->Text(2, 2), "0x3");
        sheet->PressOk();
        EXPECT_FALSE(sheet->isVisible());
    }));
    const inputs::InputView view = r.model->View(1, 1);
    EXPECT_EQ(view.config.enumEntries[0].label, "Stop");
    EXPECT_EQ(view.config.enumEntries[2].value, 3);
    EXPECT_EQ(view.config.enumEntries[2].enabled, 1u);
    EXPECT_EQ(view.config.enumEntries[1].enabled, 0u);

    ui::FilteredEdit* field = r.pane->Field(1, 1);
    EXPECT_EQ(field->text(), "Stop");
    EXPECT_TRUE(field->isReadOnly());
    r.pane->Spin(1, 1)->UpButton()->click();
    r.rig.Settle();
    EXPECT_EQ(field->text(), "Run") << "the unticked entry 1 is passed over";
    EXPECT_EQ(r.Target("mode"), 3);
    r.pane->Spin(1, 1)->DownButton()->click();
    r.rig.Settle();
    EXPECT_EQ(field->text(), "Stop");
    EXPECT_EQ(r.Target("mode"), 0);
}

// A value the data size cannot hold is marked in the list when OK refuses it; OK on the
// question keeps the sheet open.
TEST(InputSheet, AnEnumeratedValueOutOfRangeIsMarkedInTheList) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(1, 5)->click();
    r.rig.Settle();
    r.rig.boxes.answers = {support::IDOK};
    ASSERT_TRUE(r.RightClick(1, 5, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        ChooseSymbol(page, "trim");  // 8 bits
        EXPECT_EQ(page->sizeCombo->currentText(), "8 Bits");
        Choose(page->formatCombo, code::kEnumList);
        QCoreApplication::processEvents();
        ui::EditCheckList* list = page->enumList;
        QTest::mouseClick(list->ListViewport(), Qt::LeftButton, {}, list->CellRect(1, 2).center());
        ASSERT_NE(list->CellEditor(), nullptr);
        QTest::keyClicks(list->CellEditor(), "300");
        QTest::keyClick(list->CellEditor(), Qt::Key_Escape);
        EXPECT_EQ(list->Text(1, 2), "0x0000") << "Escape stores nothing";
        QTest::mouseClick(list->ListViewport(), Qt::LeftButton, {}, list->CellRect(1, 2).center());
        QTest::keyClicks(list->CellEditor(), "300");
        QTest::keyClick(list->CellEditor(), Qt::Key_Return);
        QTest::keyClick(list->CellEditor(), Qt::Key_Escape);
        sheet->PressOk();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(list->Text(1, 2), "300*");
        EXPECT_EQ(list->Text(0, 2), "0x0000");
    }));
    ASSERT_EQ(r.rig.boxes.asked.size(), 1u);
    EXPECT_EQ(r.rig.boxes.asked[0].text,
              "Warning! Control property settings are incomplete!, please try again.");
}

// "Unsigned" chosen while the format is "Fractional": the format list loses "Fractional" and
// shows "Decimal", and the increment list becomes "1" .. "16".
TEST(InputSheet, UnsignedWhileFractionalSwitchesTheListsOnScreen) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(2, 3)->click();
    r.rig.Settle();
    ASSERT_TRUE(r.RightClick(2, 3, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        page->dataRadio->click();
        EXPECT_TRUE(page->addressEdit->isEnabled());
        EXPECT_FALSE(page->tree->isEnabled());
        EXPECT_FALSE(page->programRadio->isEnabled());
        EXPECT_TRUE(page->rangeCombo->isEnabled());
        Choose(page->sizeCombo, code::kBits16);
        Choose(page->rangeCombo, code::kSigned);
        Choose(page->formatCombo, code::kFractional);
        EXPECT_EQ(Items(page->incrementCombo), (QStringList{".1", ".01", ".001", ".0001"}));

        Choose(page->rangeCombo, code::kUnsigned);
        EXPECT_EQ(Items(page->formatCombo), (QStringList{"Decimal", "Hex", "Enum List"}));
        EXPECT_EQ(page->formatCombo->currentText(), "Decimal");
        QStringList steps;
        for (int i = 1; i <= 16; ++i) {
            steps << QString::number(i);
        }
        EXPECT_EQ(Items(page->incrementCombo), steps);
        EXPECT_EQ(page->incrementCombo->currentIndex(), 0);

        Choose(page->rangeCombo, code::kSigned);
        EXPECT_EQ(Items(page->formatCombo),
                  (QStringList{"Decimal", "Hex", "Fractional", "Enum List"}));
    }));
}

// An empty group name asks; No keeps the sheet open on the name field, Yes takes the empty name.
TEST(InputSheet, AnEmptyGroupNameAndNoKeepTheSheetOpen) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.rig.boxes.answers = {support::IDNO, support::IDYES};
    bool openAfterNo = false;
    QWidget* focused = nullptr;
    ui::GroupPropertyPage* general = nullptr;
    bool closedAfterYes = false;
    ASSERT_TRUE(r.RightClick(4, 0, [&](ui::PropertySheet* sheet) {
        general = qobject_cast<ui::GroupPropertyPage*>(sheet->Tabs()->currentWidget());
        ASSERT_NE(general, nullptr);
        Retype(general->nameEdit, "");
        FocusOk(sheet);
        sheet->PressOk();
        openAfterNo = sheet->isVisible();
        focused = sheet->focusWidget();
        EXPECT_EQ(focused, general->nameEdit);
        sheet->PressOk();
        closedAfterYes = !sheet->isVisible();
    }));
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(closedAfterYes);
    ASSERT_EQ(r.rig.boxes.asked.size(), 2u);
    EXPECT_EQ(r.rig.boxes.asked[0].text, "Control group name is blank. Continue?");
    EXPECT_EQ(r.rig.boxes.asked[0].caption, "User Input Group Properties");
    EXPECT_EQ(r.pane->GroupBox(4)->title(), "");
    EXPECT_EQ(r.model->GroupName(4), "");
}

// Cancel hands nothing back: the input keeps its symbol, format and label.
TEST(InputSheet, CancelLeavesTheInputAsItWas) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.ConfigureThroughTheSheet(1, 2, "setpoint", code::kDecimal, "Set point");
    const inputs::InputView before = r.model->View(1, 2);
    ASSERT_EQ(before.config.configured, 1u);
    ASSERT_TRUE(r.RightClick(1, 2, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        ChooseSymbol(page, "measured");
        Choose(page->formatCombo, code::kHex);
        Retype(page->labelEdit, "Measured");
        auto* general = qobject_cast<ui::GroupPropertyPage*>(sheet->Tabs()->widget(0));
        Retype(general->nameEdit, "Renamed");
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }));
    const inputs::InputView after = r.model->View(1, 2);
    EXPECT_EQ(after.config.symbolName, "setpoint");
    EXPECT_EQ(after.config.displayFormat, code::kDecimal);
    EXPECT_EQ(after.config.label, "Set point");
    EXPECT_EQ(after.config.address, before.config.address);
    EXPECT_EQ(r.pane->Check(1, 2)->text(), "setpoint");
    EXPECT_EQ(r.pane->Label(1, 2)->text(), "Set point");
    EXPECT_EQ(r.pane->GroupBox(1)->title(), "User Defined Group 1");
}

struct StayCase {
    const char* name;
    bool badAddress;  // else a blank label
    support::MessageAnswer answer;
    const char* question;
    bool address;  // the field that has the focus: the address, else the label
};

class InputSheetStays : public testing::TestWithParam<StayCase> {};

// OK on a page whose check the user chose to correct keeps the sheet open on that page with the
// focus on the field the check names.
TEST_P(InputSheetStays, OnThePageWithTheFocusOnTheFieldFoundWrong) {
    const StayCase& c = GetParam();
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(5, 3)->click();
    r.rig.Settle();
    r.rig.boxes.answers = {c.answer};
    ASSERT_TRUE(r.RightClick(5, 3, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        if (c.badAddress) {
            page->dataRadio->click();
            Retype(page->addressEdit, "0x1FFFFFFFF");
        } else {
            ChooseSymbol(page, "setpoint");
            Retype(page->labelEdit, "");
        }
        sheet->Tabs()->setCurrentIndex(0);
        FocusOk(sheet);
        sheet->PressOk();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->Tabs()->currentWidget(), page);
        EXPECT_EQ(sheet->focusWidget(), c.address ? static_cast<QWidget*>(page->addressEdit)
                                                  : static_cast<QWidget*>(page->labelEdit));
    }));
    ASSERT_FALSE(r.rig.boxes.asked.empty());
    EXPECT_EQ(r.rig.boxes.asked[0].text, c.question);
    EXPECT_EQ(r.rig.boxes.asked[0].caption, "User Input Edit Field Properties - Input 3");
    EXPECT_EQ(r.model->View(5, 3).config.configured, 0u) << "nothing was handed back";
}

INSTANTIATE_TEST_SUITE_P(
    Checks, InputSheetStays,
    testing::Values(StayCase{"AddressOutOfRange", true, support::IDOK, kAddressWarning, true},
                    StayCase{"BlankLabel", false, support::IDCANCEL, kLabelBlank, false}),
    [](const testing::TestParamInfo<StayCase>& info) { return info.param.name; });

// Tab and Enter in the address and label fields run their checks: an invalid address warns and
// Tab brings the focus back; a blank label asks, No with Tab brings it back, Yes with Enter moves
// on.
TEST(InputSheet, TabAndEnterInTheAddressAndLabelFieldsCheckThemAndMoveTheFocus) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(2, 1)->click();
    r.rig.Settle();
    r.rig.boxes.answers = {support::IDOK, support::IDNO, support::IDYES};
    ASSERT_TRUE(r.RightClick(2, 1, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        page->dataRadio->click();
        Retype(page->addressEdit, "0x1FFFFFFFF");
        QTest::keyClick(page->addressEdit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->focusWidget(), page->addressEdit) << "back after Tab";

        Retype(page->labelEdit, "");
        QTest::keyClick(page->labelEdit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->focusWidget(), page->labelEdit) << "No: back after Tab";
        QTest::keyClick(page->labelEdit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_NE(sheet->focusWidget(), page->labelEdit) << "Yes: Enter moves on";
    }));
    ASSERT_EQ(r.rig.boxes.asked.size(), 3u);
    EXPECT_EQ(r.rig.boxes.asked[0].text, kAddressWarning);
    EXPECT_EQ(r.rig.boxes.asked[1].text, kLabelBlank);
    EXPECT_EQ(r.rig.boxes.asked[2].text, kLabelBlank);
}

// A program loaded while the sheet is open: the page's tree and its variable follow the new
// program, after the pane's own check.
TEST(InputSheet, AnOpenPageFollowsAProgramLoadedMeanwhile) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.ConfigureThroughTheSheet(3, 1, "setpoint", code::kDecimal, "Set point");
    QString before, after;
    int trimBefore = -1, trimAfter = -1;
    ASSERT_TRUE(r.RightClick(3, 1, [&](ui::PropertySheet* sheet) {
        ui::InputPropertyPage* page = CurrentInputPage(sheet);
        ASSERT_NE(page, nullptr);
        before = page->selectedAddress->text();
        trimBefore = static_cast<int>(
            page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive).size());
        r.window.Target().LoadProgram(
            backends::sim::MakeDemoProgram(backends::sim::DemoBuild::Relinked));
        r.rig.Settle();
        after = page->selectedAddress->text();
        trimAfter = static_cast<int>(
            page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive).size());
        EXPECT_EQ(page->selectedName->text(), "setpoint");
    }));
    const backends::common::ProgramImage program = r.window.Target().Program();
    EXPECT_EQ(after.toStdString(), QString("0x%1")
                                       .arg(program.FindSymbol("setpoint")->address, 0, 16)
                                       .toUpper()
                                       .replace("0X", "0x")
                                       .toStdString());
    EXPECT_NE(after, before) << "the relinked program moved it";
    EXPECT_EQ(trimBefore, 1);
    EXPECT_EQ(trimAfter, 0) << "the relinked program has no trim";
}

// Help and F1 in the sheet ask for its topic.
TEST(InputSheet, HelpAndF1OpenTheUserInputTopic) {
    SheetRig r;
    ASSERT_TRUE(r.started);
    r.pane->Check(6, 2)->click();
    r.rig.Settle();
    ASSERT_TRUE(r.RightClick(6, 2, [](ui::PropertySheet* sheet) {
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
        QTest::keyClick(sheet, Qt::Key_F1);
    }));
    EXPECT_EQ(r.rig.help.topics, (std::vector<int>{1005, 1005}));
}

}  // namespace
}  // namespace vimo::app
