/*
 * Checks that one DescribeLayout per record drives its byte encoding, its decoding, its field list
 * and its JSON form. Sample, with Item nested in it, is the record for the layout, codec and
 * registry tests. The JSON tests go from bytes to JSON and back and compare bytes, since equal
 * values do not prove equal bits. The later tests call the hex and text helpers directly, then
 * register Sample's codec by its kind.
 */
#include "vimo/records/record_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vimo/records/record_codec.h"
#include "vimo/records/record_json.h"

namespace vimo::records {
namespace {

// A small record with every kind of field, laid out by hand:
// 0 u16 number, 2 i8 delta, 3 char[6] name, 9 u8[3] spare, 12 two items of 5 bytes
// (0 u8 flag, 1 i32 value), 22 f64 level.
struct Item {
    // The defaults are not zero, so an untouched item is recognisable in the bytes as 07 FF FF FF
    // FF.
    std::uint8_t flag = 7;
    std::int32_t value = -1;

    // Self is deduced, so the same description accepts a const record to read from and a mutable
    // one to fill.
    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("flag", 0, r.flag);
        // Offset 1 follows the flag directly. The offsets describe the packed record, not the C++
        // struct, where the compiler may pad before value.
        layout.Field("value", 1, r.value);
    }
    bool operator==(const Item&) const = default;
};

struct Sample {
    static constexpr std::uint32_t kKind = 42;
    // The end of the last field: level at 22 plus 8 bytes. It changes with the offsets in
    // DescribeLayout, and the field list test compares the two.
    static constexpr std::size_t kSize = 30;
    static constexpr const char* kName = "Sample";
    // The pieces add up to kSize, 12 + 18 = 30, and the first ends where items begins.
    static constexpr std::array<std::size_t, 2> kPieces{12, 18};

    std::uint16_t number = 0x1234;
    std::int8_t delta = 0;
    std::string name;
    std::array<std::uint8_t, 3> spare{};
    std::array<Item, 2> items{};
    double level = -9999.0;

    // The key ends up in delta so that a test can see which key was passed: Defaults(5) gives
    // delta 5. Keys above 127 do not fit and wrap, 200 to -56.
    static Sample Defaults(std::uint32_t key) {
        Sample s;
        s.delta = static_cast<std::int8_t>(key);
        return s;
    }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("number", 0, r.number);
        layout.Field("delta", 2, r.delta);
        // Six bytes hold at most five bytes of text and the terminating zero.
        layout.Text("name", 3, 6, r.name);
        layout.Field("spare", 9, r.spare);
        // Item i starts at 12 + 5 * i and its own offsets count from there, so items[1].value is
        // at 12 + 5 + 1 = 18.
        layout.Array("items", 12, 5, r.items,
                     [](auto& itemLayout, auto& item) { Item::DescribeLayout(itemLayout, item); });
        layout.Field("level", 22, r.level);
    }
    // This compares level as a double, so a NaN makes a record unequal to itself and -0.0 passes
    // for 0.0. Tests that care about bits compare the encoded bytes.
    bool operator==(const Sample&) const = default;
};

TEST(RecordLayout, EncodesEveryFieldAtItsOffset) {
    Sample s;
    s.number = 0xBEEF;
    s.delta = -3;
    s.name = "abc";
    s.spare = {1, 2, 3};
    s.items[1] = {9, 0x01020304};
    s.level = 0.5;
    const std::vector<std::uint8_t> expected = {
        0xEF, 0xBE, 0xFD, 'a',  'b',  'c', 0,    0,    0,    1,
        2,    3,                                                    // number, delta, name, spare
        7,    0xFF, 0xFF, 0xFF, 0xFF, 9,   0x04, 0x03, 0x02, 0x01,  // items[0], items[1]
        0,    0,    0,    0,    0,    0,   0xE0, 0x3F};             // level
    EXPECT_EQ(EncodeRecord(s), expected);

    Sample back;
    ASSERT_TRUE(DecodeRecord(expected, back));
    EXPECT_EQ(back, s);
    // One byte less than kSize is enough for DecodeRecord to refuse.
    EXPECT_FALSE(DecodeRecord(std::span(expected).first(29), back));

    // A layout over bytes too short for the double reads it as zero.
    Sample cut;
    // 25 bytes hold only three of level's eight, while items[1] ends at 22 and is still read
    // whole. Level starts as -9999.0, so the zero must come from the decoding.
    DecodeLayout(std::span(expected).first(25), cut);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cut.level), 0u);
    EXPECT_EQ(cut.items[1], s.items[1]);
}

TEST(RecordLayout, FieldListTilesTheRecord) {
    const auto fields = LayoutFieldList(Sample::Defaults(0));
    std::size_t next = 0;
    for (const FieldInfo& f : fields) {
        // Each field has to start where the one before it ended; a gap or an overlap fails here
        // with the field's name.
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + f.width;
    }
    EXPECT_EQ(next, Sample::kSize);
    EXPECT_EQ(fields[fields.size() - 2].name, "items[1].value");
    EXPECT_EQ(fields.back().name, "level");
    EXPECT_EQ(fields.back().width, 8u);
}

