/*
 * Drives the monitor one byte at a time against arrays in memory and compares what it sends with
 * frames built independently. Requests go in through Feed, the monitor reaches the arrays through
 * the read and write callbacks, and its answer gathers in the target until Feed returns it. After
 * a refused or broken request the tests often send a handshake, since a right answer shows that
 * the monitor found the end of the bad frame. The last suite leaves the fixture aside and checks
 * only which sizes, buffers and callbacks zeph_init accepts.
 */
#include "zeph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "zeph_frames.h"

namespace vimo::zeph {
namespace {

using testing::Append;
using testing::Bytes;
using testing::Concat;
using testing::Limits;
using testing::MemoryFields;
using testing::Negative;
using testing::Positive;
using testing::ReadRequest;
using testing::Request;
using testing::Text;
using testing::WriteRequest;

constexpr std::uint16_t kWriteSize = 134;  // 128 data bytes per write
constexpr std::uint16_t kReadSize = 262;   // 256 per read
constexpr std::uint32_t kRam = 0x20000000;
constexpr std::uint32_t kRamSize = 512;
constexpr std::uint32_t kRom = 0x08000000;
constexpr std::uint32_t kRomSize = 16;
// A writable region that ends at the top of the address space.
constexpr std::uint32_t kTop = 0xFFFFFFF0;
constexpr std::uint32_t kTopSize = 16;

// The target behind the monitor's callbacks: three regions of the test's own arrays, a limit
// above which every access is refused, and the bytes the monitor sent.
struct Target {
    Bytes sent;
    std::array<std::uint8_t, kRamSize> ram{};
    std::array<std::uint8_t, kRomSize> rom{};
    std::array<std::uint8_t, kTopSize> top{};
    // The largest value refuses nothing, because a 32-bit end address cannot exceed it.
    std::uint32_t refuse_from = std::numeric_limits<std::uint32_t>::max();

    std::uint8_t* At(std::uint32_t address, std::uint16_t count) {
        const auto inside = [&](std::uint32_t start, std::size_t size) {
            // Compares offsets, not end addresses, since the end of the top region is 2^32 and
            // wraps to 0. For 0xFFFFFFFE and 2 bytes the offset is 14, and 14 + 2 = 16 still fits.
            // The first test keeps the subtraction from going below zero.
            return address >= start && address - start + count <= size;
        };
        if (inside(kRam, ram.size())) {
            return ram.data() + (address - kRam);
        }
        if (inside(kRom, rom.size())) {
            return rom.data() + (address - kRom);
        }
        if (inside(kTop, top.size())) {
            return top.data() + (address - kTop);
        }
        return nullptr;
    }
};

int ReadMemory(void* context, std::uint32_t address, std::uint8_t* out, std::uint16_t count) {
    auto* target = static_cast<Target*>(context);
    std::uint8_t* from = target->At(address, count);
    // An access that ends exactly at refuse_from is still allowed. One that ends at the top of the
    // address space has a sum of 0 and passes too. A refusal copies nothing, so out keeps what it
    // held.
    if (from == nullptr || address + count > target->refuse_from) {
        return -1;
    }
    std::copy(from, from + count, out);
    return 0;
}

int WriteMemory(void* context, std::uint32_t address, const std::uint8_t* bytes,
                std::uint16_t count) {
    auto* target = static_cast<Target*>(context);
    std::uint8_t* to = target->At(address, count);
    // The target does not guard rom against writes; only the monitor's region table does.
    if (to == nullptr || address + count > target->refuse_from) {
        return -1;
    }
    std::copy(bytes, bytes + count, to);
    return 0;
}

// The monitor of a small target: three regions, the usual limits, a request buffer of exactly
// the smallest size, and everything it sends collected.
class MonitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_.write = WriteMemory;
        config_.read = ReadMemory;
        config_.send = [](void* context, std::uint8_t byte) {
            static_cast<Target*>(context)->sent.push_back(byte);
        };
        // Handed back as the first argument of each callback, which casts it to Target, so it must
        // point to nothing else.
        config_.context = &target_;
        ASSERT_EQ(zeph_init(&monitor_, &config_, buffer_.data(), buffer_.size()), 0);
    }

