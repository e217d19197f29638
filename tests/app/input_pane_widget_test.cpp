// The "Dynamic Data Input" pane on screen, in the real window over the simulated demo program:
// its layout, what its inputs show, and the user's typing, spinning, choosing, ticking and right
// clicks reaching the pane and the target.
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "chart_helpers.h"
#include "host_rig.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/target/symbol_catalogue.h"
#include "vimo/ui/input_pane_widget.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

const std::filesystem::path kExample = std::filesystem::path(VIMO_EXAMPLES_DIR) / "session.vimo";
constexpr int kInputTab = 1;
const char* const kHint =
    "Right click mouse over description label area to configure datal properties.";
// Compared with the box's text as a whole, so the space at the end counts.
const char* const kRangeQuestion =
    "User edited value exceeds valid range. Restore previous value? ";

// Dialog units are 1.5 pixels across and 1.625 down; the edges are rounded.
QRect Pixels(double x, double y, double width, double height) {
    // The edges are rounded and the size is taken from their difference, so that rectangles
    // sharing an edge in dialog units also share it in pixels. For y 4 and height 302 the edges
    // 6.5 and 497.25 become 7 and 497, a height of 490, where rounding 490.75 by itself would give
    // 491.
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    const int left = round(x * 1.5);
    const int top = round(y * 1.625);
    return {left, top, round((x + width) * 1.5) - left, round((y + height) * 1.625) - top};
}

// Where a widget lies in the pane's coordinates.
QRect InPane(const QWidget* widget, const QWidget* pane) {
    // Qt's mapTo needs the pane to be an ancestor of the widget; the size is the same in either
    // system.
    return {widget->mapTo(pane, QPoint(0, 0)), widget->size()};
}

// The colour of the field's frame line, half way down its left edge.
QRgb FrameColour(QWidget* field) {
    // Draws the field into an image, so the frame is judged by what the user would see. The mask
    // drops the alpha byte, and colours compared with the result must be masked in the same way.
    return field->grab().toImage().pixel(0, field->height() / 2) & 0xFFFFFF;
}

// The window with the tool started and the input pane's tab shown.
struct InputRig {
    // Opening the window in the initialiser works because rig is declared before window, and
    // members are built in the order of their declaration.
    InputRig() : window(rig.Open()) {
        started = window.StartTool();
        // A constructor cannot use ASSERT, so a failed start is kept in started, which every test
        // asserts first. The pane and the model stay null in that case.
        if (!started) {
            return;
        }
        window.ToolWindow()->Tabs()->setCurrentIndex(kInputTab);
        pane = window.Panes()->InputWidget();
        model = window.Panes()->InputModel();
        // A widget reports keyboard focus just while its window is active, and many tests here
        // depend on hasFocus.
        window.activateWindow();
        rig.Settle();
    }

    // Binds input (group, position) to the demo's variable, ticked and configured, as its sheet's
    // OK would; adjust changes the copy before.
    void Bind(std::uint32_t group, std::uint32_t position, const char* name,
              const std::function<void(inputs::UserInputConfig&)>& adjust = {}) {
        // The click toggles, so this expects an input that is not ticked yet. The copies are taken
        // afterwards, so that they already hold the tick and applying them does not undo it.
        pane->Check(group, position)->click();
        std::vector<inputs::UserInputConfig> copies = model->SheetCopies(group);
        // Looks the input up by its id instead of its place in the list. The id is the group times
        // 100 plus the position, for example 102 for input 2 of group 1.
        const auto copy = std::find_if(
            copies.begin(), copies.end(),
            [&](const inputs::UserInputConfig& c) { return c.inputId == group * 100 + position; });
        // As in any helper, a failed assertion returns from Bind alone, and the test goes on with
        // an input that is not bound.
        ASSERT_NE(copy, copies.end());
        // As the page finds the variable.
        target::SymbolCatalogue catalogue(window.Target().DebuggerServices(),
                                          window.Target().ProjectServices());
        // Fills the copy's binding from the symbol, and so has to come before the address is taken
        // from it below.
        ASSERT_TRUE(catalogue.Resolve(name, copy->binding)) << name;
        copy->configured = 1;
        copy->source = inputs::input_code::kSymbol;
        copy->symbolName = name;
        copy->address = copy->binding.startAddress;
        // Runs last, so a test can override anything set above, the label, step or kind for
        // instance.
        if (adjust) {
            adjust(*copy);
        }
        // The whole group is applied, with the group's own settings passed back as they are and
        // the other inputs' copies untouched.
        model->ApplySheet(model->GroupCopy(group), copies);
        rig.Settle();
    }