TEST(RecordLayout, JsonShowsNamedFieldsAndRoundTripsEveryByte) {
    const LayoutCodec<Sample> codec;
    std::vector<std::uint8_t> bytes = EncodeRecord(Sample::Defaults(5));
    bytes[6] = 'x';  // a stale byte after the name's terminating zero
    const Json json = codec.ToJson(bytes);
    EXPECT_EQ(json["number"], 0x1234);
    EXPECT_EQ(json["delta"], 5);
    // The name occupies bytes 3 to 8, so byte 6 is its fourth: 00 00 00 78, with the two zeros
    // after it left out. As a plain string the field would be empty and the 'x' lost.
    EXPECT_EQ(json["name"], Json({{"hex", {"00000078"}}}));
    // All three spare bytes are zero, and trailing zeros are left out, so no hex line remains.
    EXPECT_EQ(json["spare"], Json::array());
    EXPECT_EQ(json["items"][1]["value"], -1);
    EXPECT_TRUE(json["level"].is_number_float());
    EXPECT_EQ(json["level"], -9999.0);

    std::vector<std::uint8_t> rebuilt(Sample::kSize);
    ASSERT_TRUE(codec.FromJson(json, rebuilt).ok());
    EXPECT_EQ(rebuilt, bytes);
}

TEST(RecordLayout, JsonOverlaysOnlyTheFieldsGiven) {
    const LayoutCodec<Sample> codec;
    std::vector<std::uint8_t> bytes = codec.Defaults(2);
    // The items array is shorter than the record's. Only items[0].value changes; items[0].flag and
    // the whole of items[1] keep their defaults.
    const Json fields = {{"name", "hi"}, {"items", Json::array({{{"value", 300}}})}, {"level", 2}};
    ASSERT_TRUE(codec.FromJson(fields, bytes).ok());
    Sample s;
    ASSERT_TRUE(DecodeRecord(bytes, s));
    Sample expected = Sample::Defaults(2);
    expected.name = "hi";
    expected.items[0].value = 300;
    expected.level = 2.0;  // a whole number is a double too
    EXPECT_EQ(s, expected);
}

TEST(RecordLayout, DoublesKeepEveryBitThroughTheJsonText) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        bool isNumber;  // JSON has no number for NaN and the infinities
    };
    const Case cases[] = {
        {-9999.0, true},
        {0.5, true},
        {1e300, true},
        {-0.0, true},
        {5e-324, true},
        {0.1, true},
        {kInfinity, false},
        {-kInfinity, false},
        {std::bit_cast<double>(0x7FF8000000000123ull), false},  // NaN with a payload
        {std::bit_cast<double>(0xFFF0000000000001ull), false},  // signalling, negative
    };
    const LayoutCodec<Sample> codec;
    for (const Case& c : cases) {
        Sample s;
        s.level = c.value;
        const std::vector<std::uint8_t> bytes = EncodeRecord(s);
        const Json json = codec.ToJson(bytes);
        EXPECT_EQ(json["level"].is_number(), c.isNumber) << json["level"].dump();
        // Through the text, as a dump and a later pack see it.
        const Json reread = Json::parse(json.dump(), nullptr, false);
        // The parse runs with exceptions off and marks bad text as discarded, so this has to be
        // checked before the value is used.
        ASSERT_FALSE(reread.is_discarded()) << json.dump();
        std::vector<std::uint8_t> rebuilt(Sample::kSize);
        ASSERT_TRUE(codec.FromJson(reread, rebuilt).ok()) << json.dump();
        EXPECT_EQ(rebuilt, bytes) << json["level"].dump();
    }
}

