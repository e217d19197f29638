/*
 * Checks the bytes of a monitor's requests and answers, and the verdicts passed on received bytes.
 * Expected frames are built by hand from their payload and closed by a helper with its own
 * bit-by-bit CRC, so an error in the CRC under test cannot hide in the expectation as well. Whole,
 * shortened and damaged answers go through one table of cases, and the decoding test takes values
 * out of whole answers built the same way.
 */
#include "vimo/remote/monitor_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vimo::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A frame closed with "#" and its CRC, written here from the CRC definition, not the table.
std::uint16_t BitwiseCrc(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The CRC runs low bit first: the bit shifted out decides whether 0xA001, the mirrored
            // form of 0x8005, is mixed in. Shifting the other way would give a different CRC.
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// The "#" goes in before the CRC is computed, so the CRC covers it; the CRC then follows low byte
// first. A frame grows by three bytes here: "$s" becomes five.
Bytes Closed(Bytes frame) {
    frame.push_back('#');
    const std::uint16_t crc = BitwiseCrc(frame);
    frame.push_back(static_cast<std::uint8_t>(crc));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

TEST(Crc16ModbusTest, GivesTheCheckValueAndAgreesWithTheBitwiseDefinition) {
    const Crc16Modbus crc;
    // 0x4B37 is the well-known check value of CRC-16/MODBUS, which ties the class to the standard
    // and not just to BitwiseCrc. Empty input leaves the start value 0xFFFF.
    EXPECT_EQ(crc.Compute(Of("123456789")), 0x4B37);
    EXPECT_EQ(crc.Compute({}), 0xFFFF);
    Bytes all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(crc.Compute(all), BitwiseCrc(all));
}

TEST(MonitorFramesTest, RequestsAreByteExact) {
    const Crc16Modbus crc;
    EXPECT_EQ(EncodeHandshake(crc), Closed(Of("$s")));
    EXPECT_EQ(EncodeHandshake(crc).size(), 5u);
    EXPECT_EQ(EncodeLimitsQuery(crc), Closed(Of("$L")));
    // Numbers go low byte first: the address 0x20000104 as 04 01 00 20, the count 300 (0x012C) as
    // 2C 01.
    EXPECT_EQ(EncodeReadMemory(crc, 0x20000104, 300),
              Closed(Bytes{'$', 'm', 0x04, 0x01, 0x00, 0x20, 0x2C, 0x01}));
    const Bytes data{0x23, 0x24, 0xFF};  // "#" and "$" inside the data
    // The data goes out unescaped, so only the count 03 00 ahead of it can tell where it ends. The
    // other 11 bytes are "$M", four of address, two of count and three to close.
    EXPECT_EQ(EncodeWriteMemory(crc, 0x1234, data),
              Closed(Bytes{'$', 'M', 0x34, 0x12, 0x00, 0x00, 0x03, 0x00, 0x23, 0x24, 0xFF}));
    EXPECT_EQ(EncodeWriteMemory(crc, 0x1234, data).size(), data.size() + 11);
}

// Each size is "+$", the payload and three closing bytes: 2 + 4 + 3 = 9 for the handshake tag and
// for two 16-bit limits, 7 for "OK", and 5 + count for a read.
TEST(MonitorFramesTest, PositiveAnswerSizes) {
    EXPECT_EQ(PositiveResponseSize(MonitorCommand::kHandshake), 9u);
    EXPECT_EQ(PositiveResponseSize(MonitorCommand::kLimits), 9u);
    EXPECT_EQ(PositiveResponseSize(MonitorCommand::kWriteMemory), 7u);
    EXPECT_EQ(PositiveResponseSize(MonitorCommand::kReadMemory, 100), 105u);
}

struct JudgeCase {
    const char* name;
    MonitorCommand command;
    // Data bytes the request was about. It sets the length expected of a positive read answer;
    // write_ok passes 3 and still expects seven bytes.
    std::size_t count;
    Bytes received;
    ResponseVerdict verdict;
    // Compared only when the verdict is kNegative; the other rows carry 0.
    std::uint8_t code;
};

Bytes WithBadCrc(Bytes frame) {
    // The last byte is the high half of the CRC, so payload and length stay right and only the CRC
    // check can fail.
    frame.back() ^= 0x01;
    return frame;
}

Bytes Cut(Bytes frame, std::size_t size) {
    frame.resize(size);
    return frame;
}

class JudgeResponseTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeResponseTest, Judges) {
    const Crc16Modbus crc;
    const JudgeCase& c = GetParam();
    const MonitorResponse response = JudgeResponse(crc, c.command, c.received, c.count);
    EXPECT_EQ(response.verdict, c.verdict);
    if (c.verdict == ResponseVerdict::kNegative) {
        EXPECT_EQ(response.code, c.code);
    }
}

const Bytes kHandshakeAnswer = Closed(Of("+$ZEPH"));
// Data bytes that imitate the end of a frame: "#" third from the end of a short answer.
const Bytes kReadAnswer = Closed(Bytes{'+', '$', '#', 0x00, 0x23, '$', '#'});
// Seven bytes, whichever command it answers. For a read of 200 a positive answer would take 205,
// yet this one must already count as complete.
const Bytes kNegative3 = Closed(Of("-$E\x03"));

// Together the rows fix which check comes first. A wrong start is kInvalid even while bytes are
// missing ("xyz" for a 9-byte answer), a right start that is too short is kIncomplete, and "x" in
// the place of "#" at full length is kInvalid, not kBadCrc. Rows with a wrong tag or text carry a
// correct CRC, so their content alone rejects them.
INSTANTIATE_TEST_SUITE_P(
    Answers, JudgeResponseTest,
    ::testing::Values(
        JudgeCase{"handshake", MonitorCommand::kHandshake, 0, kHandshakeAnswer,
                  ResponseVerdict::kPositive, 0},
        JudgeCase{"handshake_other_tag", MonitorCommand::kHandshake, 0, Closed(Of("+$ABCD")),
                  ResponseVerdict::kInvalid, 0},
        JudgeCase{"handshake_bad_crc", MonitorCommand::kHandshake, 0, WithBadCrc(kHandshakeAnswer),
                  ResponseVerdict::kBadCrc, 0},
        JudgeCase{"handshake_short", MonitorCommand::kHandshake, 0, Cut(kHandshakeAnswer, 8),
                  ResponseVerdict::kIncomplete, 0},
        JudgeCase{"nothing", MonitorCommand::kHandshake, 0, {}, ResponseVerdict::kIncomplete, 0},
        JudgeCase{"negative", MonitorCommand::kHandshake, 0, kNegative3, ResponseVerdict::kNegative,
                  3},
        JudgeCase{"negative_to_read", MonitorCommand::kReadMemory, 200, kNegative3,
                  ResponseVerdict::kNegative, 3},
        JudgeCase{"negative_short", MonitorCommand::kReadMemory, 200, Cut(kNegative3, 6),
                  ResponseVerdict::kIncomplete, 0},
        JudgeCase{"negative_bad_crc", MonitorCommand::kWriteMemory, 1, WithBadCrc(kNegative3),
                  ResponseVerdict::kBadCrc, 0},
        JudgeCase{"negative_without_e", MonitorCommand::kWriteMemory, 1, Closed(Of("-$X\x03")),
                  ResponseVerdict::kInvalid, 0},
        JudgeCase{"garbage_first", MonitorCommand::kReadMemory, 4, Of("xyz"),
                  ResponseVerdict::kInvalid, 0},
        JudgeCase{"no_dollar", MonitorCommand::kReadMemory, 4, Of("+x"), ResponseVerdict::kInvalid,
                  0},
        JudgeCase{"read", MonitorCommand::kReadMemory, 5, kReadAnswer, ResponseVerdict::kPositive,
                  0},
        // A "#" in the data is not the end: two of five bytes are still missing.
        JudgeCase{"read_hash_in_data", MonitorCommand::kReadMemory, 5, Cut(kReadAnswer, 5),
                  ResponseVerdict::kIncomplete, 0},
        JudgeCase{"read_bad_crc", MonitorCommand::kReadMemory, 5, WithBadCrc(kReadAnswer),
                  ResponseVerdict::kBadCrc, 0},
        JudgeCase{"read_no_hash", MonitorCommand::kReadMemory, 2, Bytes{'+', '$', 1, 2, 'x', 0, 0},
                  ResponseVerdict::kInvalid, 0},
        JudgeCase{"write_ok", MonitorCommand::kWriteMemory, 3, Closed(Of("+$OK")),
                  ResponseVerdict::kPositive, 0},
        JudgeCase{"write_not_ok", MonitorCommand::kWriteMemory, 3, Closed(Of("+$NO")),
                  ResponseVerdict::kInvalid, 0},
        JudgeCase{"limits", MonitorCommand::kLimits, 0, Closed(Bytes{'+', '$', 134, 0, 6, 1}),
                  ResponseVerdict::kPositive, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorFramesTest, DecodesLimitsAndReadData) {
    const Bytes limits = Closed(Bytes{'+', '$', 134, 0, 6, 1});
    // Both values are 16 bits, low byte first, the write size ahead of the read size: 6, 1 is 6 +
    // 256 = 262.
    EXPECT_EQ(DecodeLimits(limits).writeSize, 134);
    EXPECT_EQ(DecodeLimits(limits).readSize, 262);
    const auto data = ReadAnswerData(kReadAnswer);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{'#', 0x00, 0x23, '$', '#'}));
}

TEST(MonitorFramesTest, BytesAfterTheAnswerAreIgnored) {
    const Crc16Modbus crc;
    Bytes received = kHandshakeAnswer;
    received.push_back('x');
    // Ten bytes go in, but size counts the nine of the answer, so a caller can tell where the
    // answer stops.
    const MonitorResponse response = JudgeResponse(crc, MonitorCommand::kHandshake, received);
    EXPECT_EQ(response.verdict, ResponseVerdict::kPositive);
    EXPECT_EQ(response.size, 9u);
}

}  // namespace
}  // namespace vimo::remote
