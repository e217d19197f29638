#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTreeWidget>

#include <map>
#include <string>

#include "vimo/target/property_page.h"
#include "vimo/target/symbol_tree.h"

namespace vimo::ui {

// A string-table text as a QString.
QString Text(int id);
// UTF-8 text as a QString.
QString Q(const std::string& s);

// Shows a page combo's entries, selection and enable state (without signalling the change).
void ShowCombo(QComboBox& combo, const target::PageCombo& model);

// The code of the entry at index of a combo filled by ShowCombo.
std::uint32_t ComboCode(const QComboBox& combo, int index);

// Sets the edit's text only when it differs, so the user's cursor stays where it is.
void ShowText(QLineEdit& edit, const std::string& text);

// Whether a reported key is Return or the keypad's Enter.
bool IsEnter(int key);

// The control Tab would move to from widget: the next enabled, visible one that takes the focus
// by Tab (null when there is none).
QWidget* NextFocusable(QWidget* widget);

// A tree widget that mirrors a SymbolTree and reports the model item of the user's choice.
class SymbolTreeView : public QTreeWidget {
    Q_OBJECT

  public:
    explicit SymbolTreeView(QWidget* parent = nullptr);

    // Rebuilds the items from tree (when it changed) and selects its selected item.
    void ShowTree(const target::SymbolTree& tree);
    // Drops the items, so that the next ShowTree builds them again: for a tree filled anew,
    // whose items may sit where the old ones were.
    void Forget();
    target::SymbolTreeItem* ModelItem(QTreeWidgetItem* item) const;

  signals:
    void SymbolChosen(vimo::target::SymbolTreeItem* item);

  private:
    void AddChildren(QTreeWidgetItem* parent, const target::SymbolTreeItem& item);

    std::map<QTreeWidgetItem*, target::SymbolTreeItem*> items_;
    const target::SymbolTreeItem* firstShown_ = nullptr;
    std::size_t countShown_ = 0;
    bool showing_ = false;
};

}  // namespace vimo::ui