    // Types text over the field's content, as the user would.
    void Type(ui::FilteredEdit* field, const QString& text) {
        // Selecting everything makes the first key replace the old content. The text is merely
        // typed: the caller has to press Enter or Tab to have it written.
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // The variable's 16-bit value in target memory.
    double Target(const char* name) {
        const std::vector<double> values = Memory(window, name, 1);
        // The fallback lies far outside 16 bits, so a failed read makes the comparison fail
        // instead of passing for a real value such as 0.
        return values.empty() ? -1e9 : values[0];
    }

    HostRig rig;
    // Refers to the window that rig owns, so it is valid as long as rig keeps that window open.
    HostWindow& window;
    bool started = false;
    ui::InputPaneWidget* pane = nullptr;
    inputs::InputPane* model = nullptr;
};

TEST(InputPaneWidget, SevenGroupsOfFiveInputsLaidOutInDialogUnits) {
    InputRig r;
    ASSERT_TRUE(r.started);
    ASSERT_NE(r.pane, nullptr);
    EXPECT_EQ(r.window.ToolWindow()->Pane(kInputTab), r.pane);
    EXPECT_EQ(r.pane->windowTitle(), "Dynamic Data Input");
    // The group boxes' columns, and the inputs' frames within them.
    const double columns[] = {4, 92, 180, 268, 358, 446, 534};
    // Neither list has even spacing: the columns are 88 units apart but 90 between the fourth and
    // fifth, the rows 58 and then 57. That is why the places are written out instead of computed.
    const double rows[] = {10, 68, 126, 183, 240};
    for (std::uint32_t group = 1; group <= 7; ++group) {
        SCOPED_TRACE(group);
        QGroupBox* box = r.pane->GroupBox(group);
        EXPECT_EQ(box->title().toStdString(), "User Defined Group " + std::to_string(group));
        EXPECT_EQ(InPane(box, r.pane), Pixels(columns[group - 1], 4, 84, 302));
        for (std::uint32_t position = 1; position <= 5; ++position) {
            SCOPED_TRACE(position);
            const double x = columns[group - 1] + 4;
            const double y = 4 + rows[position - 1];
            const QRect frame = InPane(r.pane->Frame(group, position), r.pane);
            // At 59 units the frames are slightly higher than the distance between rows, so
            // neighbours overlap by a unit or two: the first spans 10 to 69 and the second starts
            // at 68.
            EXPECT_EQ(frame, Pixels(x, y, 76, 59));
            EXPECT_EQ(r.pane->Check(group, position)->text().toStdString(),
                      "Input " + std::to_string(position));
            EXPECT_EQ(r.pane->Check(group, position)->toolTip(), kHint);
            EXPECT_EQ(r.pane->Label(group, position)->toolTip(), kHint);
            // No input has been ticked yet, so the label and, further down, the field must be
            // disabled.
            EXPECT_FALSE(r.pane->Label(group, position)->isEnabled());
            for (QWidget* part : {static_cast<QWidget*>(r.pane->Check(group, position)),
                                  static_cast<QWidget*>(r.pane->Label(group, position))}) {
                EXPECT_TRUE(frame.contains(InPane(part, r.pane)));
            }
            // The last group chooses from lists: it has combo boxes and no fields or arrows, so
            // the checks for those are skipped.
            if (group == 7) {
                EXPECT_EQ(r.pane->Field(group, position), nullptr);
                ASSERT_NE(r.pane->Combo(group, position), nullptr);
                EXPECT_EQ(r.pane->Combo(group, position)->toolTip(), kHint);
                EXPECT_EQ(InPane(r.pane->Combo(group, position), r.pane),
                          Pixels(x + 4, y + 36, 69, 14));
                continue;
            }
            ui::FilteredEdit* field = r.pane->Field(group, position);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(r.pane->Combo(group, position), nullptr);
            EXPECT_EQ(field->toolTip(), kHint);
            EXPECT_FALSE(field->isEnabled());
            // The arrows sit against the field's right edge.
            EXPECT_EQ(InPane(field, r.pane), Pixels(x + 4, y + 36, 60, 14));
            // The field starts at x + 4 and is 60 wide, so it ends at x + 64, exactly where the
            // arrows begin.
            EXPECT_EQ(InPane(r.pane->Spin(group, position), r.pane),
                      Pixels(x + 64, y + 36, 10, 14));
        }
    }
    // The fields report their keys with their window ids, which panel files store.
    EXPECT_EQ(r.pane->Field(1, 1)->FieldId(), 291);
    // The ids are not one plain run. Counting on from 291 would give 305 for this field, the
    // fifteenth, while the same count does give 317 for the one checked next.
    EXPECT_EQ(r.pane->Field(3, 5)->FieldId(), 302);
    EXPECT_EQ(r.pane->Field(6, 2)->FieldId(), 317);
}

// The example panel's groups and inputs as loaded: two named groups, five bound inputs in
// their formats, every other input at its defaults.
TEST(InputPaneWidget, TheExamplePanelsInputsShowWhatItHolds) {
    InputRig r;
    ASSERT_TRUE(r.started);
    // Ticks an input that the panel file does not use. Loading has to clear it, which the loop
    // over the unbound inputs checks below.
    r.pane->Check(2, 2)->click();
    r.rig.Settle();
    ASSERT_TRUE(r.window.Tool()->LoadConfiguration(kExample.string(), false));
    r.rig.Settle();
    // What the five bound inputs must show, each in its own format: plain decimal, hexadecimal
    // (0x0320 is 800), a fraction with four decimals, a name for a number, and the chosen item of
    // a list.
    const struct {
        std::uint32_t group, position;
        const char* caption;
        const char* label;
        const char* text;
    } bound[] = {{1, 1, "manual_output", "Manual output", "0"},
                 {1, 2, "wave_amplitude", "Wave amplitude", "0x0320"},
                 {1, 3, "disturbance", "Disturbance", "0.0000"},
                 {1, 4, "mode", "Mode", "Auto"},
                 {7, 2, "wave_frequency", "Wave frequency", "1"}};
    for (const auto& b : bound) {
        SCOPED_TRACE(b.caption);
        EXPECT_TRUE(r.pane->Check(b.group, b.position)->isChecked());
        EXPECT_EQ(r.pane->Check(b.group, b.position)->text().toStdString(), b.caption);
        EXPECT_EQ(r.pane->Label(b.group, b.position)->text().toStdString(), b.label);
        if (b.group == 7) {
            EXPECT_EQ(r.pane->Combo(b.group, b.position)->currentText().toStdString(), b.text);
            EXPECT_EQ(r.pane->Combo(b.group, b.position)->count(), 8);
        } else {
            EXPECT_EQ(r.pane->Field(b.group, b.position)->text().toStdString(), b.text);
            EXPECT_TRUE(r.pane->Field(b.group, b.position)->isEnabled());
        }
    }
    // This input shows the name Auto in place of a number, and such a field does not take typed
    // text.
    EXPECT_TRUE(r.pane->Field(1, 4)->isReadOnly());
    for (std::uint32_t group = 1; group <= 7; ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(r.pane->GroupBox(group)->title().toStdString(),
                  group == 1   ? "Controller"
                  : group == 7 ? "Waveform"
                               : "User Defined Group " + std::to_string(group));
        for (std::uint32_t position = 1; position <= 5; ++position) {
            // Passes over the five inputs checked above; the other 30 of the 35 must be at their
            // defaults.
            if ((group == 1 && position <= 4) || (group == 7 && position == 2)) {
                continue;
            }
            SCOPED_TRACE(position);
            EXPECT_FALSE(r.pane->Check(group, position)->isChecked());
            EXPECT_EQ(r.pane->Label(group, position)->text().toStdString(),
                      "User Description " + std::to_string(position));
            if (group == 7) {
                EXPECT_FALSE(r.pane->Combo(group, position)->isEnabled());
            } else {
                EXPECT_EQ(r.pane->Field(group, position)->text(), "0");
                EXPECT_FALSE(r.pane->Field(group, position)->isEnabled());
            }
        }
    }
}

// Ticking enables the field, its arrows and its label; unticking disables them again.
TEST(InputPaneWidget, TheCheckBoxEnablesAndDisablesTheInput) {
    InputRig r;
    ASSERT_TRUE(r.started);
    // One input with a text field and one with a combo box, as the two kinds have different
    // widgets to enable.
    for (const auto& [group, position] : {std::pair{2u, 3u}, std::pair{7u, 5u}}) {
        QWidget* field = group == 7 ? static_cast<QWidget*>(r.pane->Combo(group, position))
                                    : r.pane->Field(group, position);
        r.pane->Check(group, position)->click();
        r.rig.Settle();
        // The model is checked beside the widgets, to show that the click reached it and did not
        // just change the look of the pane.
        EXPECT_TRUE(r.model->View(group, position).checked);
        EXPECT_TRUE(field->isEnabled());
        EXPECT_TRUE(r.pane->Label(group, position)->isEnabled());
        if (group != 7) {
            EXPECT_TRUE(r.pane->Spin(group, position)->isEnabled());
        }
        r.pane->Check(group, position)->click();
        r.rig.Settle();
        EXPECT_FALSE(r.model->View(group, position).checked);
        EXPECT_FALSE(field->isEnabled());
        EXPECT_FALSE(r.pane->Label(group, position)->isEnabled());
    }
}

// A bound input shows its symbol as the caption and the step as the field's tool tip.
TEST(InputPaneWidget, ABoundInputShowsItsSymbolValueAndStep) {
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(1, 2, "setpoint", [](inputs::UserInputConfig& c) {
        // Lets the symbol's name replace the caption, which would otherwise be kept.
        c.keepCaption = 0;
        c.label = "loop set point";
        c.incrementIndex = 3;
    });
    EXPECT_EQ(r.pane->Check(1, 2)->text(), "setpoint");
    EXPECT_TRUE(r.pane->Check(1, 2)->toolTip().startsWith("setpoint - Address: 0x"));
    EXPECT_EQ(r.pane->Label(1, 2)->text(), "loop set point");
    // The increment is stored as an index counted from zero, so index 3 stands for a step of 4.
    EXPECT_EQ(r.pane->Field(1, 2)->toolTip(), "Increment/Decrement Value = 4");
    EXPECT_EQ(r.pane->Field(1, 2)->Mode(), ui::FilterMode::kDecimal);
}

// Enter and Tab write the typed value; leaving the field with the mouse takes it unwritten.
TEST(InputPaneWidget, EnterAndTabWriteTheTypedValueToTheTarget) {
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(1, 1, "setpoint");
    ui::FilteredEdit* field = r.pane->Field(1, 1);

    r.Type(field, "123");
    QTest::keyClick(field, Qt::Key_Return);
    r.rig.Settle();
    // Target memory and the model's value are checked separately, because they can differ, as the
    // last part of this test shows.
    EXPECT_EQ(r.Target("setpoint"), 123);
    EXPECT_EQ(r.model->View(1, 1).config.value, 123);
    EXPECT_TRUE(field->hasFocus()) << "Enter does not move the focus";

    // A negative number passes with the default settings, so the input's range is signed.
    r.Type(field, "-77");
    QTest::keyClick(field, Qt::Key_Tab);
    r.rig.Settle();
    EXPECT_EQ(r.Target("setpoint"), -77);
    EXPECT_FALSE(field->hasFocus()) << "Tab moves the focus on";

    r.Type(field, "9");
    // Takes the focus away without Enter or Tab, as a click on another control would. The model
    // then holds 9 while the target stays at -77.
    r.pane->Check(1, 2)->setFocus(Qt::MouseFocusReason);
    r.rig.Settle();
    EXPECT_EQ(r.model->View(1, 1).config.value, 9) << "taken when the field lost the focus";
    EXPECT_EQ(r.Target("setpoint"), -77) << "but not written";
}

struct RangeCase {
    const char* name;
    // The scripted answer to the range question.
    support::MessageAnswer answer;
    const char* shown;  // the field's text after the answer
    bool red;
};

// Carries one answer and its expected outcome to the test body.
class InputPaneRange : public testing::TestWithParam<RangeCase> {};

// A typed value the input cannot hold asks whether to restore: Yes gives back the text before
// the edit, No keeps the typed text in the red frame; the focus stays, nothing is written.
TEST_P(InputPaneRange, AnOutOfRangeTextAsksAndTheFieldKeepsTheFocus) {
    const RangeCase& c = GetParam();
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(1, 1, "setpoint");
    ui::FilteredEdit* field = r.pane->Field(1, 1);
    // A good value is written first, so that there is a known text to restore and a known value in
    // the target that must stay as it is.
    r.Type(field, "321");
    QTest::keyClick(field, Qt::Key_Return);
    r.rig.Settle();
    ASSERT_EQ(r.Target("setpoint"), 321);
    EXPECT_EQ(FrameColour(field), qRgb(180, 180, 180) & 0xFFFFFF);

    // Forgets what the setup may have asked, so that the count below covers this edit alone. The
    // answer has to be queued before the Tab key, since the box is asked while that key is
    // handled.
    r.rig.boxes.asked.clear();
    r.rig.boxes.answers.push_back(c.answer);
    // Fits in 16 bits without a sign but lies above 32767, the largest signed value, so this input
    // cannot hold it.
    r.Type(field, "40000");
    QTest::keyClick(field, Qt::Key_Tab);
    r.rig.Settle();

    ASSERT_EQ(r.rig.boxes.asked.size(), 1u);
    EXPECT_EQ(r.rig.boxes.asked[0].text, kRangeQuestion);
    EXPECT_EQ(r.rig.boxes.asked[0].caption, "Input 1");
    EXPECT_EQ(field->text(), c.shown);
    // The colour is chosen first and then masked as a whole, to match the value without alpha that
    // FrameColour returns.
    EXPECT_EQ(FrameColour(field), (c.red ? qRgb(255, 0, 0) : qRgb(180, 180, 180)) & 0xFFFFFF);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(r.Target("setpoint"), 321);
    // Even with No, where 40000 stays in the field, the model keeps the last good value.
    EXPECT_EQ(r.model->View(1, 1).config.value, 321);
}

INSTANTIATE_TEST_SUITE_P(Answers, InputPaneRange,
                         testing::Values(RangeCase{"Yes", support::IDYES, "321", false},
                                         RangeCase{"No", support::IDNO, "40000", true}),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                             return info.param.name;
                         });

