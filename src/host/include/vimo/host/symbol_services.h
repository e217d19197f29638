#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vimo/host/host_object.h"
#include "vimo/host/project_services.h"
#include "vimo/support/status.h"

namespace vimo::host {

// The host's type descriptor (SymbolInfo::typeCode): a base type in bits 0..4 and a derived type
// in bits 5..7.
namespace type_code {
constexpr std::uint32_t kBaseMask = 0x1F;
constexpr std::uint32_t kDerivedMask = 0xE0;
constexpr std::uint32_t kDerivedShift = 5;

constexpr std::uint32_t kUntyped = 0;
constexpr std::uint32_t kChar = 2;
constexpr std::uint32_t kShort = 3;
constexpr std::uint32_t kInt = 4;
constexpr std::uint32_t kLong = 5;
constexpr std::uint32_t kFloat = 6;
constexpr std::uint32_t kDouble = 7;
constexpr std::uint32_t kStruct = 8;
constexpr std::uint32_t kUnion = 9;
constexpr std::uint32_t kEnum = 10;
constexpr std::uint32_t kUnsignedChar = 12;
constexpr std::uint32_t kUnsignedShort = 13;
constexpr std::uint32_t kUnsignedInt = 14;
constexpr std::uint32_t kUnsignedLong = 15;
constexpr std::uint32_t kShortLong = 17;          // 24-bit
constexpr std::uint32_t kUnsignedShortLong = 18;  // 24-bit
constexpr std::uint32_t kLongLong = 23;           // 64-bit
constexpr std::uint32_t kUnsignedLongLong = 24;   // 64-bit

// Derived types (already shifted into bits 5..7).
constexpr std::uint32_t kPointer = 0x20;
constexpr std::uint32_t kFunction = 0x40;
constexpr std::uint32_t kArray = 0x60;

constexpr std::uint32_t Base(std::uint32_t code) {
    return code & kBaseMask;
}
constexpr std::uint32_t Derived(std::uint32_t code) {
    return code & kDerivedMask;
}
}  // namespace type_code

// Storage classes (SymbolInfo::storageClass) that the host reports.
namespace storage_class {
constexpr std::uint32_t kExternal = 2;      // a global symbol
constexpr std::uint32_t kStatic = 3;        // a file-scope or function-scope static
constexpr std::uint32_t kStructMember = 8;  // member of a structure
constexpr std::uint32_t kUnionMember = 11;  // member of a union
constexpr std::uint32_t kBitField = 18;     // a bit field: SymbolInfo::bitMask names its bits
}  // namespace storage_class

// Register kinds (SymbolInfo::registerKind); 0 for every symbol that is no register.
constexpr std::uint32_t kRegisterKindPeripheral = 0x81;  // memory-mapped special function register
constexpr std::uint32_t kRegisterKindCore = 0x82;        // a core register of the processor

// Register flags (SymbolInfo::flags).
// The register is read and written as one 16-bit word, whatever its declared size.
constexpr std::uint32_t kRegisterWordAccess = 0x1000;

// The two selection arguments of ISymbolServices::EnumSymbols.
namespace symbol_filter {
// filterA: which kinds of symbol, as a set of bits; kAllKinds (0) selects every kind.
constexpr std::uint32_t kAllKinds = 0;
constexpr std::uint32_t kObjects = 0x1;    // variables and untyped labels
constexpr std::uint32_t kFunctions = 0x2;  // symbols of derived type function
constexpr std::uint32_t kRegisters = 0x4;  // special function and core registers
// filterB: which memory space; kAnySpace (0) selects symbols of every space.
constexpr std::uint32_t kAnySpace = 0;
constexpr std::uint32_t kDataSpace = 1;     // data memory only
constexpr std::uint32_t kProgramSpace = 2;  // program memory only
}  // namespace symbol_filter

// Answer of FindSymbol for a name that exists but is not visible in the asked scope.
constexpr support::HResult kSymbolNotInScope = support::MakeHResult(0x80040301u);

// Scope argument of FindSymbol: the program's global scope. Any other value is the program
// address of a function; the function's own static variables are then visible as well.
constexpr std::uint32_t kGlobalScope = 0;

// One symbol (or member, or resolved element) of the loaded program.
struct SymbolInfo {
    std::string name;
    // Byte address in its memory space; for a member listed by GetMembers: its byte offset in
    // the parent.
    std::uint32_t address = 0;
    std::uint32_t typeCode = 0;
    std::uint32_t storageClass = 0;
    std::uint32_t bitMask = 0;  // only for storage_class::kBitField
    // Bytes of one element as the host knows it (a pointer: the pointer's size; a structure: the
    // structure's size); 0 when unknown.
    std::uint32_t elementSize = 0;
    // Bytes of the whole symbol (all elements of an array).
    std::uint32_t size = 0;
    std::uint32_t memorySpace = kDataMemorySpace;  // kDataMemorySpace or kProgramMemorySpace
    std::uint32_t registerKind = 0;
    std::uint32_t flags = 0;  // registers: kRegisterWordAccess; 0 otherwise
};

// The host's symbol table of the program loaded in the debugger, obtained with
// IDebuggerServices::GetSymbolServices. It answers for the program loaded at the time of the
// call; after a reload the same object answers for the new program.
//
// Names are full C names as the tool shows them: "s", "s.x", "p->x", "buf[3]", "m[1,2]" (also
// "m[1][2]"), "axes[1].pos". Out-parameters are left empty on failure.
// Thread affinity: the user-interface thread or the tool's refresh worker.
class ISymbolServices : public virtual IHostObject {
  public:
    // The program's symbols that filterA (kinds) and filterB (memory space) select, in the
    // host's order (see symbol_filter). With (kAllKinds, kAnySpace) every symbol is listed:
    // variables, labels, functions and registers, and a name may come twice (two statics of
    // the same name in different modules). Structure members are not listed; GetMembers gives
    // them. E_INVALIDARG for a filter value outside symbol_filter.
    virtual support::HResult EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                         std::vector<SymbolInfo>& symbols) = 0;

