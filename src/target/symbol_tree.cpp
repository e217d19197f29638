/*
 * Stores symbols as a tree of items and translates between an item's place in it and a full symbol
 * name. FullNameOf climbs from an item to the top and joins the texts, while SplitSymbolName cuts
 * a name into the same texts so that SelectByName can walk down again. Both rely on element texts
 * that repeat the parent's indexes, such as [1,2] below [1]. The tree owns its items, and the
 * pointers it hands out end with DeleteAllItems.
 */
#include "vimo/target/symbol_tree.h"

#include <algorithm>
#include <cctype>

#include "vimo/target/type_decoding.h"

namespace vimo::target {
namespace {

bool IsElementText(const std::string& text) {
    return !text.empty() && text.front() == '[';
}

std::string Trimmed(const std::string& text) {
    // Taking unsigned char matters, because isspace is undefined for negative character values.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In an all-blank text first is the end and last the beginning, so the comparison prevents an
    // invalid range.
    return first < last ? std::string(first, last) : std::string();
}

// Reads the indexes of one bracket group "[a,b]" starting at name[pos] == '['; pos ends after
// the closing bracket (or at the end of a name without one).
void ReadIndexes(const std::string& name, std::size_t& pos, std::vector<std::string>& indexes) {
    ++pos;
    std::string index;
    for (; pos < name.size() && name[pos] != ']'; ++pos) {
        if (name[pos] == ',') {
            indexes.push_back(Trimmed(index));
            index.clear();
        } else {
            index += name[pos];
        }
    }
    // The last index has no comma after it and is added here. An empty group "[]" therefore still
    // yields one empty index.
    indexes.push_back(Trimmed(index));
    if (pos < name.size()) {
        ++pos;
    }
}

// The element texts of consecutive bracket groups: [1] then [1,2] then [1,2,0].
void AddElementTexts(const std::vector<std::string>& indexes, std::vector<std::string>& parts) {
    std::string text = "[";
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        text += (i == 0 ? "" : ",") + indexes[i];
        parts.push_back(text + "]");
    }
}

SymbolTreeItem* FindChild(const std::vector<std::unique_ptr<SymbolTreeItem>>& items,
                          const std::string& text) {
    for (const auto& item : items) {
        if (item->Text() == text) {
            return item.get();
        }
    }
    return nullptr;
}

}  // namespace

SymbolTreeItem* SymbolTree::AddItem(SymbolTreeItem* parent, std::string text,
                                    std::uint32_t typeCode) {
    auto& siblings = parent ? parent->children_ : top_;
    // Items are held by pointer, so their addresses stay the same when the vector grows.
    siblings.push_back(std::make_unique<SymbolTreeItem>(std::move(text), typeCode, parent));
    ++count_;
    return siblings.back().get();
}

void SymbolTree::DeleteAllItems() {
    // Reset together with the items, as selected_ would otherwise point to a freed one.
    selected_ = nullptr;
    top_.clear();
    count_ = 0;
}

void SymbolTree::Select(SymbolTreeItem* item) {
    selected_ = item;
    if (item) {
        // Expands the ancestors only, so the item becomes visible without opening its own
        // children.
        Expand(item->Parent());
    }
}

void SymbolTree::Expand(SymbolTreeItem* item) {
    for (; item; item = item->parent_) {
        item->expanded_ = true;
    }
}

std::string FullNameOf(const SymbolTreeItem& item) {
    std::string name = item.Text();
    const SymbolTreeItem* child = &item;
    // For x below [1,2] below [1] below m, the name grows from "x" to "[1,2].x", skips [1] and
    // ends as "m[1,2].x".
    for (const SymbolTreeItem* parent = item.Parent(); parent; parent = parent->Parent()) {
        const bool childIsElement = IsElementText(child->Text());
        if (childIsElement && IsElementText(parent->Text())) {
            // [1,2] below [1]: the child's text already holds the parent's index.
            child = parent;
            continue;
        }
        const char* separator = childIsElement                      ? ""
                                : IsPointerKind(parent->TypeCode()) ? "->"
                                                                    : ".";
        name = parent->Text() + separator + name;
        child = parent;
    }
    return name;
}

std::string SelectedName(const SymbolTree& tree) {
    return tree.Selected() ? FullNameOf(*tree.Selected()) : std::string();
}

std::vector<std::string> SplitSymbolName(const std::string& name) {
    std::vector<std::string> parts;
    std::string identifier;
    std::vector<std::string> indexes;
    const auto flushIdentifier = [&] {
        if (!identifier.empty()) {
            parts.push_back(Trimmed(identifier));
            identifier.clear();
        }
    };
    const auto flushIndexes = [&] {
        AddElementTexts(indexes, parts);
        indexes.clear();
    };

    std::size_t pos = 0;
    while (pos < name.size()) {
        const char c = name[pos];
        if (c == '[') {
            flushIdentifier();
            ReadIndexes(name, pos, indexes);
            // The indexes are kept, not flushed, so that an adjoining group adds to them:
            // "m[1][2]" gives the same parts as "m[1,2]", namely m, [1] and [1,2].
            continue;
        }
        flushIndexes();
        if (c == '.') {
            flushIdentifier();
            ++pos;
        } else if (c == '-' && pos + 1 < name.size() && name[pos + 1] == '>') {
            flushIdentifier();
            pos += 2;
        } else {
            identifier += c;
            ++pos;
        }
    }
    // At most one of the two still holds anything, because a bracket flushes the identifier and
    // any other character flushes the indexes.
    flushIdentifier();
    flushIndexes();
    return parts;
}

bool SelectByName(SymbolTree& tree, const std::string& name) {
    if (SymbolTreeItem* whole = FindChild(tree.TopItems(), name)) {
        tree.Select(whole);
        return true;
    }
    const std::vector<std::string> parts = SplitSymbolName(name);
    SymbolTreeItem* found = nullptr;
    std::size_t matched = 0;
    for (const std::string& part : parts) {
        SymbolTreeItem* next = FindChild(found ? found->Children() : tree.TopItems(), part);
        if (!next) {
            break;
        }
        found = next;
        ++matched;
    }
    if (!found) {
        return false;
    }
    // A partial match is selected too, but reported as false: if s.x exists without a member y,
    // "s.x.y" selects x. When not even the first part matches, the selection stays as it was.
    tree.Select(found);
    return matched == parts.size();
}

}  // namespace vimo::target
