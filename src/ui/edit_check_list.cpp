/*
 * Shows rows with optional check boxes in a tree widget and edits their texts in place through one
 * line edit, reused for whichever cell is open. The tree offers presses and keys to the list
 * first; a handler that returns true has done the whole job, false leaves the event to Qt.
 * OpenEditor and CloseEditor bracket an edit by way of editing_ and editCell_, while mark_
 * remembers the row the user last went to. What the user changes is reported by signals; the plain
 * setters stay silent.
 */
#include "vimo/ui/edit_check_list.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kRemoveAllItems = 69450;
constexpr int kRemoveSelectedItems = 69451;
constexpr int kRemoveUnselectedItems = 69452;
}  // namespace text

}  // namespace

// A row owns its user record; whether it has a box is kept apart from its check state, which
// is the box's drawing.
class EditCheckList::Row final : public QTreeWidgetItem {
  public:
    Row() : QTreeWidgetItem(QTreeWidgetItem::UserType) {
        // Not user-checkable: the list toggles the boxes itself, so a click carries over.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    bool hasCheck = false;
    std::any user;
};

// Tells where the style draws a cell's check box, as the delegate's own click handling asks.
class EditCheckList::Delegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option comes by value because initStyleOption writes the cell's data into it. The caller
    // sets option.rect beforehand, as the box is placed within it.
    QRect CheckRect(QStyleOptionViewItem option, const QModelIndex& index,
                    const QWidget* widget) const {
        initStyleOption(&option, index);
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
    }
};

// The list itself: hands the user's presses, keys, menu requests and repaints to its owner
// before its own handling.
class EditCheckList::Tree final : public QTreeWidget {
  public:
    explicit Tree(EditCheckList& owner) : QTreeWidget(&owner), owner_(owner) {}

    QStyleOptionViewItem ViewOption() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton &&
            owner_.OnLeftPress(event->position().toPoint(), event->modifiers())) {
            event->accept();
            return;
        }
        QTreeWidget::mousePressEvent(event);
    }

    // A double click's two presses came before it and did all there is to do; Qt's own handling
    // would take a press the list took as one more.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QTreeWidget::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (owner_.OnKey(event->key(), event->modifiers())) {
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        owner_.ShowRemoveMenu(event->globalPos());
        event->accept();
    }

    // Scrolling, a column resize or a removed row brings a repaint, so this is where an open
    // editor is found to no longer match its cell.
    void paintEvent(QPaintEvent* event) override {
        owner_.CheckEditorCell();
        QTreeWidget::paintEvent(event);
    }

  private:
    EditCheckList& owner_;
};

// The in-place cell editor: Escape and the loss of the focus go to the list, and after Tab the
// list, not the editor, decides where the focus goes.
class EditCheckList::Editor final : public FilteredEdit {
  public:
    Editor(EditCheckList& owner, QWidget* parent) : FilteredEdit(0, parent), owner_(owner) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            owner_.CloseEditor(false);
            event->accept();
            return;
        }
        FilteredEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        FilteredEdit::focusOutEvent(event);
        // The editor's own context menu takes the focus for a while; the edit goes on.
        if (event->reason() != Qt::PopupFocusReason) {
            owner_.OnEditorFocusLost();
        }
    }

    // Returning true without moving the focus tells Qt that the Tab is dealt with.
    // FilteredEdit::event calls this after reporting the key, when OnEditorKey has already closed
    // the editor and chosen the next cell.
    bool focusNextPrevChild(bool) override { return true; }

  private:
    EditCheckList& owner_;
};

EditCheckList::EditCheckList(QWidget* parent)
    : QWidget(parent), tree_(new Tree(*this)), delegate_(new Delegate(tree_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    setFocusProxy(tree_);

    tree_->setItemDelegate(delegate_);
    tree_->setColumnCount(0);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->header()->setStretchLastSection(false);
    // StepCell walks the columns by index, and fixed sections keep that the order seen on screen.
    tree_->header()->setSectionsMovable(false);

    editor_ = new Editor(*this, tree_->viewport());
    editor_->setFont(tree_->font());
    editor_->setFrame(true);
    editor_->hide();
    connect(editor_, &FilteredEdit::KeyReported, this, [this](int, int key) { OnEditorKey(key); });
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { OnSelectionChanged(selected); });
}

EditCheckList::~EditCheckList() {
    // The tree goes first, while the members its last notices reach are still alive.
    editing_ = false;
    // Tearing down the tree can still change the selection, and OnSelectionChanged would then
    // query a tree that is being destroyed.
    QObject::disconnect(tree_->selectionModel(), nullptr, this, nullptr);
    delete tree_;
}

