/*
 * Decides how a decoded variable can be edited, describes the range it accepts and turns typed
 * text into the raw bits to store. ValueKindOf is the root: IntegerRangeOf, FormatValueRange and
 * ParseTypedValue all branch on its answer, so the range shown and the range enforced come from
 * the same source. Bit-field values are handled as plain right-aligned numbers, and ExtractField
 * and DepositField convert between such a number and the word that contains it. The functions keep
 * no state and report bad text through ValueTextError.
 */
#include "vimo/target/variable_value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "vimo/host/symbol_services.h"
#include "vimo/target/codec.h"
#include "vimo/target/type_decoding.h"

namespace vimo::target {
namespace {

namespace tc = host::type_code;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// The limit of 8 bytes lets a value fit in the 64 bits of a TypedValue, and the lower limit keeps
// IntegerRange::bits above 0, which the shifts below rely on.
bool HoldsData(const VariableBinding& binding) {
    return binding.totalSize != 0 && binding.elementSize >= 1 && binding.elementSize <= 8;
}

// The largest magnitude of each sign that the range holds.
std::uint64_t LargestPositive(const IntegerRange& range) {
    const std::uint32_t valueBits = range.isSigned ? range.bits - 1 : range.bits;
    // Shifting a 64-bit value by 64 is undefined, so the full unsigned width is answered
    // separately. A signed byte has 7 value bits and gives 127.
    return valueBits >= 64 ? kAllOnes : (std::uint64_t{1} << valueBits) - 1;
}

std::uint64_t LargestNegative(const IntegerRange& range) {
    // A magnitude, not a negative number: 128 for a signed byte. An unsigned range gives 0, which
    // still lets "-0" through.
    return range.isSigned ? std::uint64_t{1} << (range.bits - 1) : 0;
}

std::string FormatFloatRange(double largest) {
    char text[64];
    // Six significant digits round both limits in use slightly towards zero, so the text shown,
    // such as 3.40282e+38 for a float, is itself an accepted value.
    std::snprintf(text, sizeof text, "%g..%g", -largest, largest);
    return text;
}

TypedValue ParseIntegerValue(std::string_view text, const IntegerRange& range,
                             std::uint32_t elementSize) {
    const IntegerScan scan = ScanInteger(text);
    // The whole text has to be a number. This is tested before the range, so trailing characters
    // give NotANumber even after a number that is too large.
    if (scan.consumed == 0 || scan.consumed != text.size()) {
        return {ValueTextError::NotANumber};
    }
    if (scan.overflow ||
        scan.magnitude > (scan.negative ? LargestNegative(range) : LargestPositive(range))) {
        return {ValueTextError::OutOfRange};
    }
    // Unsigned subtraction wraps to two's complement, and the mask then cuts it to the variable's
    // size: "-1" for a 2-byte variable becomes 0xFFFF.
    const std::uint64_t value = scan.negative ? 0 - scan.magnitude : scan.magnitude;
    const std::uint64_t bytesMask =
        elementSize >= 8 ? kAllOnes : (std::uint64_t{1} << (8 * elementSize)) - 1;
    return {ValueTextError::None, value & bytesMask};
}

TypedValue ParseFloatingValue(std::string_view text, ValueKind kind) {
    // from_chars reads no '+', and accepts "inf" and "nan", which are no value a user sets.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range) ||
        (error == std::errc() && !std::isfinite(number))) {
        return {ValueTextError::NotANumber};
    }
    // from_chars leaves the number unset beyond a double's range either way; the codec's reading
    // tells overflow (no number) from underflow (zero, which the variable holds well enough).
    if (error == std::errc::result_out_of_range) {
        const std::optional<double> read = ParseFraction(text);
        if (!read) {
            return {ValueTextError::OutOfRange};
        }
        number = *read;
    }
    const double largest = kind == ValueKind::Float ? std::numeric_limits<float>::max()
                                                    : std::numeric_limits<double>::max();
    // Checked before narrowing, because converting a double beyond the float range is undefined.
    // "1e39" is a finite double, yet OutOfRange for a Float.
    if (std::abs(number) > largest) {
        return {ValueTextError::OutOfRange};
    }
    if (kind == ValueKind::Float) {
        // The bits of the float sit in the low 32 bits: "1" gives 0x3F800000.
        return {ValueTextError::None, std::bit_cast<std::uint32_t>(static_cast<float>(number))};
    }
    return {ValueTextError::None, std::bit_cast<std::uint64_t>(number)};
}

}  // namespace

