/*
 * Converts target values between typed text, integers and display text, and works out the range
 * that a size allows. BitsOf, SizeMask and FractionScaleOf turn a size into the bit count, mask
 * and divisor that the range, hex and fraction functions share. ScanInteger does the reading for
 * ParseInteger and ParseAbsoluteAddress and reports overflow, so that the first can clamp and the
 * second refuse. Numbers go through std::to_chars and std::from_chars, so the locale cannot change
 * the decimal point. The functions keep no state between calls.
 */
#include "vimo/target/codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "vimo/support/hex_digit.h"
#include "vimo/support/strings.h"

namespace vimo::target {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUint64Max = std::numeric_limits<std::uint64_t>::max();

// Bits of the sizes that have an n; 0 for the others.
int BitsOf(DataSize size) {
    switch (size) {
        case DataSize::Bits8:
            return 8;
        case DataSize::Bits16:
            return 16;
        case DataSize::Bits24:
            return 24;
        case DataSize::Bits32:
            return 32;
        case DataSize::Bit1:
        case DataSize::Bits64:
        case DataSize::Float:
            break;
    }
    return 0;
}

// n must not be 0, since the shift by n - 1 would be undefined; callers sort out the sizes without
// an n first. The third value is the fraction scale. For 8 bits, signed gives {-128, 127, 128} and
// unsigned {0, 255, 128}.
ValidRange RangeOfBits(int n, DataRange range) {
    const std::int64_t half = std::int64_t{1} << (n - 1);
    if (range == DataRange::Signed) {
        return {-half, half - 1, half};
    }
    const auto mask = static_cast<std::int64_t>((std::uint64_t{1} << n) - 1);
    return {0, mask, half};
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of c as a digit of base, or -1.
int DigitValue(char c, int base) {
    const int digit = support::HexDigitValue(c);
    // A digit too large for the base ends the number, as 8 does in an octal one.
    return digit < base ? digit : -1;
}

std::size_t SkipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    return i;
}

std::string UpperHex(std::uint64_t value, int minDigits) {
    char digits[32];
    // A 64-bit value has at most 16 hex digits, so the buffer always suffices and the error code
    // needs no check.
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::string text(digits, result.ptr);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    // minDigits only pads and does not cut: with 4, 1F becomes 001F and 12345 stays.
    if (static_cast<int>(text.size()) < minDigits) {
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    }
    return text;
}

std::string DecimalText(std::int64_t value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// "%0.4f" without the C locale.
std::string FixedFour(double value) {
    // The largest double has 309 digits before the point; with sign, point and four decimals that
    // is 315 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    return std::string(text, result.ptr);
}

std::uint32_t Low32(std::int64_t value) {
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---- Sizes -----------------------------------------------------------------------------------

std::uint64_t SizeMask(DataSize size) {
    const int bits = BitsOf(size);
    if (bits != 0) {
        return (std::uint64_t{1} << bits) - 1;
    }
    // 64 bits need their own case because shifting a 64-bit value by 64 is undefined. Bit1 and
    // Float get a 32-bit mask.
    return size == DataSize::Bits64 ? kUint64Max : 0xFFFFFFFFu;
}

std::optional<std::uint32_t> ByteCountOf(DataSize size) {
    switch (size) {
        case DataSize::Bits8:
            return 1;
        case DataSize::Bits16:
            return 2;
        case DataSize::Bits24:
            return 3;
        case DataSize::Bits32:
        case DataSize::Float:
            return 4;
        case DataSize::Bits64:
            return 8;
        // Bit1 has no byte count of its own, so the caller picks a fallback, as the padded hex
        // format does.
        case DataSize::Bit1:
            break;
    }
    return std::nullopt;
}

std::int64_t FractionScaleOf(DataSize size) {
    const int bits = BitsOf(size);
    // Half the number of patterns, so the most negative value stands for -1: -128 / 128 for 8
    // bits, -32768 / 32768 for 16.
    return bits != 0 ? std::int64_t{1} << (bits - 1) : kDefaultFractionScale;
}

// ---- Valid range -----------------------------------------------------------------------------

std::optional<ValidRange> ComputeValidRange(DataSize size, DataRange range,
                                            std::uint32_t byteSize) {
    if (range == DataRange::Float) {
        return std::nullopt;
    }
    switch (size) {
        case DataSize::Bit1: {
            // The 32-bit power wraps to 0 from 32 bits on, and 0 - 1 in 64 bits is all ones.
            const std::uint64_t bits = std::uint64_t{8} * byteSize;
            // Two bytes give 1 << 16 and a maximum of 65535; four bytes give power 0 and a maximum
            // of -1. The test also avoids a 32-bit shift by 32 or more, which is undefined.
            const std::uint32_t power = bits >= 32 ? 0u : (std::uint32_t{1} << bits);
            return ValidRange{0, static_cast<std::int64_t>(power) - 1, kDefaultFractionScale};
        }
        case DataSize::Bits64:
            if (range == DataRange::Signed) {
                return ValidRange{kInt64Min, kInt64Max, kDefaultFractionScale};
            }
            // The maximum -1 is the bit pattern of 2^64 - 1. Code that compares against this range
            // must do so unsigned, or the maximum lies below the minimum.
            return ValidRange{0, -1, kDefaultFractionScale};
        case DataSize::Float:
            return std::nullopt;
        case DataSize::Bits8:
        case DataSize::Bits16:
        case DataSize::Bits24:
        case DataSize::Bits32:
            break;
    }
    return RangeOfBits(BitsOf(size), range);
}

std::optional<ValidRange> ComputeValidRange(ControlKind kind, const StoredCodes& codes,
                                            std::uint32_t byteSize) {
    auto size = DecodeDataSize(kind, codes.dataSize);
    const auto range = DecodeDataRange(kind, codes.dataRange);
    const auto format = DecodeDisplayFormat(kind, codes.displayFormat);
    // The display format does not affect the range, but a code that cannot be decoded still means
    // there is none.
    if (!size || !range || !format) {
        return std::nullopt;
    }
    if (kind == ControlKind::Slider && *size == DataSize::Bits32) {
        size = DataSize::Bits16;  // slider positions are 16-bit
    }
    return ComputeValidRange(*size, *range, byteSize);
}

// ---- Parsing ---------------------------------------------------------------------------------

IntegerScan ScanInteger(std::string_view text) {
    // Skips blanks, takes an optional sign and picks the base from the prefix. Reading stops at
    // the first character that is no digit, which is not an error here: "12abc" gives 12 with
    // consumed 2.
    IntegerScan scan;
    std::size_t i = SkipSpace(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        scan.negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '0') {
        // The prefix counts only with a hex digit after it. In "0xg" the 0 is read as an octal
        // number and the scan stops at the x.
        const bool hexPrefix = i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                               DigitValue(text[i + 2], 16) >= 0;
        if (hexPrefix) {
            base = 16;
            i += 2;
        } else {
            base = 8;  // the leading 0 is itself an octal digit
        }
    }
    const std::size_t firstDigit = i;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            break;
        }
        const auto d = static_cast<std::uint64_t>(digit);
        const auto b = static_cast<std::uint64_t>(base);
        // Tests magnitude * b + d > kUint64Max in a form that cannot itself overflow. After an
        // overflow the remaining digits are still passed over, so consumed covers the whole
        // number.
        if (scan.overflow || scan.magnitude > (kUint64Max - d) / b) {
            scan.overflow = true;
            scan.magnitude = kUint64Max;
        } else {
            scan.magnitude = scan.magnitude * b + d;
        }
    }
    // Counted from the start of the text, blanks and sign included; 0 means that no number was
    // found, and then a lone minus sign is not reported either.
    scan.consumed = i > firstDigit ? i : 0;
    if (scan.consumed == 0) {
        scan.negative = false;
    }
    return scan;
}

std::int64_t ParseInteger(std::string_view text) {
    const IntegerScan scan = ScanInteger(text);
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;  // of INT64_MIN
    if (!scan.negative) {
        // Magnitudes from 2^63 to 2^64 - 1 keep their bit pattern, so 0xFFFFFFFFFFFFFFFF gives -1;
        // larger ones clamp to the signed maximum.
        return scan.overflow ? kInt64Max : static_cast<std::int64_t>(scan.magnitude);
    }
    if (scan.overflow || scan.magnitude > kMinMagnitude) {
        return kInt64Min;
    }
    // Negating as unsigned also works for 2^63, the magnitude of INT64_MIN, where a signed
    // negation would overflow.
    return static_cast<std::int64_t>(std::uint64_t{0} - scan.magnitude);
}

std::optional<std::uint32_t> ParseAbsoluteAddress(std::string_view text) {
    if (text.empty()) {
        // No 32-bit memoryEnd is greater than this value, so ValidateAbsoluteAddress refuses an
        // empty text.
        return 0xFFFFFFFFu;
    }
    const IntegerScan scan = ScanInteger(text);
    // A minus sign is tolerated on zero alone.
    if (scan.overflow || scan.magnitude > 0xFFFFFFFFu || (scan.negative && scan.magnitude != 0)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(scan.magnitude);
}

std::optional<double> ParseFraction(std::string_view text) {
    // Blanks and sign are handled here because from_chars accepts neither leading blanks nor a
    // plus sign; the sign is applied at the end. The scan also collects the digit counts that
    // later tell overflow from underflow. No value is returned only when the number is too large.
    std::size_t i = SkipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;

    // Mantissa: digits, optionally a point and more digits; at least one digit in all.
    int integerDigits = 0;
    int leadingZeros = 0;  // mantissa digits before the first non-zero one
    bool nonZeroSeen = false;
    int mantissaDigits = 0;
    auto takeDigit = [&](char c) {
        if (!nonZeroSeen && c == '0') {
            ++leadingZeros;
        } else {
            nonZeroSeen = true;
        }
        ++mantissaDigits;
    };
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
        takeDigit(text[i]);
        ++integerDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
            takeDigit(text[i]);
        }
    }
    // Text without a number counts as 0 and not as a failure.
    if (mantissaDigits == 0) {
        return 0.0;
    }

