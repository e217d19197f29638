// The conversions between an input's target value and the texts its field shows: value range,
// formatting, commit, spin steps, the refresh's normalising, increments, combo-box sequences and
// enumerated lists. Texts are C-like formats ("%d", "0x%.4X", "%0.4f") written independently of
// the C locale.
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>

#include "vimo/inputs/input_texts.h"
#include "vimo/inputs/user_input_config.h"
#include "vimo/support/strings.h"
#include "vimo/target/codec.h"

namespace vimo::inputs {
namespace {

// CommitText cuts typed text to this many bytes, one less than kTextSize, before it parses or
// stores it.
constexpr std::size_t kMaxTypedText = UserInputConfig::kTextSize - 1;

// The data's width in bits: 8, 16, 24, 32; 0 for an unknown size code.
std::uint32_t WidthOf(std::uint32_t dataSize) {
    return ByteCountOf(dataSize) * 8;
}

// All ones within the width; 32 bits for an unknown size.
std::uint64_t MaskOf(std::uint32_t dataSize) {
    const std::uint32_t bits = WidthOf(dataSize);
    // The shift is done in 64 bits because shifting a 32-bit number by 32 is undefined. 8 bits
    // give 0x100 - 1 = 0xFF, 32 bits give 0xFFFFFFFF.
    return bits == 0 ? 0xFFFFFFFFu : (std::uint64_t{1} << bits) - 1;
}

// The top bit of the width, taken from the mask: 0xFF >> 1 is 0x7F, plus 1 is 0x80. An unknown
// size follows MaskOf and gives 0x80000000.
std::uint64_t SignBitOf(std::uint32_t dataSize) {
    return (MaskOf(dataSize) >> 1) + 1;
}

// v read as a two's-complement number of the width.
std::int64_t SignExtend(std::uint64_t v, std::uint32_t dataSize) {
    const std::uint64_t mask = MaskOf(dataSize);
    // Bits above the width are dropped first so that they cannot leak into the result. If the sign
    // bit is set they are then filled with ones: 0xFF in 8 bits becomes -1, while 0x7F stays 127.
    v &= mask;
    return (v & SignBitOf(dataSize)) != 0 ? static_cast<std::int64_t>(v | ~mask)
                                          : static_cast<std::int64_t>(v);
}

// Fixed-point: texts are scaled by 127 (8 bits) or 32767 when typed and divided by 128 or
// 32768 when shown.
bool IsEightBit(std::uint32_t dataSize) {
    return dataSize == input_code::kBits8;
}
// One less than the divisor, so that the positive end still fits the signed width: 127 does in 8
// bits, 128 would not. Each size other than 8 bits takes the 16-bit scale, 24 and 32 bits
// included.
std::int64_t FractionalScale(std::uint32_t dataSize) {
    return IsEightBit(dataSize) ? 127 : 32767;
}
// The negative end reaches -128, so -128 / 128 shows as -1.00, while the largest positive value,
// 127 / 128, shows as 0.99.
std::int64_t FractionalDivisor(std::uint32_t dataSize) {
    return IsEightBit(dataSize) ? 128 : 32768;
}

// "%0.2f" (8 bits) or "%0.4f" of x, with '.' whatever the C locale says.
std::string FractionText(double x, std::uint32_t dataSize) {
    char text[64];
    const int decimals = IsEightBit(dataSize) ? 2 : 4;
    // std::to_chars writes no terminating zero, so the string must be built up to result.ptr. The
    // largest 64-bit value divided by 128 has 17 digits before the point, well within the buffer.
    const auto result =
        std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

// The raw target number as a fraction of full scale: 64 in 8 bits gives "0.50", 16384 in 16 bits
// gives "0.5000".
std::string FractionOfValue(std::int64_t value, std::uint32_t dataSize) {
    return FractionText(
        static_cast<double>(value) / static_cast<double>(FractionalDivisor(dataSize)), dataSize);
}

std::string DecimalText(std::int64_t value) {
    // Holds the longest int, "-2147483648", and its terminating zero. A value of 0xFFFFFFFF comes
    // out as "-1".
    char text[16];
    // "%d" of an int: the low 32 bits as a signed number.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int32_t>(value)));
    return text;
}

// "0x" and twice the width in bytes of upper-case digits: 0x0A (8 bits), 0x000A (16 bits).
std::string HexText(std::uint64_t value, std::uint32_t dataSize) {
    char format[16];
    // The format is itself formatted first: "%%" leaves a single percent sign, so two bytes of
    // data give "0x%.4X". The value is masked below, so a negative number shows no digits beyond
    // its width.
    std::snprintf(format, sizeof format, "0x%%.%dX", static_cast<int>(2 * ByteCountOf(dataSize)));
    char text[24];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value & MaskOf(dataSize)));
    return text;
}

// Whether text writes its number in hexadecimal ("0x" after blanks and a sign).
bool IsHexText(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i != std::string_view::npos && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // The length test comes before the two characters are read, so a lone "0" or a sign at the end
    // of the text is not hexadecimal. " -0x10" is, since the blank and the sign were skipped.
    return i != std::string_view::npos && i + 1 < text.size() && text[i] == '0' &&
           (text[i + 1] == 'x' || text[i + 1] == 'X');
}

// Whether text starts with '-' after blanks.
bool StartsNegative(std::string_view text) {
    const std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    return i != std::string_view::npos && text[i] == '-';
}

// Signed overflow is undefined, and a parsed number plus a spin step may reach it. Overflow needs
// two operands of the same sign, so the sign of b alone tells which limit to return.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

// The wrap of a signed decimal sum: all ones within the width is -1, one past the maximum the
// minimum, and the low w-1 bits all ones without the sign bit the maximum, so stepping past
// either end comes round to the other.
std::int64_t WrapSigned(std::int64_t sum, std::uint32_t dataSize) {
    // In 8 bits: 127 + 1 = 128 becomes -128, and -128 - 1 = -129 has the low bits 0x7F and becomes
    // 127. Sums that match none of the three cases pass through unchanged; the range check belongs
    // to CommitText.
    const std::uint64_t mask = MaskOf(dataSize);
    const std::uint64_t bits = static_cast<std::uint64_t>(sum) & mask;
    const auto maximum = static_cast<std::int64_t>(mask >> 1);
    if (bits == mask) {
        return -1;
    }
    if (sum == maximum + 1) {
        return -maximum - 1;
    }
    if (bits == static_cast<std::uint64_t>(maximum)) {
        return maximum;
    }
    return sum;
}

}  // namespace

