#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vimo/target/binding.h"

// A value typed for one variable as a whole (a tool's "set NAME=VALUE"), checked against what the
// variable's binding can hold: its kind, its width and signedness, the bits of its bit field.
// Pure functions of their arguments; thread-safe; independent of the C locale.
namespace vimo::target {

// What a variable takes, decided from its resolved binding.
enum class ValueKind {
    Integer,      // a plain integer or a pointer of elementSize bytes
    BitField,     // a bit field (storage class 18 with a mask): an unsigned number of its bits
    Float,        // IEEE single precision, 4 bytes
    Double,       // IEEE double precision, 8 bytes
    Structure,    // a structure or union, which is set member by member
    Array,        // an array or a row of one, which is set element by element
    Unsupported,  // no data of 1 to 8 bytes (a function, a label), or a 3-byte floating point
};

ValueKind ValueKindOf(const VariableBinding& binding);

// The integers a variable of kind Integer or BitField holds: signed or unsigned of `bits` bits
// (8 x elementSize; the mask's bit count for a bit field, which is always unsigned).
struct IntegerRange {
    bool isSigned = false;
    std::uint32_t bits = 0;  // 1..64
};

// No value for the other kinds.
std::optional<IntegerRange> IntegerRangeOf(const VariableBinding& binding);

// The range as "min..max" in decimal: "-32768..32767", "0..3", "0..18446744073709551615"; for
// Float and Double the largest finite magnitudes with "%g" ("-3.40282e+38..3.40282e+38"). Empty
// for the kinds that take no value.
std::string FormatValueRange(const VariableBinding& binding);

// Why a text was refused.
enum class ValueTextError {
    None,
    NotANumber,   // not wholly a number of the kind (an integer kind refuses "1.5" and "abc")
    OutOfRange,   // a number the variable cannot hold (also digits beyond 64 bits)
    NotSettable,  // a structure, an array or an unsupported kind takes no value as a whole
};

struct TypedValue {
    ValueTextError error = ValueTextError::None;
    // When error is None: the variable's bytes as VariableBinding::value holds them (the two's
    // complement in elementSize bytes, the IEEE bits of a float); for a bit field the field's
    // number, not yet moved to the mask's place (WriteBitField does that).
    std::uint64_t value = 0;
};

// Reads text for the variable. Integers follow the codec's typed-integer rules (leading white
// space, an optional sign, 0x/0X hexadecimal, a leading 0 octal, otherwise decimal) but the whole
// text must be read; negative numbers are accepted only where the variable is signed. Floating
// point reads a decimal number (optional sign, digits, point, exponent) that must be finite and
// fit the variable's precision.
TypedValue ParseTypedValue(std::string_view text, const VariableBinding& binding);

// A bit field's number within a word: the mask's bits in order from its lowest bit, so
// ExtractField(0x10, 0x18) is 2. DepositField puts a number's low bits into the
// mask's bits of word and keeps every other bit of word.
std::uint64_t ExtractField(std::uint64_t word, std::uint32_t mask);
std::uint64_t DepositField(std::uint64_t word, std::uint64_t number, std::uint32_t mask);

}  // namespace vimo::target
