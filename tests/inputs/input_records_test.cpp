/*
 * Holds the encoded input and group records to fixed byte offsets in both directions. Encoded
 * defaults are compared with tables of offset, width and value; hand-filled buffers are decoded,
 * compared member by member and encoded again. The expected numbers are literals, so a moved field
 * fails here even when encoder and decoder still agree with each other. The last test checks the
 * registered codecs for the same sizes and for their split into pieces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vimo/fakes/record_bytes.h"
#include "vimo/inputs/input_records.h"
#include "vimo/inputs/user_input_config.h"

namespace vimo::inputs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first: 0x2000 at width 4 becomes 00 20 00 00. The width must not exceed
// 8, because shifting by 64 bits is undefined.
void PutLittleEndian(Bytes& b, std::size_t offset, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        b.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
// Copies no terminator, so the buffer must already hold a zero behind the text. The text must also
// fit, since at() checks just its first position.
void PutText(Bytes& b, std::size_t offset, const std::string& text) {
    std::memcpy(&b.at(offset), text.data(), text.size());
}
// Reads up to the first zero byte, so one must follow within the buffer; bytes behind it are not
// compared.
std::string TextAt(const Bytes& b, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(&b.at(offset)));
}

// Written from the input record table: input 203 at its defaults.
TEST(InputRecord, DefaultsLieAtTheirPublishedOffsets) {
    const Bytes bytes = records::EncodeRecord(UserInputConfig::Defaults(203));
    // An assertion, because checks below index the bytes directly. The 32 enum entries of 128
    // bytes end the record: 1772 + 4096 = 5868.
    ASSERT_EQ(bytes.size(), 5868u);
    const fakes::RecordField fields[] = {
        {0, 4, 203},
        {4, 4, 293},
        {8, 4, 0},
        {12, 4, 0},
        {16, 4, 0},
        {20, 4, 0},
        {24, 4, 1},
        {28, 1, 1},
        {29, 1, 1},
        {92, 4, 0xFFFFFFFF},
        {96, 4, 0},
        {100, 4, 1},
        {104, 4, 0},
        {108, 4, 0},
        {112, 4, 0},
        {116, 4, 6},
        {120, 4, 1},
        {124, 4, 0},
        {132, 8, 0},
        {1764, 1, 1},
        {1765, 1, 0},
        {1772 + 56, 1, 0},
        {1772 + 128 * 31 + 48, 8, 0},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 204), "");
    EXPECT_EQ(TextAt(bytes, 464), "User Description 3");
    EXPECT_EQ(TextAt(bytes, 724), "Input 3");
    EXPECT_EQ(TextAt(bytes, 984), "");
    EXPECT_EQ(TextAt(bytes, 1244), "0");
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(TextAt(bytes, 1772 + 128 * i), "Enum" + std::to_string(i));
    }
    for (std::size_t i = 30; i < 92; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The texts start 260 bytes apart, so the one at 1244 reaches to 1504, where this area begins.
    for (std::size_t i = 1504; i < 1764; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// Every field set by hand at its published offset decodes to its member and encodes back to
// the same bytes, reserved areas included.
TEST(InputRecord, BytesWrittenAtThePublishedOffsetsDecodeAndEncodeBack) {
    Bytes b(5868, 0);
    // 0xFFFFFFFFFFFFFFF6 is -10 in two's complement, which shows that the eight-byte value is read
    // as signed.
    const fakes::RecordField fields[] = {
        {0, 4, 702},
        {4, 4, 454},
        {8, 4, 1},
        {12, 4, 1},
        {16, 4, 1},
        {20, 4, 1},
        {24, 4, 0},
        {28, 1, 0},
        {29, 1, 1},
        {92, 4, 0x2000},
        {96, 4, 2},
        {100, 4, 3},
        {104, 4, 1},
        {108, 4, 2},
        {112, 4, 3},
        {116, 4, 5},
        {120, 4, 7},
        {124, 4, 4},
        {128, 4, 0xA5A5A5A5},
        {132, 8, 0xFFFFFFFFFFFFFFF6},
        {1764, 1, 0},
        {1765, 1, 31},
        {1772 + 128 * 31 + 48, 8, 0x1122334455667788},
        {1772 + 128 * 31 + 56, 1, 1},
    };
    for (const auto& f : fields) {
        PutLittleEndian(b, f.offset, f.width, f.value);
    }
    // Marks for bytes that have no member check below. Bytes 30 and 91 are the ends of one area;
    // 140, 1766 and the last one each directly follow a field, so a wrong field width would
    // disturb them.
    b[30] = 0x11;
    b[91] = 0x22;
    b[140] = 0x33;
    b[1766] = 0x44;
    b[1772 + 128 * 31 + 57] = 0x55;
    PutText(b, 204, "prescaler");
    PutText(b, 464, "Clock divider");
    PutText(b, 724, "Input 2");
    PutText(b, 984, "0x2000");
    PutText(b, 1244, "-10");
    PutText(b, 1772 + 128 * 31, "Last");
    PutText(b, 1772 + 128 * 31 + 32, "0x55667788");

    UserInputConfig c;
    ASSERT_TRUE(records::DecodeRecord(b, c));
    EXPECT_EQ(c.inputId, 702u);
    EXPECT_EQ(c.controlId, 454u);
    EXPECT_EQ(c.kind, 1u);
    EXPECT_EQ(c.enabled, 1u);
    EXPECT_EQ(c.configured, 1u);
    EXPECT_EQ(c.changed, 1u);
    EXPECT_EQ(c.keepCaption, 0u);
    EXPECT_EQ(c.allowRefresh, 0);
    EXPECT_EQ(c.hasEnumBlock, 1);
    EXPECT_EQ(c.address, 0x2000u);
    EXPECT_EQ(c.source, 2u);
    EXPECT_EQ(c.dataSize, 3u);
    EXPECT_EQ(c.dataRange, 1u);
    EXPECT_EQ(c.displayFormat, 2u);
    EXPECT_EQ(c.incrementIndex, 3u);
    EXPECT_EQ(c.sequenceType, 5u);
    EXPECT_EQ(c.sequenceLengthIndex, 7u);
    EXPECT_EQ(c.comboSelection, 4u);
    EXPECT_EQ(c.value, -10);
    EXPECT_EQ(c.symbolName, "prescaler");
    EXPECT_EQ(c.label, "Clock divider");
    EXPECT_EQ(c.caption, "Input 2");
    EXPECT_EQ(c.addressText, "0x2000");
    EXPECT_EQ(c.valueText, "-10");
    EXPECT_EQ(c.showLabels, 0);
    EXPECT_EQ(c.enumIndex, 31);
    EXPECT_EQ(c.enumEntries[31].label, "Last");
    EXPECT_EQ(c.enumEntries[31].valueText, "0x55667788");
    EXPECT_EQ(c.enumEntries[31].value, 0x1122334455667788);
    EXPECT_EQ(c.enumEntries[31].enabled, 1);
    // A byte the decoder dropped would come back as zero and fail here; this is what covers the
    // marks and the word at 128.
    EXPECT_EQ(records::EncodeRecord(c), b);
}

// Written from the group record table: group 6 (box 503).
TEST(GroupRecord, DefaultsAndHandWrittenBytesLieAtTheirPublishedOffsets) {
    const Bytes defaults = records::EncodeRecord(UserInputGroup::Defaults(6));
    ASSERT_EQ(defaults.size(), 276u);
    const fakes::RecordField fields[] = {{0, 4, 0}, {4, 4, 0}, {8, 4, 503}, {12, 4, 6}};
    fakes::ExpectRecordFields(defaults, fields);
    EXPECT_EQ(TextAt(defaults, 16), "User Defined Group 6");

    Bytes b(276, 0);
    // The two leading words are zero in the defaults, so they need other values to show that they
    // survive the round trip.
    PutLittleEndian(b, 0, 4, 7);
    PutLittleEndian(b, 4, 4, 9);
    PutLittleEndian(b, 8, 4, 442);
    PutLittleEndian(b, 12, 4, 7);
    PutText(b, 16, "Clocks");
    UserInputGroup g;
    ASSERT_TRUE(records::DecodeRecord(b, g));
    EXPECT_EQ(g.reserved0, 7u);
    EXPECT_EQ(g.reserved4, 9u);
    EXPECT_EQ(g.boxId, 442u);
    EXPECT_EQ(g.groupNumber, 7u);
    EXPECT_EQ(g.name, "Clocks");
    EXPECT_EQ(records::EncodeRecord(g), b);
}

TEST(InputRecords, RegisterAsKindsFourAndFiveInTheirPiecesWithEveryByteAField) {
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterInputRecords(registry).ok());
    EXPECT_EQ(registry.Kinds(), (std::vector<std::uint32_t>{4, 5}));
    struct Expected {
        std::uint32_t kind;
        std::size_t size;
        std::vector<std::size_t> pieces;
    };
    // The pieces add up to the size: 16 + 260 = 276 and 92 + 112 + 1560 + 4104 = 5868. For kind 5
    // the cuts fall at 92, 204 and 1764, where fields tested above begin.
    for (const Expected& e :
         {Expected{4, 276, {16, 260}}, Expected{5, 5868, {92, 112, 1560, 4104}}}) {
        SCOPED_TRACE(e.kind);
        const records::RecordCodec* codec = registry.Find(e.kind);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->Size(), e.size);
        EXPECT_EQ(std::vector<std::size_t>(codec->Pieces().begin(), codec->Pieces().end()),
                  e.pieces);
        fakes::ExpectFieldsCoverRecord(*codec, e.size);
    }
    // The codec's defaults of a key are that input's or group's.
    EXPECT_EQ(registry.Find(5)->Defaults(305),
              records::EncodeRecord(UserInputConfig::Defaults(305)));
    // The loop has already ended the test if either codec was missing, so Find() needs no null
    // check here.
    EXPECT_EQ(TextAt(registry.Find(4)->Defaults(2), 16), "User Defined Group 2");
    // Both kinds are taken by now, so registering them again must report an error.
    EXPECT_FALSE(RegisterInputRecords(registry).ok());
}

}  // namespace
}  // namespace vimo::inputs