    // Looks a full name up in scope (kGlobalScope or a function's address). A member or
    // element is answered with its own name, address, type and size (an element's typeCode
    // has no array part; a member of a bit field has storage_class::kBitField and its mask);
    // a name through a pointer ("p->x") follows the pointer's current value in target memory.
    // Of two symbols of one name the first listed is found. Fails with kSymbolNotInScope for
    // a name that exists only in another scope, E_FAIL for an unknown name or an index out of
    // range.
    virtual support::HResult FindSymbol(const std::string& name, std::uint32_t scope,
                                        SymbolInfo& symbol) = 0;

    // The dimensions of the array that name denotes, outermost first; count is their number
    // (0 to 4, 0 for a name that is no array). Fails like FindSymbol.
    virtual support::HResult GetArrayDimensions(const std::string& name,
                                                std::array<std::uint32_t, 4>& dimensions,
                                                std::uint32_t& count) = 0;

    // The members of the structure or union that name denotes (also through a pointer to one,
    // or of the element of an array of them), in declaration order, each with its offset as
    // address. Empty for a name of any other type. Fails like FindSymbol.
    virtual support::HResult GetMembers(const std::string& name,
                                        std::vector<SymbolInfo>& members) = 0;

    // The special function registers of the device for a data-memory width in bits and the
    // device family, in the host's order.
    virtual support::HResult GetRegisters(std::uint32_t dataWidthBits, std::uint32_t deviceFamily,
                                          std::vector<SymbolInfo>& registers) = 0;

    // The compiler's floating-point option of the loaded program (0, 2, 3 or 4).
    virtual support::HResult GetFloatOption(std::uint32_t& option) = 0;
};

}  // namespace vimo::host
