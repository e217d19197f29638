/*
 * Drives EditCheckList as a user would, with mouse clicks and keys sent to a shown window, and
 * checks the rows, ticks, selection and cell editor that result. A rig builds the window with a
 * filled list and a second field, and its helpers act on the list or turn its state into short
 * strings to compare. Many tests are parameterised by a case struct that holds the action and the
 * expected state. The rig's key helpers send to the widget with the focus, so tests that use them
 * first assert that the window is active.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vimo/ui/edit_check_list.h"

namespace vimo::ui {
namespace {

// A list shaped like the enumerated list ("Index" fixed, "Enum Label" any character, "Enum
// Value" hexadecimal) in a window with a second field to take the focus. Rows 0..3 show
// "k", "Lk", "0xk"; rows 0 and 2 are ticked.
struct ListRig {
    // Declared first because the two widgets below take it as their parent in their initialisers.
    // The page deletes them with itself, so the raw pointers need no delete.
    QWidget page;
    EditCheckList* list = new EditCheckList(&page);
    FilteredEdit* other = new FilteredEdit(1, &page);
    bool active = false;

    explicit ListRig(int rows = 4) {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(list);
        layout->addWidget(other);
        list->AddColumn("Index", 45, std::nullopt);
        list->AddColumn("Enum Label", 120, FilterMode::kAny);
        list->AddColumn("Enum Value", 90, FilterMode::kHex);
        for (int k = 0; k < rows; ++k) {
            const QString n = QString::number(k);
            // The last two arguments say whether the row has a box and whether it is ticked, so
            // four rows read "1010".
            list->AppendRow({n, "L" + n, "0x" + n}, true, k % 2 == 0);
        }
        page.resize(400, 300);
        page.show();
        page.activateWindow();
        // The desktop may refuse to activate the window. The result is kept so that a test can
        // stop there instead of sending keys without a focus.
        active = QTest::qWaitForWindowActive(&page);
    }

    QTreeWidget* Tree() const {
        return qobject_cast<QTreeWidget*>(list->ListViewport()->parentWidget());
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list->ListViewport(), Qt::LeftButton, modifiers,
                          list->CellRect(row, column).center());
    }
    void ClickBox(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list->ListViewport(), Qt::LeftButton, modifiers,
                          list->CheckBoxRect(row).center());
    }
    // The first row selected alone, the others added with Ctrl on their fixed cells.
    void Select(const std::vector<int>& rows) {
        // Column 0 has no editor, so a Ctrl+click there changes only the selection. The last row
        // given ends up with the selection mark, and an empty vector selects nothing.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (k == 0) {
                list->SelectRow(rows[k]);
            } else {
                Click(rows[k], 0, Qt::ControlModifier);
            }
        }
    }
    // Keys go where the user's go: to the widget with the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // focusWidget() is null while no window of the application is active. Once a cell editor
        // is open and focused, the keys reach it and not the list.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    // "1" ticked, "0" not, "-" no box, per row.
    std::string Checks() const {
        std::string marks;
        for (int row = 0; row < list->RowCount(); ++row) {
            // The box is asked for first, because IsChecked() alone could not tell an unticked row
            // from one without a box.
            marks += !list->HasCheck(row) ? '-' : list->IsChecked(row) ? '1' : '0';
        }
        return marks;
    }
    std::string Column(int column) const {
        std::string texts;
        for (int row = 0; row < list->RowCount(); ++row) {
            texts += (row > 0 ? "," : "") + list->Text(row, column).toStdString();
        }
        return texts;
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < list->RowCount(); ++row) {
            if (list->IsRowSelected(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // Whether the editor is open over the cell, one pixel narrower at each side.
    bool EditsAt(int row, int column) const {
        // Without an editor the pointer is null, so that is tested before the rest. For a cell 120
        // wide the editor must be 118 wide and start one pixel further right.
        const FilteredEdit* editor = list->CellEditor();
        return editor != nullptr && editor->isVisible() &&
               editor->geometry() == list->CellRect(row, column).adjusted(1, 0, -1, 0);
    }
};

struct BoxClickCase {
    const char* name;
    std::vector<int> selected;
    int clicked;
    bool ctrl;
    const char* checks;  // after the click, from "1010"
    int notices;
};

class EditCheckListBoxClick : public testing::TestWithParam<BoxClickCase> {};

TEST_P(EditCheckListBoxClick, TogglesTheBoxAndWithoutCtrlGivesTheSelectedRowsItsNewState) {
    const BoxClickCase& c = GetParam();
    ListRig rig;
    rig.Select(c.selected);
    QSignalSpy changed(rig.list, &EditCheckList::ItemCheckChanged);

    rig.ClickBox(c.clicked, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);

    EXPECT_EQ(rig.Checks(), c.checks);
    EXPECT_EQ(changed.count(), c.notices);
    EXPECT_EQ(rig.SelectedRows(), c.selected) << "a click on a box leaves the selection";
    QTest::mouseDClick(rig.list->ListViewport(), Qt::LeftButton,
                       c.ctrl ? Qt::ControlModifier : Qt::NoModifier,
                       rig.list->CheckBoxRect(c.clicked).center());
    EXPECT_EQ(rig.Checks(), c.checks) << "a double click's own event: its presses toggle";
}

// In "TicksSelected" row 1 is ticked and passes its state to rows 2 and 3. Row 2 was ticked
// already, so there are 2 notices and not 3. "OutsideTheSelection" shows that the clicked row need
// not be selected itself to pass its state on. "ClearsSelected" sends one notice, as rows 1 and 3
// had no tick to lose.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCheckListBoxClick,
    testing::Values(BoxClickCase{"TicksSelected", {1, 2, 3}, 1, false, "1111", 2},
                    BoxClickCase{"ClearsSelected", {0, 1, 3}, 0, false, "0010", 1},
                    BoxClickCase{"CtrlOnlyItsOwn", {1, 2, 3}, 1, true, "1110", 1},
                    BoxClickCase{"OutsideTheSelection", {2, 3}, 1, false, "1111", 2},
                    BoxClickCase{"NothingSelected", {}, 3, false, "1011", 1}),
    [](const testing::TestParamInfo<BoxClickCase>& info) { return info.param.name; });

struct SpaceCase {
    const char* name;
    std::vector<int> selected;  // the last one is the current row
    bool deselectCurrent;       // Ctrl+click the current row again
    bool ctrl;
    const char* checks;
};

class EditCheckListSpace : public testing::TestWithParam<SpaceCase> {};

TEST_P(EditCheckListSpace, OnTheCurrentSelectedRowTogglesLikeAClickOnItsBox) {
    const SpaceCase& c = GetParam();
    ListRig rig;
    ASSERT_TRUE(rig.active);
    rig.list->setFocus();
    rig.Select(c.selected);
    if (c.deselectCurrent) {
        // Ctrl+click takes the row out of the selection but leaves it current, so the case can
        // tell a current row from a selected one.
        rig.Click(c.selected.back(), 0, Qt::ControlModifier);
    }
    ASSERT_EQ(rig.list->CurrentRow(), c.selected.back());

    rig.Key(Qt::Key_Space, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);

    EXPECT_EQ(rig.Checks(), c.checks);
}

// With rows 1 and 3 selected, Space ticks the current row 3 and gives row 1 the same state, so
// "1010" becomes "1111". With Ctrl, or with row 3 current but no longer selected, the ticks stay
// as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCheckListSpace,
    testing::Values(SpaceCase{"CarriesToSelected", {1, 3}, false, false, "1111"},
                    SpaceCase{"CtrlSelectsInstead", {1, 3}, false, true, "1010"},
                    SpaceCase{"CurrentNotSelected", {1, 3}, true, false, "1010"}),
    [](const testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

TEST(EditCheckList, ARowWithoutABoxIsNeverTickedNorTakesASelectedRowsState) {
    ListRig rig;
    // Added with the tick flag set but without a box: the flag has no effect, nor has the later
    // SetChecked().
    const int disabled = rig.list->AppendRow({"4", "* CONTROL DISABLED", "0x4"}, false, true);
    EXPECT_FALSE(rig.list->HasCheck(disabled));
    EXPECT_TRUE(rig.list->CheckBoxRect(disabled).isEmpty());
    rig.list->SetChecked(disabled, true);
    EXPECT_EQ(rig.Checks(), "1010-");

    // Where its box would be, a click only selects the row.
    rig.Select({1});
    // The row without a box has an empty rectangle, so the x comes from row 1's box and the y from
    // the row itself. Ctrl keeps row 1 selected.
    const QRect box = rig.list->CheckBoxRect(1);
    QTest::mouseClick(rig.list->ListViewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(box.center().x(), rig.list->CellRect(disabled, 0).center().y()));
    EXPECT_EQ(rig.SelectedRows(), (std::vector<int>{1, disabled}));
    EXPECT_EQ(rig.Checks(), "1010-");

    QSignalSpy changed(rig.list, &EditCheckList::ItemCheckChanged);
    // Both selected rows are due row 1's new state, but the one without a box is passed over, so
    // one change is reported.
    rig.ClickBox(1);
    EXPECT_EQ(rig.Checks(), "1110-");
    EXPECT_EQ(changed.count(), 1);
}

struct DeleteCase {
    const char* name;
    std::vector<int> selected;  // the last one becomes the selection mark
    const char* rows;           // the index column after Delete
    int selectedAfter;          // -1: nothing selected
    int notices;
};

class EditCheckListDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(EditCheckListDelete, RemovesTheRowAtTheSelectionMarkAndSelectsTheOneBefore) {
    const DeleteCase& c = GetParam();
    ListRig rig;
    ASSERT_TRUE(rig.active);
    rig.list->setFocus();
    rig.Select(c.selected);
    QSignalSpy removed(rig.list, &EditCheckList::RowsRemoved);

    rig.Key(Qt::Key_Delete);

    EXPECT_EQ(rig.Column(0), c.rows);
    const std::vector<int> selected =
        c.selectedAfter < 0 ? std::vector<int>{} : std::vector<int>{c.selectedAfter};
    EXPECT_EQ(rig.SelectedRows(), selected);
    EXPECT_EQ(rig.list->SelectionMark(), c.selectedAfter);
    EXPECT_EQ(removed.count(), c.notices);
}

// The row selected afterwards is counted in the new numbering. Deleting row 2 selects row 1;
// deleting row 0 leaves no row before it, so the new row 0 is selected. With rows 0 and 3 selected
// only row 3 goes, because the mark is on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCheckListDelete,
    testing::Values(DeleteCase{"MiddleRow", {2}, "0,1,3", 1, 1},
                    DeleteCase{"FirstRowSelectsTheNewFirst", {0}, "1,2,3", 0, 1},
                    DeleteCase{"TheRowLastSelected", {0, 3}, "0,1,2", 2, 1},
                    DeleteCase{"NoMarkNoRemoval", {}, "0,1,2,3", -1, 0}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

struct RemoveCase {
    const char* name;
    int command;
    const char* rows;  // from "0,1,2,3" ticked 1010, and "4" without a box
};

class EditCheckListRemoveMenu : public testing::TestWithParam<RemoveCase> {};

TEST_P(EditCheckListRemoveMenu, RemovesTheTickedOrUntickedRowsNotTheHighlightedOnes) {
    const RemoveCase& c = GetParam();
    ListRig rig;
    rig.list->AppendRow({"4", "* CONTROL DISABLED", "0x4"}, false, false);
    // Rows 1 and 2 are highlighted while 0 and 2 are ticked, so the two meanings of "selected"
    // give different results: removing the highlighted rows would leave "0,3,4" and not "1,3,4".
    rig.Select({1, 2});
    QSignalSpy removed(rig.list, &EditCheckList::RowsRemoved);
    std::vector<std::pair<std::string, int>> items;
    QObject::connect(rig.list, &EditCheckList::RemoveMenuOpened, rig.list, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            items.emplace_back(action->text().toStdString(), action->data().toInt());
        }
        // The timer fires when an event loop runs again, after this slot has returned. Nothing
        // below waits for events, so the choice has to fall while the menu itself is running. The
        // menu pointer is captured by value because the slot's parameter is gone by then.
        QTimer::singleShot(0, menu, [menu, command = c.command] {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == command) {
                    action->trigger();
                }
            }
            // Closes the menu even if no action carried the command, so that it does not stay open
            // and hold up the test.
            menu->close();
        });
    });

    const QPoint at = rig.list->CellRect(1, 1).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                            rig.list->ListViewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(rig.list->ListViewport(), &click);

    const std::vector<std::pair<std::string, int>> menu{{"Remove All Items", 16402},
                                                        {"Remove Selected Items", 16401},
                                                        {"Remove Unselected Items", 16400}};
    EXPECT_EQ(items, menu);
    EXPECT_EQ(rig.Column(0), c.rows);
    // One signal for the whole command, not one for each removed row.
    EXPECT_EQ(removed.count(), 1);
}

// A row without a box counts as neither ticked nor unticked: "4" stays after both of those
// commands and goes only with "Remove All Items".
INSTANTIATE_TEST_SUITE_P(Cases, EditCheckListRemoveMenu,
                         testing::Values(RemoveCase{"All", 16402, ""},
                                         RemoveCase{"Selected", 16401, "1,3,4"},
                                         RemoveCase{"Unselected", 16400, "0,2,4"}),
                         [](const testing::TestParamInfo<RemoveCase>& info) {
                             return info.param.name;
                         });

TEST(EditCheckList, AClickOnAnEditableCellOpensItsEditorOverTheCellWithTheTextSelected) {
    ListRig rig;
    ASSERT_TRUE(rig.active);

    rig.Click(1, 1);
    ASSERT_TRUE(rig.EditsAt(1, 1));
    const FilteredEdit* editor = rig.list->CellEditor();
    EXPECT_TRUE(editor->hasFrame());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "L1");
    // With the whole text selected, the first key typed replaces it. The tests that type into a
    // cell rely on this.
    EXPECT_EQ(editor->selectedText(), "L1");
    EXPECT_EQ(editor->Mode(), FilterMode::kAny);
    EXPECT_EQ(rig.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(rig.list->SelectionMark(), 1);

    rig.Click(2, 2);
    ASSERT_TRUE(rig.EditsAt(2, 2));
    EXPECT_EQ(rig.list->CellEditor()->Mode(), FilterMode::kHex);
    EXPECT_EQ(rig.list->CellEditor()->selectedText(), "0x2");

    rig.Click(3, 0);
    EXPECT_EQ(rig.list->CellEditor(), nullptr) << "the index column is not editable";
    // This cell is editable, so it is Ctrl that keeps the editor shut. Row 3 is still selected
    // from the click before, and row 0 joins it.
    rig.Click(0, 1, Qt::ControlModifier);
    EXPECT_EQ(rig.list->CellEditor(), nullptr) << "Ctrl+click selects";
    EXPECT_EQ(rig.SelectedRows(), (std::vector<int>{0, 3}));
}

TEST(EditCheckList, EnterStoresTheTextAndMovesTheEditorToTheNextEditableCell) {
    ListRig rig;
    ASSERT_TRUE(rig.active);
    QSignalSpy edited(rig.list, &EditCheckList::RowTextEdited);

    rig.Click(2, 1);
    rig.Type("Two");
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.list->Text(2, 1), "Two");
    ASSERT_TRUE(rig.EditsAt(2, 2));
    EXPECT_EQ(rig.list->CellEditor()->selectedText(), "0x2");
    // The text is stored as typed, with no "0x" put in front. Key_Return and Key_Enter are the
    // main and the keypad key and must act alike.
    rig.Type("1f");
    rig.Key(Qt::Key_Enter);
    EXPECT_EQ(rig.list->Text(2, 2), "1f");
    ASSERT_TRUE(rig.EditsAt(3, 1)) << "past the row's last cell: the next row's first";
    EXPECT_EQ(rig.SelectedRows(), std::vector<int>{3});
    rig.Key(Qt::Key_Return);
    ASSERT_TRUE(rig.EditsAt(3, 2));
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.list->CellEditor(), nullptr) << "after the last cell";
    EXPECT_EQ(rig.list->Text(3, 2), "0x3");

    ASSERT_EQ(edited.count(), 2) << "unchanged cells are not reported";
    EXPECT_EQ(edited.at(0), (QList<QVariant>{2, 1, "Two"}));
    EXPECT_EQ(edited.at(1), (QList<QVariant>{2, 2, "1f"}));
}

struct CloseKeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* stored;  // cell (1, 1) afterwards
    int row, column;     // the current cell afterwards
};

class EditCheckListCloseKey : public testing::TestWithParam<CloseKeyCase> {};

TEST_P(EditCheckListCloseKey, TabStoresAndMovesOnEscapeDropsTheTextEnterReopens) {
    const CloseKeyCase& c = GetParam();
    ListRig rig;
    ASSERT_TRUE(rig.active);
    rig.Click(1, 1);
    rig.Type("New");

    rig.Key(c.key, c.modifiers);

    EXPECT_EQ(rig.list->CellEditor(), nullptr);
    EXPECT_EQ(rig.list->Text(1, 1), c.stored);
    EXPECT_EQ(rig.list->CurrentRow(), c.row);
    EXPECT_EQ(rig.list->CurrentColumn(), c.column);
    EXPECT_FALSE(rig.other->hasFocus()) << "the focus stays in the list";
    // With the editor closed, Return goes to the list and opens the current cell.
    rig.Key(Qt::Key_Return);
    EXPECT_TRUE(rig.EditsAt(c.row, c.column));
}

// Going back from (1, 1) skips the fixed index column and lands on (0, 2), the last cell of the
// row above. Shift+Tab is tried in two forms because Qt can deliver it as a key of its own,
// Key_Backtab.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCheckListCloseKey,
    testing::Values(CloseKeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, "New", 1, 2},
                    CloseKeyCase{"ShiftTab", Qt::Key_Tab, Qt::ShiftModifier, "New", 0, 2},
                    CloseKeyCase{"Backtab", Qt::Key_Backtab, Qt::NoModifier, "New", 0, 2},
                    CloseKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, "L1", 1, 1}),
    [](const testing::TestParamInfo<CloseKeyCase>& info) { return info.param.name; });

TEST(EditCheckList, LosingTheFocusStoresTheTextAndClosesTheEditor) {
    ListRig rig;
    ASSERT_TRUE(rig.active);
    QSignalSpy edited(rig.list, &EditCheckList::RowTextEdited);
    rig.Click(1, 2);
    rig.Type("0x7F");
    // The editor's own context menu takes the focus while it runs: the edit goes on.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(rig.list->CellEditor(), &toMenu);
    ASSERT_TRUE(rig.EditsAt(1, 2));

    rig.other->setFocus();

    EXPECT_EQ(rig.list->CellEditor(), nullptr);
    EXPECT_EQ(rig.list->Text(1, 2), "0x7F");
    EXPECT_EQ(edited.count(), 1);
}

struct MoveCase {
    const char* name;
    std::function<void(ListRig&)> move;
    int storedRow;  // where the edited row is afterwards, -1: gone
    bool closes;
};

class EditCheckListRepaint : public testing::TestWithParam<MoveCase> {};

TEST_P(EditCheckListRepaint, ThatFindsTheCellMovedStoresTheTextAndClosesTheEditor) {
    const MoveCase& c = GetParam();
    // Forty rows do not fit in a window 300 high, so the scroll bar has room to move to 3.
    ListRig rig(40);
    ASSERT_TRUE(rig.active);
    QSignalSpy edited(rig.list, &EditCheckList::RowTextEdited);
    rig.Click(1, 1);
    rig.Type("Moved");

    c.move(rig);
    // repaint() paints at once, while update() would wait for the event loop, and the checks below
    // need the painting done.
    rig.list->ListViewport()->repaint();

    EXPECT_EQ(rig.list->CellEditor() == nullptr, c.closes);
    if (c.storedRow >= 0) {
        // Read at the row's new number, since the text belongs to the row and not to the place
        // where it was typed. While the editor stays open nothing is stored yet, so the list still
        // has "L1".
        EXPECT_EQ(rig.list->Text(c.storedRow, 1), c.closes ? "Moved" : "L1");
    }
    // If the edited row itself is gone, the editor closes but there is no cell to store into, so
    // no edit is reported.
    EXPECT_EQ(edited.count(), c.closes && c.storedRow >= 0 ? 1 : 0);
}

// The edited row starts as 1: removing row 0 makes it 0, and inserting at 0 makes it 2. Widening
// column 0 moves the cell sideways within the same row. Resizing the page leaves the cell in
// place, so the editor stays open.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCheckListRepaint,
    testing::Values(
        MoveCase{"ColumnResized", [](ListRig& r) { r.Tree()->header()->resizeSection(0, 80); }, 1,
                 true},
        MoveCase{"Scrolled", [](ListRig& r) { r.Tree()->verticalScrollBar()->setValue(3); }, 1,
                 true},
        MoveCase{"RowRemovedAbove", [](ListRig& r) { r.list->RemoveRow(0); }, 0, true},
        MoveCase{"RowInsertedAbove", [](ListRig& r) { r.list->InsertRow(0, {"new"}, true, false); },
                 2, true},
        MoveCase{"ItsRowRemoved", [](ListRig& r) { r.list->RemoveRow(1); }, -1, true},
        MoveCase{"NothingMoved", [](ListRig& r) { r.page.resize(500, 320); }, 1, false}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

struct FilterCase {
    int column;
    const char* typed;
    const char* stored;
};

TEST(EditCheckList, EachColumnsEditorTakesOnlyItsCharacters) {
    QWidget page;
    auto* list = new EditCheckList(&page);
    (new QVBoxLayout(&page))->addWidget(list);
    list->AddColumn("Digits", 60, FilterMode::kDigits);
    list->AddColumn("Hex", 60, FilterMode::kHex);
    list->AddColumn("Point", 60, FilterMode::kDigitsPoint);
    list->AddColumn("Any", 90, FilterMode::kAny);
    list->AddColumn("Fixed", 60, std::nullopt);
    page.resize(400, 200);
    page.show();
    // Typing replaces "old", and refused characters are dropped one by one: "-12a.3x" leaves "123"
    // among digits, and "-0.5e1" leaves "0.51" where a point is allowed. The hexadecimal mode also
    // takes "x", "X" and the minus sign, so "0x7fFg-Z." becomes "0x7fF-".
    const FilterCase cases[] = {
        {0, "-12a.3x", "123"}, {1, "0x7fFg-Z.", "0x7fF-"},        {1, "XABCDEF", "XABCDEF"},
        {2, "-0.5e1", "0.51"}, {3, "Mode A -1.x", "Mode A -1.x"}, {4, "12", "old"},
    };
    for (const FilterCase& c : cases) {
        list->Clear();
        list->AppendRow({"old", "old", "old", "old", "old"}, true, false);
        QTest::mouseClick(list->ListViewport(), Qt::LeftButton, Qt::NoModifier,
                          list->CellRect(0, c.column).center());
        FilteredEdit* editor = list->CellEditor();
        // The fixed column opens no editor, so nothing is typed and its cell keeps "old".
        if (editor != nullptr) {
            QTest::keyClicks(editor, c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        EXPECT_EQ(list->Text(0, c.column).toStdString(), c.stored) << c.typed;
    }
}

TEST(EditCheckList, RowsKeepTheirTextsBoxesAndRecordsWhereverTheyAreInserted) {
    EditCheckList list;
    list.AddColumn("Control ID", 100, std::nullopt);
    list.AddColumn("Symbol Name", 100, FilterMode::kAny);
    QSignalSpy changed(&list, &EditCheckList::ItemCheckChanged);
    EXPECT_EQ(list.AppendRow({"b", "B", "dropped"}, true, true), 0);
    EXPECT_EQ(list.InsertRow(0, {"a"}, false, false), 0);
    // A position outside the list is moved to the nearest end: -3 inserts at 0, and 99 becomes 3,
    // the number of rows at that time.
    EXPECT_EQ(list.InsertRow(-3, {"first"}, true, false), 0);
    EXPECT_EQ(list.InsertRow(99, {"last"}, true, false), 3);
    // Row 2 is "b" here. Inserting "mid" at 1 makes the order first, mid, a, b, last, so the
    // record must then be found at row 3.
    list.SetUserData(2, std::vector<int>{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(list.InsertRow(1, {"mid"}, true, false), 1);

    ASSERT_EQ(list.RowCount(), 5);
    EXPECT_EQ(list.Text(3, 0), "b");
    EXPECT_EQ(list.Text(3, 1), "B");
    EXPECT_EQ(list.Text(3, 2), "") << "beyond the columns";
    EXPECT_EQ(list.Text(2, 1), "") << "a missing text";
    EXPECT_TRUE(list.IsChecked(3));
    EXPECT_FALSE(list.HasCheck(2));
    ASSERT_TRUE(list.UserData(3).has_value());
    EXPECT_EQ(std::any_cast<std::vector<int>>(list.UserData(3)),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(list.UserData(0).has_value());
    // Asking for a row that does not exist is allowed: it has no record, no tick and an empty
    // text.
    EXPECT_FALSE(list.UserData(9).has_value());
    EXPECT_FALSE(list.IsChecked(9));
    EXPECT_EQ(list.Text(9, 0), "");

    list.SetChecked(3, false);
    list.SetText(3, 1, "Renamed");
    EXPECT_EQ(list.Text(3, 1), "Renamed");
    EXPECT_FALSE(list.IsChecked(3));
    EXPECT_EQ(changed.count(), 0) << "the program's own changes are not reported";

    list.SelectRow(3);
    EXPECT_EQ(list.SelectionMark(), 3);
    // The mark is a row number, so removing a row above it must lower it, here from 3 to 2.
    list.RemoveRow(0);
    EXPECT_EQ(list.SelectionMark(), 2) << "the mark stays with its row";
    EXPECT_EQ(list.Text(2, 0), "b");
    // The mark must go with the rows, or it would name a row that is no longer there.
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectionMark(), -1);
}

}  // namespace
}  // namespace vimo::ui
