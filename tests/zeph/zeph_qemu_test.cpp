#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>

#include "raw_rsp.h"
#include "vimo/peers/child_process.h"
#include "vimo/peers/firmware_symbols.h"
#include "vimo/peers/qemu_peer.h"
#include "zeph.h"
#include "zeph_frames.h"

namespace vimo::zeph {
namespace {

using peers::testing::RawRsp;
using testing::Bytes;

std::map<std::string, std::uint32_t> FirmwareSymbols() {
    return peers::FirmwareSymbols(VIMO_ARM_NM, VIMO_FIRMWARE_ZEPH_MPS2_AN385);
}

std::uint32_t Word(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The example firmware in QEMU, resumed, with UART0's terminal open raw.
class ZephQemuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        symbols_ = FirmwareSymbols();
        for (const char* name :
             {"pass_count", "setpoint", "output", "running", "samples", "sine_table"}) {
            ASSERT_TRUE(symbols_.contains(name)) << name;
        }
        auto peer = peers::QemuPeer::Start(VIMO_FIRMWARE_ZEPH_MPS2_AN385);
        ASSERT_TRUE(peer.ok()) << peer.error().message;
        peer_ = std::move(peer.value());
        serial_ = RawRsp::Open(peer_->serial_device());
        ASSERT_NE(serial_, nullptr) << peer_->serial_device();
        gdb_ = RawRsp::Connect(peer_->gdb_port());
        ASSERT_NE(gdb_, nullptr);
        ASSERT_TRUE(gdb_->Send("c"));
    }

    // One request out, its answer of answer_size bytes back (fewer when they did not come).
    Bytes Ask(const Bytes& request, std::size_t answer_size) {
        if (!serial_->SendRaw(std::string(request.begin(), request.end()))) {
            return {};
        }
        const std::string answer = serial_->ReceiveRaw(answer_size);
        return Bytes(answer.begin(), answer.end());
    }

    // The word at address, read through the monitor; 0xFFFFFFFF when the answer is wrong.
    std::uint32_t ReadWord(std::uint32_t address) {
        const Bytes answer = Ask(testing::ReadRequest(address, 4), 9);
        if (answer.size() != 9 ||
            answer != testing::Positive(Bytes(answer.begin() + 2, answer.end() - 3))) {
            ADD_FAILURE() << "read of " << address << " answered " << answer.size() << " bytes";
            return 0xFFFFFFFF;
        }
        return Word(answer, 2);
    }

    std::map<std::string, std::uint32_t> symbols_;
    std::unique_ptr<peers::QemuPeer> peer_;
    std::unique_ptr<RawRsp> serial_;
    std::unique_ptr<RawRsp> gdb_;
};

TEST_F(ZephQemuTest, AnswersHandshakeLimitsAndAGrowingPassCount) {
    EXPECT_EQ(Ask(testing::Request('s'), 9), testing::Positive(testing::Text("ZEPH")));
    EXPECT_EQ(Ask(testing::Request('L'), 9), testing::Limits(134, 262));

    // The main loop counts a pass between its drains of the receive ring; a request that came
    // while it was still draining after the one before is answered in the same pass.
    const std::uint32_t first = ReadWord(symbols_.at("pass_count"));
    const auto deadline = std::chrono::steady_clock::now() + peers::kPeerTimeout;
    std::uint32_t later = first;
    while (later == first && std::chrono::steady_clock::now() < deadline) {
        later = ReadWord(symbols_.at("pass_count"));
    }
    EXPECT_GT(later, first);
    EXPECT_NE(later, 0xFFFFFFFFu);
}

TEST_F(ZephQemuTest, OutputFollowsASetpointWrittenThroughTheMonitor) {
    Bytes value;
    testing::AppendU32(value, 1000);
    ASSERT_EQ(Ask(testing::WriteRequest(symbols_.at("setpoint"), value), 7),
              testing::Positive(testing::Text("OK")));
    // The demo moves output by 10 a millisecond: about 100 ms of requests.
    const auto deadline = std::chrono::steady_clock::now() + peers::kPeerTimeout;
    std::uint32_t output = 0;
    while (output != 1000 && std::chrono::steady_clock::now() < deadline) {
        output = ReadWord(symbols_.at("output"));
    }
    EXPECT_EQ(output, 1000u);
}

TEST_F(ZephQemuTest, TakesRequestsOfTheFullLimits) {
    const std::uint32_t samples = symbols_.at("samples");
    // Hold the waveform, then fill its 128 bytes in one write and read them in one read.
    ASSERT_EQ(Ask(testing::WriteRequest(symbols_.at("running"), {0}), 7),
              testing::Positive(testing::Text("OK")));
    Bytes data(128);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>("#$+-"[i % 4] + i);
    }
    ASSERT_EQ(Ask(testing::WriteRequest(samples, data), 7), testing::Positive(testing::Text("OK")));
    const Bytes answer = Ask(testing::ReadRequest(samples, 256), 256 + 5);
    ASSERT_EQ(answer.size(), 256u + 5u);
    EXPECT_EQ(answer, testing::Positive(Bytes(answer.begin() + 2, answer.end() - 3)));
    EXPECT_EQ(Bytes(answer.begin() + 2, answer.begin() + 2 + 128), data);
}

TEST_F(ZephQemuTest, DropsHalfARequestAfterSilence) {
    const Bytes read = testing::ReadRequest(symbols_.at("pass_count"), 4);
    // QEMU reads the terminal only once it noticed it open (it looks about once a second): a
    // first answer shows that the bytes below reach the firmware as they are sent.
    ASSERT_EQ(Ask(testing::Request('s'), 9), testing::Positive(testing::Text("ZEPH")));
    ASSERT_TRUE(serial_->SendRaw(std::string(read.begin(), read.begin() + 6)));
    // Half a request gets no answer; this silence (far beyond the firmware's 15 ms) is what
    // makes it drop the half, so the handshake is not taken as the rest of the read.
    EXPECT_EQ(serial_->ReceiveRaw(1, std::chrono::milliseconds(200)), "");
    EXPECT_EQ(Ask(testing::Request('s'), 9), testing::Positive(testing::Text("ZEPH")));
}

TEST_F(ZephQemuTest, TheConstTableIsReadOnly) {
    const std::uint32_t table = symbols_.at("sine_table");
    // sine_table[4] and [5]: 32767 and 30273.
    EXPECT_EQ(ReadWord(table + 8), 0x76417FFFu);
    EXPECT_EQ(Ask(testing::WriteRequest(table + 8, {0, 0}), 7),
              testing::Negative(ZEPH_ERROR_ADDRESS));
    EXPECT_EQ(ReadWord(table + 8), 0x76417FFFu);
    // Outside RAM and the table.
    EXPECT_EQ(Ask(testing::ReadRequest(0x40004000, 4), 7), testing::Negative(ZEPH_ERROR_ADDRESS));
}

}  // namespace
}  // namespace vimo::zeph