    // Feeds bytes one by one; the answer is what the monitor sent meanwhile.
    Bytes Feed(const Bytes& bytes) {
        // Without this the answers of earlier requests would stand before this one.
        target_.sent.clear();
        for (const std::uint8_t byte : bytes) {
            zeph_receive(&monitor_, byte);
        }
        return target_.sent;
    }

    // Sends a handshake after a request that went wrong. A monitor still counting bytes of the old
    // frame, or one that took some of its data for a new start, would answer something else.
    void ExpectInStep() {
        EXPECT_EQ(Feed(Request('s')), Positive(Text("ZEPH"))) << "the next request";
    }

    // Start, size and whether writes are allowed. They match the target's three arrays, so an
    // address outside them is turned down by the monitor before the callbacks could do it.
    static constexpr zeph_region kRegions[] = {
        {kRam, kRamSize, 1}, {kRom, kRomSize, 0}, {kTop, kTopSize, 1}};

    Target target_;
    // The monitor keeps using this object after zeph_init: tests change the tag and the regions
    // later and expect the next answer to follow. It has to live as long as the monitor.
    zeph_config config_{{'Z', 'E', 'P', 'H'},
                        kWriteSize,
                        kReadSize,
                        kRegions,
                        std::size(kRegions),
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
    // The write size counts address, count and data (4 + 2 + 128 = 134). The other 5 bytes are
    // "$", the command, "#" and the two CRC bytes, 139 in all.
    std::array<std::uint8_t, kWriteSize + 5> buffer_{};
    zeph_monitor monitor_{};
};

TEST_F(MonitorTest, CrcIsModbusWithItsCheckValue) {
    const Bytes check = Text("123456789");
    EXPECT_EQ(zeph_crc16(&monitor_, check.data(), check.size()), 0x4B37);
    // The test's own CRC is held to the same check value, as every expected frame relies on it.
    EXPECT_EQ(testing::Crc16(check), 0x4B37);
    Bytes every_byte(256);
    for (std::size_t i = 0; i < every_byte.size(); ++i) {
        every_byte[i] = static_cast<std::uint8_t>(255 - i);
    }
    EXPECT_EQ(zeph_crc16(&monitor_, every_byte.data(), every_byte.size()),
              testing::Crc16(every_byte));
    // No bytes leave the start value as it is; the null pointer goes with a length of 0.
    EXPECT_EQ(zeph_crc16(&monitor_, nullptr, 0), 0xFFFF);
}

TEST_F(MonitorTest, HandshakeAnswersTheConfiguredTag) {
    const Bytes answer = Feed(Request('s'));
    EXPECT_EQ(answer, Positive(Text("ZEPH")));
    EXPECT_EQ(answer.size(), 9u);

    // Four characters without a terminating zero. The monitor is not initialised again, so the
    // answer must come from the configuration as it is now.
    std::memcpy(config_.tag, "Qz9-", 4);
    EXPECT_EQ(Feed(Request('s')), Positive(Text("Qz9-")));
}

TEST_F(MonitorTest, LimitsAnswerTheConfiguredSizes) {
    EXPECT_EQ(Feed(Request('L')), Limits(kWriteSize, kReadSize));
    // 134 = 0x86, 262 = 0x0106, little-endian.
    EXPECT_EQ(Feed(Request('L')), testing::WithCrc({'+', '$', 0x86, 0x00, 0x06, 0x01, '#'}));
}

TEST_F(MonitorTest, WritesAndReadsBackTheLargestRequests) {
    Bytes data(kWriteSize - 6);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 3 + 1);
    }
    const Bytes ok = Positive(Text("OK"));
    EXPECT_EQ(ok, testing::WithCrc(Text("+$OK#")));
    EXPECT_EQ(Feed(WriteRequest(kRam + 100, data)), ok);
    // Starts where the first write ended (100 + 128 = 228), so the two fill 100 to 355 and one
    // largest read can cover both.
    EXPECT_EQ(Feed(WriteRequest(kRam + 228, data)), ok);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), target_.ram.begin() + 100));
    // The byte just before the first write must be untouched.
    EXPECT_EQ(target_.ram[99], 0);

    // 256 bytes: more than the request buffer, so read through it in two pieces.
    const std::uint16_t count = kReadSize - 6;
    Bytes expected(target_.ram.begin() + 100, target_.ram.begin() + 100 + count);
    EXPECT_EQ(Feed(ReadRequest(kRam + 100, count)), Positive(expected));
    // The braces make a vector of one byte with this value, not a vector of that size.
    EXPECT_EQ(Feed(ReadRequest(kRam + 101, 1)), Positive({data[1]}));
}