    // Exponent: only when at least one digit follows the e and its sign.
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index leaves i before the e when no exponent digit follows, so "1e+" is read
        // as 1.
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDecimalDigit(text[j])) {
            for (; j < text.size() && IsDecimalDigit(text[j]); ++j) {
                // The cap lies far beyond the range of a double and keeps a long run of digits
                // from overflowing exponent.
                exponent = std::min(exponent * 10 + (text[j] - '0'), 1'000'000'000LL);
            }
            if (exponentNegative) {
                exponent = -exponent;
            }
            i = j;
        }
    }

    double value = 0.0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + i;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range is either overflow or underflow: the decimal exponent of the first
        // significant digit tells which.
        const long long decimalExponent =
            static_cast<long long>(integerDigits) - 1 - leadingZeros + exponent;
        // "1e400" gives 1 - 1 - 0 + 400 = 400, too large, so there is no value. "0.001e-400" gives
        // 1 - 1 - 3 - 400 = -403, too small, and becomes 0.
        if (decimalExponent > 0) {
            return std::nullopt;
        }
        value = 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0;  // not reached: the scanned text always holds a digit
    }
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::int64_t FractionToInteger(double x, std::int64_t maxValue) {
    const double product = x * static_cast<double>(maxValue);
    // A NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(product)) {
        return 0;
    }
    // INT64_MAX has no exact double and would round up to 2^63, so the limit is 2^63 itself,
    // compared with >=. Casting a double outside the range would be undefined.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (product >= kTwoTo63) {
        return kInt64Max;
    }
    if (product <= -kTwoTo63) {
        return kInt64Min;
    }
    // 0.5 * 127 = 63.5 gives 63, and -63.5 gives -63.
    return static_cast<std::int64_t>(product);  // truncates toward zero
}

