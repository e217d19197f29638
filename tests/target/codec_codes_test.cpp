// The code tables ("Numeric codes stored by each control kind") and the combo
// captions, written from the published table rather than from the implementation's constants.
#include <gtest/gtest.h>

#include <vector>

#include "vimo/support/strings.h"
#include "vimo/target/control_codes.h"

namespace vimo::target {
namespace {

// Pairs a stored code with the value it stands for. One row serves both directions, decoding and
// encoding.
template <typename Enum>
struct Row {
    StoredCode code;
    Enum value;
};

// Expected codes of one control kind. The tables are written out by hand so that a wrong constant
// in the implementation cannot also change the expectation.
struct KindTable {
    ControlKind kind;
    std::vector<Row<DataSize>> sizes;
    // A code reserved for "unsupported". It decodes to nothing, just like a foreign code, but the
    // code table must name it.
    StoredCode sizeUnsupported;
    std::vector<Row<DataRange>> ranges;
    StoredCode rangeUnsupported;
    std::vector<Row<AddressSource>> sources;
    // Codes that are neither in the table nor its unsupported code.
    std::vector<StoredCode> foreignSizes;
    std::vector<StoredCode> foreignRanges;
    std::vector<StoredCode> foreignSources;
};

// Shared by the three kinds, whose display formats use the same codes.
const std::vector<Row<DisplayFormat>> kFormats = {
    {0, DisplayFormat::Decimal}, {1, DisplayFormat::Hex}, {2, DisplayFormat::Fractional}};

// A code has a meaning only together with its kind. Size code 3 is foreign to Slider, 32 bits for
// Boolean and 64 bits for Graph; source code 1 is a data address for Slider and Graph but an SFR
// symbol for Boolean. Unsupported size codes need not follow the last row directly: Slider uses 0
// to 2, leaves 3 foreign and reserves 4.
std::vector<KindTable> KindTables() {
    return {
        {ControlKind::Slider,
         {{0, DataSize::Bits8}, {1, DataSize::Bits16}, {2, DataSize::Bits32}},
         4,
         {{0, DataRange::Signed}, {1, DataRange::Unsigned}},
         2,
         {{0, AddressSource::Symbol},
          {1, AddressSource::DataAddress},
          {2, AddressSource::ProgramAddress}},
         {3, 5, 0xFFFFFFFF},
         {3, 0xFFFFFFFF},
         {3, 4}},
        {ControlKind::Boolean,
         {{0, DataSize::Bit1},
          {1, DataSize::Bits8},
          {2, DataSize::Bits16},
          {3, DataSize::Bits32},
          {4, DataSize::Bits24}},
         5,
         {{0, DataRange::Signed}, {1, DataRange::Unsigned}},
         2,
         {{0, AddressSource::Symbol},
          {1, AddressSource::SfrSymbol},
          {2, AddressSource::DataAddress},
          {3, AddressSource::ProgramAddress}},
         {6, 7},
         {3},
         {4}},
        {ControlKind::Graph,
         {{0, DataSize::Bits8},
          {1, DataSize::Bits16},
          {2, DataSize::Bits32},
          {3, DataSize::Bits64}},
         5,
         {{0, DataRange::Signed}, {1, DataRange::Unsigned}, {2, DataRange::Float}},
         3,
         {{0, AddressSource::Symbol}, {1, AddressSource::DataAddress}},
         {4, 6},
         {4},
         {2, 3}},
    };
}

class ControlCodes : public ::testing::TestWithParam<KindTable> {};

// Each row is checked both ways, so two codes that decode to the same value would fail on the way
// back.
TEST_P(ControlCodes, DecodeAndEncodeEveryRowOfTheTable) {
    const KindTable& t = GetParam();
    for (const auto& row : t.sizes) {
        // Decoding gives an optional. An empty one never equals a value, so a row that fails to
        // decode fails here without a separate check.
        EXPECT_EQ(DecodeDataSize(t.kind, row.code), row.value) << row.code;
        EXPECT_EQ(EncodeDataSize(t.kind, row.value), row.code) << row.code;
    }
    for (const auto& row : t.ranges) {
        EXPECT_EQ(DecodeDataRange(t.kind, row.code), row.value) << row.code;
        EXPECT_EQ(EncodeDataRange(t.kind, row.value), row.code) << row.code;
    }
    for (const auto& row : kFormats) {
        EXPECT_EQ(DecodeDisplayFormat(t.kind, row.code), row.value) << row.code;
        EXPECT_EQ(EncodeDisplayFormat(t.kind, row.value), row.code) << row.code;
    }
    for (const auto& row : t.sources) {
        EXPECT_EQ(DecodeAddressSource(t.kind, row.code), row.value) << row.code;
        EXPECT_EQ(EncodeAddressSource(t.kind, row.value), row.code) << row.code;
    }
}

// Covers codes that may turn up in stored data but have no value. Decoding must return nothing
// rather than the nearest or the first entry.
TEST_P(ControlCodes, UnsupportedAndForeignCodesDecodeToNothing) {
    const KindTable& t = GetParam();
    const ControlCodeTable& table = CodeTable(t.kind);
    EXPECT_EQ(table.dataSizeUnsupported, t.sizeUnsupported);
    EXPECT_EQ(table.dataRangeUnsupported, t.rangeUnsupported);
    EXPECT_FALSE(DecodeDataSize(t.kind, t.sizeUnsupported));
    EXPECT_FALSE(DecodeDataRange(t.kind, t.rangeUnsupported));
    for (StoredCode code : t.foreignSizes) {
        EXPECT_FALSE(DecodeDataSize(t.kind, code)) << code;
    }
    for (StoredCode code : t.foreignRanges) {
        EXPECT_FALSE(DecodeDataRange(t.kind, code)) << code;
    }
    for (StoredCode code : t.foreignSources) {
        EXPECT_FALSE(DecodeAddressSource(t.kind, code)) << code;
    }
    // The formats have codes 0 to 2 for each kind, so 3 is the first one past the end.
    EXPECT_FALSE(DecodeDisplayFormat(t.kind, 3));
}

TEST_P(ControlCodes, ListsAreInComboOrderWhichIsTheOrderOfTheCodes) {
    const KindTable& t = GetParam();
    const ControlCodeTable& table = CodeTable(t.kind);
    // Asserted, not just expected, because the loop below indexes the table by the expected length
    // and would read past the end of a shorter one.
    ASSERT_EQ(table.dataSizes.size(), t.sizes.size());
    for (std::size_t i = 0; i < t.sizes.size(); ++i) {
        EXPECT_EQ(table.dataSizes[i].code, t.sizes[i].code);
        EXPECT_EQ(table.dataSizes[i].value, t.sizes[i].value);
    }
    // For these lists only the length is compared here; which code belongs to which value is
    // covered by the round trip over the rows.
    ASSERT_EQ(table.dataRanges.size(), t.ranges.size());
    ASSERT_EQ(table.displayFormats.size(), kFormats.size());
    ASSERT_EQ(table.addressSources.size(), t.sources.size());
}

TEST_P(ControlCodes, CodeCaptionShowsUnsupportedForCodesItCannotShow) {
    const KindTable& t = GetParam();
    EXPECT_EQ(DataSizeCodeCaption(t.kind, t.sizeUnsupported), "UNSUPPORTED");
    EXPECT_EQ(DataRangeCodeCaption(t.kind, t.rangeUnsupported), "UNSUPPORTED");
    // 99 is neither a row nor the reserved code of any kind, so a caption must exist for arbitrary
    // stored numbers as well.
    EXPECT_EQ(DataSizeCodeCaption(t.kind, 99), "UNSUPPORTED");
    EXPECT_EQ(DataRangeCodeCaption(t.kind, 0), "Signed");
}

// Names the instances after their kind instead of a running index, so a failure or a test filter
// shows the kind directly.
INSTANTIATE_TEST_SUITE_P(Codec, ControlCodes, ::testing::ValuesIn(KindTables()),
                         [](const auto& info) {
                             switch (info.param.kind) {
                                 case ControlKind::Slider:
                                     return std::string("Slider");
                                 case ControlKind::Boolean:
                                     return std::string("Boolean");
                                 // Leaves the switch for the final return, so each path returns a
                                 // name. A new kind needs its own case: without one it would also
                                 // be called Graph, and GoogleTest rejects duplicate names.
                                 case ControlKind::Graph:
                                     break;
                             }
                             return std::string("Graph");
                         });

// Encoding gives an empty optional for a value the kind does not offer, so a caller has to check
// the result before storing it. This is a plain test; the parameterised ones run under the
// prefixed suite name Codec/ControlCodes.
TEST(ControlCodes, ValuesAKindDoesNotOfferHaveNoCode) {
    EXPECT_FALSE(EncodeDataSize(ControlKind::Slider, DataSize::Bits24));
    EXPECT_FALSE(EncodeDataSize(ControlKind::Slider, DataSize::Bit1));
    EXPECT_FALSE(EncodeDataSize(ControlKind::Boolean, DataSize::Bits64));
    // Graph offers Float as a data range and not as a data size, which is why the size has no code
    // here.
    EXPECT_FALSE(EncodeDataSize(ControlKind::Graph, DataSize::Float));
    EXPECT_FALSE(EncodeDataRange(ControlKind::Slider, DataRange::Float));
    EXPECT_FALSE(EncodeDataRange(ControlKind::Boolean, DataRange::Float));
    EXPECT_FALSE(EncodeAddressSource(ControlKind::Slider, AddressSource::SfrSymbol));
    EXPECT_FALSE(EncodeAddressSource(ControlKind::Graph, AddressSource::SfrSymbol));
    EXPECT_FALSE(EncodeAddressSource(ControlKind::Graph, AddressSource::ProgramAddress));
}

// The same number 4 is a real size for Boolean and the reserved unsupported code for Slider, so
// the caption lookup has to go through the kind.
TEST(ControlCodes, BooleanShowsItsOwnCodeFourAsTwentyFourBits) {
    EXPECT_EQ(DataSizeCodeCaption(ControlKind::Boolean, 4), "24 Bits");
    EXPECT_EQ(DataSizeCodeCaption(ControlKind::Slider, 4), "UNSUPPORTED");
    EXPECT_EQ(DataSizeCodeCaption(ControlKind::Graph, 3), "64 Bits");
    EXPECT_EQ(DataRangeCodeCaption(ControlKind::Graph, 2), "Float");
}

TEST(ComboCaptions, AreTheCodecsOwnTexts) {
    EXPECT_EQ(Caption(DataSize::Bit1), "1 Bit");
    EXPECT_EQ(Caption(DataSize::Bits8), "8 Bits");
    EXPECT_EQ(Caption(DataSize::Bits16), "16 Bits");
    EXPECT_EQ(Caption(DataSize::Bits24), "24 Bits");
    EXPECT_EQ(Caption(DataSize::Bits32), "32 Bits");
    EXPECT_EQ(Caption(DataSize::Bits64), "64 Bits");
    EXPECT_EQ(Caption(DataSize::Float), "Float");
    EXPECT_EQ(Caption(DataRange::Signed), "Signed");
    EXPECT_EQ(Caption(DataRange::Unsigned), "Unsigned");
    EXPECT_EQ(Caption(DataRange::Float), "Float");
    EXPECT_EQ(Caption(DisplayFormat::Decimal), "Decimal");
    EXPECT_EQ(Caption(DisplayFormat::Hex), "Hex");
    EXPECT_EQ(Caption(DisplayFormat::Fractional), "Fractional");
    // The source captions differ from the enumerator names: Symbol is shown as "Dynamic" and
    // SfrSymbol as "SFRs".
    EXPECT_EQ(Caption(AddressSource::Symbol), "Dynamic");
    EXPECT_EQ(Caption(AddressSource::SfrSymbol), "SFRs");
    EXPECT_EQ(Caption(AddressSource::DataAddress), "Data");
    EXPECT_EQ(Caption(AddressSource::ProgramAddress), "Program");
    EXPECT_EQ(UnsupportedCaption(), "UNSUPPORTED");
}

// Keeps the caption ids inside 61000 to 61999, so that they cannot collide with ids outside that
// block such as 1000 or 2001.
TEST(ComboCaptions, UsePrivateIdsOfTheTargetBlock) {
    // The ids are collected by hand from each enumeration. A new enumerator has to be added to the
    // lists below or its caption goes unchecked.
    std::vector<int> ids = {kTextUnsupported};
    for (auto v : {DataSize::Bit1, DataSize::Bits8, DataSize::Bits16, DataSize::Bits24,
                   DataSize::Bits32, DataSize::Bits64, DataSize::Float}) {
        ids.push_back(CaptionId(v));
    }
    for (auto v : {DataRange::Signed, DataRange::Unsigned, DataRange::Float}) {
        ids.push_back(CaptionId(v));
    }
    for (auto v : {DisplayFormat::Decimal, DisplayFormat::Hex, DisplayFormat::Fractional}) {
        ids.push_back(CaptionId(v));
    }
    for (auto v : {AddressSource::Symbol, AddressSource::SfrSymbol, AddressSource::DataAddress,
                   AddressSource::ProgramAddress}) {
        ids.push_back(CaptionId(v));
    }
    for (int id : ids) {
        EXPECT_GE(id, 61000);
        EXPECT_LE(id, 61999);
        // An id without an entry in the text table would leave its combo line without a proper
        // caption, so being in the block is not enough.
        EXPECT_TRUE(support::HasText(id)) << id;
    }
}

}  // namespace
}  // namespace vimo::target
