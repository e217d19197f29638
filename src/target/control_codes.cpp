/*
 * Translates between the numeric codes that a control stores and the enums used in code, and turns
 * both into caption texts. Each control kind has its own constant table, because the kinds differ
 * in which values they offer. A stored code goes through CodeTable to the kind's table, then
 * through a linear search to an enum value, and from there by a computed text id to the loaded
 * string; encoding runs the same search the other way. Nothing here changes after initialization,
 * so the functions can be called in any order.
 */
#include "vimo/target/control_codes.h"

#include "vimo/support/strings.h"

namespace vimo::target {
namespace {

namespace sc = slider_code;
namespace bc = boolean_code;

// The table, "Numeric codes stored by each control kind".
constexpr CodeEntry<DataSize> kSliderSizes[] = {{sc::kBits8, DataSize::Bits8},
                                                {sc::kBits16, DataSize::Bits16},
                                                {sc::kBits32, DataSize::Bits32}};
// Sizes offered differ by kind: Bit1 and Bits24 exist here but not for sliders, and Bits64 only
// for graphs. Row order carries no meaning, since each row names its code.
constexpr CodeEntry<DataSize> kBooleanSizes[] = {{bc::kBit1, DataSize::Bit1},
                                                 {bc::kBits8, DataSize::Bits8},
                                                 {bc::kBits16, DataSize::Bits16},
                                                 {bc::kBits32, DataSize::Bits32},
                                                 {bc::kBits24, DataSize::Bits24}};
// Graph codes are not the enumerator values: Bits64 is stored as 3 but is enumerator 5, so a cast
// cannot replace the look-up.
constexpr CodeEntry<DataSize> kGraphSizes[] = {
    {0, DataSize::Bits8}, {1, DataSize::Bits16}, {2, DataSize::Bits32}, {3, DataSize::Bits64}};

constexpr CodeEntry<DataRange> kSliderRanges[] = {{sc::kSigned, DataRange::Signed},
                                                  {sc::kUnsigned, DataRange::Unsigned}};
constexpr CodeEntry<DataRange> kBooleanRanges[] = {{bc::kSigned, DataRange::Signed},
                                                   {bc::kUnsigned, DataRange::Unsigned}};
// Only graphs have a code for the Float range.
constexpr CodeEntry<DataRange> kGraphRanges[] = {
    {0, DataRange::Signed}, {1, DataRange::Unsigned}, {2, DataRange::Float}};

constexpr CodeEntry<DisplayFormat> kSliderFormats[] = {
    {sc::kDecimal, DisplayFormat::Decimal},
    {sc::kHex, DisplayFormat::Hex},
    {sc::kFractional, DisplayFormat::Fractional}};
constexpr CodeEntry<DisplayFormat> kBooleanFormats[] = {
    {bc::kDecimal, DisplayFormat::Decimal},
    {bc::kHex, DisplayFormat::Hex},
    {bc::kFractional, DisplayFormat::Fractional}};
constexpr CodeEntry<DisplayFormat> kGraphFormats[] = {
    {0, DisplayFormat::Decimal}, {1, DisplayFormat::Hex}, {2, DisplayFormat::Fractional}};

constexpr CodeEntry<AddressSource> kSliderSources[] = {
    {sc::kSymbol, AddressSource::Symbol},
    {sc::kDataAddress, AddressSource::DataAddress},
    {sc::kProgramAddress, AddressSource::ProgramAddress}};
constexpr CodeEntry<AddressSource> kBooleanSources[] = {
    {bc::kSymbol, AddressSource::Symbol},
    {bc::kSfrSymbol, AddressSource::SfrSymbol},
    {bc::kDataAddress, AddressSource::DataAddress},
    {bc::kProgramAddress, AddressSource::ProgramAddress}};
// Code 1 means DataAddress, whose enumerator value is 2. SfrSymbol and ProgramAddress have no
// graph code, so encoding them gives no value.
constexpr CodeEntry<AddressSource> kGraphSources[] = {{0, AddressSource::Symbol},
                                                      {1, AddressSource::DataAddress}};

// The entry lists are spans over the arrays above, which therefore need static lifetime.
const ControlCodeTable kSliderTable{.dataSizes = kSliderSizes,
                                    .dataSizeUnsupported = sc::kSizeUnsupported,
                                    .dataRanges = kSliderRanges,
                                    .dataRangeUnsupported = sc::kRangeUnsupported,
                                    .displayFormats = kSliderFormats,
                                    .addressSources = kSliderSources};
const ControlCodeTable kBooleanTable{.dataSizes = kBooleanSizes,
                                     .dataSizeUnsupported = bc::kSizeUnsupported,
                                     .dataRanges = kBooleanRanges,
                                     .dataRangeUnsupported = bc::kRangeUnsupported,
                                     .displayFormats = kBooleanFormats,
                                     .addressSources = kBooleanSources};
// The unsupported codes 5 and 3 have no row in the graph lists, so they decode to no value, as
// does the unlisted size code 4.
const ControlCodeTable kGraphTable{.dataSizes = kGraphSizes,
                                   .dataSizeUnsupported = 5,
                                   .dataRanges = kGraphRanges,
                                   .dataRangeUnsupported = 3,
                                   .displayFormats = kGraphFormats,
                                   .addressSources = kGraphSources};

// The first matching row wins, so a code must appear once per list. An unknown code gives no value
// instead of a default.
template <typename Enum>
std::optional<Enum> Decode(std::span<const CodeEntry<Enum>> entries, StoredCode code) {
    for (const auto& entry : entries) {
        if (entry.code == code) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Reverse search over the same rows. No value means that the control kind cannot store this
// setting, such as Bits24 for a slider.
template <typename Enum>
std::optional<StoredCode> Encode(std::span<const CodeEntry<Enum>> entries, Enum value) {
    for (const auto& entry : entries) {
        if (entry.value == value) {
            return entry.code;
        }
    }
    return std::nullopt;
}

}  // namespace

const ControlCodeTable& CodeTable(ControlKind kind) {
    switch (kind) {
        case ControlKind::Slider:
            return kSliderTable;
        case ControlKind::Boolean:
            return kBooleanTable;
        // Graph shares the final return, which also catches a kind outside the enumerators, so a
        // valid reference is returned in every case.
        case ControlKind::Graph:
            break;
    }
    return kGraphTable;
}

std::optional<DataSize> DecodeDataSize(ControlKind kind, StoredCode code) {
    return Decode(CodeTable(kind).dataSizes, code);
}
std::optional<DataRange> DecodeDataRange(ControlKind kind, StoredCode code) {
    return Decode(CodeTable(kind).dataRanges, code);
}
std::optional<DisplayFormat> DecodeDisplayFormat(ControlKind kind, StoredCode code) {
    return Decode(CodeTable(kind).displayFormats, code);
}
std::optional<AddressSource> DecodeAddressSource(ControlKind kind, StoredCode code) {
    return Decode(CodeTable(kind).addressSources, code);
}

// Test the optional itself, not the code in it: Bits8 for a graph encodes to 0, which is a valid
// code.
std::optional<StoredCode> EncodeDataSize(ControlKind kind, DataSize value) {
    return Encode(CodeTable(kind).dataSizes, value);
}
std::optional<StoredCode> EncodeDataRange(ControlKind kind, DataRange value) {
    return Encode(CodeTable(kind).dataRanges, value);
}
std::optional<StoredCode> EncodeDisplayFormat(ControlKind kind, DisplayFormat value) {
    return Encode(CodeTable(kind).displayFormats, value);
}
std::optional<StoredCode> EncodeAddressSource(ControlKind kind, AddressSource value) {
    return Encode(CodeTable(kind).addressSources, value);
}

// The id is the base plus the enumerator's position: Bit1 gives 61000, Bits24 61003, Float 61006.
// Reordering DataSize would therefore change the captions. The next enum's ids start at 61010,
// which leaves room for ten sizes.
int CaptionId(DataSize value) {
    return 61000 + static_cast<int>(value);
}
int CaptionId(DataRange value) {
    return 61010 + static_cast<int>(value);
}
int CaptionId(DisplayFormat value) {
    return 61020 + static_cast<int>(value);
}
int CaptionId(AddressSource value) {
    return 61030 + static_cast<int>(value);
}

std::string Caption(DataSize value) {
    return support::LoadText(CaptionId(value));
}
std::string Caption(DataRange value) {
    return support::LoadText(CaptionId(value));
}
std::string Caption(DisplayFormat value) {
    return support::LoadText(CaptionId(value));
}
std::string Caption(AddressSource value) {
    return support::LoadText(CaptionId(value));
}
std::string UnsupportedCaption() {
    return support::LoadText(kTextUnsupported);
}

// Any code without a row gets the unsupported text, not just the table's dataSizeUnsupported code,
// so a damaged setting can still be displayed.
std::string DataSizeCodeCaption(ControlKind kind, StoredCode code) {
    const auto value = DecodeDataSize(kind, code);
    return value ? Caption(*value) : UnsupportedCaption();
}

// For a graph, code 2 shows the Float caption, id 61012, and code 3 shows the unsupported text.
std::string DataRangeCodeCaption(ControlKind kind, StoredCode code) {
    const auto value = DecodeDataRange(kind, code);
    return value ? Caption(*value) : UnsupportedCaption();
}

}  // namespace vimo::target