// ---- Formatting ------------------------------------------------------------------------------

std::string FormatInteger(std::int64_t value, DisplayFormat format, DataSize size,
                          HexStyle hexStyle) {
    const bool wide = size == DataSize::Bits64;
    switch (format) {
        case DisplayFormat::Decimal:
            // Below 64 bits the low 32 bits are read as signed, whatever the size: 0xFFFFFFFF
            // shows as -1.
            return DecimalText(wide ? value : static_cast<std::int32_t>(Low32(value)));
        case DisplayFormat::Fractional:
            return FormatFraction(value, FractionScaleOf(size));
        case DisplayFormat::Hex:
            break;
    }
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t mask = SizeMask(size);
    switch (hexStyle) {
        case HexStyle::Plain:
            // Plain does not mask to the size: -1 in 8 bits shows as 0xFFFFFFFF, while Padded
            // shows 0xFF.
            return "0x" + UpperHex(wide ? bits : Low32(value), 0);
        case HexStyle::Padded: {
            // Two digits for each byte; Bit1, without a byte count, gets four.
            const int digits = 2 * static_cast<int>(ByteCountOf(size).value_or(2));
            return "0x" + UpperHex(mask & bits, digits);
        }
        case HexStyle::RangeEnd:
            break;
    }
    // A negative end of an 8- to 32-bit range is shown with its sign; Bit1 and 64-bit ranges
    // use all ones as a legitimate bit pattern and show it as such.
    if (value < 0 && BitsOf(size) != 0) {
        // The 8-bit minimum -128 shows as -0x80.
        return "-0x" + UpperHex(std::uint64_t{0} - bits, 0);
    }
    return "0x" + UpperHex(mask & bits, 0);
}

