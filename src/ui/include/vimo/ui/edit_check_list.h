#pragma once

#include <QPersistentModelIndex>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <any>
#include <optional>
#include <vector>

#include "vimo/ui/filtered_edit.h"

class QItemSelection;
class QMenu;

namespace vimo::ui {

// A list of rows under column headers, each row with an optional check box (in the first
// column), one text per column and a hidden user record, whose cells are edited in place with
// each column's character filter. Built on a flat QTreeWidget: a list of whole rows under a
// header, which is what this control is, without a table's grid, row header and cell selection.
//
// The user's rules:
// - A click on a row's check box toggles it; without Ctrl every other selected row (that has a
//   box) takes the same new state. The click leaves the selection as it is. Space on the
//   current row, when it is selected, does the same (Ctrl+Space selects, as in any list).
// - Delete removes the row at the selection mark and selects the row before it (the new first
//   row when the first one went).
// - The right button opens the menu "Remove All Items", "Remove Selected Items", "Remove
//   Unselected Items" (its actions' data: kRemoveAllItems, kRemoveSelectedItems,
//   kRemoveUnselectedItems). Selected are the ticked rows, unselected the rows with a box that
//   is not ticked; rows without a box go only with all.
// - A click without Ctrl or Shift on an editable cell selects its row and opens a bordered
//   edit over the cell (one pixel narrower at the left and right), holding its text wholly
//   selected and taking only the column's characters. Enter stores the text and moves the
//   editor to the next editable cell (past the row's last one, the next row's first one; after
//   the last row it closes). Tab stores the text, closes the editor and makes the next editable
//   cell the current one (Shift+Tab the previous one), where Enter on the list opens it again;
//   nothing typed is lost. Escape closes without storing. Losing the focus (to anything but
//   the editor's own menu) stores and closes, and so does a repaint that finds the cell moved
//   (scrolled, a column resized, rows inserted or removed above it); a cell whose row is gone
//   closes without storing.
//
// Rows and columns are counted from 0; a row or column out of range is ignored by the setters
// and gives an empty or false answer. Signals report the user's changes only, never the
// program's own calls. GUI thread only; the rows' user records are owned by the rows.
class EditCheckList : public QWidget {
    Q_OBJECT

  public:
    // Ids of the remove menu's items.
    static constexpr int kRemoveUnselectedItems = 16400;
    static constexpr int kRemoveSelectedItems = 16401;
    static constexpr int kRemoveAllItems = 16402;

    explicit EditCheckList(QWidget* parent = nullptr);
    ~EditCheckList() override;

    // Appends a column widthPx pixels wide whose cells take filter's characters; std::nullopt:
    // the column is not editable. Columns are added before the rows.
    void AddColumn(const QString& title, int widthPx, std::optional<FilterMode> filter);
    int ColumnCount() const;

    // Inserts a row before row at (below 0: first; RowCount() or beyond: last), its texts one per
    // column from the first (missing ones empty, extra ones dropped), with a check box in the
    // state checked when hasCheck. Returns the new row's number.
    int InsertRow(int at, const QStringList& texts, bool hasCheck, bool checked);
    int AppendRow(const QStringList& texts, bool hasCheck, bool checked);
    int RowCount() const;

    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    bool HasCheck(int row) const;
    // False for a row without a box.
    bool IsChecked(int row) const;
    // Ignored by a row without a box.
    void SetChecked(int row, bool checked);
    // The row's record as last set (empty when never set or out of range).
    const std::any& UserData(int row) const;
    void SetUserData(int row, std::any data);

    // The row last selected, −1 when there is none (or it was removed).
    int SelectionMark() const;
    // Makes row the only selected row, the current one and the selection mark.
    void SelectRow(int row);
    bool IsRowSelected(int row) const;
    void RemoveRow(int row);
    void Clear();

    // Where the user meets the list: the cells' widget, a cell's and a check box's rectangle in
    // its coordinates (empty when out of range or without a box), and the open cell editor
    // (null while none is open).
    QWidget* ListViewport() const;
    QRect CellRect(int row, int column) const;
    QRect CheckBoxRect(int row) const;
    FilteredEdit* CellEditor() const;
    // The current cell (row −1 when none), where Enter opens the editor.
    int CurrentRow() const;
    int CurrentColumn() const;

  signals:
    // A box the user ticked or cleared (one signal per row that changed).
    void ItemCheckChanged(int row, bool checked);
    // A cell's text the user changed through the editor.
    void RowTextEdited(int row, int column, const QString& text);
    // The user removed rows (Delete or the menu).
    void RowsRemoved();
    // Just before the remove menu runs, so a test can choose an item and close it.
    void RemoveMenuOpened(QMenu* menu);

  private:
    class Tree;
    class Editor;
    class Delegate;
    class Row;

    struct Column {
        std::optional<FilterMode> filter;
    };

    Row* RowAt(int row) const;
    QModelIndex Cell(int row, int column) const;
    bool IsEditable(int column) const;
    QRect EditorRect(const QModelIndex& cell) const;
    // The next (step +1) or previous (−1) editable cell from row, column; invalid when none.
    QModelIndex StepCell(int row, int column, int step) const;
    void MakeCurrent(const QModelIndex& cell);

    // The user's actions, as the tree reports them; true when taken.
    bool OnLeftPress(const QPoint& at, Qt::KeyboardModifiers modifiers);
    bool OnKey(int key, Qt::KeyboardModifiers modifiers);
    void OnEditorKey(int key);
    void OnEditorFocusLost();
    void ShowRemoveMenu(const QPoint& at);
    void RemoveRows(int command);

    void ToggleCheck(int row, bool carryToSelected);
    void SetCheckedByUser(int row, bool checked);
    void OpenEditor(const QModelIndex& cell);
    void CloseEditor(bool store);
    void StoreText(const QModelIndex& cell, const QString& text);
    void OnSelectionChanged(const QItemSelection& selected);
    // At a repaint: stores and closes the editor when its cell moved, closes it when the cell's
    // row is gone.
    void CheckEditorCell();

    Tree* tree_;
    Delegate* delegate_;
    Editor* editor_;
    std::vector<Column> columns_;
    QPersistentModelIndex mark_;
    QPersistentModelIndex editCell_;
    QRect editRect_;
    bool editing_ = false;
};

}  // namespace vimo::ui