// The order of the tests matters. Arrays come before the size check, so an array is an Array
// whatever its size; pointers come before structures, because a pointer to a structure has a
// structure's base; and bit fields come before the class, which would make them whole integers.
ValueKind ValueKindOf(const VariableBinding& binding) {
    const std::uint32_t code = binding.typeCode;
    if (IsArrayType(code)) {
        return ValueKind::Array;
    }
    if (tc::Derived(code) == tc::kFunction || !HoldsData(binding)) {
        return ValueKind::Unsupported;
    }
    if (IsPointerKind(code)) {
        return ValueKind::Integer;
    }
    if (tc::Base(code) == tc::kStruct || tc::Base(code) == tc::kUnion) {
        return ValueKind::Structure;
    }
    if (binding.storageClass == host::storage_class::kBitField && binding.bitMask != 0) {
        return ValueKind::BitField;
    }
    switch (binding.typeClass) {
        case type_class::kFloat:
        case type_class::kFloatOther:
            // A 3-byte floating type, which DecodeType can produce, ends up Unsupported here.
            return binding.elementSize == 4 ? ValueKind::Float : ValueKind::Unsupported;
        case type_class::kDouble:
            return binding.elementSize == 8 ? ValueKind::Double : ValueKind::Unsupported;
        default:
            return ValueKind::Integer;
    }
}

std::optional<IntegerRange> IntegerRangeOf(const VariableBinding& binding) {
    switch (ValueKindOf(binding)) {
        case ValueKind::Integer:
            return IntegerRange{(binding.flags & kBindingSigned) != 0, 8 * binding.elementSize};
        case ValueKind::BitField:
            // The field's width is the number of set mask bits, and it is unsigned whatever the
            // signed flag says: mask 0x38 gives 3 bits, so 0 to 7.
            return IntegerRange{false, static_cast<std::uint32_t>(std::popcount(binding.bitMask))};
        default:
            return std::nullopt;
    }
}

// A signed byte gives "-128..127" and an unsigned 2-byte variable "0..65535". Kinds without a
// range, such as arrays and structures, give an empty string.
std::string FormatValueRange(const VariableBinding& binding) {
    const ValueKind kind = ValueKindOf(binding);
    if (kind == ValueKind::Float) {
        return FormatFloatRange(std::numeric_limits<float>::max());
    }
    if (kind == ValueKind::Double) {
        return FormatFloatRange(std::numeric_limits<double>::max());
    }
    const std::optional<IntegerRange> range = IntegerRangeOf(binding);
    if (!range) {
        return {};
    }
    const std::uint64_t negative = LargestNegative(*range);
    // Appended, not a + chain: GCC 12 misreads the chain as an overlapping copy (-Wrestrict) in
    // optimised builds.
    std::string text = negative != 0 ? "-" : "0";
    if (negative != 0) {
        text.append(std::to_string(negative));
    }
    return text.append("..").append(std::to_string(LargestPositive(*range)));
}

TypedValue ParseTypedValue(std::string_view text, const VariableBinding& binding) {
    const ValueKind kind = ValueKindOf(binding);
    if (kind == ValueKind::Float || kind == ValueKind::Double) {
        return ParseFloatingValue(text, kind);
    }
    const std::optional<IntegerRange> range = IntegerRangeOf(binding);
    if (!range) {
        return {ValueTextError::NotSettable};
    }
    // A bit field's number is already limited by its own width, so 8 bytes switches the size mask
    // off.
    return ParseIntegerValue(text, *range, kind == ValueKind::BitField ? 8 : binding.elementSize);
}

// Packs the masked bits together, lowest first, so the mask may have gaps. With mask 0x0D, word
// 0x0C has bits 0, 2 and 3 equal to 0, 1 and 1, which gives 6.
std::uint64_t ExtractField(std::uint64_t word, std::uint32_t mask) {
    std::uint64_t number = 0;
    int place = 0;
    // Each turn clears the lowest set bit, so the loop runs once per mask bit and not at all for a
    // zero mask.
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1, ++place) {
        const int bit = std::countr_zero(bits);
        number |= ((word >> bit) & 1) << place;
    }
    return number;
}

// The inverse of ExtractField: bits outside the mask keep their value, and number bits beyond the
// mask's width are dropped. Depositing 6 in 0xF0 through mask 0x0D gives 0xFC.
std::uint64_t DepositField(std::uint64_t word, std::uint64_t number, std::uint32_t mask) {
    word &= ~std::uint64_t{mask};
    int place = 0;
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1, ++place) {
        const int bit = std::countr_zero(bits);
        word |= ((number >> place) & 1) << bit;
    }
    return word;
}

}  // namespace vimo::target