std::string FormatFraction(std::int64_t value, std::int64_t fractionScale) {
    // Zero or a negative scale is replaced, which also rules out a division by zero.
    const std::int64_t scale = fractionScale > 0 ? fractionScale : kDefaultFractionScale;
    return FixedFour(static_cast<double>(value) / static_cast<double>(scale));
}

std::string FormatSliderFraction(std::int64_t position, DataSize size) {
    if (size == DataSize::Bits8) {
        // Keeps the low 8 bits and reads them as signed: position 200 becomes -56 and shows as
        // -0.4375.
        const auto signed8 = static_cast<std::int8_t>(static_cast<std::uint8_t>(position));
        return FixedFour(signed8 * (1.0 / 128.0));
    }
    // Sizes other than 8 bits are treated as 16-bit positions: 0x8000 shows as -1.0000.
    const auto signed16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(position));
    return FixedFour(signed16 * (1.0 / 32768.0));
}

std::int64_t SignExtendHex(std::int64_t value, DataSize size, DataRange range) {
    const int bits = BitsOf(size);
    // Zero and negative values need no extension, and sizes without a bit count have no sign bit
    // to look at here.
    if (range != DataRange::Signed || bits == 0 || value <= 0) {
        return value;
    }
    const std::uint64_t signBit = std::uint64_t{1} << (bits - 1);
    const auto pattern = static_cast<std::uint64_t>(value);
    if ((pattern & signBit) == 0) {
        return value;
    }
    // Sets the bits above the size: 0xFF in 8 bits becomes -1, while 0x7F has no sign bit and was
    // returned above.
    return static_cast<std::int64_t>(pattern | ~SizeMask(size));
}

// ---- Absolute addresses ----------------------------------------------------------------------

AddressValidation ValidateAbsoluteAddress(std::string_view text, std::uint32_t memoryEnd) {
    AddressValidation check;
    const auto address = ParseAbsoluteAddress(text);
    // memoryEnd is exclusive. For a refused text, address keeps its default, so valid must be
    // looked at first.
    if (address && *address < memoryEnd) {
        check.valid = true;
        check.address = *address;
    }
    return check;
}

AddressValidation ValidateAbsoluteAddress(std::string_view text, std::uint32_t memoryEnd,
                                          support::MessageService& messages,
                                          std::string_view pageTitle,
                                          std::string_view controlName) {
    AddressValidation check = ValidateAbsoluteAddress(text, memoryEnd);
    if (!check.valid) {
        std::string caption(pageTitle);
        caption += " - ";
        caption += controlName;
        // The answer is handed on for the caller to act on; with a valid address no message is
        // shown and answer keeps its default.
        check.answer =
            messages.Show(support::LoadText(kTextAddressOutOfRange), caption, support::MB_OKCANCEL);
    }
    return check;
}

int AddressDigitCount(std::uint32_t memorySize) {
    // A size of 0x8000 gives 4 digits, 0x20000 gives 5.
    return std::max(4, static_cast<int>(UpperHex(memorySize, 0).size()));
}

std::string FormatAddressRange(std::uint32_t memoryStart, std::uint32_t memoryEnd,
                               std::uint32_t memorySize) {
    // Both ends get the width of the memory size, so they line up: 0 and 0x1FFFF with size 0x20000
    // give "0x00000 - 0x1FFFF".
    const int digits = AddressDigitCount(memorySize);
    return "0x" + UpperHex(memoryStart, digits) + " - 0x" + UpperHex(memoryEnd, digits);
}

}  // namespace vimo::target