TEST(RecordLayout, JsonErrorsNameTheField) {
    struct Case {
        Json fields;
        ErrorCode code;
        // Text the message must contain: the path with record name and array index, or just the
        // key when the field is unknown.
        std::string where;
    };
    // Several cases sit just past a limit: 65536 for a u16, -129 for an i8, six characters in a
    // six-byte text that also needs its zero, nine hex bytes for a double, four for the three
    // spare bytes, three items for two.
    const Case cases[] = {
        {{{"number", 65536}}, ErrorCode::kOutOfRange, "Sample.number"},
        {{{"delta", -129}}, ErrorCode::kOutOfRange, "Sample.delta"},
        {{{"number", -1}}, ErrorCode::kOutOfRange, "Sample.number"},
        {{{"number", 1.5}}, ErrorCode::kWrongType, "Sample.number"},
        {{{"number", "12"}}, ErrorCode::kWrongType, "Sample.number"},
        {{{"name", "abcdef"}}, ErrorCode::kTextTooLong, "Sample.name"},
        {{{"level", nullptr}}, ErrorCode::kWrongType, "Sample.level"},
        {{{"level", "0.5"}}, ErrorCode::kWrongType, "Sample.level"},
        {{{"level", true}}, ErrorCode::kWrongType, "Sample.level"},
        {{{"level", {0.5}}}, ErrorCode::kWrongType, "Sample.level"},
        {{{"level", {{"hex", "00"}, {"more", 1}}}}, ErrorCode::kWrongType, "Sample.level"},
        {{{"level", {{"hex", "000000000000f87f00"}}}}, ErrorCode::kBadHex, "Sample.level"},
        {{{"level", std::numeric_limits<double>::infinity()}},
         ErrorCode::kOutOfRange,
         "Sample.level"},
        {{{"spare", {"01020304"}}}, ErrorCode::kBadHex, "Sample.spare"},
        {{{"spare", {"0g"}}}, ErrorCode::kBadHex, "Sample.spare"},
        {{{"numbr", 1}}, ErrorCode::kUnknownField, "numbr"},
        {{{"items", Json::array({{}, {}, {}})}}, ErrorCode::kWrongType, "Sample.items"},
        {{{"items", Json::array({{{"flag", 256}}})}},
         ErrorCode::kOutOfRange,
         "Sample.items[0].flag"},
        {{{"items", Json::array({{{"flg", 1}}})}}, ErrorCode::kUnknownField, "flg"},
        {Json::array(), ErrorCode::kWrongType, "Sample"},
    };
    const LayoutCodec<Sample> codec;
    for (const Case& c : cases) {
        // Every case gets fresh defaults, so whatever a failed call leaves in the buffer cannot
        // reach the next one.
        std::vector<std::uint8_t> bytes = codec.Defaults(0);
        const Status status = codec.FromJson(c.fields, bytes);
        ASSERT_FALSE(status.ok()) << c.fields.dump();
        EXPECT_EQ(status.error().code, c.code) << c.fields.dump();
        EXPECT_NE(status.error().message.find(c.where), std::string::npos)
            << status.error().message;
    }
}

TEST(RecordJson, HexLinesHold32BytesEachAndLeaveOutTrailingZeros) {
    std::vector<std::uint8_t> bytes(100, 0);
    bytes[0] = 0xAB;
    bytes[40] = 0x01;
    const Json lines = HexLines(bytes);
    // The last byte that is not zero is 40, so nothing after it is written. The first line keeps
    // its full 64 digits because another follows; the second covers bytes 32 to 40, which is 18
    // digits.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ab" + std::string(62, '0'));
    EXPECT_EQ(lines[1], std::string(16, '0') + "01");
    EXPECT_EQ(HexLines(std::vector<std::uint8_t>(5, 0)), Json::array());

    // Filled with 0xFF so the comparison proves that parsing clears the bytes the lines leave out.
    std::vector<std::uint8_t> back(100, 0xFF);
    ASSERT_TRUE(ParseHexLines(lines, back, "x").ok());
    EXPECT_EQ(back, bytes);
    // A bare string is accepted as hex and fails only on its odd number of digits; a number is the
    // wrong type altogether.
    EXPECT_EQ(ParseHexLines(Json("abc"), back, "x").error().code, ErrorCode::kBadHex);
    EXPECT_EQ(ParseHexLines(Json(12), back, "x").error().code, ErrorCode::kWrongType);
}

TEST(RecordJson, TextFieldsAreStringsOnlyWhenNothingWouldBeLost) {
    struct Case {
        std::vector<std::uint8_t> field;
        bool isString;
    };
    const Case cases[] = {
        {{'o', 'k', 0, 0}, true},       {{0, 0, 0, 0}, true},
        {{'a', 'b', 'c', 'd'}, false},   // no terminating zero
        {{'a', 0, 'b', 0}, false},       // a stale byte after the zero
        {{0xC3, 0x28, 0, 0}, false},     // not UTF-8
        {{0xC3, 0xBC, 0, 0}, true},      // "ü"
        {{0xED, 0xA0, 0x80, 0}, false},  // a surrogate
    };
    for (const Case& c : cases) {
        const Json json = TextFieldToJson(c.field);
        EXPECT_EQ(json.is_string(), c.isString) << json.dump();
        // The 0x77 fill exposes any byte that is not written back, such as the zeros after the
        // text.
        std::vector<std::uint8_t> back(c.field.size(), 0x77);
        ASSERT_TRUE(TextFieldFromJson(json, back, "t").ok());
        EXPECT_EQ(back, c.field);
        // The JSON library throws when it dumps a string that is not valid UTF-8, so such fields
        // must not be stored as strings.
        EXPECT_NO_THROW((void)json.dump());
    }
}

TEST(RecordRegistry, RefusesASecondCodecOfOneKind) {
    RecordRegistry registry;
    ASSERT_TRUE(registry.Register<Sample>().ok());
    const Status again = registry.Register<Sample>();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ErrorCode::kDuplicateKind);
    // The refused second registration leaves the first codec in place, and its kind is listed
    // once.
    ASSERT_NE(registry.Find(42), nullptr);
    EXPECT_EQ(registry.Find(42)->Name(), "Sample");
    EXPECT_EQ(registry.Find(7), nullptr);
    EXPECT_EQ(registry.Kinds(), std::vector<std::uint32_t>{42});
}

}  // namespace
}  // namespace vimo::records