// The arrows step by the increment and write each step.
TEST(InputPaneWidget, TheArrowsStepAndWriteTheValue) {
    InputRig r;
    ASSERT_TRUE(r.started);
    // Index 9 stands for a step of 10.
    r.Bind(2, 1, "setpoint", [](inputs::UserInputConfig& c) { c.incrementIndex = 9; });
    ui::SpinArrows* spin = r.pane->Spin(2, 1);
    r.Type(r.pane->Field(2, 1), "100");
    // Commits the 100, so that the arrows step from a value the pane has taken over, not from text
    // still being edited.
    QTest::keyClick(r.pane->Field(2, 1), Qt::Key_Return);

    spin->UpButton()->click();
    r.rig.Settle();
    EXPECT_EQ(r.pane->Field(2, 1)->text(), "110");
    EXPECT_EQ(r.Target("setpoint"), 110);
    // Two steps down from 110 give 90, below the starting value, so a step in the wrong direction
    // or a lost click would show.
    spin->DownButton()->click();
    spin->DownButton()->click();
    r.rig.Settle();
    EXPECT_EQ(r.pane->Field(2, 1)->text(), "90");
    EXPECT_EQ(r.Target("setpoint"), 90);
}

// Choosing an item of a value list writes its number.
TEST(InputPaneWidget, AComboSelectionWritesItsNumber) {
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(7, 1, "wave_amplitude", [](inputs::UserInputConfig& c) {
        c.kind = inputs::input_code::kComboBox;
        c.dataRange = inputs::input_code::kUnsigned;
        c.sequenceType = inputs::input_code::kPowersOfTwo;
        // Also an index counted from zero: 4 gives five items, the powers of two 1, 2, 4, 8 and
        // 16. The last one reads 0x10 in the hexadecimal format.
        c.sequenceLengthIndex = 4;
        c.displayFormat = inputs::input_code::kHex;
    });
    QComboBox* combo = r.pane->Combo(7, 1);
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(4), "0x10");
    combo->setFocus(Qt::MouseFocusReason);
    // The list starts at its first item, so two presses lead to index 2, whose number is 4. The
    // index goes to the configuration and the number to the target.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    r.rig.Settle();
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(r.Target("wave_amplitude"), 4);
    EXPECT_EQ(r.model->View(7, 1).config.comboSelection, 2u);
}

