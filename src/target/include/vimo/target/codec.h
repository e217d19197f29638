#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vimo/support/message_service.h"
#include "vimo/target/binding.h"
#include "vimo/target/control_codes.h"

// The value codec: valid ranges, and the conversions between 64-bit integers and the
// texts that the user types and sees. Every function is a pure function of its arguments (the
// address check with a MessageService shows a message, nothing else); none keeps state, none
// throws, and all are thread-safe. Texts are formatted and read independently of the C locale
// (the decimal point is always '.').
namespace vimo::target {

// ---- Sizes -----------------------------------------------------------------------------------

// The mask of a data size: 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, all ones for Bits64; 0xFFFFFFFF
// for Bit1 and Float (the width of a plain word).
std::uint64_t SizeMask(DataSize size);

// Bytes of a data size: 1, 2, 3, 4, 8, 4 for Float. No value for Bit1, whose byte count is that of
// the variable; callers apply their own default (the property pages use 2).
std::optional<std::uint32_t> ByteCountOf(DataSize size);

// 2^(bits-1) of a data size: 0x80, 0x8000, 0x800000, 0x80000000; the default 0x8000 for Bit1,
// Bits64 and Float.
constexpr std::int64_t kDefaultFractionScale = 0x8000;
std::int64_t FractionScaleOf(DataSize size);

// ---- Valid range -----------------------------------------------------------------------------

struct ValidRange {
    std::int64_t minValue = 0;
    std::int64_t maxValue = 0;
    // 2^(n-1) for the n bits the range was computed for; kDefaultFractionScale for Bit1.
    std::int64_t fractionScale = kDefaultFractionScale;