TEST_F(MonitorTest, DataBytesMayBeTheFrameCharacters) {
    // The address and count hold "#" and "$" too: 0x20000123 and 35 = 0x23 bytes.
    const std::uint32_t address = kRam + 0x123;
    Bytes data;
    for (int i = 0; i < 35; ++i) {
        data.push_back(static_cast<std::uint8_t>("#$+-"[i % 4]));
    }
    EXPECT_EQ(Feed(WriteRequest(address, data)), Positive(Text("OK")));
    EXPECT_EQ(Feed(ReadRequest(address, 35)), Positive(data));
    ExpectInStep();
}

TEST_F(MonitorTest, AReadRefusedAfterItsFirstPieceEndsWithAWrongCrc) {
    // The first 139 bytes are read, the rest refused: the answer keeps its length.
    target_.refuse_from = kRam + 200;
    const Bytes answer = Feed(ReadRequest(kRam, 256));
    // Once "+$" has gone out the monitor can no longer turn the answer into an error. It still
    // sends 256 data bytes and 5 of framing, and the wrong CRC is the only sign of failure.
    ASSERT_EQ(answer.size(), 256u + 5u);
    EXPECT_EQ(answer[0], '+');
    EXPECT_EQ(answer[258], '#');
    const Bytes framed(answer.begin(), answer.end() - 2);
    // The CRC is sent low byte first, so the second byte is shifted up.
    EXPECT_NE(testing::Crc16(framed), answer[259] | (answer[260] << 8));
    ExpectInStep();
}

TEST_F(MonitorTest, NoRegionsAllowEveryAddressThatDoesNotWrap) {
    config_.regions = nullptr;
    config_.region_count = 0;
    target_.rom = {1, 2, 3, 4};
    // The region table made rom read-only; without the table the write goes through.
    EXPECT_EQ(Feed(WriteRequest(kRom, {9})), Positive(Text("OK")));
    EXPECT_EQ(Feed(ReadRequest(kRom, 4)), Positive({9, 2, 3, 4}));
    // Handed to the callback, which has nothing there.
    EXPECT_EQ(Feed(ReadRequest(0x12345678, 4)), Negative(ZEPH_ERROR_ACCESS));
    // The target would refuse this as well, but that would give the access code. The address code
    // shows that the monitor found the wrap itself.
    EXPECT_EQ(Feed(ReadRequest(0xFFFFFFFE, 4)), Negative(ZEPH_ERROR_ADDRESS));
}

struct ErrorCase {
    const char* name;
    // Each request is meant to have one fault, or to show which of several faults is reported.
    Bytes request;
    std::uint8_t code;
};

Bytes WithBadCrc(Bytes frame) {
    // Changes one bit in the high CRC byte and nothing else, so the frame keeps its length.
    frame.back() ^= 0x40;
    return frame;
}

// A write request of count data bytes whose data hold a complete handshake request.
Bytes LongWrite(std::uint16_t count, std::uint8_t end = '#') {
    Bytes payload = MemoryFields(kRam, count);
    Bytes data(count, 0x11);
    const Bytes hidden = Request('s');
    // Needs a count of at least 25: the hidden handshake is 5 bytes, placed 20 into the data. A
    // monitor that looked for "$" while skipping the data would answer it.
    std::copy(hidden.begin(), hidden.end(), data.begin() + 20);
    Append(payload, data);
    return Request('M', payload, end);
}

class MonitorErrorTest : public MonitorTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MonitorErrorTest, AnswersTheCodeAndStaysInStep) {
    // The regions allow RAM up to offset 512, so accesses that end between 401 and 512 pass the
    // monitor's checks and fail in the callback.
    target_.refuse_from = kRam + 400;
    EXPECT_EQ(Feed(GetParam().request), Negative(GetParam().code));
    ExpectInStep();
}

