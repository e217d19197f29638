/*
 * Checks how ByteWriter and ByteReader place values in a byte buffer and how they act at its
 * edges. A writer fills a vector, the vector is compared with bytes written out by hand, and in
 * the number tests a reader over the same vector must give the values back. Out-of-range access
 * shows in ok(), not in an exception. The last test covers text fields, which are cut to fit their
 * width.
 */
#include "vimo/records/byte_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace vimo::records {
namespace {

TEST(ByteIo, ValuesAreLittleEndianAtTheirOffsets) {
    // The fields tile the buffer: 1 + 4 + 4 + 8 = 17, so the comparison below covers no byte that
    // was left unwritten.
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

TEST(ByteIo, DoublesAreTheLittleEndianBytesOfTheirBitPattern) {
    struct Case {
        double value;
        std::array<std::uint8_t, 8> bytes;  // IEEE 754 binary64, least significant byte first
    };
    const Case cases[] = {
        {-9999.0, {0x00, 0x00, 0x00, 0x00, 0x80, 0x87, 0xC3, 0xC0}},
        {0.5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}},
        {1e300, {0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E}},
        {-0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {5e-324, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // the smallest subnormal
        {-std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0xF0, 0xFF}},
        {std::bit_cast<double>(0x7FF8000000000123ull),  // a quiet NaN with a payload
         {0x23, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F}},
    };
    for (const Case& c : cases) {
        // 3 + 8 = 11, so the double ends exactly at the buffer's end, and the 0xEE bytes before it
        // show a write that starts too early.
        std::vector<std::uint8_t> bytes(11, 0xEE);
        ByteWriter writer(bytes);
        writer.PutDouble(3, c.value);  // unaligned
        EXPECT_TRUE(writer.ok());
        std::vector<std::uint8_t> expected(11, 0xEE);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + 3);
        EXPECT_EQ(bytes, expected) << c.value;

        ByteReader reader(bytes);
        // Bit patterns are compared because a NaN is unequal to itself and -0.0 equals 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.GetDouble(3)),
                  std::bit_cast<std::uint64_t>(c.value))
            << c.value;
        EXPECT_TRUE(reader.ok());
    }
}

TEST(ByteIo, AccessPastTheEndReadsZeroWritesNothingAndIsReported) {
    std::vector<std::uint8_t> bytes(6, 0x55);
    ByteReader reader(bytes);
    // Bytes 3 to 5 exist, but the value needs 3 to 6: the result is zero, not a partial value.
    EXPECT_EQ(reader.Get<std::uint32_t>(3), 0u);
    EXPECT_FALSE(reader.ok());
    ByteReader shortDouble(bytes);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(shortDouble.GetDouble(0)), 0u);  // +0.0, not -0.0
    EXPECT_FALSE(shortDouble.ok());
    ByteReader far(bytes);
    // In size_t, SIZE_MAX - 1 + 4 wraps to 2, which a plain comparison with the size 6 would
    // accept.
    EXPECT_TRUE(far.Bytes(SIZE_MAX - 1, 4).empty());  // no wrap-around of offset + width
    EXPECT_FALSE(far.ok());

    ByteWriter writer(bytes);
    // Needs bytes 4 to 7 of 6. The zero differs from the 0x55 fill, so a partial write would show
    // in the last check.
    writer.Put<std::uint32_t>(4, 0);
    writer.PutText(5, 4, "abc");
    EXPECT_FALSE(writer.ok());
    ByteWriter doubleWriter(bytes);
    doubleWriter.PutDouble(0, 1.0);  // 8 bytes do not fit in 6
    EXPECT_FALSE(doubleWriter.ok());
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(6, 0x55));
}

TEST(ByteIo, TextFieldsAreZeroTerminatedAndCutToTheirWidth) {
    std::vector<std::uint8_t> bytes(8, 0xEE);
    ByteWriter writer(bytes);
    writer.PutText(0, 8, "abcdefghij");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}));
    // A cut never splits a UTF-8 character: "ü" is two bytes and does not fit at byte 6.
    writer.PutText(0, 8, "abcdef\xC3\xBC");
    // Byte 6 held 'g' from the write before, so the rest of the field has to be cleared, not just
    // terminated.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0}));

    // A field without its terminating zero reads as its first width - 1 bytes, never more.
    const std::vector<std::uint8_t> unterminated = {'x', 'y', 'z', 'w'};
    ByteReader reader(unterminated);
    EXPECT_EQ(reader.Text(0, 4), "xyz");
    // With no width there is no room even for the zero, and an unsigned width - 1 would wrap.
    EXPECT_EQ(reader.Text(0, 0), "");
}

}  // namespace
}  // namespace vimo::records