bool UserInputConfig::ApplyRange() {
    // Copied before the size is looked at, so the binding gets the value even when an unknown size
    // code returns false. In that case minValue and maxValue keep their old contents.
    binding.value = static_cast<std::uint64_t>(value);
    const bool isSigned = IsSigned();
    switch (dataSize) {
        case input_code::kBits8:
            minValue = isSigned ? -128 : 0;
            maxValue = isSigned ? 127 : 255;
            return true;
        case input_code::kBits16:
            minValue = isSigned ? -32768 : 0;
            maxValue = isSigned ? 32767 : 65535;
            return true;
        case input_code::kBits24:
            minValue = isSigned ? -8388608 : 0;
            maxValue = isSigned ? 8388607 : 16777215;
            return true;
        case input_code::kBits32:
            // Unsigned 32-bit data ends where signed data does: the field's numbers are ints.
            minValue = isSigned ? -2147483648LL : 0;
            maxValue = 2147483647;
            return true;
        default:
            return false;
    }
}

bool UserInputConfig::FormatValue() {
    if (ByteCount() == 0) {
        return false;
    }
    // Only the low 32 bits of value are formatted. Every failing path below leaves valueText as it
    // was.
    const auto v = static_cast<std::uint32_t>(value);
    switch (displayFormat) {
        case input_code::kHex:
            valueText = HexText(v, dataSize);
            return true;
        case input_code::kDecimal:
            // The same bits read differently by range: 0xFF in 8 bits shows "-1" when signed and
            // "255" when unsigned.
            valueText = DecimalText(IsSigned() ? SignExtend(v, dataSize) : std::int64_t{v});
            return true;
        case input_code::kFractional: {
            const std::int64_t s = SignExtend(v, dataSize);
            // Relies on the limits ApplyRange stored, so that must have run for the current size
            // and range. With unsigned limits a set sign bit makes s negative, which is refused
            // here.
            if (s < minValue || s > maxValue) {
                return false;
            }
            valueText = FractionOfValue(s, dataSize);
            return true;
        }
        case input_code::kEnumList: {
            const int match = FindEntryByValue(enumIndex, v);
            if (match < 0) {
                return false;
            }
            // EnumText reads enumIndex, so the index must move before the text is taken.
            enumIndex = static_cast<std::uint8_t>(match);
            valueText = EnumText();
            return true;
        }
        default:
            return false;
    }
}

