/*
 * Turns the DWARF entry of a variable, function or member into a host type descriptor, or into a
 * refusal that carries the reason as text. A request enters through TypeOf, which fetches the
 * referenced entry and hands it to Convert; that strips typedefs and qualifiers and picks a
 * converter by tag, and the converters call back into TypeOf or Convert for element, pointee and
 * member types. Structures met on the way pile up in structs_, with structIndex_ mapping an
 * entry's offset to its place there, and members that cannot be described leave a line in
 * dropped_. Both lists are meant to be taken once all conversions are done.
 */
#include "dwarf_type_reader.h"

#include <dwarf.h>

#include <cstdio>
#include <optional>

namespace vimo::backends::elf {
namespace {

namespace tc = vimo::host::type_code;
namespace sc = vimo::host::storage_class;

// Upper limit for the dimensions of one array, counted after the dimensions of an array element
// type are added in.
constexpr std::size_t kMaxDimensions = 4;

// The text is written as a noun phrase because callers put it behind other words: Pointer prefixes
// "a pointer to ", and AddMembers puts the member's name in front.
TypeResult<common::TypeDecl> Refused(std::string why) {
    return support::Error<TypeRefusal>{TypeRefusal::Unsupported, std::move(why)};
}

// Reads a constant attribute. A missing attribute and one whose form is not a constant, such as a
// size given by an expression, both come back as nullopt, so callers cannot tell them apart. The
// integrating lookup also finds attributes that the entry inherits through DW_AT_specification or
// DW_AT_abstract_origin.
std::optional<Dwarf_Word> Unsigned(Dwarf_Die* die, unsigned int name) {
    Dwarf_Attribute attr;
    Dwarf_Word value = 0;
    if (dwarf_attr_integrate(die, name, &attr) == nullptr || dwarf_formudata(&attr, &value) != 0) {
        return std::nullopt;
    }
    return value;
}

// The entry DW_AT_type refers to; false for none (void).
bool TypeEntry(Dwarf_Die* die, Dwarf_Die* type) {
    Dwarf_Attribute attr;
    return dwarf_attr_integrate(die, DW_AT_type, &attr) != nullptr &&
           dwarf_formref_die(&attr, type) != nullptr;
}

// Follows typedefs and qualifiers; false for void.
bool Stripped(Dwarf_Die* die, Dwarf_Die* type) {
    // Works on a copy, so the caller's entry is left alone. *type is written only on success. The
    // bound of 64 steps ends a chain of typedefs that loops in damaged data; such a chain gives
    // false and is then treated like void.
    Dwarf_Die current = *die;
    for (int depth = 0; depth < 64; ++depth) {
        switch (dwarf_tag(&current)) {
            case DW_TAG_typedef:
            case DW_TAG_const_type:
            case DW_TAG_volatile_type:
            case DW_TAG_restrict_type:
            case DW_TAG_atomic_type: {
                Dwarf_Die next;
                if (!TypeEntry(&current, &next)) {
                    return false;
                }
                current = next;
                break;
            }
            default:
                *type = current;
                return true;
        }
    }
    return false;
}

// An unnamed entry gives an empty string, which AddMembers uses to recognise anonymous members.
std::string Name(Dwarf_Die* die) {
    const char* name = dwarf_diename(die);
    return name != nullptr ? name : "";
}

// Expects a base code without derivations. Enumerations are not listed, so a bit field of
// enumeration type becomes an unsigned one.
bool IsSigned(std::uint32_t base) {
    return base == tc::kChar || base == tc::kShort || base == tc::kInt || base == tc::kLong ||
           base == tc::kLongLong;
}

// Chooses the code by width and not by the C name: a 4-byte int and a 4-byte long both become
// kLong, and 8 bytes become kLongLong whether the source said long or long long. Callers pass 1,
// 2, 4 or 8 only, so the default case stands for 8.
std::uint32_t IntegerOf(std::uint32_t size, bool isSigned) {
    switch (size) {
        case 1:
            return isSigned ? tc::kChar : tc::kUnsignedChar;
        case 2:
            return isSigned ? tc::kShort : tc::kUnsignedShort;
        case 4:
            return isSigned ? tc::kLong : tc::kUnsignedLong;
        default:
            return isSigned ? tc::kLongLong : tc::kUnsignedLongLong;
    }
}

}  // namespace

// Also serves for function results, since DW_AT_type on a function or subroutine type names what
// it returns; a function without the attribute gives kUntyped.
TypeResult<common::TypeDecl> DwarfTypeReader::TypeOf(Dwarf_Die* die) {
    Dwarf_Die type;
    if (!TypeEntry(die, &type)) {
        return common::ScalarType(tc::kUntyped, 0);
    }
    return Convert(&type);
}

// The dispatcher behind every conversion. The converters rely on getting a stripped entry of their
// own tag, so new callers should come through here instead of calling them directly.
TypeResult<common::TypeDecl> DwarfTypeReader::Convert(Dwarf_Die* die) {
    Dwarf_Die type;
    if (!Stripped(die, &type)) {
        return common::ScalarType(tc::kUntyped, 0);
    }
    switch (dwarf_tag(&type)) {
        case DW_TAG_base_type:
            return Base(&type);
        case DW_TAG_enumeration_type: {
            // The size is checked before it is narrowed to 32 bits, and the enumerators themselves
            // are not read.
            const auto size = Unsigned(&type, DW_AT_byte_size);
            if (!size || (*size != 1 && *size != 2 && *size != 4 && *size != 8)) {
                return Refused("an enumeration of no integer size");
            }
            return common::ScalarType(tc::kEnum, static_cast<std::uint32_t>(*size));
        }
        case DW_TAG_pointer_type:
            return Pointer(&type);
        case DW_TAG_array_type:
            return Array(&type);
        case DW_TAG_structure_type:
        case DW_TAG_union_type:
            return Structure(&type);
        case DW_TAG_subroutine_type: {
            // A result type that cannot be described does not refuse the function type; it falls
            // back to kUntyped. Only the base code is kept, so a function returning a pointer to
            // float records just the base code of that type.
            const auto result = TypeOf(&type);
            return common::FunctionType(result.ok() ? tc::Base(result.value().typeCode)
                                                    : tc::kUntyped);
        }
        default:
            // C++ classes and references have no case above and end here too, with the tag number
            // in the message to tell them apart.
            return Refused("a type the host has no descriptor for (DWARF tag " +
                           std::to_string(dwarf_tag(&type)) + ")");
    }
}

// Needs encoding and size together: 4 bytes may be an integer or a float, and the encoding alone
// gives no width.
TypeResult<common::TypeDecl> DwarfTypeReader::Base(Dwarf_Die* type) {
    const auto encoding = Unsigned(type, DW_AT_encoding);
    const auto size = Unsigned(type, DW_AT_byte_size);
    if (!encoding || !size) {
        return Refused("a base type without encoding or size");
    }
    const auto bytes = static_cast<std::uint32_t>(*size);
    const bool integerSize = bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8;
    switch (*encoding) {
        case DW_ATE_boolean:
        case DW_ATE_unsigned_char:
        case DW_ATE_unsigned:
            if (integerSize) {
                return common::ScalarType(IntegerOf(bytes, false), bytes);
            }
            // Leaves the switch for the general refusal at the end. A 16-byte signed integer takes
            // the same way below and is reported as "a 16-byte base type of encoding 5".
            break;
        case DW_ATE_signed_char:
        case DW_ATE_signed:
            if (integerSize) {
                return common::ScalarType(IntegerOf(bytes, true), bytes);
            }
            break;
        case DW_ATE_float:
            if (bytes == 4) {
                return common::ScalarType(tc::kFloat, 4);
            }
            if (bytes == 8) {
                return common::ScalarType(tc::kDouble, 8);
            }
            return Refused("a " + std::to_string(bytes) + "-byte floating type (long double)");
        case DW_ATE_complex_float:
            return Refused("a complex type");
        default:
            break;
    }
    return Refused("a " + std::to_string(bytes) + "-byte base type of encoding " +
                   std::to_string(*encoding));
}

// Builds the pointee first and derives the pointer from it. The pointee starts as untyped, and
// stays so for void* and for a typedef of void.
TypeResult<common::TypeDecl> DwarfTypeReader::Pointer(Dwarf_Die* type) {
    const auto size = Unsigned(type, DW_AT_byte_size);
    const auto bytes = static_cast<std::uint32_t>(size.value_or(pointerSize_));
    common::TypeDecl pointee = common::ScalarType(tc::kUntyped, 0);
    Dwarf_Die target;
    Dwarf_Die stripped;
    if (TypeEntry(type, &target) && Stripped(&target, &stripped)) {
        const int tag = dwarf_tag(&stripped);
        // An incomplete structure (an opaque handle) is a pointer with no members to show.
        if ((tag == DW_TAG_structure_type || tag == DW_TAG_union_type) &&
            dwarf_hasattr_integrate(&stripped, DW_AT_declaration) != 0) {
            // Handled here because Structure refuses incomplete entries, which would lose each
            // pointer to an opaque handle. The size of 0 marks that nothing is known about the
            // target.
            pointee = common::ScalarType(tag == DW_TAG_union_type ? tc::kUnion : tc::kStruct, 0);
        } else {
            auto converted = Convert(&stripped);
            if (!converted.ok()) {
                return Refused("a pointer to " + converted.error().message);
            }
            pointee = std::move(converted).value();
        }
    }
    // Has to come before PointerType: a descriptor has room for a limited number of derivations,
    // and a long chain of pointers can use them up.
    if (!common::CanDerive(pointee)) {
        return Refused("a type derived more often than the descriptor holds");
    }
    return common::PointerType(pointee, bytes);
}

// Reads all bounds before it looks at the element type, so an array refused for its bounds does
// not add its element structure to structs_.
TypeResult<common::TypeDecl> DwarfTypeReader::Array(Dwarf_Die* type) {
    std::vector<std::uint32_t> dimensions;
    Dwarf_Die child;
    if (dwarf_child(type, &child) == 0) {
        do {
            if (dwarf_tag(&child) != DW_TAG_subrange_type) {
                // In a do-while loop this jumps to the condition, so the step to the next sibling
                // still happens.
                continue;
            }
            std::optional<Dwarf_Word> count = Unsigned(&child, DW_AT_count);
            if (!count) {
                // Without a count the number of elements comes from the bounds, both inclusive:
                // upper 9 and no lower bound give 9 + 1 - 0 = 10. A flexible array member has
                // neither count nor upper bound and is refused below.
                const auto upper = Unsigned(&child, DW_AT_upper_bound);
                const auto lower = Unsigned(&child, DW_AT_lower_bound).value_or(0);
                if (upper && *upper + 1 >= lower) {
                    count = *upper + 1 - lower;
                }
            }
            if (!count) {
                return Refused("an array of unknown bounds");
            }
            if (*count > 0xFFFFFFFFu) {
                return Refused("an array above 32 bits");
            }
            dimensions.push_back(static_cast<std::uint32_t>(*count));
        } while (dwarf_siblingof(&child, &child) == 0);
    }
    if (dimensions.empty()) {
        return Refused("an array of unknown bounds");
    }
    auto element = TypeOf(type);
    if (!element.ok()) {
        return element;
    }
    const common::TypeDecl& e = element.value();
    // An element can itself be an array through a typedef. With a row type of 4 ints, an array of
    // 3 rows has one subrange here and one dimension in the element, so the total is 2.
    const std::size_t total =
        dimensions.size() + (tc::Derived(e.typeCode) == tc::kArray ? e.dimensions.size() : 0);
    if (total > kMaxDimensions) {
        return Refused("an array of " + std::to_string(total) + " dimensions (at most four)");
    }
    if (!common::CanDerive(e)) {
        return Refused("a type derived more often than the descriptor holds");
    }
    common::TypeDecl array = common::ArrayType(e, std::move(dimensions));
    // Each dimension fits 32 bits by now, but their product may not. With an elementSize of 4 and
    // dimensions 3 and 4 the product is 48 bytes.
    std::uint64_t bytes = array.elementSize;
    for (std::uint32_t d : array.dimensions) {
        bytes *= d;
    }
    if (bytes > 0xFFFFFFFFu) {
        return Refused("an array above 32 bits");
    }
    return array;
}

// Registers the structure under its entry offset, then fills in the members. For a node holding a
// pointer to its own type, the inner call arrives through Pointer, finds the offset in
// structIndex_ and returns the type from the name, key and size already stored, which ends the
// recursion.
TypeResult<common::TypeDecl> DwarfTypeReader::Structure(Dwarf_Die* type) {
    const bool isUnion = dwarf_tag(type) == DW_TAG_union_type;
    const Dwarf_Off offset = dwarf_dieoffset(type);
    if (const auto it = structIndex_.find(offset); it != structIndex_.end()) {
        return structs_[it->second].Type();
    }
    if (dwarf_hasattr_integrate(type, DW_AT_declaration) != 0) {
        return Refused("an incomplete structure");
    }
    const auto size = Unsigned(type, DW_AT_byte_size);
    if (!size || *size > 0xFFFFFFFFu) {
        return Refused("a structure of no 32-bit size");
    }
    common::StructDecl decl;
    decl.name = Name(type);
    char key[32];
    std::snprintf(key, sizeof key, "@%llx", static_cast<unsigned long long>(offset));
    // The offset makes the key unique in this program even for equal or empty names: "node" at
    // offset 45 gets "node@2d".
    decl.key = decl.name + key;
    decl.isUnion = isUnion;
    decl.size = static_cast<std::uint32_t>(*size);
    // Listed before its members so a member pointing back at it finds it.
    const std::size_t index = structs_.size();
    structIndex_[offset] = index;
    structs_.push_back(decl);
    const std::string owner = decl.name.empty() ? "(anonymous)" : decl.name;
    AddMembers(type, 0, owner, decl);
    // Replaces the bare entry by the filled one. It goes through the index because converting
    // members can append further structures, and that may move the vector's storage and invalidate
    // references into it.
    structs_[index] = decl;
    return decl.Type();
}

void DwarfTypeReader::AddMembers(Dwarf_Die* die, std::uint32_t base, const std::string& owner,
                                 common::StructDecl& decl) {
    // Taken from the entry being walked, not from decl, so members of an anonymous union inside a
    // structure are still stored as union members.
    const bool isUnion = dwarf_tag(die) == DW_TAG_union_type;
    Dwarf_Die member;
    if (dwarf_child(die, &member) != 0) {
        return;
    }
    do {
        if (dwarf_tag(&member) != DW_TAG_member) {
            continue;
        }
        const std::string name = Name(&member);
        const std::string what = owner + "." + (name.empty() ? "(anonymous)" : name);
        Dwarf_Attribute attr;
        // Stays 0 when the attribute is absent, as is usual for the members of a union.
        Dwarf_Word location = 0;
        if (dwarf_attr_integrate(&member, DW_AT_data_member_location, &attr) != nullptr &&
            dwarf_formudata(&attr, &location) != 0) {
            // Losing one member does not refuse the structure; the rest is kept and the reason
            // goes to dropped_.
            dropped_.push_back(what + ": a member location that is no constant");
            continue;
        }
        const std::uint32_t offset = base + static_cast<std::uint32_t>(location);
        if (name.empty()) {
            Dwarf_Die type;
            Dwarf_Die nested;
            if (TypeEntry(&member, &type) && Stripped(&type, &nested) &&
                (dwarf_tag(&nested) == DW_TAG_structure_type ||
                 dwarf_tag(&nested) == DW_TAG_union_type)) {
                // C names the members of an anonymous member as the parent's own.
                AddMembers(&nested, offset, owner, decl);
            }
            // An unnamed member of another type has nothing to be addressed by and is passed over
            // without a dropped line.
            continue;
        }
        auto type = TypeOf(&member);
        if (!type.ok()) {
            dropped_.push_back(what + ": " + type.error().message);
            continue;
        }
        common::FieldDecl field;
        field.name = name;
        field.offset = offset;
        field.type = std::move(type).value();
        field.storageClass = isUnion ? sc::kUnionMember : sc::kStructMember;
        if (const auto bitSize = Unsigned(&member, DW_AT_bit_size)) {
            // Counted in bits from the start of the outermost structure, with bit 0 the lowest bit
            // of byte 0. The three branches bring the different DWARF notations to this one form.
            std::uint64_t bitOffset = 0;
            if (const auto dataBitOffset = Unsigned(&member, DW_AT_data_bit_offset)) {
                bitOffset = base * 8ull + *dataBitOffset;
            } else if (const auto fromTop = Unsigned(&member, DW_AT_bit_offset)) {
                // DWARF 4 counts from the most significant bit of the storage unit.
                const std::uint64_t unit =
                    Unsigned(&member, DW_AT_byte_size).value_or(field.type.elementSize);
                // For a 5-bit field at the bottom of a 4-byte unit at offset 0, DW_AT_bit_offset
                // is 27, and 0 + 32 - 27 - 5 gives bit 0.
                bitOffset = offset * 8ull + unit * 8 - *fromTop - *bitSize;
            } else {
                bitOffset = offset * 8ull;
            }
            std::uint32_t unit = 0;
            std::uint64_t start = 0;
            // Looks for the smallest aligned unit that holds the whole field. Bit 13 with 3 bits
            // fits byte 1, since 16 <= 16. Bit 6 with 4 bits crosses a byte, so it gets the 2-byte
            // unit at 0.
            for (std::uint32_t candidate : {1u, 2u, 4u}) {
                start = bitOffset / 8 / candidate * candidate;
                if (bitOffset + *bitSize <= (start + candidate) * 8) {
                    unit = candidate;
                    break;
                }
            }
            if (unit == 0 || *bitSize == 0) {
                dropped_.push_back(what + ": a bit field that fits no 1-, 2- or 4-byte unit");
                continue;
            }
            // The field fits a unit of at most 32 bits, so the shift stays below 64 and the mask
            // fits 32 bits. For bit 13 with 3 bits in byte 1 it is 7 << 5 = 0xE0.
            const std::uint64_t mask = ((1ull << *bitSize) - 1) << (bitOffset - start * 8);
            field.offset = static_cast<std::uint32_t>(start);
            // The declared type gives way to an integer of the unit's width and keeps only its
            // signedness, so that type, offset and mask describe the same bytes.
            field.type =
                common::ScalarType(IntegerOf(unit, IsSigned(tc::Base(field.type.typeCode))), unit);
            field.storageClass = sc::kBitField;
            field.bitMask = static_cast<std::uint32_t>(mask);
        }
        decl.fields.push_back(std::move(field));
    } while (dwarf_siblingof(&member, &member) == 0);
}

std::vector<common::StructDecl> DwarfTypeReader::TakeStructs() {
    // The indices would point into the emptied vector, so they have to go together with the
    // structures.
    structIndex_.clear();
    return std::move(structs_);
}

std::vector<std::string> DwarfTypeReader::TakeDropped() {
    return std::move(dropped_);
}

}  // namespace vimo::backends::elf