// The column's place in columns_ is its index in the tree, so both must grow together: the third
// call gets index 2 and a column count of 3. A column without a filter cannot be edited.
void EditCheckList::AddColumn(const QString& title, int widthPx, std::optional<FilterMode> filter) {
    columns_.push_back(Column{filter});
    const int column = static_cast<int>(columns_.size()) - 1;
    tree_->setColumnCount(column + 1);
    tree_->headerItem()->setText(column, title);
    tree_->setColumnWidth(column, widthPx);
}

int EditCheckList::ColumnCount() const {
    return static_cast<int>(columns_.size());
}

// A position out of range is clamped, and the returned row is the one really used: with 3 rows, 9
// becomes 3 and -1 becomes 0. Surplus texts are dropped.
int EditCheckList::InsertRow(int at, const QStringList& texts, bool hasCheck, bool checked) {
    const int row = std::clamp(at, 0, RowCount());
    auto* item = new Row;
    for (int column = 0; column < ColumnCount() && column < texts.size(); ++column) {
        item->setText(column, texts[column]);
    }
    item->hasCheck = hasCheck;
    // An item whose check state was never set is drawn without a box, so a row without one must
    // not get a state, not even Unchecked.
    if (hasCheck) {
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    tree_->insertTopLevelItem(row, item);
    return row;
}

int EditCheckList::AppendRow(const QStringList& texts, bool hasCheck, bool checked) {
    return InsertRow(RowCount(), texts, hasCheck, checked);
}

int EditCheckList::RowCount() const {
    return tree_->topLevelItemCount();
}

QString EditCheckList::Text(int row, int column) const {
    const Row* item = RowAt(row);
    return item != nullptr && column >= 0 && column < ColumnCount() ? item->text(column)
                                                                    : QString();
}

void EditCheckList::SetText(int row, int column, const QString& text) {
    Row* item = RowAt(row);
    if (item != nullptr && column >= 0 && column < ColumnCount()) {
        item->setText(column, text);
    }
}

bool EditCheckList::HasCheck(int row) const {
    const Row* item = RowAt(row);
    return item != nullptr && item->hasCheck;
}

bool EditCheckList::IsChecked(int row) const {
    return HasCheck(row) && RowAt(row)->checkState(0) == Qt::Checked;
}

// Emits nothing, unlike SetCheckedByUser. A row without a box is left alone, since setting a state
// would make one appear.
void EditCheckList::SetChecked(int row, bool checked) {
    if (HasCheck(row)) {
        RowAt(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

const std::any& EditCheckList::UserData(int row) const {
    static const std::any kNone;
    const Row* item = RowAt(row);
    return item != nullptr ? item->user : kNone;
}

void EditCheckList::SetUserData(int row, std::any data) {
    if (Row* item = RowAt(row); item != nullptr) {
        item->user = std::move(data);
    }
}

int EditCheckList::SelectionMark() const {
    return mark_.isValid() ? mark_.row() : -1;
}

void EditCheckList::SelectRow(int row) {
    if (RowAt(row) != nullptr) {
        MakeCurrent(Cell(row, 0));
    }
}

bool EditCheckList::IsRowSelected(int row) const {
    return RowAt(row) != nullptr && tree_->selectionModel()->isRowSelected(row, QModelIndex());
}

// takeTopLevelItem hands the item over to the caller, so deleting it here frees the row with its
// user data. Sending RowsRemoved is left to the callers.
void EditCheckList::RemoveRow(int row) {
    if (RowAt(row) != nullptr) {
        delete tree_->takeTopLevelItem(row);
    }
}

// An editor still open finds its cell invalid at the next repaint and closes without storing.
void EditCheckList::Clear() {
    tree_->clear();
}

QWidget* EditCheckList::ListViewport() const {
    return tree_->viewport();
}

QRect EditCheckList::CellRect(int row, int column) const {
    const QModelIndex cell = Cell(row, column);
    return cell.isValid() ? tree_->visualRect(cell) : QRect();
}

QRect EditCheckList::CheckBoxRect(int row) const {
    if (!HasCheck(row)) {
        return {};
    }
    const QModelIndex cell = Cell(row, 0);
    QStyleOptionViewItem option = tree_->ViewOption();
    option.rect = tree_->visualRect(cell);
    return delegate_->CheckRect(option, cell, tree_);
}

FilteredEdit* EditCheckList::CellEditor() const {
    return editing_ ? editor_ : nullptr;
}

int EditCheckList::CurrentRow() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int EditCheckList::CurrentColumn() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

EditCheckList::Row* EditCheckList::RowAt(int row) const {
    // Every top-level item is a Row: InsertRow is the only way in.
    return row >= 0 && row < RowCount() ? static_cast<Row*>(tree_->topLevelItem(row)) : nullptr;
}

QModelIndex EditCheckList::Cell(int row, int column) const {
    return RowAt(row) != nullptr && column >= 0 && column < ColumnCount()
               ? tree_->model()->index(row, column)
               : QModelIndex();
}

bool EditCheckList::IsEditable(int column) const {
    return column >= 0 && column < ColumnCount() && columns_[column].filter.has_value();
}

// One pixel narrower on both sides: a cell at x 100 and 80 wide gives x 101 and width 78.
// CheckEditorCell compares against the same formula to notice a moved cell.
QRect EditCheckList::EditorRect(const QModelIndex& cell) const {
    return tree_->visualRect(cell).adjusted(1, 0, -1, 0);
}

// Finds the nearest editable cell in the direction of step, 1 or -1, without wrapping at the ends.
// With 3 columns of which only column 1 is editable, stepping on from row 0, column 1 tries k = 2,
// 3 and 4, and 4 is row 1, column 1. With no columns the bound is 0, so the loop never divides by
// it.
QModelIndex EditCheckList::StepCell(int row, int column, int step) const {
    const int columns = ColumnCount();
    // Cells in reading order; bounded by the number of cells after (or before) this one.
    for (int k = row * columns + column + step; k >= 0 && k < RowCount() * columns; k += step) {
        if (IsEditable(k % columns)) {
            return Cell(k / columns, k % columns);
        }
    }
    return {};
}

void EditCheckList::MakeCurrent(const QModelIndex& cell) {
    tree_->selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Set by hand because moving within a row that is already the sole selection changes no
    // selection, and OnSelectionChanged is not called.
    mark_ = Cell(cell.row(), 0);
}

// Returns true when the list has dealt with the press, which keeps Qt from changing the selection.
bool EditCheckList::OnLeftPress(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    const QModelIndex cell = tree_->indexAt(at);
    if (!cell.isValid()) {
        return false;
    }
    // The box is tested before the text because column 0 may be editable as well. A toggle leaves
    // the selection as it was, so one click can reach several selected rows.
    if (cell.column() == 0 && CheckBoxRect(cell.row()).contains(at)) {
        ToggleCheck(cell.row(), !(modifiers & Qt::ControlModifier));
        return true;
    }
    // With Ctrl or Shift held the press is left to Qt, which extends the selection even over an
    // editable cell.
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && IsEditable(cell.column())) {
        OpenEditor(cell);
        return true;
    }
    return false;
}

bool EditCheckList::OnKey(int key, Qt::KeyboardModifiers modifiers) {
    const int current = CurrentRow();
    switch (key) {
        case Qt::Key_Space:
            if (modifiers & Qt::ControlModifier || !IsRowSelected(current) || !HasCheck(current)) {
                return false;
            }
            ToggleCheck(current, true);
            return true;
        case Qt::Key_Delete: {
            // Only the marked row goes, however many are selected. Its number is read first, since
            // the removal can move the selection and mark_ with it.
            const int mark = SelectionMark();
            if (mark < 0) {
                return false;
            }
            RemoveRow(mark);
            // The row above takes over: after removing row 3, row 2 is selected, and after row 0
            // the new row 0. In an emptied list SelectRow does nothing.
            SelectRow(std::max(mark - 1, 0));
            emit RowsRemoved();
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!IsEditable(CurrentColumn())) {
                return false;
            }
            OpenEditor(tree_->currentIndex());
            return true;
        default:
            return false;
    }
}

// Enter stores the text and carries the open editor on to the next editable cell; Tab and Backtab
// store, close the editor and just make the neighbouring cell current.
void EditCheckList::OnEditorKey(int key) {
    if (!editing_) {
        return;
    }
    const int row = editCell_.row();
    const int column = editCell_.column();
    if (IsEnter(key)) {
        StoreText(editCell_, editor_->text());
        // Listeners to RowTextEdited run inside StoreText and may remove the row, so the cell is
        // tested again before stepping on from it.
        const QModelIndex next =
            editCell_.isValid() ? StepCell(editCell_.row(), editCell_.column(), 1) : QModelIndex();
        if (next.isValid()) {
            OpenEditor(next);
        } else {
            CloseEditor(false);
        }
        return;
    }
    CloseEditor(true);
    const QModelIndex next = StepCell(row, column, key == Qt::Key_Backtab ? -1 : 1);
    if (next.isValid()) {
        MakeCurrent(next);
    }
}

void EditCheckList::OnEditorFocusLost() {
    CloseEditor(true);
}

void EditCheckList::ShowRemoveMenu(const QPoint& at) {
    CloseEditor(true);
    QMenu menu(this);
    // The chosen item as its own signal reports it, also when it is triggered while the menu runs.
    int command = 0;
    const std::array<std::pair<int, int>, 3> items{{
        {text::kRemoveAllItems, kRemoveAllItems},
        {text::kRemoveSelectedItems, kRemoveSelectedItems},
        {text::kRemoveUnselectedItems, kRemoveUnselectedItems},
    }};
    for (const auto& [textId, id] : items) {
        QAction* action = menu.addAction(ui::Text(textId));
        action->setData(id);
        connect(action, &QAction::triggered, &menu, [&command, id = id] { command = id; });
    }
    emit RemoveMenuOpened(&menu);
    menu.exec(at);
    // Still 0 when the menu was dismissed, so no command id may be 0.
    if (command != 0) {
        RemoveRows(command);
    }
}

// Selected and unselected refer to the check boxes here, not to the highlighted rows. A row
// without a box goes only with the command for all items.
void EditCheckList::RemoveRows(int command) {
    bool removed = false;
    // From the last row up, so that a removal does not shift the rows still to be visited.
    for (int row = RowCount() - 1; row >= 0; --row) {
        const bool goes = command == kRemoveAllItems ||
                          (HasCheck(row) && IsChecked(row) == (command == kRemoveSelectedItems));
        if (goes) {
            RemoveRow(row);
            removed = true;
        }
    }
    if (removed) {
        emit RowsRemoved();
    }
}

// The other selected rows take this row's new state instead of flipping their own: if the clicked
// box becomes checked, a selected row already checked stays as it is without a signal, and an
// unchecked one follows with its own.
void EditCheckList::ToggleCheck(int row, bool carryToSelected) {
    const bool checked = !IsChecked(row);
    SetCheckedByUser(row, checked);
    if (!carryToSelected) {
        return;
    }
    for (int other = 0; other < RowCount(); ++other) {
        if (other != row && IsRowSelected(other) && HasCheck(other) &&
            IsChecked(other) != checked) {
            SetCheckedByUser(other, checked);
        }
    }
}

void EditCheckList::SetCheckedByUser(int row, bool checked) {
    SetChecked(row, checked);
    emit ItemCheckChanged(row, checked);
}

// The cell must be valid and its column editable, since the column's filter is read without a
// test. An editor already open is moved over without storing its text, which OnEditorKey has done
// by then.
void EditCheckList::OpenEditor(const QModelIndex& cell) {
    // Current first: making it current may scroll the cell into view.
    MakeCurrent(cell);
    editCell_ = cell;
    editRect_ = EditorRect(cell);
    editing_ = true;
    editor_->SetFilterMode(*columns_[cell.column()].filter);
    editor_->setText(cell.data().toString());
    editor_->setGeometry(editRect_);
    editor_->show();
    editor_->raise();
    editor_->selectAll();
    editor_->setFocus(Qt::OtherFocusReason);
}

void EditCheckList::CloseEditor(bool store) {
    if (!editing_) {
        return;
    }
    // Closed before the focus moves, so the editor's loss of the focus finds nothing to close.
    editing_ = false;
    const QPersistentModelIndex cell = editCell_;
    editCell_ = QPersistentModelIndex();
    const QString text = editor_->text();
    // If the focus has already gone elsewhere, it must stay where the user put it.
    if (editor_->hasFocus()) {
        tree_->setFocus(Qt::OtherFocusReason);
    }
    editor_->hide();
    // Last of all, so that listeners to RowTextEdited find the editor closed and hidden.
    if (store && cell.isValid()) {
        StoreText(cell, text);
    }
}

// An unchanged text raises no signal, so opening a cell and leaving it is not reported as an edit.
void EditCheckList::StoreText(const QModelIndex& cell, const QString& text) {
    if (!cell.isValid() || Text(cell.row(), cell.column()) == text) {
        return;
    }
    SetText(cell.row(), cell.column(), text);
    emit RowTextEdited(cell.row(), cell.column(), text);
}

void EditCheckList::OnSelectionChanged(const QItemSelection& selected) {
    if (selected.isEmpty()) {
        return;
    }
    // The row the user's click or key went to; a key moves the current row only after the
    // selection, so then the newly selected row is it.
    const QModelIndex current = tree_->currentIndex();
    // Pressing Down on row 2 reports row 3 as selected while row 2 is still current; row 2 is not
    // in selected, so the mark goes to row 3.
    const int row = current.isValid() && selected.contains(current)
                        ? current.row()
                        : selected.indexes().front().row();
    mark_ = Cell(row, 0);
}

void EditCheckList::CheckEditorCell() {
    if (!editing_) {
        return;
    }
    // The row is gone, so the typed text has nowhere to go; a cell that merely moved or changed
    // its size still gets it.
    if (!editCell_.isValid()) {
        CloseEditor(false);
    } else if (EditorRect(editCell_) != editRect_) {
        CloseEditor(true);
    }
}

}  // namespace vimo::ui
