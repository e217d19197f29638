/*
 * Pins the stored layout of the remote settings: 2120 bytes, little-endian and without padding.
 * Encoding is checked against fixed offsets, decoding by a round trip, and the registry entry by
 * its kind and pieces. The last test covers the 2048-byte area at offset 72, which can hold a
 * device path or bytes of some other origin.
 */
#include "vimo/remote/remote_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "vimo/fakes/record_bytes.h"

namespace vimo::remote {
namespace {

TEST(RemoteSettings, DefaultsAndOffsetsFollowTheRecordTable) {
    struct Row {
        std::size_t offset;
        std::size_t width;
        std::uint64_t defaultValue;
        std::uint64_t otherValue;
    };
    // offset, width, default, a value of our own
    const Row rows[] = {
        {0, 1, 1, 7},            // comPort
        {1, 4, 115200, 921600},  // baud, unaligned
        {5, 1, 0, 0xA5},         // reserved
        {6, 1, 1, 0},            // transmitOnChange
        {7, 1, 0, 1},            // enableCommunication
    };
    const auto defaults = records::EncodeRecord(RemoteSettings::Defaults(1));
    ASSERT_EQ(defaults.size(), 2120u);
    for (const Row& r : rows) {
        EXPECT_EQ(fakes::LittleEndianAt(defaults, r.offset, r.width), r.defaultValue)
            << "at offset " << r.offset;
    }
    EXPECT_TRUE(std::all_of(defaults.begin() + 8, defaults.end(), [](auto b) { return b == 0; }));

    RemoteSettings s;
    s.comPort = 7;
    s.baud = 921600;
    s.reserved5 = 0xA5;
    // The two flags get the opposite of their defaults, 0 and 1, so an encoder that wrote defaults
    // or swapped them would show.
    s.transmitOnChange = 0;
    s.enableCommunication = 1;
    // First byte of one reserved area and last of the other: offsets 8 and 72 + 2047 = 2119, the
    // end of the record.
    s.reserved8[0] = 0x11;
    s.reserved72[2047] = 0x22;
    const auto bytes = records::EncodeRecord(s);
    for (const Row& r : rows) {
        EXPECT_EQ(fakes::LittleEndianAt(bytes, r.offset, r.width), r.otherValue)
            << "at offset " << r.offset;
    }
    EXPECT_EQ(bytes[8], 0x11);
    EXPECT_EQ(bytes[2119], 0x22);
}

TEST(RemoteSettings, BytesRoundTripExactly) {
    std::vector<std::uint8_t> bytes(RemoteSettings::kSize);
    // Values count up from 3 and wrap after 255, so bytes 1 to 4 are 04 05 06 07 and baud reads
    // 0x07060504. The flags get 9 and 10, which must come back unchanged and not as 1.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{3});
    RemoteSettings s;
    ASSERT_TRUE(records::DecodeRecord(bytes, s));
    EXPECT_EQ(s.baud, 0x07060504u);
    EXPECT_EQ(records::EncodeRecord(s), bytes);
}

TEST(RemoteSettings, RegistersAsKindEightInPiecesOf72And2048) {
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterRemoteRecords(registry).ok());
    const records::RecordCodec* codec = registry.Find(8);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->Name(), "RemoteSettings");
    EXPECT_EQ(std::vector<std::size_t>(codec->Pieces().begin(), codec->Pieces().end()),
              (std::vector<std::size_t>{72, 2048}));
    fakes::ExpectFieldsCoverRecord(*codec, 2120u);
}

}  // namespace
}  // namespace vimo::remote

namespace vimo::remote {
namespace {

TEST(RemoteSettingsDevicePath, IsStoredAsTextFollowedByZerosAndForeignBytesAreNotAPath) {
    RemoteSettings settings;
    // An all-zero area counts as a path, the empty one.
    EXPECT_TRUE(HoldsDevicePath(settings));
    EXPECT_EQ(StoredDevicePath(settings), "");
    StoreDevicePath(settings, "/dev/ttyACM0");
    EXPECT_EQ(StoredDevicePath(settings), "/dev/ttyACM0");
    EXPECT_EQ(settings.reserved72[12], 0);
    // The longest path that fits has 2047 characters. One that is too long also clears the path
    // stored before.
    StoreDevicePath(settings, std::string(2048, 'x'));  // no room for its NUL
    EXPECT_EQ(StoredDevicePath(settings), "");

    settings.reserved72.fill(0x77);
    // With no NUL in the whole area there is no end to a text, so it cannot be a path.
    EXPECT_FALSE(HoldsDevicePath(settings));
    EXPECT_EQ(StoredDevicePath(settings), "");
    settings.reserved72.fill(0);
    settings.reserved72[0] = 'a';
    settings.reserved72[5] = 'b';  // bytes after the NUL: not ours
    EXPECT_FALSE(HoldsDevicePath(settings));
}

}  // namespace
}  // namespace vimo::remote
