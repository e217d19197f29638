/*
 * Turns the raw bytes of a symbol into the text printed for it. FormatValue picks the form from
 * the symbol's type code, element size and storage class: quoted text, a single value, a bit
 * field, a bracketed list or plain hexadecimal bytes. Numbers are first put together in
 * little-endian order into 64 bits, and signed ones narrower than that are then extended by hand.
 */
#include "value_format.h"

#include <bit>
#include <cstdio>

#include "vimo/target/variable_value.h"

namespace vimo::cli {
namespace {

namespace vh = vimo::host;
namespace tc = vimo::host::type_code;

// The first byte is the lowest: 34 12 with size 2 gives 0x1234. Bytes past the eighth are ignored.
// Each byte is widened before the shift, as shifting an int by 32 or more is undefined.
std::uint64_t LittleEndianValue(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size && i < 8; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

// Plain char and enumerations count as signed. A base type not named here is printed as unsigned
// when it reaches the integer forms.
bool IsSigned(std::uint32_t base) {
    return base == tc::kChar || base == tc::kShort || base == tc::kInt || base == tc::kLong ||
           base == tc::kShortLong || base == tc::kLongLong || base == tc::kEnum;
}

// One element as C would print it: integers in decimal, floating point with "%g".
std::string FormatElement(std::uint32_t typeCode, const std::uint8_t* bytes, std::uint32_t size) {
    const std::uint32_t base = tc::Base(typeCode);
    const std::uint64_t raw = LittleEndianValue(bytes, size);
    char text[64];
    // Pointers are tested first because base is then the type pointed to: a pointer to float must
    // print as an address, not as a float.
    if (tc::Derived(typeCode) == tc::kPointer) {
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(raw));
    } else if (base == tc::kFloat && size == 4) {
        std::snprintf(text, sizeof text, "%g",
                      std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
    } else if (base == tc::kDouble && size == 8) {
        std::snprintf(text, sizeof text, "%g", std::bit_cast<double>(raw));
    } else if (IsSigned(base) && size >= 1 && size < 8 && (raw >> (8 * size - 1)) != 0) {
        // Sets all the bits above the value's own to extend the sign: the two bytes of 0xFFFE have
        // bit 15 set, become 0xFFFFFFFFFFFFFFFE and print as -2. Eight-byte values need no
        // extension, and a shift by 64 would be undefined, so they take the next branch.
        std::snprintf(text, sizeof text, "%lld",
                      static_cast<long long>(raw | (~std::uint64_t{0} << (8 * size))));
    } else if (IsSigned(base)) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(raw));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(raw));
    }
    return text;
}

}  // namespace

std::string FormatValue(const vh::SymbolInfo& symbol, const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t base = tc::Base(symbol.typeCode);
    const bool array = tc::Derived(symbol.typeCode) == tc::kArray;
    const std::uint32_t element = symbol.elementSize;
    if (array && base == tc::kChar) {
        std::string text = "\"";
        for (std::uint8_t c : bytes) {
            // The text ends at the first zero byte, whatever follows it in the array. An array
            // without one is shown in full.
            if (c == 0) {
                break;
            }
            text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
        return text + "\"";
    }
    // The range test on element stands before the remainder, so an element size of 0 never
    // divides.
    const bool scalarElements = base != tc::kStruct && base != tc::kUnion && base != tc::kUntyped &&
                                element >= 1 && element <= 8 && bytes.size() % element == 0;
    if (scalarElements && !array && bytes.size() == element) {
        if (symbol.storageClass == vh::storage_class::kBitField) {
            const std::uint64_t raw = LittleEndianValue(bytes.data(), element);
            // The mask picks the field out of its unit, and its number of set bits is the field's
            // width.
            const std::uint64_t field = target::ExtractField(raw, symbol.bitMask);
            const int width = std::popcount(symbol.bitMask);
            // A field of a signed type carries its sign in its top bit.
            if (IsSigned(base) && width > 0 && width < 64 && (field >> (width - 1)) != 0) {
                // With width 3 and field 5 (binary 101) the top bit is set, and filling the bits
                // above gives -3. The limits on width in the test keep both shifts within 0 to 63.
                return std::to_string(static_cast<long long>(field | (~std::uint64_t{0} << width)));
            }
            return std::to_string(field);
        }
        return FormatElement(symbol.typeCode, bytes.data(), element);
    }
    if (scalarElements) {
        std::string text = "[";
        // Steps by whole elements, which the remainder test above makes come out even. Only the
        // base type is passed on, so the array part of the code does not reach FormatElement.
        for (std::size_t i = 0; i < bytes.size(); i += element) {
            // Appended piece by piece: GCC 12 misreads a C string + std::string as an overlapping
            // copy.
            text.append(i != 0 ? ", " : "")
                .append(FormatElement(tc::Base(symbol.typeCode), bytes.data() + i, element));
        }
        return text + "]";
    }
    // What is left has no scalar elements to print, such as a structure, a union or an element
    // size outside 1 to 8. The bytes are shown in memory order: 0A FF prints as {0A FF}.
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text.append(i != 0 ? " " : "").append(hex);
    }
    return text + "}";
}

}  // namespace vimo::cli