// Where the pointer is when the right button is pressed: what the pane is asked to open.
struct RightClickCase {
    const char* name;
    std::uint32_t group;     // 0: outside every group
    std::uint32_t position;  // 0: the group's own area below its inputs
    // 0 when no sheet is expected.
    std::uint32_t sheetGroup;
    // 0 asks for the sheet of the group itself, without a particular input.
    std::uint32_t sheetPosition;
    bool resetMenu;
};

class InputPaneRightClick : public testing::TestWithParam<RightClickCase> {};

TEST_P(InputPaneRightClick, OverAGroupItsSheetOutsideTheResetMenu) {
    const RightClickCase& c = GetParam();
    InputRig r;
    ASSERT_TRUE(r.started);
    // Ticks the two inputs of the enabled cases. Input 5 of group 3 stays unticked for the case of
    // a disabled input.
    r.pane->Check(3, 2)->click();
    r.pane->Check(7, 4)->click();
    r.rig.Settle();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sheets;
    bool menu = false;
    // Notes which sheet the pane asks for. The request is a signal of its own, apart from the one
    // for the opened sheet, so the numbers are caught whatever the sheet then shows.
    QObject::connect(r.pane, &ui::InputPaneWidget::SheetRequested, r.pane,
                     [&](std::uint32_t g, std::uint32_t p) { sheets.emplace_back(g, p); });
    // The sheet runs modally: closed once its loop runs.
    QObject::connect(r.pane, &ui::InputPaneWidget::SheetOpened, r.pane,
                     [](ui::PropertySheet* sheet) {
                         QTimer::singleShot(0, sheet, [sheet] { sheet->reject(); });
                     });
    QObject::connect(r.pane, &ui::InputPaneWidget::ResetMenuOpened, r.pane, [&](QMenu* m) {
        menu = true;
        // Closes the menu from its own event loop; without this the test would wait for a choice
        // by the user.
        QTimer::singleShot(0, m, [m] { m->close(); });
    });

    QWidget* under = r.pane;
    // The default place, two pixels from the pane's right edge. The last group ends at 534 + 84 =
    // 618 units, which is 927 pixels, and the pane is wider than that.
    QPoint at(r.pane->width() - 2, r.pane->height() / 2);
    if (c.group != 0 && c.position != 0) {
        under = r.pane->Label(c.group, c.position);
        at = QPoint(2, 2);
    } else if (c.group != 0) {
        under = r.pane->GroupBox(c.group);
        // Two pixels above the bottom of the box. The last frame ends at pixel 492 of the pane and
        // the box at 497, so the point at 495 lies in the narrow strip between them.
        at = QPoint(under->width() / 2, under->height() - 2);
    }
    // The event carries the same point twice, in the widget's and in screen coordinates, and the
    // two must agree. Qt hands a context menu event that a widget does not accept on to its
    // parent.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QCoreApplication::sendEvent(under, &click);
    r.rig.Settle();

    if (c.sheetGroup != 0) {
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0], std::pair(c.sheetGroup, c.sheetPosition));
    } else {
        EXPECT_TRUE(sheets.empty());
    }
    // Checked in every case, so a sheet and the menu cannot both open for one click.
    EXPECT_EQ(menu, c.resetMenu);
}

