/*
 * Prints a symbol catalogue's tree as an indented table and turns the text of a tree kind into its
 * enum value. The tree is filled first, then each item's full name is looked up again through the
 * catalogue, so the listing also tests that the names lead back to symbols.
 */
#include "symbol_tree_listing.h"

#include <cstdio>
#include <string>

#include "vimo/target/symbol_catalogue.h"

namespace vimo::cli {
namespace {

// Counts the parents above item: an item with none has depth 0. Two spaces are printed per level,
// so depth 2 indents by four.
int Depth(const target::SymbolTreeItem& item) {
    int depth = 0;
    for (const target::SymbolTreeItem* p = item.Parent(); p; p = p->Parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

std::optional<target::SymbolTreeKind> ParseTreeKind(std::string_view text) {
    if (text.empty() || text == "globals") {
        return target::SymbolTreeKind::Globals;
    }
    if (text == "scalars") {
        return target::SymbolTreeKind::Scalars;
    }
    if (text == "arrays") {
        return target::SymbolTreeKind::Arrays;
    }
    if (text == "registers") {
        return target::SymbolTreeKind::Registers;
    }
    // Matching is exact and case-sensitive; the caller words the message for an unknown kind.
    return std::nullopt;
}

bool PrintSymbolTree(const std::shared_ptr<host::IDebuggerServices>& debugger,
                     const std::shared_ptr<host::IProjectServices>& project,
                     target::SymbolTreeKind kind) {
    target::SymbolCatalogue catalogue(debugger, project);
    target::SymbolTree tree;
    catalogue.FillSymbolTree(tree, kind);

    std::printf("%-40s %-10s %4s %-6s %s\n", "NAME", "ADDRESS", "SIZE", "TYPE", "CLASS");
    bool complete = true;
    tree.ForEach([&](const target::SymbolTreeItem& item) {
        const std::string name = target::FullNameOf(item);
        // The indent is part of the 40-character name column, so a deep or long name can push the
        // later columns to the right.
        const std::string shown = std::string(2 * Depth(item), ' ') + name;
        // A register shows the register set's binding (an accumulator's catalogue size).
        const auto reg = catalogue.Registers().find(name);
        target::VariableBinding binding;
        if (kind == target::SymbolTreeKind::Registers && reg != catalogue.Registers().end()) {
            binding = reg->second;
        }
        // Resolve is called for registers too, with the binding already filled from the register
        // set.
        if (!catalogue.Resolve(name, binding)) {
            std::printf("%-40s %s\n", shown.c_str(), "(not found)");
            complete = false;
            // This leaves only the lambda: the walk goes on with the next item, and complete
            // remembers the miss for the return value.
            return;
        }
        std::printf("%-40s 0x%08X %4u 0x%02X   %u\n", shown.c_str(), binding.startAddress,
                    binding.elementSize, item.TypeCode(), binding.typeClass);
    });
    return complete;
}

}  // namespace vimo::cli
