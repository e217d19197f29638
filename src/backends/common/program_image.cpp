/*
 * Describes a simulated program: its types, structures, symbols and initial data. The type
 * functions encode pointers, arrays and functions as derived slots stacked on a base type code.
 * StructBuilder lays out fields and ImageBuilder places globals, both from a running end position,
 * so the order of calls decides the layout. ProgramImage then finds symbols and structures by
 * linear search, the first match winning.
 */
#include "vimo/backends/common/program_image.h"

#include <algorithm>

namespace vimo::backends::common {
namespace {

namespace tc = vimo::host::type_code;

// derived (kPointer, kArray, kFunction) as the outermost derived type of inner's code, inner's
// derived types one slot further out.
std::uint32_t Stacked(std::uint32_t derived, std::uint32_t inner) {
    // The outermost derived type always sits in the lowest slot, so the existing slots move up by
    // one. For an array of pointers, the pointer moves to the second slot and the array takes the
    // first.
    const std::uint32_t innerDerived = inner >> tc::kDerivedShift;
    return tc::Base(inner) | derived | (innerDerived << 8);
}

std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
    // Rounds up to a multiple: 5 with alignment 4 gives 8, and 8 stays 8. Alignment 0 or 1 leaves
    // the value alone, which also avoids dividing by zero.
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

std::uint32_t TypeDecl::ElementCount() const {
    // Starts at 1 so that a type without dimensions counts as one element; 3 by 4 gives 12.
    std::uint32_t count = 1;
    for (std::uint32_t d : dimensions) {
        count *= d;
    }
    return count;
}

TypeDecl ScalarType(std::uint32_t baseType, std::uint32_t size) {
    return TypeDecl{baseType, size, {}, {}};
}

TypeDecl ArrayType(const TypeDecl& element, std::vector<std::uint32_t> dimensions) {
    TypeDecl type = element;
    // An array of arrays becomes one array with more dimensions, the new ones outermost: 2 of an
    // element with dimensions {3} gives {2, 3}. The code keeps a single array slot, and
    // elementSize stays that of the innermost element.
    if (tc::Derived(element.typeCode) == tc::kArray) {
        dimensions.insert(dimensions.end(), element.dimensions.begin(), element.dimensions.end());
    } else {
        type.typeCode = Stacked(tc::kArray, element.typeCode);
    }
    type.dimensions = std::move(dimensions);
    return type;
}

// Keeps the target's structKey so that members can be reached through the pointer; the target's
// dimensions are dropped.
TypeDecl PointerType(const TypeDecl& target, std::uint32_t pointerSize) {
    return TypeDecl{Stacked(tc::kPointer, target.typeCode), pointerSize, target.structKey, {}};
}

// The top three bits are the last derived slot. If it is taken, stacking another type would shift
// it out.
bool CanDerive(const TypeDecl& type) {
    return (type.typeCode >> 29) == 0;
}

// Undoes one Stacked: the outermost slot is dropped and the others move down, so an array of
// pointers becomes a pointer.
std::uint32_t ElementTypeCode(std::uint32_t typeCode) {
    return tc::Base(typeCode) | ((typeCode >> 8) << tc::kDerivedShift);
}

TypeDecl FunctionType(std::uint32_t returnBaseType) {
    return TypeDecl{tc::kFunction | returnBaseType, 0, {}, {}};
}

TypeDecl StructDecl::Type() const {
    return TypeDecl{isUnion ? tc::kUnion : tc::kStruct, size, key, {}};
}

StructBuilder::StructBuilder(std::string name, bool isUnion, std::uint32_t alignment)
    : alignment_(alignment) {
    // The key is copied before name is moved from.
    decl_.key = name;
    decl_.name = std::move(name);
    decl_.isUnion = isUnion;
}

// Union members all start at 0 and the largest sets the end. Otherwise the offset is aligned to
// the element size, capped by the structure's alignment: a 4-byte field after a 1-byte one lands
// at 4 with alignment 4, but at 2 with alignment 2.
std::uint32_t StructBuilder::Place(const TypeDecl& type) {
    if (decl_.isUnion) {
        end_ = std::max(end_, type.Size());
        return 0;
    }
    const std::uint32_t offset = AlignUp(end_, std::min(type.elementSize, alignment_));
    end_ = offset + type.Size();
    return offset;
}

StructBuilder& StructBuilder::Field(std::string name, const TypeDecl& type) {
    const std::uint32_t offset = Place(type);
    decl_.fields.push_back(FieldDecl{std::move(name), offset, type,
                                     decl_.isUnion ? vimo::host::storage_class::kUnionMember
                                                   : vimo::host::storage_class::kStructMember,
                                     0});
    return *this;
}

StructBuilder& StructBuilder::BitFields(const TypeDecl& unitType,
                                        std::vector<std::pair<std::string, std::uint32_t>> fields) {
    // The unit is placed once; its bit fields share that offset and differ only in their masks.
    const std::uint32_t offset = Place(unitType);
    for (auto& [name, mask] : fields) {
        decl_.fields.push_back(FieldDecl{std::move(name), offset, unitType,
                                         vimo::host::storage_class::kBitField, mask});
    }
    return *this;
}

StructDecl StructBuilder::Build() const {
    StructDecl decl = decl_;
    // Pads the end, so that consecutive array elements stay aligned: an end of 5 with alignment 4
    // gives size 8.
    decl.size = AlignUp(end_, alignment_);
    return decl;
}

// The result points into symbols, so it does not survive a change to that vector.
const SymbolDecl* ProgramImage::FindSymbol(std::string_view symbolName) const {
    const auto it = std::find_if(symbols.begin(), symbols.end(),
                                 [&](const SymbolDecl& s) { return s.name == symbolName; });
    return it == symbols.end() ? nullptr : &*it;
}

const StructDecl* ProgramImage::FindStruct(std::string_view structKey) const {
    const auto it = std::find_if(structs.begin(), structs.end(),
                                 [&](const StructDecl& s) { return s.key == structKey; });
    return it == structs.end() ? nullptr : &*it;
}

ImageBuilder::ImageBuilder(std::string name, std::uint32_t dataStart, std::uint32_t alignment)
    : next_(dataStart), alignment_(alignment) {
    image_.name = std::move(name);
}

void ImageBuilder::AddStruct(StructDecl decl) {
    image_.structs.push_back(std::move(decl));
}

std::uint32_t ImageBuilder::Global(std::string name, const TypeDecl& type,
                                   std::vector<std::uint8_t> init, std::uint32_t storageClass,
                                   std::uint32_t scope) {
    // With next_ at 6 and alignment 4, a 4-byte global goes to 8 and next_ becomes 12.
    const std::uint32_t address = AlignUp(next_, std::min(type.elementSize, alignment_));
    next_ = address + type.Size();
    SymbolDecl decl;
    decl.name = std::move(name);
    decl.address = address;
    decl.type = type;
    decl.storageClass = storageClass;
    decl.scope = scope;
    Fixed(std::move(decl), std::move(init));
    return address;
}

// Takes the address as given and leaves next_ alone, so later Global calls do not avoid this
// symbol.
void ImageBuilder::Fixed(SymbolDecl decl, std::vector<std::uint8_t> init) {
    if (!init.empty()) {
        // Cuts initial data to the symbol's size, but keeps one byte for a symbol of size 0.
        // Shorter data is not padded.
        init.resize(std::min<std::size_t>(init.size(), std::max<std::uint32_t>(decl.Size(), 1)));
        image_.initData.push_back(InitBlock{decl.memorySpace, decl.address, std::move(init)});
    }
    image_.symbols.push_back(std::move(decl));
}

std::vector<std::uint8_t> LittleEndian(std::uint64_t value, std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size);
    // Bytes past the eighth stay 0, as a shift by 64 or more would be undefined. 0x1234 in 4 bytes
    // gives 34 12 00 00.
    for (std::uint32_t i = 0; i < size && i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

}  // namespace vimo::backends::common
