/*
 * Drives the control pane inside a real host window and checks what a user would see: which sheet
 * or menu a right click opens, what the slider value fields and variable edits show, and how an
 * open property page reacts to a new program. Each test opens a window through its own rig and
 * starts the tool before it touches the pane. Sheets and menus are handled from inside the signals
 * that announce them, so a handler must be connected before the click that opens one. Zero-delay
 * timers then do the work or the closing once events are processed, and results travel back
 * through locals captured by reference.
 */
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include "host_rig.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/ui/boolean_property_page.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

const std::filesystem::path kExample = std::filesystem::path(VIMO_EXAMPLES_DIR) / "session.vimo";

// What a right click on the pane opened: the title of the sheet's first shown page, or the
// reset menu.
struct Opened {
    QString page;
    bool resetMenu = false;
};

// Closes whatever the pane opens at once and notes what it was.
void Watch(ui::ControlPaneWidget* pane, Opened& opened) {
    // The lambdas write through a reference, so the caller's Opened must stay alive for as long as
    // the pane can still emit these signals.
    QObject::connect(pane, &ui::ControlPaneWidget::SheetOpened, pane,
                     [&opened](ui::PropertySheet* sheet) {
                         opened.page = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
                         // Closing waits for the event loop, so it does not happen in the middle
                         // of the signal's emission. With the sheet as context object, the timer
                         // is dropped if the sheet is destroyed first.
                         QTimer::singleShot(0, sheet, [sheet] { sheet->reject(); });
                     });
    QObject::connect(pane, &ui::ControlPaneWidget::ResetMenuOpened, pane, [&opened](QMenu* menu) {
        opened.resetMenu = true;
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
    });
}

// A right click as Qt delivers it: to the widget under the pointer, passed up to its parents
// while none takes it.
void RightClick(QWidget* under, QPoint at) {
    // The event carries the position twice: in the widget's own coordinates, and on the screen
    // through mapToGlobal.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QCoreApplication::sendEvent(under, &click);
}

struct RightClickCase {
    const char* name;
    std::uint32_t column;  // 0: a slider column
    bool onCheckBox;       // else the group box's own area below the variable edit
    const char* opens;     // the page shown, "" for none
    bool resetMenu;
};

class ControlPaneRightClick : public testing::TestWithParam<RightClickCase> {};

// A null page name converts to an empty string, so a case that expects "" passes only if no sheet
// reported a titled page.
TEST_P(ControlPaneRightClick, OverABooleanColumnOpensThatColumnsPageOutsideTheResetMenu) {
    const RightClickCase& c = GetParam();
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    // One click each enables columns 2, 5 and 9, which the cases right click. Column 1 is left
    // alone because one case needs a disabled column.
    for (std::uint32_t enabled : {2u, 5u, 9u}) {
        pane->BooleanCheck(enabled)->click();
    }
    rig.Settle();
    Opened opened;
    Watch(pane, opened);

    // Column 0 stands for the slider side, and slider 4 is its sample. The check box's parent is
    // the group box that surrounds the column.
    QWidget* box = c.column == 0 ? pane->SliderCheck(4)->parentWidget()
                                 : pane->BooleanCheck(c.column)->parentWidget();
    if (c.onCheckBox) {
        QWidget* check = c.column == 0 ? pane->SliderCheck(4) : pane->BooleanCheck(c.column);
        RightClick(check, QPoint(2, 2));
    } else {
        // Two pixels above the bottom edge, in the middle: a box 80 wide and 120 high is clicked
        // at (40, 118).
        RightClick(box, QPoint(box->width() / 2, box->height() - 2));
    }
    rig.Settle();

    EXPECT_EQ(opened.page.toStdString(), c.opens);
    EXPECT_EQ(opened.resetMenu, c.resetMenu);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Columns, ControlPaneRightClick,
    testing::Values(RightClickCase{"Boolean2CheckBox", 2, true, "Boolean 2", false},
                    RightClickCase{"Boolean5Box", 5, false, "Boolean 5", false},
                    RightClickCase{"Boolean9CheckBox", 9, true, "Boolean 9", false},
                    // A disabled column has no page: nothing opens.
                    RightClickCase{"DisabledBoolean1Box", 1, false, "", false},
                    RightClickCase{"SliderColumn", 0, false, "", true}),
    [](const testing::TestParamInfo<RightClickCase>& info) { return info.param.name; });

