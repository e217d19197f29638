#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/status.h"
#include "vimo/target/binding.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/symbol_tree.h"
#include "vimo/target/type_decoding.h"

namespace vimo::target {

// Device properties read when the catalogue is loaded (numbers fixed by the host).
namespace catalogue_property {
constexpr std::uint32_t kDeviceFamily = 0x43;     // default 4
constexpr std::uint32_t kDataElementSize = 0x5D;  // default 1; also the data width in bytes
constexpr std::uint32_t kProgramElementSize = 6;  // default 2
}  // namespace catalogue_property

// The data address of the core control register; its bit kAccumulatorNarrowBit keeps the host's
// size of the accumulators ACCA and ACCB.
constexpr std::uint32_t kCoreControlAddress = 0x44;
constexpr std::uint32_t kAccumulatorNarrowBit = 0x10;
constexpr std::uint32_t kAccumulatorSize = 4;

// The memory byte (VariableBinding::nestingLevel2) of a register of the core register kind.
constexpr std::uint8_t kCoreRegisterMemoryByte = 1;

// Member expansion stops at this depth, so that a structure that points to its own kind
// (a list node) does not expand for ever.
constexpr int kMaxNestingLevel = 8;
// Arrays of more elements are shown without element items.
constexpr std::uint64_t kMaxTreeElements = 65536;

// Which symbols a property page's tree shows.
enum class SymbolTreeKind {
    Globals,    // global symbols, structures and arrays expanded (sliders, booleans, inputs)
    Scalars,    // global symbols that are neither structures nor arrays (some graph sources)
    Arrays,     // arrays only
    Registers,  // special function registers
};

// What the check of a control's stored symbol found.
enum class SymbolCheck {
    Unchanged,  // same start address, second address and element size
    Changed,    // found with another address, second address or size
    Vanished,   // not found (or no symbol table)
};

struct SymbolCheckResult {
    SymbolCheck outcome = SymbolCheck::Vanished;
    // Unchanged, but the host's further description word differed: the stored binding was
    // refreshed from the new one (its value kept) and the control must be saved.
    bool refreshed = false;
};

// A tree item shown for an absolute address: its text and the binding behind it.
struct AddressItem {
    std::string text;
    VariableBinding binding;
};

// The host's symbol table of the loaded program as bindings: the catalogue (global symbols by
// name), the register set (special function registers by name) and the trees of the property
// pages. Reloaded each time a page fills its tree, so it follows program reloads.
//
// The host services may be null: without a symbol table the catalogue and the trees stay empty
// and every name counts as not found. Not thread-safe: used on the user-interface thread (or
// by the refresh worker while the user-interface thread does not use it).
class SymbolCatalogue {
  public:
    SymbolCatalogue(std::shared_ptr<host::IDebuggerServices> debugger,
                    std::shared_ptr<host::IProjectServices> project);

    // Rebuilds the catalogue: reads the device defaults, enumerates the host's symbols with the
    // two filter arguments (passed through, and kept for FillSymbolTree), skips functions and
    // base type 22, builds and decodes a binding for each, and inserts it by name (the first of
    // a name stays). With filterB 0 or 1 (data symbols) symbols outside data memory are
    // dropped, and so are symbols that are neither registers nor untyped and that the host
    // cannot find again by name. An array whose dimensions do not fit its size is kept with
    // kBindingUnresolved and reason kBadDimensions. Returns S_OK, E_POINTER without debugger
    // services, or the host's failure (the catalogue then stays empty).
    support::HResult LoadCatalogue(std::uint32_t filterA, std::uint32_t filterB);

    // Rebuilds the register set from the host's register list (for the data width of property
    // 0x5D in bits and the device family). Registers are marked kRegister, those of the core
    // register kind kCoreRegister with memory byte 1. Beyond the families 0 to 3, ACCA and ACCB
    // become accumulators (class 8) of 4 bytes unless bit 0x10 of the 16-bit word at data address
    // 0x44 is set (then they keep the size the host gives them, not the one of their type
    // descriptor; a failed read counts as clear).
    support::HResult LoadRegisters();

    // Fills a page's tree: deletes all items, reloads the catalogue (with the filters of the
    // last load) and the register set, and adds the items of kind in name order. Registers are
    // never listed among the symbols, nor names beginning with "__SP", nor arrays whose
    // dimensions do not fit their size. Arrays are expanded before structures, so an array of
    // structures shows elements that are structures. Members through a pointer are named
    // "p->x". The register kind selects its first item.
    void FillSymbolTree(SymbolTree& tree, SymbolTreeKind kind);

    // Looks name up in the host (global scope) into binding. Found: clears kBindingUnresolved,
    // sets kResolved, takes the host's address (unless kFixedAddress or kFixedAddressAlternate
    // is set), size, storage class, bit mask, word-access mark and array dimensions, decodes
    // the type when the descriptor changed or no element size is known, and sets baseAddress to
    // the first element of the array the name denotes or indexes. Members and elements are
    // found by the host, so a member through a pointer lies where the pointer points now. Not
    // found: sets kBindingUnresolved with reason kNotInScope or kNotFound in the low word of
    // value.
    bool Resolve(const std::string& name, VariableBinding& binding);

    // Resolves a control's stored name again into a copy of its stored binding and compares.
    // absoluteAddress (booleans) stands in for the stored start address when that is 0. On
    // Unchanged with a differing description word, stored is refreshed (value kept).
    SymbolCheckResult CheckStoredSymbol(const std::string& name, VariableBinding& stored,
                                        std::optional<std::uint32_t> absoluteAddress = {});

    // The item for an absolute address: the symbol of the catalogue as last loaded whose start
    // address or second address equals it, or else a binding typed by the data word width (1
    // unsigned char, 2 unsigned short, 4 unsigned long) with the text "File reg. address = 0x%04X".
    AddressItem ItemForAddress(std::uint32_t address, std::uint32_t dataWordWidth) const;
    // Shows that item in tree: selects the symbol's item when the tree has it, otherwise adds
    // the item at the top level and selects it. Returns the binding.
    VariableBinding ShowAddressItem(SymbolTree& tree, std::uint32_t address,
                                    std::uint32_t dataWordWidth) const;

    const std::map<std::string, VariableBinding>& Entries() const { return entries_; }
    const std::map<std::string, VariableBinding>& Registers() const { return registers_; }
    const VariableBinding* Find(const std::string& name) const;
    // A register of the register set marked kRegister (core registers do not count) at address.
    const VariableBinding* FindRegisterAt(std::uint32_t address) const;
    const TypeContext& Context() const { return context_; }

  private:
    std::shared_ptr<host::ISymbolServices> Symbols() const;
    void ReadDeviceDefaults(host::ISymbolServices* symbols);
    bool ReadCoreControl(std::uint16_t& word) const;

    std::shared_ptr<host::IDebuggerServices> debugger_;
    std::shared_ptr<host::IProjectServices> project_;
    TypeContext context_;
    bool contextRead_ = false;
    std::uint32_t filterA_ = 0;
    std::uint32_t filterB_ = 0;
    std::map<std::string, VariableBinding> entries_;
    std::map<std::string, VariableBinding> registers_;
};

// The change-detecting read: reads elementSize bytes (at least 1, at most 8; 2 for a binding
// marked kReadAs16Bits) from secondAddress when set, else from startAddress, into value. True
// when the value differs from previousValue, which then takes it, and kValueChanged is set (never
// cleared here: its reader clears it). False when unchanged, or when the read failed (then
// nothing changes).
bool ReadValue(VariableBinding& binding, MemorySpaceInfo& memory);

}  // namespace vimo::target
