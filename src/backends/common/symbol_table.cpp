/*
 * Answers the host's symbol questions from a program image. Resolve does the main work: it finds
 * the declaration of the leading identifier, then walks the indices and member accesses after it,
 * adjusting address and type at each step. Find, Dimensions and MembersOf run Resolve and convert
 * its result, while Enumerate and Registers list declarations directly. Addresses stay physical
 * during resolution and are translated for the host only when a SymbolInfo is filled. No state is
 * kept between calls.
 */
#include "vimo/backends/common/symbol_table.h"

#include <algorithm>
#include <cctype>

namespace vimo::backends::common {
namespace {

namespace tc = vimo::host::type_code;
namespace filter = vimo::host::symbol_filter;

std::uint32_t KindOf(const SymbolDecl& decl) {
    // Registers are tested first, so a symbol with a register kind is a register whatever its
    // type.
    if (decl.registerKind != 0) {
        return filter::kRegisters;
    }
    if (tc::Derived(decl.type.typeCode) == tc::kFunction) {
        return filter::kFunctions;
    }
    return filter::kObjects;
}

bool IsIdentifierChar(char c) {
    // The cast matters: isalnum is undefined for negative values other than EOF, which a signed
    // char can hold.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// Splits off the leading identifier of text at pos.
std::string Identifier(const std::string& text, std::size_t& pos) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsIdentifierChar(text[pos])) {
        ++pos;
    }
    return text.substr(begin, pos - begin);
}

// Reads a decimal index with spaces allowed on both sides and leaves pos on the character after
// them, where the caller expects ',' or ']'. Gives nullopt when there is no digit or the number
// does not fit 32 bits.
std::optional<std::uint32_t> Number(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    const std::size_t begin = pos;
    std::uint64_t value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        // Checked after each digit, so the 64-bit value itself cannot overflow on a long digit
        // string.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        ++pos;
    }
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    // The leading spaces were skipped before begin was taken, so pos has moved only if a digit was
    // read.
    if (pos == begin) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Looks at the base type only, whatever is derived from it. The key is required because the fields
// are looked up by it.
bool EndsInStruct(const TypeDecl& type) {
    const std::uint32_t base = tc::Base(type.typeCode);
    return (base == tc::kStruct || base == tc::kUnion) && !type.structKey.empty();
}

// A structure itself (members by ".").
bool IsStructType(const TypeDecl& type) {
    return EndsInStruct(type) && (type.typeCode >> tc::kDerivedShift) == 0;
}

// A pointer to a structure (members by "->"); a pointer to a pointer has none.
bool IsStructPointer(const TypeDecl& type) {
    return EndsInStruct(type) &&
           (type.typeCode >> tc::kDerivedShift) == (tc::kPointer >> tc::kDerivedShift);
}

// A structure, a pointer to one, or an array of either: the members of one of them.
bool HasMembers(const TypeDecl& type) {
    std::uint32_t derived = type.typeCode >> tc::kDerivedShift;
    // Removing one array slot is enough, as ArrayType folds nested arrays into one. What remains
    // must be the structure or a single pointer to it.
    if ((derived & 7u) == (tc::kArray >> tc::kDerivedShift)) {
        derived >>= 3;
    }
    return EndsInStruct(type) && (derived == 0 || derived == (tc::kPointer >> tc::kDerivedShift));
}

}  // namespace

vimo::host::SymbolInfo SymbolTable::InfoOf(const SymbolDecl& decl) const {
    vimo::host::SymbolInfo info;
    info.name = decl.name;
    // Only data addresses have a host form; those of other spaces are passed on as they are.
    info.address = decl.memorySpace == vimo::host::kDataMemorySpace
                       ? device_.ToHostAddress(decl.address)
                       : decl.address;
    info.typeCode = decl.type.typeCode;
    info.storageClass = decl.storageClass;
    info.bitMask = decl.storageClass == vimo::host::storage_class::kBitField ? decl.bitMask : 0;
    info.elementSize = decl.type.elementSize;
    info.size = decl.Size();
    info.memorySpace = decl.memorySpace;
    info.registerKind = decl.registerKind;
    info.flags = decl.flags;
    return info;
}

