#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vimo/host/project_services.h"
#include "vimo/host/symbol_services.h"

namespace vimo::backends::common {

class ProgramModel;

// A declared type of a program, in the host's vocabulary.
struct TypeDecl {
    // vimo::host::type_code: the base type, the outermost derived type in bits 5..7 and each
    // further one in the next 3-bit slot from bit 8 up (an array of pointers to int is
    // kArray | kPointer >> 5 << 8 | kInt).
    std::uint32_t typeCode = 0;
    std::uint32_t elementSize = 0;  // bytes of one element (a pointer: the pointer's size)
    // StructDecl::key of the structure or union a struct-based type (or a pointer to one) ends in.
    std::string structKey;
    std::vector<std::uint32_t> dimensions;  // arrays: at most 4, outermost first

    std::uint32_t ElementCount() const;
    std::uint32_t Size() const { return elementSize * ElementCount(); }
};

TypeDecl ScalarType(std::uint32_t baseType, std::uint32_t size);
// An array of element with the given dimensions. An element that is an array itself adds its
// dimensions inside these (int a[2][3] is one array of {2, 3}); a pointer element stays a pointer
// in the derived slots.
TypeDecl ArrayType(const TypeDecl& element, std::vector<std::uint32_t> dimensions);
// A pointer to target (any type but an array: a pointer to an array keeps the array in its type
// code, not its dimensions).
TypeDecl PointerType(const TypeDecl& target, std::uint32_t pointerSize);
TypeDecl FunctionType(std::uint32_t returnBaseType);
// Whether another derived type can be stacked onto type's code (the 32 bits hold nine levels).
bool CanDerive(const TypeDecl& type);
// The type code of one element of a type of this code: the outermost derived type removed.
std::uint32_t ElementTypeCode(std::uint32_t typeCode);

struct FieldDecl {
    std::string name;
    std::uint32_t offset = 0;  // bytes from the start of the structure
    TypeDecl type;
    std::uint32_t storageClass = vimo::host::storage_class::kStructMember;
    std::uint32_t bitMask = 0;  // bit fields: the field's bits within its storage unit
};

struct StructDecl {
    std::string name;  // the C tag; empty for an anonymous structure or union
    // Unique within a ProgramImage: what TypeDecl::structKey names. Two compilation units'
    // different "struct s" have different keys.
    std::string key;
    bool isUnion = false;
    std::uint32_t size = 0;
    std::vector<FieldDecl> fields;

    // The type of a variable of this structure.
    TypeDecl Type() const;
};

// Lays out a structure or union: fields in declaration order, each aligned to
// min(size of its element, alignment); bit fields share one storage unit. Its key is its name.
class StructBuilder {
  public:
    StructBuilder(std::string name, bool isUnion, std::uint32_t alignment);

    StructBuilder& Field(std::string name, const TypeDecl& type);
    // One storage unit of unitType holding the named bit fields (name, mask within the unit).
    StructBuilder& BitFields(const TypeDecl& unitType,
                             std::vector<std::pair<std::string, std::uint32_t>> fields);
    StructDecl Build() const;

  private:
    std::uint32_t Place(const TypeDecl& type);

    StructDecl decl_;
    std::uint32_t alignment_;
    std::uint32_t end_ = 0;
};

// One symbol of the program: a variable, function, label or special function register.
struct SymbolDecl {
    std::string name;
    std::uint32_t address = 0;
    TypeDecl type;
    std::uint32_t storageClass = vimo::host::storage_class::kExternal;
    std::uint32_t bitMask = 0;
    std::uint32_t memorySpace = vimo::host::kDataMemorySpace;
    std::uint32_t registerKind = 0;  // vimo::host::kRegisterKind* for registers
    std::uint32_t flags = 0;         // registers: vimo::host::kRegisterWordAccess
    // vimo::host::kGlobalScope, or the program address of the function whose static this is:
    // listed, but found only in that function's scope.
    std::uint32_t scope = vimo::host::kGlobalScope;
    // The size the host reports when it is not the type's size (0: the type's size); lets a
    // table hold an array whose dimensions do not fit its size.
    std::uint32_t reportedSize = 0;

    std::uint32_t Size() const { return reportedSize != 0 ? reportedSize : type.Size(); }
};

// Bytes placed into memory when the program is loaded and at every reset (the initialised
// data); all other memory starts as 0.
struct InitBlock {
    std::uint32_t memorySpace = vimo::host::kDataMemorySpace;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

// The loaded program: its symbol table, its initial memory and its behaviour. A value type;
// the behaviour is shared and immutable.
struct ProgramImage {
    std::string name;
    std::uint32_t floatOption = 0;
    std::vector<StructDecl> structs;
    std::vector<SymbolDecl> symbols;  // in the order the host lists them
    std::vector<InitBlock> initData;
    // What the program does on every pass of its main loop; nullptr for a program that only
    // holds memory.
    std::shared_ptr<const ProgramModel> model;

    const SymbolDecl* FindSymbol(std::string_view symbolName) const;
    const StructDecl* FindStruct(std::string_view structKey) const;
};

// Builds a ProgramImage: globals are placed one after the other from a start address.
class ImageBuilder {
  public:
    ImageBuilder(std::string name, std::uint32_t dataStart, std::uint32_t alignment);

    void AddStruct(StructDecl decl);
    // Places a data variable at the next aligned address and returns that address. init, when
    // not empty, gives its initial bytes (at most the variable's size).
    std::uint32_t Global(std::string name, const TypeDecl& type,
                         std::vector<std::uint8_t> init = {},
                         std::uint32_t storageClass = vimo::host::storage_class::kExternal,
                         std::uint32_t scope = vimo::host::kGlobalScope);
    // A symbol at a fixed address (registers, program memory, labels).
    void Fixed(SymbolDecl decl, std::vector<std::uint8_t> init = {});
    void SetFloatOption(std::uint32_t option) { image_.floatOption = option; }

    std::uint32_t NextAddress() const { return next_; }
    // The symbol added last (to adjust what the host reports of it).
    SymbolDecl& LastSymbol() { return image_.symbols.back(); }
    const ProgramImage& Image() const { return image_; }
    ProgramImage Build() const { return image_; }

  private:
    ProgramImage image_;
    std::uint32_t next_;
    std::uint32_t alignment_;
};

// Little-endian bytes of value in size bytes.
std::vector<std::uint8_t> LittleEndian(std::uint64_t value, std::uint32_t size);

}  // namespace vimo::backends::common
