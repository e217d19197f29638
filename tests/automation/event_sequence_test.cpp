/*
 * Pins the byte layout of the EventSequence record: a head of 105 bytes, then 32 entries of 136
 * bytes, 4457 in all. The layout tests encode a record and hand the bytes to ExpectBytes, which
 * checks the listed fields and that the rest is zero. Two more tests send random bytes and an
 * overlong name through the codec, and the last one finds the codec in a registry and checks its
 * size and pieces.
 */
#include "vimo/automation/event_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "vimo/fakes/record_bytes.h"

namespace vimo::automation {
namespace {

// The fields of expected hold their values and every byte not named in expected is zero.
void ExpectBytes(const std::vector<std::uint8_t>& bytes,
                 const std::vector<fakes::RecordField>& expected) {
    fakes::ExpectRecordFields(bytes, expected);
    // One flag per byte. Each field must end inside bytes, since this index has no bounds check.
    std::vector<bool> named(bytes.size());
    for (const fakes::RecordField& e : expected) {
        for (std::size_t i = 0; i < e.width; ++i) {
            named[e.offset + i] = true;
        }
    }
    // Catches a value written at a wrong offset or twice, which a check of the listed fields alone
    // would let through.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!named[i]) {
            EXPECT_EQ(bytes[i], 0) << "at offset " << i;
        }
    }
}

constexpr std::size_t kEvents = 105;
constexpr std::size_t kEntry = 136;

TEST(EventSequence, DefaultsAreTheRecordTablesDefaults) {
    const auto bytes = records::EncodeRecord(EventSequence::Defaults(1));
    ASSERT_EQ(bytes.size(), 4457u);
    std::vector<fakes::RecordField> expected = {{12, 4, 1}};
    for (std::size_t i = 0; i < 32; ++i) {
        // Entry 1 starts at 105 + 136 = 241, so its four fields with all bits set lie at 281, 285,
        // 305 and 309.
        const std::size_t entry = kEvents + i * kEntry;
        for (const std::size_t field : {40, 44, 64, 68}) {  // the ids, rowIndex, controlNumber
            expected.push_back({entry + field, 4, 0xFFFFFFFF});
        }
    }
    ExpectBytes(bytes, expected);
}

TEST(EventSequence, FieldsLieAtTheirPublishedOffsets) {
    EventSequence s;
    s.enableOperation = 1;
    s.reserved4 = 0x1122334455667788ull;
    s.reserved12 = 5;
    s.reserved16 = 6;
    s.reserved20.fill(0);
    s.reserved20[63] = 0x99;
    s.lastIndex = 2;
    s.currentIndex = 1;
    s.passesLeft = 4;
    s.repeatInterval = 250;
    s.countMode = 1;
    s.count = 0x01020304;
    // ExpectBytes wants zeros in entries 0 to 30, so the fields whose default has all bits set are
    // cleared first.
    for (auto& e : s.events) {
        e = EventEntry{};
        e.groupTextId = 0;
        e.captionTextId = 0;
        e.rowIndex = 0;
        e.controlNumber = 0;
    }
    EventEntry& e = s.events[31];
    e.symbolName = "gain";
    e.enabled = 1;
    e.inUse = 1;
    e.groupTextId = 1147;
    e.captionTextId = 2197;
    e.controlType = 3;
    e.controlId = 1001;
    e.command = 8;
    e.delay = 500;
    e.rowIndex = 31;
    e.controlNumber = 12;
    e.reserved72[0] = 0x42;

    // 105 + 31 * 136 = 4321. The last entry is the one filled because an error in the entry size
    // shows there 31 times over.
    const std::size_t last = kEvents + 31 * kEntry;
    const std::vector<fakes::RecordField> expected = {
        {0, 4, 1},
        {4, 8, 0x1122334455667788ull},
        {12, 4, 5},
        {16, 4, 6},
        {83, 1, 0x99},
        {84, 4, 2},
        {88, 4, 1},
        {92, 4, 4},
        {96, 4, 250},
        {100, 1, 1},
        {101, 4, 0x01020304},       // unaligned
        {last + 0, 4, 0x6E696167},  // "gain"
        {last + 32, 4, 1},
        {last + 36, 4, 1},
        {last + 40, 4, 1147},
        {last + 44, 4, 2197},
        {last + 48, 4, 3},
        {last + 52, 4, 1001},
        {last + 56, 4, 8},
        {last + 60, 4, 500},
        {last + 64, 4, 31},
        {last + 68, 4, 12},
        {last + 72, 1, 0x42},
    };
    ExpectBytes(records::EncodeRecord(s), expected);
}

TEST(EventSequence, BytesRoundTripExactly) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(9);
    std::vector<std::uint8_t> bytes(EventSequence::kSize);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    // Symbol names are texts: clean zero-terminated ones survive decoding byte for byte.
    for (std::size_t i = 0; i < 32; ++i) {
        const std::size_t name = kEvents + i * kEntry;
        for (std::size_t k = 0; k < 32; ++k) {
            // Entry i gets a name of i letters: entry 0 is empty, and entry 31 has 31 letters and
            // one zero, the longest that fits. The last letter, 'a' + 30, is 0x7F, so the names
            // stay within ASCII.
            bytes[name + k] = k < i % 32 ? static_cast<std::uint8_t>('a' + k) : 0;
        }
    }
    EventSequence s;
    ASSERT_TRUE(records::DecodeRecord(bytes, s));
    EXPECT_EQ(records::EncodeRecord(s), bytes);
}

TEST(EventSequence, SymbolNamesAreCutToTheirField) {
    EventSequence s;
    s.events[0].symbolName = std::string(40, 'n');
    const auto bytes = records::EncodeRecord(s);
    EventSequence back;
    ASSERT_TRUE(records::DecodeRecord(bytes, back));
    EXPECT_EQ(back.events[0].symbolName, std::string(31, 'n'));
    // The 32nd byte of the name field stays zero, so even a cut name is terminated.
    EXPECT_EQ(bytes[kEvents + 31], 0);
}

TEST(EventSequence, RegistersAsKindNineInTwoPieces) {
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterAutomationRecords(registry).ok());
    const records::RecordCodec* codec = registry.Find(9);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->Size(), 4457u);
    // 84 + 4373 = 4457, so the pieces cover the record; the second begins at lastIndex, offset 84.
    EXPECT_EQ(std::vector<std::size_t>(codec->Pieces().begin(), codec->Pieces().end()),
              (std::vector<std::size_t>{84, 4373}));
    fakes::ExpectFieldsCoverRecord(*codec, 4457u);
}

}  // namespace
}  // namespace vimo::automation
