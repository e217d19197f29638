/*
 * Connects a property page's symbol tree with the variable binding the page edits. Fill loads the
 * tree and selects the stored name, Refresh also resolves that name into the page's binding, and
 * Choose goes the other way, from a picked item to a binding. The selected name and address texts
 * are kept for display.
 */
#include "vimo/target/page_symbol_tree.h"

#include <cstdio>

namespace vimo::target {
namespace {

std::string AddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

}  // namespace

void PageSymbolTree::Fill(SymbolTreeKind kind, const std::string& storedName) {
    if (symbols_ == nullptr) {
        return;
    }
    symbols_->FillTree(tree_, kind);
    if (!storedName.empty()) {
        SelectByName(tree_, storedName);
    }
}

void PageSymbolTree::ShowStored(const std::string& name, const VariableBinding& binding) {
    selectedName_ = name;
    if (!name.empty()) {
        selectedAddress_ = AddressText(binding.startAddress);
    }
}

void PageSymbolTree::Refresh(SymbolTreeKind kind, const std::string& storedName,
                             VariableBinding& binding) {
    Fill(kind, storedName);
    if (symbols_ == nullptr || storedName.empty()) {
        return;
    }
    // Resolved into a copy, taken only when found: a failed look-up rewrites the binding to say
    // why.
    VariableBinding resolved = binding;
    if (symbols_->Resolve(storedName, resolved)) {
        binding = resolved;
        ShowStored(storedName, binding);
    }
}

// Resolves straight into the caller's binding, so unlike in Refresh a failed look-up leaves its
// reason there.
std::string PageSymbolTree::Choose(const SymbolTreeItem& item, VariableBinding& binding) {
    selectedName_ = FullNameOf(item);
    if (symbols_ != nullptr) {
        symbols_->Resolve(selectedName_, binding);
    }
    selectedAddress_ = AddressText(binding.startAddress);
    return selectedName_;
}

}  // namespace vimo::target
