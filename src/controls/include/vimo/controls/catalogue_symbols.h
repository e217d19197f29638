#pragma once

#include "vimo/controls/pane_symbols.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::controls {

// The symbol catalogue as the control pane's symbol look-ups. The catalogue must outlive it;
// used on the catalogue's thread.
class CataloguePaneSymbols final : public PaneSymbols {
  public:
    explicit CataloguePaneSymbols(target::SymbolCatalogue& catalogue) : catalogue_(catalogue) {}

    bool Resolve(const std::string& name, target::VariableBinding& binding) override;
    StoredSymbolCheck CheckStoredSymbol(const std::string& name, target::VariableBinding& stored,
                                        std::optional<std::uint32_t> absoluteAddress) override;

  private:
    target::SymbolCatalogue& catalogue_;
};

}  // namespace vimo::controls