// An unticked input leads to its group's sheet, position 0, just like a click on the group's own
// area.
INSTANTIATE_TEST_SUITE_P(Places, InputPaneRightClick,
                         testing::Values(RightClickCase{"EnabledInput", 3, 2, 3, 2, false},
                                         RightClickCase{"ComboInput", 7, 4, 7, 4, false},
                                         RightClickCase{"DisabledInput", 3, 5, 3, 0, false},
                                         RightClickCase{"GroupBelowItsInputs", 5, 0, 5, 0, false},
                                         RightClickCase{"OutsideEveryGroup", 0, 0, 0, 0, true}),
                         [](const testing::TestParamInfo<RightClickCase>& info) {
                             return info.param.name;
                         });

struct ResetCase {
    // The entry's full text, including the & that marks its shortcut key.
    const char* item;
    bool tickedReset;    // input 1 of group 1, ticked
    bool untickedReset;  // input 4 of group 4, configured but not ticked
};

class InputPaneResetMenu : public testing::TestWithParam<ResetCase> {};

// The reset menu's items put the inputs they name back to their defaults.
TEST_P(InputPaneResetMenu, TheChosenItemResetsItsInputs) {
    const ResetCase& c = GetParam();
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(1, 1, "setpoint", [](inputs::UserInputConfig& i) { i.label = "loop set point"; });
    r.Bind(4, 4, "measured", [](inputs::UserInputConfig& i) { i.label = "plant"; });
    // Bind has ticked this input, so another click unticks it and leaves it configured but
    // disabled, which is the state the disabled entry is meant for.
    r.pane->Check(4, 4)->click();
    r.rig.Settle();
    QStringList items;
    // Connected before the menu is opened. The texts are collected while the menu exists, and the
    // choice is made once it is on screen.
    QObject::connect(r.pane, &ui::InputPaneWidget::ResetMenuOpened, r.pane, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            items << action->text();
        }
        ChooseWhenShown(menu, c.item);
    });
    // Group 0 means outside every group, the case that opens the reset menu. The model is called
    // directly, as the way from the mouse to this call has a test of its own above.
    r.model->RightClick(0, 0);
    r.rig.Settle();

    EXPECT_EQ(items, QStringList({"Reset &All Controls", "Reset &Enabled Controls",
                                  "Reset &Disabled Controls"}));
    // Comparing the condition with the expected flag checks both directions: the input is reset
    // when it should be, and left alone when it should not.
    EXPECT_EQ(r.pane->Label(1, 1)->text() == "User Description 1", c.tickedReset);
    EXPECT_EQ(r.pane->Check(1, 1)->isChecked(), !c.tickedReset);
    EXPECT_EQ(r.pane->Label(4, 4)->text() == "User Description 4", c.untickedReset);
    // This input is unticked in either case, so its check box would tell nothing; the configured
    // mark shows whether it was reset.
    EXPECT_EQ(r.model->View(4, 4).config.configured == 0, c.untickedReset);
}