support::HResult SymbolTable::Enumerate(std::uint32_t filterA, std::uint32_t filterB,
                                        std::vector<vimo::host::SymbolInfo>& symbols) const {
    symbols.clear();
    constexpr std::uint32_t kAllBits = filter::kObjects | filter::kFunctions | filter::kRegisters;
    // Unknown kind bits or an unknown space are refused, with the list already emptied.
    if ((filterA & ~kAllBits) != 0 || filterB > filter::kProgramSpace) {
        return support::E_INVALIDARG;
    }
    // kAllKinds is turned into the three kind bits, because the loop tests kinds by mask.
    const std::uint32_t kinds = filterA == filter::kAllKinds ? kAllBits : filterA;
    for (const SymbolDecl& decl : program_.symbols) {
        if ((KindOf(decl) & kinds) == 0) {
            continue;
        }
        // Any other accepted filterB leaves symbols of all spaces in the list.
        if ((filterB == filter::kDataSpace && decl.memorySpace != vimo::host::kDataMemorySpace) ||
            (filterB == filter::kProgramSpace &&
             decl.memorySpace != vimo::host::kProgramMemorySpace)) {
            continue;
        }
        symbols.push_back(InfoOf(decl));
    }
    return support::S_OK;
}

// Works on a local copy and assigns symbol only at the end, so a failure leaves the caller's value
// untouched.
support::HResult SymbolTable::Resolve(const std::string& name, std::uint32_t scope,
                                      const PointerReader& readPointer,
                                      ResolvedSymbol& symbol) const {
    std::size_t pos = 0;
    const std::string root = Identifier(name, pos);
    if (root.empty()) {
        return support::E_FAIL;
    }
    const SymbolDecl* decl = nullptr;
    bool elsewhere = false;
    // The first declaration in table order that is global or belongs to scope is taken. A match in
    // another scope is only remembered, to tell a name out of scope from an unknown one.
    for (const SymbolDecl& candidate : program_.symbols) {
        if (candidate.name != root) {
            continue;
        }
        if (candidate.scope == vimo::host::kGlobalScope || candidate.scope == scope) {
            decl = &candidate;
            break;
        }
        elsewhere = true;
    }
    if (decl == nullptr) {
        return elsewhere ? vimo::host::kSymbolNotInScope : support::E_FAIL;
    }

    ResolvedSymbol r;
    r.address = decl->address;
    r.type = decl->type;
    r.storageClass = decl->storageClass;
    r.bitMask = decl->bitMask;
    r.memorySpace = decl->memorySpace;
    r.registerKind = decl->registerKind;
    r.flags = decl->flags;
    r.size = decl->Size();

    // Each round consumes one group of indices or one member access, so they can be chained, as in
    // "axes[1].position". With axes at 0x200, 8-byte elements and position at offset 4, the
    // address becomes 0x200 + 8 + 4 = 0x20C.
    while (pos < name.size()) {
        if (name[pos] == '[') {
            // Only arrays can be indexed; a plain pointer has no dimensions and fails here.
            if (r.type.dimensions.empty()) {
                return support::E_FAIL;
            }
            // Indices select from the outermost dimension inwards: "m[1,2]" or "m[1][2]".
            std::size_t used = 0;
            // Collects the byte offset over all adjacent brackets; the type stays unchanged until
            // they are read, since the strides need its full dimensions.
            std::uint32_t offset = 0;
            while (pos < name.size() && name[pos] == '[') {
                ++pos;
                for (;;) {
                    const auto index = Number(name, pos);
                    // Refuses a missing number, more indices than dimensions and an index at or
                    // past its dimension, so the offset stays inside the array.
                    if (!index || used >= r.type.dimensions.size() ||
                        *index >= r.type.dimensions[used]) {
                        return support::E_FAIL;
                    }
                    // One step in this dimension spans all the dimensions inside it. For a 3 by 4
                    // array of 2-byte elements, "m[1,2]" adds 1 * 8 and then 2 * 2, giving offset
                    // 12.
                    std::uint32_t stride = r.type.elementSize;
                    for (std::size_t d = used + 1; d < r.type.dimensions.size(); ++d) {
                        stride *= r.type.dimensions[d];
                    }
                    offset += *index * stride;
                    ++used;
                    if (pos < name.size() && name[pos] == ',') {
                        ++pos;
                        continue;
                    }
                    break;
                }
                if (pos >= name.size() || name[pos] != ']') {
                    return support::E_FAIL;
                }
                ++pos;
            }
            r.address += offset;
            // Removes the dimensions that were indexed. Fewer indices than dimensions leave a
            // smaller array: "m[1]" of a 3 by 4 array has dimensions {4}.
            r.type.dimensions.erase(r.type.dimensions.begin(),
                                    r.type.dimensions.begin() + static_cast<std::ptrdiff_t>(used));
            // Only a fully indexed array turns into its element; a partly indexed one keeps its
            // array code.
            if (r.type.dimensions.empty()) {
                r.type.typeCode = ElementTypeCode(r.type.typeCode);
            }
            r.size = r.type.Size();
            continue;
        }
        // compare looks at no more than the characters left, so a lone '-' at the end simply does
        // not match and fails below.
        const bool arrow = name.compare(pos, 2, "->") == 0;
        if (!arrow && name[pos] != '.') {
            return support::E_FAIL;
        }
        pos += arrow ? 2 : 1;
        const std::string member = Identifier(name, pos);
        // An array must be indexed fully before a member is named: "axes.position" fails.
        if (member.empty() || !r.type.dimensions.empty()) {
            return support::E_FAIL;
        }
        // The two operators are not interchangeable: "->" needs a pointer to a structure and "."
        // the structure itself.
        if (arrow ? !IsStructPointer(r.type) : !IsStructType(r.type)) {
            return support::E_FAIL;
        }
        // Until now r.address is where the pointer is stored. The value read there becomes the
        // base for the field offset, and elementSize is the width of the pointer. An empty reader
        // counts as a failed read.
        if (arrow) {
            const auto target = readPointer ? readPointer(r.address, r.type.elementSize)
                                            : std::optional<std::uint32_t>{};
            if (!target) {
                return support::E_FAIL;
            }
            r.address = *target;
        }
        const StructDecl* parent = program_.FindStruct(r.type.structKey);
        if (parent == nullptr) {
            return support::E_FAIL;
        }
        const FieldDecl* field = nullptr;
        for (const FieldDecl& f : parent->fields) {
            if (f.name == member) {
                field = &f;
                break;
            }
        }
        if (field == nullptr) {
            return support::E_FAIL;
        }
        r.address += field->offset;
        r.type = field->type;
        // Storage class and mask now come from the field, while memory space, register kind and
        // flags stay those of the root symbol.
        r.storageClass = field->storageClass;
        r.bitMask = field->bitMask;
        r.size = r.type.Size();
    }
    // Keeps the full text as asked, not just the last member.
    r.name = name;
    symbol = std::move(r);
    return support::S_OK;
}

