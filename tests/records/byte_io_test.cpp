#include "vimo/records/byte_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vimo::records {
namespace {

TEST(ByteIo, ValuesAreLittleEndianAtTheirOffsets) {
    std::vector<std::uint8_t> bytes(17);
    ByteWriter writer(bytes);
    writer.Put<std::uint8_t>(0, 0xA1);
    writer.Put<std::uint32_t>(1, 0x11223344u);  // unaligned, as in the remote settings
    writer.Put<std::int32_t>(5, -2);
    writer.Put<std::uint64_t>(9, 0x0102030405060708ull);
    EXPECT_TRUE(writer.ok());
    const std::vector<std::uint8_t> expected = {0xA1, 0x44, 0x33, 0x22, 0x11, 0xFE,
                                                0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06,
                                                0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(bytes, expected);

    ByteReader reader(bytes);
    EXPECT_EQ(reader.Get<std::uint32_t>(1), 0x11223344u);
    EXPECT_EQ(reader.Get<std::int32_t>(5), -2);
    EXPECT_EQ(reader.Get<std::uint64_t>(9), 0x0102030405060708ull);
    EXPECT_TRUE(reader.ok());
}

TEST(ByteIo, AccessPastTheEndReadsZeroWritesNothingAndIsReported) {
    std::vector<std::uint8_t> bytes(6, 0x55);
    ByteReader reader(bytes);
    EXPECT_EQ(reader.Get<std::uint32_t>(3), 0u);
    EXPECT_FALSE(reader.ok());
    ByteReader far(bytes);
    EXPECT_TRUE(far.Bytes(SIZE_MAX - 1, 4).empty());  // no wrap-around of offset + width
    EXPECT_FALSE(far.ok());

    ByteWriter writer(bytes);
    writer.Put<std::uint32_t>(4, 0);
    writer.PutText(5, 4, "abc");
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(6, 0x55));
}

TEST(ByteIo, TextFieldsAreZeroTerminatedAndCutToTheirWidth) {
    std::vector<std::uint8_t> bytes(8, 0xEE);
    ByteWriter writer(bytes);
    writer.PutText(0, 8, "abcdefghij");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}));
    // A cut never splits a UTF-8 character: "ü" is two bytes and does not fit at byte 6.
    writer.PutText(0, 8, "abcdef\xC3\xBC");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0}));

    // A field without its terminating zero reads as its first width - 1 bytes, never more.
    const std::vector<std::uint8_t> unterminated = {'x', 'y', 'z', 'w'};
    ByteReader reader(unterminated);
    EXPECT_EQ(reader.Text(0, 4), "xyz");
    EXPECT_EQ(reader.Text(0, 0), "");
}

}  // namespace
}  // namespace vimo::records
