#pragma once

#include <string>

#include "vimo/target/binding.h"
#include "vimo/target/symbol_catalogue.h"
#include "vimo/target/symbol_tree.h"

namespace vimo::target {

// The symbols a property page shows in its tree and resolves on selection; the symbol
// catalogue in the program, a table in tests.
class PageSymbolSource {
  public:
    virtual ~PageSymbolSource() = default;
    virtual void FillTree(SymbolTree& tree, SymbolTreeKind kind) = 0;
    // False when the name is not found; binding then says why (kBindingUnresolved).
    virtual bool Resolve(const std::string& name, VariableBinding& binding) = 0;
};

// The symbol catalogue as a page's symbol source. The catalogue must outlive it.
class CataloguePageSymbols : public PageSymbolSource {
  public:
    explicit CataloguePageSymbols(SymbolCatalogue& catalogue) : catalogue_(catalogue) {}
    void FillTree(SymbolTree& tree, SymbolTreeKind kind) override {
        catalogue_.FillSymbolTree(tree, kind);
    }
    bool Resolve(const std::string& name, VariableBinding& binding) override {
        return catalogue_.Resolve(name, binding);
    }

  private:
    SymbolCatalogue& catalogue_;
};

// A property page's symbol tree and what the page shows of its symbol: the name under
// "Selected Variable:" and the address under "Address:" ("0x%X"). Single thread (the page's);
// the symbol source, when given, must outlive it.
class PageSymbolTree {
  public:
    explicit PageSymbolTree(PageSymbolSource* symbols) : symbols_(symbols) {}

    // Fills the tree of kind from the source (nothing without one) and selects storedName in it.
    void Fill(SymbolTreeKind kind, const std::string& storedName);
    // Shows the stored symbol name and, when there is one, the binding's address.
    void ShowStored(const std::string& name, const VariableBinding& binding);
    // After the host loaded a program or reset the target: the tree filled again from the
    // program now loaded, storedName selected in it, and storedName resolved again into binding
    // and shown. A name the program no longer has leaves binding and what is shown as they were
    // (the pane's symbol check disables such a control).
    void Refresh(SymbolTreeKind kind, const std::string& storedName, VariableBinding& binding);
    // The user selected item: its full name is resolved into binding (kept as it is without a
    // source) and shown with the binding's address. Returns the full name.
    std::string Choose(const SymbolTreeItem& item, VariableBinding& binding);

    SymbolTree& Tree() { return tree_; }
    const std::string& SelectedName() const { return selectedName_; }
    const std::string& SelectedAddress() const { return selectedAddress_; }

  private:
    PageSymbolSource* symbols_;
    SymbolTree tree_;
    std::string selectedName_;
    std::string selectedAddress_;
};

}  // namespace vimo::target
