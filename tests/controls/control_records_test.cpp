/*
 * Pins the byte layout of the slider and boolean control records, and the reset and copy rules of
 * their settings. The layout tests encode a settings object and compare the bytes with literal
 * offsets, widths and values, so a moved field shows up even where encoding and decoding still
 * agree with each other. The round-trip test goes the other way, from patterned bytes through
 * decoding and back. The registry test looks at the codecs found under kinds 1 and 2, and the last
 * test works on settings objects alone, with no bytes involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "vimo/controls/boolean_settings.h"
#include "vimo/controls/control_records.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/fakes/record_bytes.h"

namespace vimo::controls {
namespace {

// Reads up to the first zero byte, so the text must be terminated inside the vector; neither the
// offset nor the field's width is checked here.
std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

// Written from the slider record table: offset, width, default (slider 4, trackbar 209).
TEST(SliderRecord, DefaultsLieAtTheirPublishedOffsets) {
    const auto bytes = records::EncodeRecord(SliderSettings::Defaults(4));
    ASSERT_EQ(bytes.size(), 1492u);
    // Negative defaults are written as two's complement at the field's width: position -1 at 0x058
    // is 0xFFFFFFFF in four bytes, and lower limit -32768 at 0x078 is 0xFFFFFFFFFFFF8000 in eight.
    const fakes::RecordField fields[] = {
        {0x000, 4, 4},          {0x004, 4, 209}, {0x008, 4, 0},     {0x00C, 4, 0},
        {0x010, 4, 0},          {0x014, 4, 1},   {0x018, 1, 1},     {0x019, 1, 0},
        {0x058, 4, 0xFFFFFFFF}, {0x05C, 4, 0},   {0x060, 4, 0},     {0x064, 4, 1},
        {0x068, 4, 0},          {0x06C, 4, 0},   {0x070, 8, 32767}, {0x078, 8, 0xFFFFFFFFFFFF8000},
        {0x080, 1, 0},          {0x081, 1, 0},   {0x082, 2, 0},     {0x084, 2, 0},
    };
    fakes::ExpectRecordFields(bytes, fields);
    // Reserved bytes and texts are zero.
    for (std::size_t i = 0x01A; i < 0x058; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The last field listed is two bytes at 0x084, so the remainder starts at 0x086. ASSERT ends
    // the test at the first wrong byte instead of reporting up to 1358 of them.
    for (std::size_t i = 0x086; i < 1492; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(SliderRecord, FieldsOfOurOwnLieAtTheirOffsets) {
    SliderSettings s = SliderSettings::Defaults(9);
    s.enabled = 1;
    s.configured = 1;
    s.changed = 1;
    s.disableRealtimeNotify = 1;
    // Stored as 0x100000000 - 101 = 0xFFFFFF9B, which shows that the sign survives in the
    // four-byte field.
    s.position = -101;
    s.variableAddress = 0x1234;
    s.addressSource = 1;
    s.dataSize = 2;
    s.dataRange = 1;
    s.displayFormat = 2;
    // 60000 is beyond a signed 16-bit value, and the -5 below has to extend its sign through all
    // eight bytes, giving 0xFFFFFFFFFFFFFFFB.
    s.upperLimit = 60000;
    s.lowerLimit = -5;
    s.applyRunTimeChanges = 1;
    s.runTimeMethod = 1;
    s.arrowIncrement = 3;
    s.pageIncrement = 0x1234;
    s.symbolName = "gain";
    s.upperLimitText = "60000";
    s.lowerLimitText = "-5";
    s.addressText = "0x1234";
    // Fifteen characters are the most a 16-byte field can hold with a terminator: they fill 0x4D0
    // to 0x4DE, and the zero at 0x4DF is checked at the end.
    s.alternateLabel = "fifteen chars!!";
    const auto bytes = records::EncodeRecord(s);
    const fakes::RecordField fields[] = {
        {0x000, 4, 9},          {0x004, 4, 266},
        {0x008, 4, 1},          {0x00C, 4, 1},
        {0x010, 4, 1},          {0x019, 1, 1},
        {0x058, 4, 0xFFFFFF9B}, {0x05C, 4, 0x1234},
        {0x060, 4, 1},          {0x064, 4, 2},
        {0x068, 4, 1},          {0x06C, 4, 2},
        {0x070, 8, 60000},      {0x078, 8, 0xFFFFFFFFFFFFFFFB},
        {0x080, 1, 1},          {0x081, 1, 1},
        {0x082, 2, 3},          {0x084, 2, 0x1234},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 0x0C0), "gain");
    EXPECT_EQ(TextAt(bytes, 0x1C4), "60000");
    EXPECT_EQ(TextAt(bytes, 0x2C8), "-5");
    EXPECT_EQ(TextAt(bytes, 0x3CC), "0x1234");
    EXPECT_EQ(TextAt(bytes, 0x4D0), "fifteen chars!!");
    EXPECT_EQ(bytes[0x4DF], 0);
}

// Written from the boolean record table (boolean 1, button 344).
TEST(BooleanRecord, DefaultsLieAtTheirPublishedOffsets) {
    const auto bytes = records::EncodeRecord(BooleanSettings::Defaults(1));
    ASSERT_EQ(bytes.size(), 1504u);
    const fakes::RecordField fields[] = {
        {0x000, 4, 1}, {0x004, 4, 344}, {0x008, 4, 0}, {0x00C, 4, 0}, {0x010, 4, 0}, {0x014, 4, 0},
        {0x018, 4, 1}, {0x01C, 1, 1},   {0x05C, 4, 0}, {0x060, 4, 0}, {0x064, 4, 2}, {0x068, 4, 0},
        {0x06C, 4, 0}, {0x070, 4, 1},   {0x074, 4, 0}, {0x078, 4, 0}, {0x07C, 8, 1}, {0x084, 8, 0},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 0x1D0), "1");
    EXPECT_EQ(TextAt(bytes, 0x2D4), "0");
    for (std::size_t i = 0x01D; i < 0x05C; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The symbol text at 0x0CC is empty by default, so this run passes over it and stops at 0x1D0,
    // where the true text "1" begins. A boolean's value texts are not empty by default, unlike a
    // slider's limit texts.
    for (std::size_t i = 0x08C; i < 0x1D0; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(BooleanRecord, ValuesAfterTheGapSitWhereTheTableSays) {
    BooleanSettings s = BooleanSettings::Defaults(2);
    s.state = 1;
    s.settingsChanged = 1;
    s.absoluteAddress = 0xFFFFFFFF;
    s.dataSize = 0;
    s.maskValue = 0x0100;
    s.maskIndex = 8;
    s.trueValue = -2;
    // Needs more than 32 bits, so a value cut to four bytes would show as 0x23456789. The two
    // values sit at 0x07C and 0x084, which are not multiples of eight, so a struct with natural
    // eight-byte alignment would not match this layout.
    s.falseValue = 0x123456789;
    s.symbolName = "flags";
    s.trueText = "0x0100";
    s.falseText = "0";
    s.addressText = "0x20";
    s.alternateLabel = "Pump";
    const auto bytes = records::EncodeRecord(s);
    const fakes::RecordField fields[] = {
        {0x004, 4, 345},         {0x010, 4, 1}, {0x014, 4, 1},
        {0x05C, 4, 0xFFFFFFFF},  {0x064, 4, 0}, {0x070, 4, 0x0100},
        {0x074, 4, 8},           {0x078, 4, 0}, {0x07C, 8, 0xFFFFFFFFFFFFFFFE},
        {0x084, 8, 0x123456789},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 0x0CC), "flags");
    EXPECT_EQ(TextAt(bytes, 0x1D0), "0x0100");
    EXPECT_EQ(TextAt(bytes, 0x3D8), "0x20");
    EXPECT_EQ(TextAt(bytes, 0x4DC), "Pump");
}

TEST(ControlRecords, BytesRoundTripExactly) {
    std::vector<std::uint8_t> slider(SliderSettings::kSize);
    // The counter wraps after 255 but neighbouring bytes still differ, so a shifted or dropped
    // byte breaks the final comparison. Reserved bytes keep the pattern too, so decoding has to
    // carry them through rather than zero them.
    std::iota(slider.begin(), slider.end(), std::uint8_t{1});
    std::vector<std::uint8_t> boolean(BooleanSettings::kSize);
    std::iota(boolean.begin(), boolean.end(), std::uint8_t{7});
    // Clean texts, as a stored record holds them.
    const auto clean = [](std::vector<std::uint8_t>& b, std::size_t from, std::size_t width) {
        // The whole field is zeroed before one character is set, so the bytes expected after the
        // terminator are known. The width follows from the spacing of the offsets: 0x1C4 - 0x0C0 =
        // 260.
        std::fill(b.begin() + from, b.begin() + from + width, 0);
        b[from] = 'x';
    };
    for (std::size_t at : {0x0C0, 0x1C4, 0x2C8, 0x3CC})
        clean(slider, at, 260);
    clean(slider, 0x4D0, 16);
    for (std::size_t at : {0x0CC, 0x1D0, 0x2D4, 0x3D8})
        clean(boolean, at, 260);
    clean(boolean, 0x4DC, 16);

    SliderSettings s;
    ASSERT_TRUE(records::DecodeRecord(slider, s));
    EXPECT_EQ(records::EncodeRecord(s), slider);
    BooleanSettings b;
    ASSERT_TRUE(records::DecodeRecord(boolean, b));
    EXPECT_EQ(records::EncodeRecord(b), boolean);
}

TEST(ControlRecords, RegisterAsKindsOneAndTwoInTheirPiecesWithEveryByteAField) {
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterControlRecords(registry).ok());
    struct Expected {
        std::uint32_t kind;
        std::size_t size;
        std::vector<std::size_t> pieces;
    };
    // The pieces add up to the record size and break at field boundaries: for the slider 88 is
    // 0x058, the position, and 88 + 104 = 192 is 0x0C0, the first text. For the boolean they break
    // at 92 = 0x05C and 204 = 0x0CC.
    for (const Expected& e :
         {Expected{1, 1492, {88, 104, 1300}}, Expected{2, 1504, {92, 112, 1300}}}) {
        const records::RecordCodec* codec = registry.Find(e.kind);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->Size(), e.size);
        EXPECT_EQ(std::vector<std::size_t>(codec->Pieces().begin(), codec->Pieces().end()),
                  e.pieces);
        fakes::ExpectFieldsCoverRecord(*codec, e.size);
    }
    // A second registration of the same kinds is refused.
    EXPECT_FALSE(RegisterControlRecords(registry).ok());
}

TEST(ControlSettings, ResetKeepsNumberAndIdentifierAndCopyRefusesAnEmptyRecord) {
    SliderSettings s = SliderSettings::Defaults(3);
    s.enabled = 1;
    s.upperLimit = 5;
    s.maxValue = 5;
    s.binding.startAddress = 0x40;
    // The identifier comes first and the number second. The binding is cleared as well, so its
    // second address is 0 from here on, which the copy below relies on.
    s.ResetSettings(225, 3);
    EXPECT_EQ(s.number, 3u);
    EXPECT_EQ(s.controlId, 225u);
    EXPECT_EQ(s.enabled, 0u);
    EXPECT_EQ(s.upperLimit, 32767);
    EXPECT_EQ(s.maxValue, 32767);
    EXPECT_EQ(s.binding.startAddress, 0u);

    SliderSettings from = SliderSettings::Defaults(5);
    from.symbolName = "speed";
    from.minValue = -7;
    from.binding.startAddress = 0x80;
    from.binding.secondAddress = 0x99;  // the binding's copy rule keeps the target's own
    ASSERT_TRUE(s.CopySettings(from));
    EXPECT_EQ(s.number, 5u);
    EXPECT_EQ(s.symbolName, "speed");
    EXPECT_EQ(s.minValue, -7);
    EXPECT_EQ(s.binding.startAddress, 0x80u);
    EXPECT_EQ(s.binding.secondAddress, 0u);
    // Default-constructed, so it has been through no Defaults call. The refusal must leave the
    // target as it was, which the symbol name "speed" shows afterwards.
    SliderSettings none;
    none.symbolName = "nothing";
    EXPECT_FALSE(s.CopySettings(none));
    EXPECT_EQ(s.symbolName, "speed");

    BooleanSettings b = BooleanSettings::Defaults(7);
    b.state = 1;
    b.trueText = "5";
    b.ResetSettings(350, 7);
    EXPECT_EQ(b.state, 0u);
    EXPECT_EQ(b.trueText, "1");
    EXPECT_EQ(b.controlId, 350u);
    // A zero number or a zero identifier is enough by itself to refuse the copy, so each is
    // cleared separately in an otherwise valid record.
    BooleanSettings noNumber = BooleanSettings::Defaults(1);
    noNumber.number = 0;
    EXPECT_FALSE(b.CopySettings(noNumber));
    BooleanSettings noId = BooleanSettings::Defaults(1);
    noId.controlId = 0;
    EXPECT_FALSE(b.CopySettings(noId));
    BooleanSettings other = BooleanSettings::Defaults(2);
    other.maskValue = 0x80;
    other.pageTrueText = "0x80";
    EXPECT_TRUE(b.CopySettings(other));
    EXPECT_EQ(b.maskValue, 0x80u);
    EXPECT_EQ(b.pageTrueText, "0x80");
}

}  // namespace
}  // namespace vimo::controls