TEST(ControlPaneWidget, ASliderBoundToNoVariableShowsNoValue) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    // Before a configuration is loaded, all nine value fields must be empty.
    for (std::uint32_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(pane->SliderValue(n)->text(), "") << "new slider " << n;
    }

    // The example binds sliders 1 and 2; the others keep the stored position -1 unshown.
    ASSERT_TRUE(window.Tool()->LoadConfiguration(kExample.string(), false));
    rig.Settle();
    EXPECT_NE(pane->SliderValue(1)->text(), "");
    EXPECT_NE(pane->SliderValue(2)->text(), "");
    for (std::uint32_t n = 3; n <= 9; ++n) {
        EXPECT_EQ(pane->SliderValue(n)->text(), "") << "loaded slider " << n;
        // The model's -1 is checked next to the empty text, which shows that the field hides the
        // stored position rather than printing it.
        EXPECT_EQ(window.Panes()->ControlModel()->SliderView(n).settings.position, -1);
    }
}

TEST(ControlPaneWidget, EveryVariableEditSaysWhatItShows) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ASSERT_TRUE(window.Tool()->LoadConfiguration(kExample.string(), false));
    rig.Settle();
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    EXPECT_EQ(pane->SliderVariable(1)->text(), "setpoint");
    // The loop takes in sliders 3 to 9, which the example leaves unbound, so the tool tip must not
    // depend on a variable being set.
    for (std::uint32_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(pane->SliderVariable(n)->toolTip(), "Variable or Memory Address...") << n;
        EXPECT_EQ(pane->BooleanVariable(n)->toolTip(), "Variable or Memory Address...") << n;
    }
}

// A program loaded while the sheet is open: the page's tree and its variable follow the new
// program.
TEST(ControlPaneWidget, AnOpenPageFollowsAProgramLoadedMeanwhile) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    pane->BooleanCheck(3)->click();
    // Reads the target's program anew on each call, so the same lambda gives the old address
    // before the load and the new one after it. The name must exist in the program, as the
    // lookup's result is dereferenced unchecked. Upper-casing also changes the prefix, which the
    // last step restores: 0x1a2b becomes 0X1A2B, then 0x1A2B.
    const auto addressOf = [&window](const char* name) {
        const backends::common::ProgramImage program = window.Target().Program();
        return QString("0x%1")
            .arg(program.FindSymbol(name)->address, 0, 16)
            .toUpper()
            .replace("0X", "0x");
    };
    const QString before = addressOf("setpoint");
    QString shownBefore, shownAfter;
    // Starting at -1 keeps a handler that never ran from passing: a trimAfter of 0 would otherwise
    // look like the expected result.
    int trimBefore = -1, trimAfter = -1;
    QObject::connect(
        pane, &ui::ControlPaneWidget::SheetOpened, pane, [&](ui::PropertySheet* sheet) {
            // The sheet pointer is captured by value because it is a parameter of the outer
            // lambda, which has returned by the time the timer fires. The test's locals live on
            // and are captured by reference.
            QTimer::singleShot(0, sheet, [&, sheet] {
                auto* page = qobject_cast<ui::BooleanPropertyPage*>(sheet->Tabs()->currentWidget());
                ASSERT_NE(page, nullptr);
                // Without the recursive flag only top-level items of the tree would be searched.
                const auto found =
                    page->tree->findItems("setpoint", Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1);
                page->tree->setCurrentItem(found[0]);
                shownBefore = page->selectedAddress->text();
                trimBefore = static_cast<int>(
                    page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive).size());

                // The load happens while the sheet is still open, and events are settled before
                // the page is read again.
                window.Target().LoadProgram(
                    backends::sim::MakeDemoProgram(backends::sim::DemoBuild::Relinked));
                rig.Settle();

                shownAfter = page->selectedAddress->text();
                trimAfter = static_cast<int>(
                    page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive).size());
                // The selection has to survive by name: the same variable stays chosen although
                // its address is different.
                EXPECT_EQ(page->selectedName->text(), "setpoint");
                ASSERT_NE(page->tree->currentItem(), nullptr);
                EXPECT_EQ(page->tree->currentItem()->text(0), "setpoint");
                sheet->reject();
            });
        });
    RightClick(pane->Button(3), QPoint(4, 4));
    rig.Settle();

    EXPECT_EQ(shownBefore, before);
    EXPECT_EQ(trimBefore, 1);
    EXPECT_EQ(shownAfter, addressOf("setpoint"));
    EXPECT_NE(shownAfter, before) << "the relinked program moved it";
    EXPECT_EQ(trimAfter, 0) << "the relinked program has no trim";
}

}  // namespace
}  // namespace vimo::app