vimo::host::SymbolInfo SymbolTable::ToInfo(const ResolvedSymbol& symbol) const {
    vimo::host::SymbolInfo info;
    info.name = symbol.name;
    info.address = symbol.memorySpace == vimo::host::kDataMemorySpace
                       ? device_.ToHostAddress(symbol.address)
                       : symbol.address;
    info.typeCode = symbol.type.typeCode;
    info.storageClass = symbol.storageClass;
    // A mask is reported only for bit fields and is 0 for everything else.
    info.bitMask = symbol.storageClass == vimo::host::storage_class::kBitField ? symbol.bitMask : 0;
    info.elementSize = symbol.type.elementSize;
    info.size = symbol.size;
    info.memorySpace = symbol.memorySpace;
    info.registerKind = symbol.registerKind;
    info.flags = symbol.flags;
    return info;
}

// Lists the fields of the structure that symbol is, points to or is an array of, without reading
// the pointer. Returns an empty list when the type has no members or its structure is not in the
// image.
std::vector<vimo::host::SymbolInfo> SymbolTable::Members(const ResolvedSymbol& symbol) const {
    std::vector<vimo::host::SymbolInfo> members;
    if (!HasMembers(symbol.type)) {
        return members;
    }
    const StructDecl* decl = program_.FindStruct(symbol.type.structKey);
    if (decl == nullptr) {
        return members;
    }
    for (const FieldDecl& field : decl->fields) {
        vimo::host::SymbolInfo info;
        info.name = field.name;
        // This is the offset within the structure, not an address, so it is not translated for the
        // host.
        info.address = field.offset;
        info.typeCode = field.type.typeCode;
        info.storageClass = field.storageClass;
        info.bitMask =
            field.storageClass == vimo::host::storage_class::kBitField ? field.bitMask : 0;
        info.elementSize = field.type.elementSize;
        info.size = field.type.Size();
        info.memorySpace = symbol.memorySpace;
        members.push_back(std::move(info));
    }
    return members;
}

