#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The symbol tree of a property page as data: what the page's tree widget shows. The widget
// mirrors it after FillSymbolTree and reports the user's selection back with Select.
namespace vimo::target {

// One item: its text (a symbol name, a member name or an element text such as [3] or [1,2]),
// its item data (the host's type descriptor of what it shows) and its children. Owned by its
// parent; pointers stay valid until the tree is cleared.
class SymbolTreeItem {
  public:
    SymbolTreeItem(std::string text, std::uint32_t typeCode, SymbolTreeItem* parent)
        : text_(std::move(text)), typeCode_(typeCode), parent_(parent) {}
    SymbolTreeItem(const SymbolTreeItem&) = delete;
    SymbolTreeItem& operator=(const SymbolTreeItem&) = delete;

    const std::string& Text() const { return text_; }
    std::uint32_t TypeCode() const { return typeCode_; }
    // nullptr for a top-level item.
    SymbolTreeItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<SymbolTreeItem>>& Children() const { return children_; }
    bool Expanded() const { return expanded_; }

  private:
    friend class SymbolTree;

    std::string text_;
    std::uint32_t typeCode_;
    SymbolTreeItem* parent_;
    std::vector<std::unique_ptr<SymbolTreeItem>> children_;
    bool expanded_ = false;
};

// Items in insertion order under an invisible root, at most one selected. Not thread-safe: the
// page's thread.
class SymbolTree {
  public:
    SymbolTree() = default;
    SymbolTree(const SymbolTree&) = delete;
    SymbolTree& operator=(const SymbolTree&) = delete;

    // Appends an item below parent (nullptr: at the top level) and returns it.
    SymbolTreeItem* AddItem(SymbolTreeItem* parent, std::string text, std::uint32_t typeCode);
    void DeleteAllItems();

    const std::vector<std::unique_ptr<SymbolTreeItem>>& TopItems() const { return top_; }
    bool Empty() const { return top_.empty(); }
    // Items at every level.
    std::size_t Count() const { return count_; }

    // Selects item (nullptr clears the selection) and expands its parents so that it shows.
    void Select(SymbolTreeItem* item);
    SymbolTreeItem* Selected() const { return selected_; }
    void Expand(SymbolTreeItem* item);

    // Calls visit for every item, parents before children, in tree order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& item : top_) {
            Walk(*item, visit);
        }
    }

  private:
    template <typename Visit>
    static void Walk(const SymbolTreeItem& item, Visit& visit) {
        visit(item);
        for (const auto& child : item.Children()) {
            Walk(*child, visit);
        }
    }

    std::vector<std::unique_ptr<SymbolTreeItem>> top_;
    SymbolTreeItem* selected_ = nullptr;
    std::size_t count_ = 0;
};

// The full name of item as the host looks it up: the texts from the top-level item down, with
// "->" after an item whose type is a pointer kind, "." after any other, and nothing before an
// element text. An element of a further dimension ([1,2]) already names the indexes of the
// dimensions above it, whose items ([1]) are therefore left out: s.x, p->x, buf[3], m[1,2],
// m[1,0].y, axes[1].position.
std::string FullNameOf(const SymbolTreeItem& item);

// The full name of the selected item; empty when nothing is selected.
std::string SelectedName(const SymbolTree& tree);

// The texts of the tree items that a full name passes through, from the top level down:
// "m[1,0].y" gives m, [1], [1,0], y; "p->x" gives p, x; "m[1][2]" is read as "m[1,2]".
// Blanks around indexes are dropped. Empty for an empty name.
std::vector<std::string> SplitSymbolName(const std::string& name);

// Selects the item of a stored full name, expanding its parents. A top-level item whose text is
// the whole name is taken first (register names, "File reg. address = 0x0100"); otherwise the
// tree is descended along SplitSymbolName. When only a leading part is found, its last item is
// selected and the result is false; when not even the first part is found, the selection is
// unchanged and the result is false.
bool SelectByName(SymbolTree& tree, const std::string& name);

}  // namespace vimo::target