CommitOutcome UserInputConfig::CommitText(const std::string& typed) {
    // Enumerated lists and combo boxes take no typed number, and an empty text means no entry
    // rather than zero, so all of these leave the value standing.
    if (displayFormat == input_code::kEnumList || kind == input_code::kComboBox ||
        configured == 0 || typed.empty()) {
        return CommitOutcome::kIgnored;
    }
    // Cut before parsing, so that the number and the stored valueText come from the same
    // characters.
    const std::string text = typed.substr(0, kMaxTypedText);
    std::int64_t number = 0;
    std::int64_t low = minValue;
    std::int64_t high = maxValue;
    if (displayFormat == input_code::kFractional) {
        const std::optional<double> x = target::ParseFraction(text);
        if (!x) {
            return CommitOutcome::kRejected;
        }
        // The typed number itself, not combined with the current value: a typed fraction is
        // what the user means.
        number = target::FractionToInteger(*x, FractionalScale(dataSize));
        // The limits follow the fixed-point scale instead of minValue and maxValue: -128 to 127
        // for 8 bits, -32768 to 32767 for each other size.
        low = -FractionalDivisor(dataSize);
        high = FractionalScale(dataSize);
    } else if (displayFormat == input_code::kDecimal || displayFormat == input_code::kHex) {
        number = target::ParseInteger(text);
        const std::uint64_t mask = MaskOf(dataSize);
        if (!IsSigned()) {
            // Below 32 bits an unsigned entry is reduced to its width: in 8 bits 300 becomes 44
            // and -1 becomes 255. At 32 bits the number is kept, so -1 falls below a minValue of 0
            // and is rejected.
            if (WidthOf(dataSize) < 32) {
                number = static_cast<std::int64_t>(static_cast<std::uint64_t>(number) & mask);
            }
        } else if (IsHexText(text) && number >= 0 && static_cast<std::uint64_t>(number) <= mask &&
                   (static_cast<std::uint64_t>(number) & SignBitOf(dataSize)) != 0) {
            // Hexadecimal text is the bit pattern: 0xFF is -1 in 8 bits. Decimal text keeps its
            // number, so 200 stays out of an 8-bit signed range.
            number = SignExtend(static_cast<std::uint64_t>(number), dataSize);
        }
    } else {
        return CommitOutcome::kIgnored;
    }
    // No member has been written up to this point, so a rejected text leaves value, valueText and
    // the binding as they were.
    if (number < low || number > high) {
        return CommitOutcome::kRejected;
    }
    // Must precede the assignments below, as it compares with the old state. The text counts too:
    // typing "010" over "10" keeps the number but marks the input changed.
    if (number != value || text != valueText) {
        changed = 1;
    }
    valueText = text;
    value = number;
    // The cast keeps the two's-complement pattern over all 64 bits, so -1 is passed on as all
    // ones.
    binding.value = static_cast<std::uint64_t>(number);
    return CommitOutcome::kAccepted;
}

