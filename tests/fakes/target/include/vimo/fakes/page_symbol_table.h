#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::fakes {

// A symbol table of a few variables for a property page: the tree lists them at the top level.
class PageSymbolTable : public target::PageSymbolSource {
  public:
    void Add(const std::string& name, std::uint32_t address, std::uint32_t size, bool isSigned,
             std::uint32_t storageClass = 0, std::uint32_t bitMask = 0) {
        // Filled in place: a binding's assignment keeps the target's own flags.
        target::VariableBinding& b = symbols_[name];
        b.startAddress = address;
        b.elementSize = size;
        b.storageClass = storageClass;
        b.bitMask = bitMask;
        if (isSigned) {
            b.flags |= target::kBindingSigned;
        }
    }
    void FillTree(target::SymbolTree& tree, target::SymbolTreeKind) override {
        tree.DeleteAllItems();
        for (const auto& [name, binding] : symbols_) {
            tree.AddItem(nullptr, name, 0);
        }
    }
    bool Resolve(const std::string& name, target::VariableBinding& binding) override {
        const auto found = symbols_.find(name);
        if (found == symbols_.end()) {
            return false;
        }
        binding = found->second;
        binding.flags = found->second.flags;  // a binding copy keeps its own flags
        return true;
    }
    // The top-level item of name; nullptr when there is none.
    static const target::SymbolTreeItem* Item(target::SymbolTree& tree, const std::string& name) {
        for (const auto& item : tree.TopItems()) {
            if (item->Text() == name) {
                return item.get();
            }
        }
        return nullptr;
    }

  private:
    std::map<std::string, target::VariableBinding> symbols_;
};

// The captions a page's combo box offers, in order.
inline std::vector<std::string> Texts(const target::PageCombo& combo) {
    std::vector<std::string> texts;
    for (const auto& item : combo.items) {
        texts.push_back(item.text);
    }
    return texts;
}

}  // namespace vimo::fakes
