#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/target/binding.h"

namespace vimo::controls {

// What the check of a control's stored symbol found.
enum class StoredSymbolCheck {
    Unchanged,  // same start address, second address and element size
    Refreshed,  // unchanged, but the host's further description word differed: stored was
                // refreshed (its value kept) and the control must be saved
    Changed,    // found with another address, second address or size
    Vanished,   // not found (or no symbol table)
};

// The symbol look-ups of the control pane: the symbol catalogue in the program, a table in
// tests. Called with the pane's lock held, on the user-interface thread.
class PaneSymbols {
  public:
    virtual ~PaneSymbols() = default;

    // Resolves name into binding (address, size, type); false when not found.
    virtual bool Resolve(const std::string& name, target::VariableBinding& binding) = 0;

    // Resolves a control's stored name again and compares with its stored binding.
    // absoluteAddress (booleans) stands in for the stored start address when that is 0.
    virtual StoredSymbolCheck CheckStoredSymbol(const std::string& name,
                                                target::VariableBinding& stored,
                                                std::optional<std::uint32_t> absoluteAddress) = 0;
};

}  // namespace vimo::controls
