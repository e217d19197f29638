#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::cli {

// The tree kind of "--tree=KIND": globals (also an empty text), scalars, arrays or registers.
std::optional<target::SymbolTreeKind> ParseTreeKind(std::string_view text);

// Prints the symbol catalogue's tree of kind as a property page fills it, one line per item:
// its full name (indented by its depth) as a selection of it reads, and the address, element
// size, type descriptor and type class the catalogue resolves for that name. False when an
// item's name is not found again (the line says so).
bool PrintSymbolTree(const std::shared_ptr<host::IDebuggerServices>& debugger,
                     const std::shared_ptr<host::IProjectServices>& project,
                     target::SymbolTreeKind kind);

}  // namespace vimo::cli