// Returns the text to show after a spin move. Enumerated lists move enumIndex, value and
// binding.value; fractions work from the stored value and ignore text; decimal and hex work from
// text and leave value alone.
std::string UserInputConfig::StepText(const std::string& text, std::int64_t steps) {
    switch (displayFormat) {
        case input_code::kEnumList: {
            if (steps != 0) {
                // Only the sign of steps counts, so a move of 5 still goes to the next enabled
                // entry. At the last enabled entry in that direction the result is -1 and the
                // index stays.
                const int next = NextEnabledEntry(enumIndex, steps > 0 ? 1 : -1);
                if (next >= 0) {
                    enumIndex = static_cast<std::uint8_t>(next);
                }
            }
            // Runs for zero steps as well, which brings value back in line with the current entry.
            // An index past the table leaves value alone, and EnumText then returns an empty text.
            if (enumIndex < kEnumEntryCount) {
                value = enumEntries[enumIndex].value;
                binding.value = static_cast<std::uint64_t>(value);
            }
            return EnumText();
        }
        case input_code::kDecimal: {
            const std::int64_t sum = SaturatingAdd(target::ParseInteger(text), steps);
            if (IsSigned()) {
                return DecimalText(WrapSigned(sum, dataSize));
            }
            // Unsigned sums stop at the top where signed ones wrap: 255 + 1 in 8 bits stays 255.
            const auto unsignedMax = static_cast<std::int64_t>(MaskOf(dataSize));
            return DecimalText(sum > unsignedMax ? unsignedMax : sum);
        }
        case input_code::kFractional: {
            const std::int64_t scale = FractionalScale(dataSize);
            const std::int64_t divisor = FractionalDivisor(dataSize);
            // Fractional steps count ten-thousandths, the unit IncrementFor uses. The cast
            // truncates: 1000 steps in 8 bits are 0.1 * 127 = 12.7, so value moves by 12; one step
            // in 16 bits is 3.2767 and moves it by 3.
            const auto step = static_cast<std::int64_t>(static_cast<double>(steps) * 0.0001 *
                                                        static_cast<double>(scale));
            std::int64_t sum = SaturatingAdd(value, step);
            // Fractions stop at both ends instead of wrapping, at -128 and 127 in 8 bits.
            sum = sum < -divisor ? -divisor : sum > scale ? scale : sum;
            value = sum;
            return FractionOfValue(sum, dataSize);
        }
        case input_code::kHex: {
            const std::int64_t parsed = target::ParseInteger(text);
            // Signed hex fields count the other way, as their spin control does.
            const std::int64_t moved =
                IsSigned() ? SaturatingAdd(parsed, -steps) : SaturatingAdd(parsed, steps);
            // HexText masks to the width, which makes hex fields wrap: an unsigned 8-bit "0x00"
            // moved by -1 shows "0xFF".
            return HexText(static_cast<std::uint64_t>(moved), dataSize);
        }
        default:
            return text;
    }
}

// Brings a shown text into its standard form and takes value and binding.value from it. Unlike
// CommitText it rejects nothing: numbers outside the range are clamped, wrapped or masked, and
// neither changed nor valueText is touched.
std::string UserInputConfig::NormaliseText(const std::string& text) {
    std::string shown = text;
    switch (displayFormat) {
        case input_code::kFractional: {
            const std::int64_t scale = FractionalScale(dataSize);
            const std::int64_t divisor = FractionalDivisor(dataSize);
            // Without a point the text is the raw target number, not a fraction: "64" in 8 bits is
            // shown as "0.50" and stored as 64. Past the ends, "200" gives "1.0" with 127 and
            // "-200" gives "-1.0" with -127.
            if (text.find('.') == std::string::npos) {
                const std::int64_t raw = target::ParseInteger(text);
                if (raw > scale) {
                    shown = "1.0";
                    value = scale;
                } else if (raw < -divisor) {
                    shown = "-1.0";
                    value = -scale;
                } else {
                    shown = FractionOfValue(raw, dataSize);
                    value = raw;
                }
                break;
            }
            const std::optional<double> x = target::ParseFraction(text);
            // A number too large for a double lies beyond either end, by its sign.
            const bool negative = x ? *x < 0 : StartsNegative(text);
            if (!x || *x > 1.0 || *x < -1.0) {
                shown = negative ? "-1.0" : "1.0";
                value = negative ? -scale : scale;
            } else {
                // A fraction within range keeps its text as typed; only value is taken from it.
                value = target::FractionToInteger(*x, scale);
            }
            break;
        }
        case input_code::kDecimal: {
            const std::int64_t parsed = target::ParseInteger(text);
            value = IsSigned() ? WrapSigned(parsed, dataSize) : parsed;
            shown = DecimalText(value);
            break;
        }
        case input_code::kHex: {
            // Masking comes first, so text and value agree: "0x1FF" in 8 bits shows "0xFF" and
            // gives -1 when signed, 255 when unsigned.
            const auto bits =
                static_cast<std::uint64_t>(target::ParseInteger(text)) & MaskOf(dataSize);
            shown = HexText(bits, dataSize);
            // The value of a signed input is its number, which the bit pattern shows.
            value = IsSigned() ? SignExtend(bits, dataSize) : static_cast<std::int64_t>(bits);
            break;
        }
        case input_code::kEnumList:
            // The text passed in plays no part here; enumIndex decides both what is shown and the
            // value.
            shown = EnumText();
            if (enumIndex < kEnumEntryCount) {
                value = enumEntries[enumIndex].value;
            }
            break;
        default:
            // Returns early so that an unknown format leaves binding.value alone. The other cases
            // break out of the switch to reach the one assignment below.
            return text;
    }
    binding.value = static_cast<std::uint64_t>(value);
    return shown;
}

