/*
 * Helpers shared by the property pages: they turn model strings, lists and symbol trees into Qt
 * widgets without the change being reported as the user's.
 */
#include "vimo/ui/page_widgets.h"

#include <QSignalBlocker>

#include "vimo/support/strings.h"

namespace vimo::ui {

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Rebuilds the list from nothing, with signals blocked as clear and addItem move the current
// index. A selected value of -1 leaves no item chosen.
void ShowCombo(QComboBox& combo, const target::PageCombo& model) {
    const QSignalBlocker blocker(combo);
    combo.clear();
    for (const target::PageComboItem& item : model.items) {
        combo.addItem(QString::fromStdString(item.text), QVariant::fromValue(item.code));
    }
    combo.setCurrentIndex(model.selected);
    combo.setEnabled(model.enabled);
}

// An index without an item, such as -1, yields an invalid QVariant and so 0.
std::uint32_t ComboCode(const QComboBox& combo, int index) {
    return combo.itemData(index).toUInt();
}

// setText moves the cursor to the end, so equal text is left alone.
void ShowText(QLineEdit& edit, const std::string& text) {
    const QString shown = Q(text);
    if (edit.text() != shown) {
        edit.setText(shown);
    }
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QWidget* NextFocusable(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    // The chain is a ring; once round it is enough.
    for (QWidget* w = next; w != nullptr && w != widget; w = w->nextInFocusChain()) {
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) != 0) {
            return w;
        }
    }
    return nullptr;
}

SymbolTreeView::SymbolTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                // Filling, clearing and selecting from code change the current item too; showing_
                // tells these from the user's choice.
                if (!showing_ && current != nullptr) {
                    emit SymbolChosen(ModelItem(current));
                }
            });
}

target::SymbolTreeItem* SymbolTreeView::ModelItem(QTreeWidgetItem* item) const {
    const auto found = items_.find(item);
    return found == items_.end() ? nullptr : found->second;
}

void SymbolTreeView::AddChildren(QTreeWidgetItem* parent, const target::SymbolTreeItem& item) {
    for (const auto& child : item.Children()) {
        auto* shown = new QTreeWidgetItem(parent, {QString::fromStdString(child->Text())});
        items_[shown] = child.get();
        AddChildren(shown, *child);
    }
}

// Resetting the remembered first item and count makes the next ShowTree refill for any tree that
// isn't empty.
void SymbolTreeView::Forget() {
    showing_ = true;
    clear();
    items_.clear();
    firstShown_ = nullptr;
    countShown_ = 0;
    showing_ = false;
}

void SymbolTreeView::ShowTree(const target::SymbolTree& tree) {
    showing_ = true;
    const target::SymbolTreeItem* first = tree.Empty() ? nullptr : tree.TopItems().front().get();
    // An unchanged tree keeps its view items, and so what the user has expanded. Items_ is emptied
    // along with clear, which deletes the items it has as keys.
    if (first != firstShown_ || tree.Count() != countShown_) {
        clear();
        items_.clear();
        for (const auto& top : tree.TopItems()) {
            auto* shown = new QTreeWidgetItem(this, {QString::fromStdString(top->Text())});
            items_[shown] = top.get();
            AddChildren(shown, *top);
        }
        firstShown_ = first;
        countShown_ = tree.Count();
    }
    for (const auto& [shown, model] : items_) {
        if (model == tree.Selected()) {
            setCurrentItem(shown);
            scrollToItem(shown);
        }
    }
    showing_ = false;
}

}  // namespace vimo::ui