// Some cases fix the order of the checks. LongWrite(2000) is over the limit and also runs past
// RAM, yet the count is reported; with a bad CRC or end byte, that fault is reported instead. The
// refused accesses both end at offset 401, one past the limit of 400. A "$" as the end byte must
// not start a new request. The names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, MonitorErrorTest,
    ::testing::Values(
        ErrorCase{"HandshakeCrc", WithBadCrc(Request('s')), ZEPH_ERROR_CRC},
        ErrorCase{"ReadCrc", WithBadCrc(ReadRequest(kRam, 4)), ZEPH_ERROR_CRC},
        ErrorCase{"WriteCrc", WithBadCrc(WriteRequest(kRam, {1, 2})), ZEPH_ERROR_CRC},
        // Longer than the buffer: counted through, its CRC still checked.
        ErrorCase{"LongWriteCrc", WithBadCrc(LongWrite(2000)), ZEPH_ERROR_CRC},
        // Answered at the command byte; the rest of the frame is noise before the next "$".
        ErrorCase{"Command", Request('x'), ZEPH_ERROR_COMMAND},
        ErrorCase{"LowerCaseLimits", Request('l'), ZEPH_ERROR_COMMAND},
        ErrorCase{"WriteCountZero", WriteRequest(kRam, {}), ZEPH_ERROR_COUNT},
        ErrorCase{"ReadCountZero", ReadRequest(kRam, 0), ZEPH_ERROR_COUNT},
        ErrorCase{"ReadCountOverLimit", ReadRequest(kRam, kReadSize - 5), ZEPH_ERROR_COUNT},
        // 129 data bytes: one more than the limit, and than the buffer holds.
        ErrorCase{"WriteCountOverLimit", WriteRequest(kRam, Bytes(kWriteSize - 5, 7)),
                  ZEPH_ERROR_COUNT},
        ErrorCase{"LongWriteHidingARequest", LongWrite(2000), ZEPH_ERROR_COUNT},
        ErrorCase{"ReadOutsideRegions", ReadRequest(0x10000000, 4), ZEPH_ERROR_ADDRESS},
        ErrorCase{"ReadPastRegionEnd", ReadRequest(kRam + kRamSize - 2, 4), ZEPH_ERROR_ADDRESS},
        ErrorCase{"ReadBeforeRegionStart", ReadRequest(kRom - 1, 2), ZEPH_ERROR_ADDRESS},
        ErrorCase{"WriteReadOnly", WriteRequest(kRom, {1}), ZEPH_ERROR_ADDRESS},
        ErrorCase{"ReadWrapping", ReadRequest(0xFFFFFFF8, 16), ZEPH_ERROR_ADDRESS},
        ErrorCase{"WriteWrapping", WriteRequest(0xFFFFFFFF, {1, 2}), ZEPH_ERROR_ADDRESS},
        ErrorCase{"HandshakeFrame", Request('s', {}, '!'), ZEPH_ERROR_FRAME},
        ErrorCase{"HandshakeWithPayload", Request('s', {1}), ZEPH_ERROR_FRAME},
        ErrorCase{"ReadFrame", Request('m', MemoryFields(kRam, 4), '$'), ZEPH_ERROR_FRAME},
        ErrorCase{"WriteFrame", Request('M', Concat(MemoryFields(kRam, 1), {0x55}), '!'),
                  ZEPH_ERROR_FRAME},
        ErrorCase{"LongWriteFrame", LongWrite(2000, '$'), ZEPH_ERROR_FRAME},
        ErrorCase{"WriteRefused", WriteRequest(kRam + 398, {1, 2, 3}), ZEPH_ERROR_ACCESS},
        ErrorCase{"ReadRefused", ReadRequest(kRam + 300, 101), ZEPH_ERROR_ACCESS}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(MonitorTest, ReadsAndWritesEndingAtTheTopOfTheAddressSpace) {
    // The last byte lies at 0xFFFFFFFF, so the end is 2^32, which is 0 in 32 bits. This must not
    // count as wrapping.
    EXPECT_EQ(Feed(WriteRequest(0xFFFFFFFE, {0xAB, 0xCD})), Positive(Text("OK")));
    EXPECT_EQ(Feed(ReadRequest(0xFFFFFFF0, 16)).size(), 16u + 5u);
    EXPECT_EQ(target_.top[15], 0xCD);
}

TEST_F(MonitorTest, AnUnknownCommandIsAnsweredAtOnce) {
    EXPECT_EQ(Feed({'$', 'x'}), Negative(ZEPH_ERROR_COMMAND));
    // A stray start byte is an unknown command too, and starts the request that follows.
    Bytes stray{'$'};
    // Gives "$$s#" and the CRC. The second "$" is refused as a command and at the same time opens
    // the handshake, so two answers come back.
    Append(stray, Request('s'));
    Bytes expected = Negative(ZEPH_ERROR_COMMAND);
    Append(expected, Positive(Text("ZEPH")));
    EXPECT_EQ(Feed(stray), expected);
}

TEST_F(MonitorTest, BytesBeforeTheStartAreIgnored) {
    Bytes noise = Text("abc#\x01+-OK#");
    // Added by hand because Text stops at the first zero byte of a literal.
    noise.push_back(0);
    noise.push_back(0xFF);
    EXPECT_TRUE(Feed(noise).empty());
    Append(noise, Request('L'));
    EXPECT_EQ(Feed(noise), Limits(kWriteSize, kReadSize));
}

TEST_F(MonitorTest, ResetDropsHalfAFrame) {
    for (const Bytes& request : {ReadRequest(kRam, 4), LongWrite(2000)}) {
        // The read is cut after 5 of 11 bytes, within its address. The long write is cut after
        // 1005 of 2011, within its data and well past the hidden handshake, which must not be
        // answered.
        const Bytes half(request.begin(), request.begin() + request.size() / 2);
        EXPECT_TRUE(Feed(half).empty());
        zeph_reset(&monitor_);
        ExpectInStep();
    }
    // Without the reset the handshake would be taken as the rest of the read.
    const Bytes read = ReadRequest(kRam, 4);
    EXPECT_TRUE(Feed(Bytes(read.begin(), read.begin() + 4)).empty());
    // The 4 bytes of the read and 5 of the handshake make 9 of the 11 the read needs, so its frame
    // is not complete yet.
    EXPECT_NE(Feed(Request('s')), Positive(Text("ZEPH")));
}

struct InitCase {
    const char* name;
    std::uint16_t write_size;
    std::uint16_t read_size;
    // Must be at least write_size + 5. This is the size told to zeph_init, not that of the array
    // behind it.
    std::size_t capacity;
    bool with_send;
    int result;
};

class MonitorInitTest : public ::testing::TestWithParam<InitCase> {};

TEST_P(MonitorInitTest, ChecksSizesAndBuffer) {
    const InitCase& c = GetParam();
    // All callbacks and regions start out null. The cases that expect 0 set only send, so
    // zeph_init accepts a configuration without read and write.
    zeph_config config{};
    std::memcpy(config.tag, "ZEPH", 4);
    config.write_size = c.write_size;
    config.read_size = c.read_size;
    if (c.with_send) {
        config.send = [](void*, std::uint8_t) {};
    }
    std::array<std::uint8_t, 300> buffer{};
    zeph_monitor monitor{};
    // A case with a larger capacity would promise zeph_init more memory than there is.
    ASSERT_LE(c.capacity, buffer.size());
    EXPECT_EQ(zeph_init(&monitor, &config, buffer.data(), c.capacity), c.result);
}

// Each failing case breaks one condition and keeps the others. The smallest size is 7: 6 bytes of
// address and count and one of data, which needs a buffer of 7 + 5 = 12.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorInitTest,
                         ::testing::Values(InitCase{"SmallestBuffer", 134, 262, 139, true, 0},
                                           InitCase{"BufferOneShort", 134, 262, 138, true, -1},
                                           InitCase{"SmallestSizes", 7, 7, 12, true, 0},
                                           InitCase{"WriteSizeBelowSeven", 6, 262, 139, true, -1},
                                           InitCase{"ReadSizeBelowSeven", 134, 6, 139, true, -1},
                                           InitCase{"NoSend", 134, 262, 139, false, -1}),
                         [](const ::testing::TestParamInfo<InitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vimo::zeph