std::int64_t UserInputConfig::IncrementFor(std::uint32_t index, bool fractional,
                                           std::uint32_t dataSize) {
    if (!fractional) {
        // Indexes 0 to 15 stand for steps of 1 to 16, in the order IncrementList offers them. An
        // index past that falls back to 1.
        return index < 16 ? index + 1 : 1;
    }
    // In ten-thousandths, matching ".1", ".01", ".001" and ".0001" in IncrementList. The position
    // is what incrementIndex stores, so both orders must change together.
    constexpr std::int64_t kSteps[] = {1000, 100, 10, 1};
    const std::uint32_t count = IsEightBit(dataSize) ? 2 : 4;
    return index < count ? kSteps[index] : 1;
}

std::vector<std::string> UserInputConfig::IncrementList(std::uint32_t displayFormat,
                                                        std::uint32_t dataSize) {
    if (displayFormat == input_code::kFractional) {
        if (IsEightBit(dataSize)) {
            return {".1", ".01"};
        }
        return {".1", ".01", ".001", ".0001"};
    }
    std::vector<std::string> list;
    for (int step = 1; step <= 16; ++step) {
        list.push_back(std::to_string(step));
    }
    return list;
}

std::int64_t UserInputConfig::Increment() const {
    return IncrementFor(incrementIndex, displayFormat == input_code::kFractional, dataSize);
}

std::string UserInputConfig::StepToolTip() const {
    const auto join = [](int textId, const std::string& shown) {
        return support::LoadText(textId) + " = " + shown;
    };
    if (displayFormat == input_code::kEnumList) {
        // An index past the table has no entry to name, so the tip is empty.
        if (enumIndex >= kEnumEntryCount) {
            return {};
        }
        const EnumEntry& entry = enumEntries[enumIndex];
        // The tip names what the field does not show.
        return showLabels != 0 ? join(kTextCurrentEnumValue, entry.valueText)
                               : join(kTextCurrentEnumName, entry.label);
    }
    if (displayFormat == input_code::kFractional) {
        char target[32];
        // At least four digits, more when the low 32 bits need them: 10 shows 0x000A, -1 shows
        // 0xFFFFFFFF.
        std::snprintf(target, sizeof target, ", Target Value = 0x%04X",
                      static_cast<unsigned>(static_cast<std::uint32_t>(value)));
        // Turns ten-thousandths back into the fraction: index 0 gives 1000 * 0.0001, shown as
        // "0.10" in 8 bits and "0.1000" in wider data.
        return join(kTextIncrementFactor,
                    FractionText(static_cast<double>(Increment()) * 0.0001, dataSize)) +
               target;
    }
    return join(kTextIncrementValue, DecimalText(Increment()));
}

std::uint32_t UserInputConfig::SequenceLengthCount(std::uint32_t sequenceType,
                                                   std::uint32_t dataSize) {
    if (sequenceType == input_code::kPowersOfTwo ||
        sequenceType == input_code::kPowersOfTwoWithZero) {
        // One length per bit, since a width holds no more powers of two: 8 bits offer 1 to 8. An
        // unknown size gives 0, which FillSequence has to replace.
        return WidthOf(dataSize);
    }
    return 32;
}

