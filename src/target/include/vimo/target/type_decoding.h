#pragma once

#include <cstdint>

#include "vimo/target/binding.h"

// How the symbol catalogue turns the host's type descriptor of a symbol into the element size,
// signedness and type class of a VariableBinding. Pure functions, thread-safe.
namespace vimo::target {

// Bits of VariableBinding::flags owned by the symbol catalogue (binding.h names the shared ones).
namespace binding_flag {
constexpr std::uint32_t kRegister = 0x10;      // a special function register
constexpr std::uint32_t kCoreRegister = 0x20;  // a register of the host's core register kind
constexpr std::uint32_t kResolved = 0x40;      // the host found the name at the last Resolve
// Set for untyped and enumeration symbols given the device's default size, and for the class-5
// floating-point kinds of the one format the host marks.
constexpr std::uint32_t kPlainFormat = 0x80;
constexpr std::uint32_t kValueChanged = 0x400;   // ReadValue saw a new value
constexpr std::uint32_t kReadAs16Bits = 0x1000;  // a register read as 2 bytes by ReadValue
// The address of the binding is fixed (an absolute address): Resolve keeps it.
constexpr std::uint32_t kFixedAddress = 0x10000;
constexpr std::uint32_t kFixedAddressAlternate = 0x20000;
}  // namespace binding_flag

// Reason codes in the low word of VariableBinding::value while kBindingUnresolved is set.
namespace unresolved_reason {
constexpr std::uint32_t kNotInScope = 0;     // the host knows the name, but not in global scope
constexpr std::uint32_t kBadDimensions = 1;  // the array's dimensions do not fit its size
constexpr std::uint32_t kNotFound = 4;       // any other failure of the look-up
}  // namespace unresolved_reason

// Type classes of VariableBinding::typeClass.
namespace type_class {
constexpr std::uint32_t kInteger = 1;
constexpr std::uint32_t kCharArray = 4;
constexpr std::uint32_t kFloat = 5;
constexpr std::uint32_t kFloatOther = 6;
constexpr std::uint32_t kAccumulator = 8;
constexpr std::uint32_t kDouble = 9;
}  // namespace type_class

// The device family whose int is 4 bytes; every other family has a 2-byte int.
constexpr std::uint32_t kFamilyWithWideInt = 7;

// What the decoding depends on besides the descriptor, read from the device and the host when
// the catalogue is loaded.
struct TypeContext {
    std::uint32_t deviceFamily = 4;        // device property 0x43
    std::uint32_t floatOption = 0;         // the compiler's floating-point option
    std::uint32_t dataElementSize = 1;     // device property 0x5D
    std::uint32_t programElementSize = 2;  // device property 6
};

// The derived type in bits 5..7 is a pointer kind (1, 4 or 5).
bool IsPointerKind(std::uint32_t typeCode);
// The derived type is an array.
bool IsArrayType(std::uint32_t typeCode);
// Base type structure or union that is not an array of them (a pointer to one counts).
bool IsStructureType(std::uint32_t typeCode);

// The descriptor of one element of an array: the first derived type removed, the further
// derived types moved down by one place.
std::uint32_t ElementTypeOf(std::uint32_t typeCode);

// Sets binding.elementSize, binding.typeClass and the signed and plain-format bits of flags from
// binding.typeCode:
// - the base type table (char 1, short 2, int 2 or 4 by family, long 4, 24-bit 3, 64-bit 8,
//   double 8; the floating-point kinds by the float option; char arrays class 4);
// - untyped symbols, and enumerations on the families 4, 5 and 8, take the device's default
//   element size (the program element size for program memory) and, unless pointer-derived,
//   class 1 with the plain-format bit;
// - every other base type keeps hostElementSize (structures, unions, enumerations elsewhere);
// - a pointer kind is an address-sized unsigned integer of class 1 whose size is the host's
//   element size (the size of the pointer, not of what it points to) when the host gives one.
void DecodeType(VariableBinding& binding, std::uint32_t hostElementSize, std::uint32_t memorySpace,
                const TypeContext& context);

}  // namespace vimo::target