    friend bool operator==(const ValidRange&, const ValidRange&) = default;
};

// The valid range of a data size and range ("Valid range"):
//   Signed n bits  -> -(2^(n-1)) .. 2^(n-1) - 1
//   Unsigned n bits -> 0 .. 2^n - 1 (0xFFFFFFFF for 32 bits)
//   Bit1           -> 0 .. 2^(8 x byteSize) - 1 after a 32-bit power, so that a variable of 4 or
//                     more bytes gives all ones in 64 bits (-1); byteSize 0 gives 0 .. 0.
//                     The data range is not looked at (except Float).
//   Bits64         -> the full signed 64-bit range; unsigned 0 .. all ones (-1), as for Bit1.
// byteSize is used for Bit1 only. No value for Float as data size or as data range (no integer
// range exists).
std::optional<ValidRange> ComputeValidRange(DataSize size, DataRange range, std::uint32_t byteSize);

// The codes of one control's settings record.
struct StoredCodes {
    StoredCode dataSize = 0;
    StoredCode dataRange = 0;
    StoredCode displayFormat = 0;
};

// The same from a control's stored codes. No value when a size, range or format code is outside
// the kind's table or is its "UNSUPPORTED" / "not set" code; the caller then treats the settings
// as incomplete. A slider computes Bits32 with n = 16, because its positions are 16-bit.
std::optional<ValidRange> ComputeValidRange(ControlKind kind, const StoredCodes& codes,
                                            std::uint32_t byteSize);

// ---- Parsing ---------------------------------------------------------------------------------

// What ScanInteger read.
struct IntegerScan {
    std::uint64_t magnitude = 0;  // the digits' value; UINT64_MAX when `overflow`
    bool negative = false;        // a '-' preceded the digits
    bool overflow = false;        // the digits do not fit in 64 unsigned bits
    std::size_t consumed = 0;     // characters of text used; 0 when no digit was read
};

// Reads an integer as the panel does: leading white space is skipped, an optional '+' or '-'
// follows, then the base from the prefix (0x or 0X hexadecimal, a leading 0 octal, otherwise
// decimal); reading stops at the first character that is not a digit of the base. Text without
// a digit reads as 0.
IntegerScan ScanInteger(std::string_view text);

// ParseInteger(text) -> i64. The digits are accumulated into an unsigned 64-bit value and a
// leading minus negates it, so "-5" gives -5 and "0xFFFFFFFFFFFFFFFF" gives -1 (the bit pattern).
// Empty text gives 0; callers that treat empty text otherwise check it themselves.
//
// Overflow saturates, it never wraps: digits beyond 64 bits give INT64_MAX, and a negative number
// below INT64_MIN (including negative digits beyond 64 bits) gives INT64_MIN. Wrapping would turn
// an absurdly large typed limit into a small or negative one that a range check could accept;
// a saturated value lies outside every valid range except a Bit1 or 64-bit one.
std::int64_t ParseInteger(std::string_view text);

// An absolute address as typed: ParseInteger's rules into 32 bits. Empty text counts as
// 0xFFFFFFFF (so the address check refuses it). No value when the text parses to a
// negative number or to a number above 0xFFFFFFFF (digits beyond 64 bits included): such text is
// refused rather than truncated to its low 32 bits. "-0" reads as 0.
std::optional<std::uint32_t> ParseAbsoluteAddress(std::string_view text);

// ParseFraction(text) -> double. Leading white space is skipped; then a decimal floating-point
// number is read (optional sign, digits, decimal point, digits, optional exponent e/E with optional
// sign and at least one digit), stopping at the first character that does not fit; text without
// a digit reads as 0.0. Only decimal notation is read (no "inf", "nan" or hexadecimal floats).
// No value when the number's magnitude is too large for a double (overflow): the caller then
// leaves its stored value unchanged. A number too small for a double reads as (signed) zero.
std::optional<double> ParseFraction(std::string_view text);

// integer = x * maxValue, truncated toward zero; maxValue is the positive end of the signed range
// (0x7F, 0x7FFF, 0x7FFFFF, 0x7FFFFFFF). 1.0 -> 32767 and 0.5 -> 16383 for 16 bits. A product
// beyond the 64-bit range saturates; NaN gives 0.
std::int64_t FractionToInteger(double x, std::int64_t maxValue);

// ---- Formatting ------------------------------------------------------------------------------

// How FormatInteger writes Hex (the other formats ignore it).
enum class HexStyle {
    // "0x%X" of the low 32 bits (all 64 for Bits64), unmasked: the value text of a control.
    Plain,
    // "0x" and (mask & value) zero-filled to 2 x byte count digits (4 for Bit1, whose byte count
    // is unknown here): what a boolean page stores on OK, 1 -> 0x0001 for 16 bits.
    Padded,
    // A range end as the property pages show it: "0x%X" of (mask & value); a negative value is
    // written as '-' and the hexadecimal magnitude, so -32768 (16 bits) -> "-0x8000" and -100 ->
    // "-0x64" (the text parses back to the value). Bit1, Bits64 and Float show the bit pattern:
    // all ones is the legitimate upper end of their unsigned ranges.
    RangeEnd,
};

// Decimal: "%d" of the value's low 32 bits as a signed number ("%lld" of the whole value for
// Bits64). Hex: by `hexStyle`. Fractional: FormatFraction with FractionScaleOf(size); callers that
// keep their own fractionScale (a slider's Bits32 uses 0x8000) call FormatFraction directly.
std::string FormatInteger(std::int64_t value, DisplayFormat format, DataSize size,
                          HexStyle hexStyle = HexStyle::Plain);

// "%0.4f" of value / fractionScale. A fractionScale of 0 or below is taken as the default 0x8000.
std::string FormatFraction(std::int64_t value, std::int64_t fractionScale);

// A slider's current position in Fractional format: the position read as signed 8 bits x 1/128
// for Bits8, otherwise as signed 16 bits x 1/32768 (Bits16 and Bits32), with "%0.4f".
std::string FormatSliderFraction(std::int64_t position, DataSize size);

// For a value typed in Hex: when range is Signed, the value is not negative, not 0, and has the
// size's sign bit set (0x80, 0x8000, 0x800000, 0x80000000), all bits above the size's mask are
// set, so 0xFFFF for signed 16 bits gives -1. Otherwise (Unsigned, Bit1, Bits64, Float) the value
// is returned unchanged.
std::int64_t SignExtendHex(std::int64_t value, DataSize size, DataRange range);

// ---- Absolute addresses ----------------------------------------------------------------------

struct AddressValidation {
    bool valid = false;
    std::uint32_t address = 0;  // the parsed address when valid, otherwise 0
    // The button that closed the warning; kNotShown when valid, silent or the window is hidden
    // (callers then take the path of Cancel).
    support::MessageAnswer answer = support::kNotShown;
};

// String-table id of the warning "Warning! User specified absolute address value is outside valid
// range. Please re-enter. " (with the trailing blank).
constexpr int kTextAddressOutOfRange = 2149;

// Silent check: the text (ParseAbsoluteAddress) must give an address below memoryEnd, the last
// valid address of data memory. The start of data memory is not checked; the end address
// itself, empty text (0xFFFFFFFF), negative text and text beyond 32 bits are refused.
AddressValidation ValidateAbsoluteAddress(std::string_view text, std::uint32_t memoryEnd);

// The same check; an invalid address is reported with message 2149, buttons OK and Cancel, under
// the caption pageTitle + " - " + controlName ("Boolean Control Properties - Boolean 3"). The
// result is invalid whichever button is pressed. Runs on the caller's thread and blocks while the
// message is shown.
AddressValidation ValidateAbsoluteAddress(std::string_view text, std::uint32_t memoryEnd,
                                          support::MessageService& messages,
                                          std::string_view pageTitle, std::string_view controlName);

// Number of hexadecimal digits of the address format of a memory space: the digits of "%X" of
// memorySize, at least 4 (0x800 -> 4, 0x10000 -> 5).
int AddressDigitCount(std::uint32_t memorySize);

// The range text beside "Range:": "0x<start> - 0x<end>", each upper-case hexadecimal zero-filled
// to AddressDigitCount(memorySize) digits ("0x0000 - 0x07FF").
std::string FormatAddressRange(std::uint32_t memoryStart, std::uint32_t memoryEnd,
                               std::uint32_t memorySize);

}  // namespace vimo::target