std::vector<SequenceItem> UserInputConfig::FillSequence() {
    // A length the "Sequence Length" list cannot offer (a damaged file) is cut to the longest
    // it can, so a stray index never builds a list of millions.
    std::uint32_t longest = SequenceLengthCount(sequenceType, dataSize);
    if (longest == 0) {
        longest = 32;
    }
    // The index counts from zero, so 3 means a length of 4. It is compared before one is added, so
    // a huge index cannot wrap round to a small length.
    const std::int64_t n = sequenceLengthIndex < longest ? sequenceLengthIndex + 1 : longest;
    std::vector<std::int64_t> numbers;
    switch (sequenceType) {
        case input_code::kEvenWithZero:
        case input_code::kEven: {
            // Here a leading zero is one of the n items: for n = 4, kEven gives 2, 4, 6, 8 and
            // kEvenWithZero gives 0, 2, 4, 6.
            const std::int64_t first = sequenceType == input_code::kEven ? 1 : 0;
            for (std::int64_t i = first; i < first + n; ++i) {
                numbers.push_back(2 * i);
            }
            break;
        }
        case input_code::kOdd:
            for (std::int64_t i = 0; i < n; ++i) {
                numbers.push_back(2 * i + 1);
            }
            break;
        case input_code::kOddWithZero:
            // The zero takes one of the n places, hence the shorter loop: n = 4 gives 0, 1, 3, 5.
            numbers.push_back(0);
            for (std::int64_t i = 0; i + 1 < n; ++i) {
                numbers.push_back(2 * i + 1);
            }
            break;
        case input_code::kPowersOfTwoWithZero:
        case input_code::kPowersOfTwo:
            if (sequenceType == input_code::kPowersOfTwoWithZero) {
                // Here the zero comes on top of the n powers: n = 4 gives 0, 1, 2, 4, 8.
                numbers.push_back(0);
            }
            for (std::int64_t i = 0; i < n; ++i) {
                numbers.push_back(std::int64_t{1} << i);
            }
            break;
        case input_code::kSequentialWithZero:
        case input_code::kSequential:
            // The loop ends at n either way, so kSequentialWithZero has one item more: n = 4 gives
            // 0 to 4, or 1 to 4 without the zero.
            for (std::int64_t i = sequenceType == input_code::kSequential ? 1 : 0; i <= n; ++i) {
                numbers.push_back(i);
            }
            break;
        default:
            break;
    }
    std::vector<SequenceItem> items;
    for (const std::int64_t number : numbers) {
        // The items are ints: 2^31 reads as -2147483648, as its "%d" text says.
        const std::int64_t data = static_cast<std::int32_t>(number);
        char text[24];
        if (displayFormat == input_code::kHex) {
            // Unlike HexText, items are not padded to the data width: 10 shows as "0xA".
            std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(data));
        } else {
            std::snprintf(text, sizeof text, "%d", static_cast<int>(data));
        }
        items.push_back({text, data});
    }
    // A selection the list no longer holds goes back to the first item. For an empty list it
    // becomes 0 as well, and the test below then keeps binding.value from being set.
    if (comboSelection >= items.size()) {
        comboSelection = 0;
    }
    if (!items.empty()) {
        // Going through 32 bits stops sign extension: the item -2147483648 is passed on as
        // 0x80000000.
        binding.value = static_cast<std::uint32_t>(items[comboSelection].data);
    }
    return items;
}

// Looks strictly beyond from, never at from itself, and does not wrap: -1 means no enabled entry
// that way. A from outside the table starts at the nearer end, so -1 going up begins at entry 0.
int UserInputConfig::NextEnabledEntry(int from, int direction) const {
    constexpr int kLast = static_cast<int>(kEnumEntryCount) - 1;
    if (direction > 0) {
        for (int i = from < 0 ? 0 : from + 1; i <= kLast; ++i) {
            if (enumEntries[static_cast<std::size_t>(i)].enabled != 0) {
                return i;
            }
        }
        return -1;
    }
    for (int i = from > kLast ? kLast : from - 1; i >= 0; --i) {
        if (enumEntries[static_cast<std::size_t>(i)].enabled != 0) {
            return i;
        }
    }
    return -1;
}

int UserInputConfig::FindEntryByValue(int from, std::int64_t wanted) const {
    // Within the data width: an unsigned 32-bit entry above 0x7FFFFFFF matches its read pattern.
    const std::uint64_t mask = MaskOf(dataSize);
    const auto matches = [&](int i) {
        // Both sides are masked, so a signed entry of -1 matches a wanted 0xFF in 8 bits.
        return (static_cast<std::uint64_t>(enumEntries[static_cast<std::size_t>(i)].value) &
                mask) == (static_cast<std::uint64_t>(wanted) & mask);
    };
    // Entries after from are tried first, going up, then those before it, going down. Among
    // duplicates the nearest later one therefore wins, and disabled entries are skipped.
    for (int i = NextEnabledEntry(from, 1); i >= 0; i = NextEnabledEntry(i, 1)) {
        if (matches(i)) {
            return i;
        }
    }
    for (int i = NextEnabledEntry(from, -1); i >= 0; i = NextEnabledEntry(i, -1)) {
        if (matches(i)) {
            return i;
        }
    }
    return -1;
}

std::string UserInputConfig::EnumText() const {
    // StepText and NormaliseText call this without checking the index, so the bound has to be
    // tested here.
    if (enumIndex >= kEnumEntryCount) {
        return {};
    }
    const EnumEntry& entry = enumEntries[enumIndex];
    return showLabels != 0 ? entry.label : entry.valueText;
}

}  // namespace vimo::inputs
