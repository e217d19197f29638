#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vimo/fakes/scripted_message_service.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::inputs::testing {

// A few variables for a property page's tree, all at its top level.
class PageSymbolTable : public target::PageSymbolSource {
  public:
    void Add(const std::string& name, std::uint32_t address, std::uint32_t size, bool isSigned) {
        // Filled in place: a binding's assignment keeps the target's own flags.
        target::VariableBinding& b = symbols_[name];
        b.startAddress = address;
        b.elementSize = size;
        if (isSigned) {
            b.flags |= target::kBindingSigned;
        }
    }
    void FillTree(target::SymbolTree& tree, target::SymbolTreeKind) override {
        tree.DeleteAllItems();
        for (const auto& entry : symbols_) {
            tree.AddItem(nullptr, entry.first, 0);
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

// The captions a combo offers, in order.
inline std::vector<std::string> Texts(const target::PageCombo& combo) {
    std::vector<std::string> texts;
    for (const auto& item : combo.items) {
        texts.push_back(item.text);
    }
    return texts;
}

// "1" .. "n".
inline std::vector<std::string> Counting(int n) {
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i) {
        texts.push_back(std::to_string(i));
    }
    return texts;
}

// A page's surroundings: scripted messages and a symbol table of a signed byte, an unsigned
// word, a 3-byte and an 8-byte variable.
class InputPageTest : public ::testing::Test {
  protected:
    InputPageTest() {
        symbols.Add("level", 0x120, 1, true);
        symbols.Add("count", 0x200, 2, false);
        symbols.Add("wide", 0x300, 3, false);
        symbols.Add("stamp", 0x400, 8, false);
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    fakes::ScriptedMessageService messages;
    PageSymbolTable symbols;
};

}  // namespace vimo::inputs::testing