// Keeps the table order and picks by register kind alone, whatever the memory space.
std::vector<vimo::host::SymbolInfo> SymbolTable::Registers() const {
    std::vector<vimo::host::SymbolInfo> registers;
    for (const SymbolDecl& decl : program_.symbols) {
        if (decl.registerKind != 0) {
            registers.push_back(InfoOf(decl));
        }
    }
    return registers;
}

support::HResult SymbolTable::Find(const std::string& name, std::uint32_t scope,
                                   const PointerReader& readPointer,
                                   vimo::host::SymbolInfo& info) const {
    // Cleared first, so that a failed look-up leaves nothing of an earlier answer. The result of
    // Resolve is passed on unchanged, which lets the caller see whether the name was merely out of
    // scope.
    info = {};
    ResolvedSymbol symbol;
    const support::HResult hr = Resolve(name, scope, readPointer, symbol);
    if (support::Succeeded(hr)) {
        info = ToInfo(symbol);
    }
    return hr;
}

support::HResult SymbolTable::Dimensions(const std::string& name, const PointerReader& readPointer,
                                         std::array<std::uint32_t, 4>& dimensions,
                                         std::uint32_t& count) const {
    dimensions = {};
    count = 0;
    ResolvedSymbol symbol;
    const support::HResult hr = Resolve(name, vimo::host::kGlobalScope, readPointer, symbol);
    if (support::Failed(hr)) {
        return hr;
    }
    // Reports at most four dimensions, outermost first; further ones are left out and count stays
    // 4. A name that is no array succeeds with count 0, and a partly indexed one reports only what
    // remains.
    count = static_cast<std::uint32_t>(std::min<std::size_t>(symbol.type.dimensions.size(), 4));
    std::copy_n(symbol.type.dimensions.begin(), count, dimensions.begin());
    return support::S_OK;
}

support::HResult SymbolTable::MembersOf(const std::string& name, const PointerReader& readPointer,
                                        std::vector<vimo::host::SymbolInfo>& members) const {
    members.clear();
    ResolvedSymbol symbol;
    const support::HResult hr = Resolve(name, vimo::host::kGlobalScope, readPointer, symbol);
    // A name that resolves but has no members still succeeds, with an empty list.
    if (support::Succeeded(hr)) {
        members = Members(symbol);
    }
    return hr;
}

}  // namespace vimo::backends::common
