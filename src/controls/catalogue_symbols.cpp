/*
 * Passes symbol questions on to the catalogue and translates its answers into the outcomes the
 * pane works with.
 */
#include "vimo/controls/catalogue_symbols.h"

namespace vimo::controls {

bool CataloguePaneSymbols::Resolve(const std::string& name, target::VariableBinding& binding) {
    return catalogue_.Resolve(name, binding);
}

StoredSymbolCheck CataloguePaneSymbols::CheckStoredSymbol(
    const std::string& name, target::VariableBinding& stored,
    std::optional<std::uint32_t> absoluteAddress) {
    const target::SymbolCheckResult result =
        catalogue_.CheckStoredSymbol(name, stored, absoluteAddress);
    switch (result.outcome) {
        case target::SymbolCheck::Unchanged:
            // An unchanged symbol can still have had its stored binding refreshed; the pane is
            // told so, because it then marks the settings as modified.
            return result.refreshed ? StoredSymbolCheck::Refreshed : StoredSymbolCheck::Unchanged;
        case target::SymbolCheck::Changed:
            return StoredSymbolCheck::Changed;
        case target::SymbolCheck::Vanished:
            break;
    }
    return StoredSymbolCheck::Vanished;
}

}  // namespace vimo::controls
