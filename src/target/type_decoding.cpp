/*
 * Turns a type code, a base type combined with derivation bits, into the element size, class and
 * flag bits of a VariableBinding. DecodeType starts from a default, refines it by base type, then
 * applies the device default and last the pointer rule, and writes the binding only once all of
 * that is settled. Base types whose layout varies take it from the TypeContext: the device family,
 * the floating-point option or the element size of a memory space. The exported predicates depend
 * on nothing but the type code.
 */
#include "vimo/target/type_decoding.h"

#include <optional>

#include "vimo/host/symbol_services.h"

namespace vimo::target {
namespace {

namespace tc = host::type_code;

constexpr std::uint32_t kBaseTypeFloat19 = 19;
constexpr std::uint32_t kBaseTypeFloat20 = 20;
constexpr std::uint32_t kBaseTypeFloat21 = 21;

// Floating-point options of the compiler.
constexpr std::uint32_t kFloatOptionMixed = 0;
constexpr std::uint32_t kFloatOption24Bit = 2;
constexpr std::uint32_t kFloatOptionMarked = 3;
constexpr std::uint32_t kFloatOptionUnmarked = 4;

// Collects the answer before the binding is touched. An initialiser with three values leaves
// plainFormat empty, which is how most types avoid deciding that bit.
struct Decoded {
    std::uint32_t size;
    bool isSigned;
    std::uint32_t typeClass;
    std::optional<bool> plainFormat = std::nullopt;  // empty: the bit stays as it is
};

// kDouble is not among these: DecodeType gives it 8 bytes whatever the floating-point option says.
bool IsFloatingKind(std::uint32_t base) {
    return base == tc::kFloat || base == kBaseTypeFloat19 || base == kBaseTypeFloat20 ||
           base == kBaseTypeFloat21;
}

// Untyped codes qualify on every family, enums only on families 4, 5 and 8; elsewhere an enum
// keeps the host's element size.
bool TakesDeviceDefault(std::uint32_t base, std::uint32_t family) {
    return base == tc::kUntyped ||
           (base == tc::kEnum && (family == 4 || family == 5 || family == 8));
}

std::uint32_t IntSize(std::uint32_t family) {
    return family == kFamilyWithWideInt ? 4 : 2;
}

// Only the mixed option looks at the base; every other option gives one layout to all floating
// bases. Under mixed, base 19 takes 3 bytes, while bases 20 and 21 both take 4 bytes as kFloat and
// differ only in plainFormat, true for 20 and false for 21.
Decoded DecodeFloat(std::uint32_t base, std::uint32_t option) {
    switch (option) {
        case kFloatOptionMixed:
            if (base == kBaseTypeFloat19) {
                return {3, false, type_class::kFloatOther};
            }
            if (base == kBaseTypeFloat20 || base == kBaseTypeFloat21) {
                return {4, false, type_class::kFloat, base == kBaseTypeFloat20};
            }
            return {4, false, type_class::kFloatOther};
        case kFloatOption24Bit:
            return {3, false, type_class::kFloatOther};
        case kFloatOptionMarked:
            return {4, false, type_class::kFloat, true};
        case kFloatOptionUnmarked:
            return {4, false, type_class::kFloat, false};
        // An unlisted option still yields 4 bytes, but as kFloatOther and with plainFormat left
        // empty.
        default:
            return {4, false, type_class::kFloatOther};
    }
}

}  // namespace

bool IsPointerKind(std::uint32_t typeCode) {
    const std::uint32_t derived = tc::Derived(typeCode) >> tc::kDerivedShift;
    return derived == 1 || derived == 4 || derived == 5;
}

bool IsArrayType(std::uint32_t typeCode) {
    return tc::Derived(typeCode) == tc::kArray;
}

// A pointer to a structure counts too, so a caller that needs the object itself must also ask
// IsPointerKind.
bool IsStructureType(std::uint32_t typeCode) {
    const std::uint32_t base = tc::Base(typeCode);
    return (base == tc::kStruct || base == tc::kUnion) &&
           (tc::Derived(typeCode) == 0 || IsPointerKind(typeCode));
}

// Keeps the base and moves the bits from bit 8 up down to kDerivedShift, so the next derivation
// takes the place of the current one. With nothing from bit 8 up, the result is the bare base
// type.
std::uint32_t ElementTypeOf(std::uint32_t typeCode) {
    return tc::Base(typeCode) | ((typeCode >> 8) << tc::kDerivedShift);
}

// Reads binding.typeCode, which must be set beforehand, and changes only elementSize, typeClass
// and flags.
void DecodeType(VariableBinding& binding, std::uint32_t hostElementSize, std::uint32_t memorySpace,
                const TypeContext& context) {
    const std::uint32_t code = binding.typeCode;
    const std::uint32_t base = tc::Base(code);
    const bool pointer = IsPointerKind(code);

    // Bases that no case below handles, structures among them, keep this: the host's size,
    // unsigned, integer class.
    Decoded d{hostElementSize, false, type_class::kInteger, {}};
    switch (base) {
        case tc::kChar:
            d = {1, true, IsArrayType(code) ? type_class::kCharArray : type_class::kInteger};
            break;
        case tc::kUnsignedChar:
            d = {1, false, IsArrayType(code) ? type_class::kCharArray : type_class::kInteger};
            break;
        case tc::kShort:
            d = {2, true, type_class::kInteger};
            break;
        case tc::kUnsignedShort:
            d = {2, false, type_class::kInteger};
            break;
        case tc::kInt:
            d = {IntSize(context.deviceFamily), true, type_class::kInteger};
            break;
        case tc::kUnsignedInt:
            d = {IntSize(context.deviceFamily), false, type_class::kInteger};
            break;
        case tc::kLong:
            d = {4, true, type_class::kInteger};
            break;
        case tc::kUnsignedLong:
            d = {4, false, type_class::kInteger};
            break;
        case tc::kShortLong:
            d = {3, true, type_class::kInteger};
            break;
        case tc::kUnsignedShortLong:
            d = {3, false, type_class::kInteger};
            break;
        case tc::kLongLong:
            d = {8, true, type_class::kInteger};
            break;
        case tc::kUnsignedLongLong:
            d = {8, false, type_class::kInteger};
            break;
        case tc::kDouble:
            d = {8, false, type_class::kDouble};
            break;
        default:
            if (IsFloatingKind(base)) {
                d = DecodeFloat(base, context.floatOption);
            }
            break;
    }

    const bool deviceDefault = TakesDeviceDefault(base, context.deviceFamily);
    if (deviceDefault) {
        // This has to come before the pointer step, which falls back on d.size when the host gives
        // no size.
        d.size = memorySpace == host::kProgramMemorySpace ? context.programElementSize
                                                          : context.dataElementSize;
    }
    if (pointer) {
        // A pointer is an unsigned integer whatever it points to. For a pointer to signed char, a
        // host size of 2 gives 2 bytes, and a host size of 0 leaves the 1 byte found for char.
        d = {hostElementSize != 0 ? hostElementSize : d.size, false, type_class::kInteger, {}};
    } else if (deviceDefault) {
        d.typeClass = type_class::kInteger;
        d.plainFormat = true;
    }

    binding.elementSize = d.size;
    binding.typeClass = d.typeClass;
    // The signed bit is written either way, so decoding a binding again clears a stale one; the
    // plain-format bit below changes only when d has an answer for it.
    binding.flags = d.isSigned ? binding.flags | kBindingSigned : binding.flags & ~kBindingSigned;
    if (d.plainFormat) {
        binding.flags = *d.plainFormat ? binding.flags | binding_flag::kPlainFormat
                                       : binding.flags & ~binding_flag::kPlainFormat;
    }
}

}  // namespace vimo::target
