#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vimo/target/binding.h"

namespace vimo::target {

// The control kinds whose settings records store their own numeric codes for the binding
// vocabulary. User inputs keep their own lists.
enum class ControlKind { Slider, Boolean, Graph };

// A code as stored in a settings record and carried as a combo entry's item data.
using StoredCode = std::uint32_t;

// The codes a slider stores for its binding, by name; the slider's table is built from them.
namespace slider_code {
inline constexpr StoredCode kBits8 = 0;
inline constexpr StoredCode kBits16 = 1;
inline constexpr StoredCode kBits32 = 2;
inline constexpr StoredCode kSizeUnsupported = 4;
inline constexpr StoredCode kSigned = 0;
inline constexpr StoredCode kUnsigned = 1;
inline constexpr StoredCode kRangeUnsupported = 2;
inline constexpr StoredCode kDecimal = 0;
inline constexpr StoredCode kHex = 1;
inline constexpr StoredCode kFractional = 2;
inline constexpr StoredCode kSymbol = 0;
inline constexpr StoredCode kDataAddress = 1;
inline constexpr StoredCode kProgramAddress = 2;
}  // namespace slider_code

// The codes a boolean stores for its binding, by name; the boolean's table is built from them.
namespace boolean_code {
inline constexpr StoredCode kBit1 = 0;
inline constexpr StoredCode kBits8 = 1;
inline constexpr StoredCode kBits16 = 2;
inline constexpr StoredCode kBits32 = 3;
inline constexpr StoredCode kBits24 = 4;
inline constexpr StoredCode kSizeUnsupported = 5;
inline constexpr StoredCode kSigned = 0;
inline constexpr StoredCode kUnsigned = 1;
inline constexpr StoredCode kRangeUnsupported = 2;
inline constexpr StoredCode kDecimal = 0;
inline constexpr StoredCode kHex = 1;
inline constexpr StoredCode kFractional = 2;
inline constexpr StoredCode kSymbol = 0;
inline constexpr StoredCode kSfrSymbol = 1;
inline constexpr StoredCode kDataAddress = 2;
inline constexpr StoredCode kProgramAddress = 3;

// The bytes a boolean of data size code covers at an absolute address: 2 for 16 bits, for one bit
// and for a code of no size.
constexpr std::uint32_t ByteCount(StoredCode dataSize) {
    switch (dataSize) {
        case kBits8:
            return 1;
        case kBits32:
            return 4;
        case kBits24:
            return 3;
        default:
            return 2;
    }
}
}  // namespace boolean_code

template <typename Enum>
struct CodeEntry {
    StoredCode code;
    Enum value;
};

// One control kind's codes, each list in the order of its combo box (which is the order of the
// codes). `dataSizeUnsupported` and `dataRangeUnsupported` are the codes that stand for the combo
// entry "UNSUPPORTED" (slider and boolean) or for "not set" (graph); they decode to no value.
// A graph has no "UNSUPPORTED" display format or address source code.
struct ControlCodeTable {
    std::span<const CodeEntry<DataSize>> dataSizes;
    StoredCode dataSizeUnsupported;
    std::span<const CodeEntry<DataRange>> dataRanges;
    StoredCode dataRangeUnsupported;
    std::span<const CodeEntry<DisplayFormat>> displayFormats;
    std::span<const CodeEntry<AddressSource>> addressSources;
};

// The single place that maps codes to the vocabulary and back. The tables are static; the
// reference stays valid for the life of the program. Thread-safe.
const ControlCodeTable& CodeTable(ControlKind kind);

// Code -> value. No value for a code outside the kind's table and for the "UNSUPPORTED" /
// "not set" codes.
std::optional<DataSize> DecodeDataSize(ControlKind kind, StoredCode code);
std::optional<DataRange> DecodeDataRange(ControlKind kind, StoredCode code);
std::optional<DisplayFormat> DecodeDisplayFormat(ControlKind kind, StoredCode code);
std::optional<AddressSource> DecodeAddressSource(ControlKind kind, StoredCode code);

// Value -> code. No code for a value the kind does not offer (a slider's Bits24, a graph's
// SfrSymbol).
std::optional<StoredCode> EncodeDataSize(ControlKind kind, DataSize value);
std::optional<StoredCode> EncodeDataRange(ControlKind kind, DataRange value);
std::optional<StoredCode> EncodeDisplayFormat(ControlKind kind, DisplayFormat value);
std::optional<StoredCode> EncodeAddressSource(ControlKind kind, AddressSource value);

// String-table ids of the combo and radio captions (private ids of the target layer).
constexpr int kTextUnsupported = 61040;  // "UNSUPPORTED"
int CaptionId(DataSize value);           // "1 Bit" .. "Float"
int CaptionId(DataRange value);          // "Signed", "Unsigned", "Float"
int CaptionId(DisplayFormat value);      // "Decimal", "Hex", "Fractional"
int CaptionId(AddressSource value);      // "Dynamic", "SFRs", "Data", "Program"

// The caption texts from the string table.
std::string Caption(DataSize value);
std::string Caption(DataRange value);
std::string Caption(DisplayFormat value);
std::string Caption(AddressSource value);
std::string UnsupportedCaption();

// The caption of a stored code as its combo box shows it: the value's caption, or
// "UNSUPPORTED" for the unsupported / not-set code and for any code outside the table.
std::string DataSizeCodeCaption(ControlKind kind, StoredCode code);
std::string DataRangeCodeCaption(ControlKind kind, StoredCode code);

}  // namespace vimo::target