INSTANTIATE_TEST_SUITE_P(Items, InputPaneResetMenu,
                         testing::Values(ResetCase{"Reset &All Controls", true, true},
                                         ResetCase{"Reset &Enabled Controls", true, false},
                                         ResetCase{"Reset &Disabled Controls", false, true}),
                         [](const testing::TestParamInfo<ResetCase>& info) {
                             std::string name = info.param.item;
                             // Test names may not hold spaces or &, so everything but letters is
                             // removed: Reset &All Controls becomes ResetAllControls.
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char ch) { return !std::isalpha(ch); }),
                                        name.end());
                             return name;
                         });

// A value the real-time worker applies is shown on the GUI thread, once its queue runs.
TEST(InputPaneWidget, AWorkersChangeIsShownOnTheGuiThread) {
    InputRig r;
    ASSERT_TRUE(r.started);
    r.Bind(1, 3, "setpoint");
    const std::vector<host::MemoryItem> reads = r.model->CollectRealtimeAddresses();
    // One input is bound, so there is one address to read.
    ASSERT_EQ(reads.size(), 1u);
    const QString before = r.pane->Field(1, 3)->text();
    int applied = 0;
    std::thread worker([&] {
        // Two bytes, the low one first: 2A 00 is 42.
        const std::vector<host::RealtimeBlock> blocks{{reads[0].address, {0x2A, 0x00}}};
        applied = r.model->ApplyRealtimeValues(-1, blocks);
    });
    // The thread writes applied through a reference, so it has to be finished before the value is
    // read here.
    worker.join();
    EXPECT_EQ(applied, 1);
    // No events have run on this thread since the worker's change, so the field must still show
    // the old text. Settle then runs the queued update.
    EXPECT_EQ(r.pane->Field(1, 3)->text(), before) << "not shown from the worker's thread";
    r.rig.Settle();
    EXPECT_EQ(r.pane->Field(1, 3)->text(), "42");
}

}  // namespace
}  // namespace vimo::app
