#include "vimo/peers/qemu_peer.h"
#include "vimo/peers/firmware_symbols.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "raw_rsp.h"

namespace vimo::peers {
namespace {

using testing::RawRsp;

std::map<std::string, std::uint32_t> FirmwareSymbols() {
    return peers::FirmwareSymbols(VIMO_ARM_NM, VIMO_FIRMWARE_MPS2_AN385);
}

std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// A little-endian 32-bit word from the hex of an "m" reply.
std::uint32_t WordOf(const std::string& hex) {
    std::uint32_t word = 0;
    for (int byte = 3; byte >= 0 && hex.size() >= 8; --byte) {
        word = (word << 8) |
               static_cast<std::uint32_t>(std::stoul(hex.substr(byte * 2, 2), nullptr, 16));
    }
    return word;
}

std::uint32_t ReadWord(RawRsp& rsp, std::uint32_t address) {
    return WordOf(RawRsp::PayloadOf(rsp.Ask("m" + Hex(address) + ",4")));
}

TEST(QemuPeerTest, StartsHaltedAndTakesOneClientAfterAnother) {
    const std::map<std::string, std::uint32_t> symbols = FirmwareSymbols();
    ASSERT_TRUE(symbols.contains("Reset_Handler"));
    const std::uint32_t reset_handler = symbols.at("Reset_Handler");
    auto peer = QemuPeer::Start(VIMO_FIRMWARE_MPS2_AN385);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    const pid_t qemu = peer.value()->pid();
    EXPECT_EQ(peer.value()->gdb_address(), "127.0.0.1:" + std::to_string(peer.value()->gdb_port()));
    const int serial = testing::OpenRawTerminal(peer.value()->serial_device());
    EXPECT_GE(serial, 0) << peer.value()->serial_device();
    EXPECT_TRUE(serial >= 0 && isatty(serial));
    close(serial);

    for (int client = 0; client < 2; ++client) {
        auto rsp = RawRsp::Connect(peer.value()->gdb_port());
        ASSERT_NE(rsp, nullptr) << "client " << client;
        const std::string supported = rsp->Ask("qSupported");
        EXPECT_TRUE(RawRsp::IsValidPacket(supported)) << supported;
        EXPECT_NE(supported.find("PacketSize=1000"), std::string::npos) << supported;
        EXPECT_EQ(RawRsp::PayloadOf(rsp->Ask("?")).substr(0, 3), "T05") << "client " << client;
        // Still before the first instruction: pc (r15, the 16th word of "g") at the reset
        // handler, without the Thumb bit its vector holds.
        const std::string registers = RawRsp::PayloadOf(rsp->Ask("g"));
        ASSERT_GE(registers.size(), 16u * 8u) << registers;
        EXPECT_EQ(WordOf(registers.substr(15 * 8, 8)), reset_handler & ~1u) << "client " << client;
    }

    peer.value().reset();
    EXPECT_FALSE(ProcessExists(qemu));
}

TEST(QemuPeerTest, FirmwareFollowsTheSetpointAndWritesToUart0) {
    const std::map<std::string, std::uint32_t> symbols = FirmwareSymbols();
    for (const char* name : {"setpoint", "output", "pass_count", "gains", "table", "status"}) {
        ASSERT_TRUE(symbols.contains(name)) << name;
    }
    auto peer = QemuPeer::Start(VIMO_FIRMWARE_MPS2_AN385);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    auto serial = RawRsp::Open(peer.value()->serial_device());
    ASSERT_NE(serial, nullptr);
    auto rsp = RawRsp::Connect(peer.value()->gdb_port());
    ASSERT_NE(rsp, nullptr);

    // Runs until the firmware sent two more bytes, so at least uart_period passes ran. QEMU
    // has put every byte sent before the stop into the terminal, so the drain takes all of them.
    const auto run_for_two_uart_bytes = [&] {
        (void)serial->ReceiveRaw(1024, std::chrono::milliseconds(0));  // only the older bytes
        ASSERT_TRUE(rsp->Send("c"));
        const std::string bytes = serial->ReceiveRaw(2);
        ASSERT_EQ(bytes.size(), 2u);
        EXPECT_TRUE(bytes[0] >= 'a' && bytes[0] <= 'z') << bytes;
        EXPECT_EQ(bytes[1], bytes[0] == 'z' ? 'a' : bytes[0] + 1) << bytes;
        ASSERT_TRUE(rsp->SendRaw("\x03"));
        EXPECT_EQ(RawRsp::PayloadOf(rsp->Receive()).substr(0, 1), "T");
    };
    // Halted before the reset handler, which clears .bss: write the setpoint once it ran.
    run_for_two_uart_bytes();
    // 123456 = 0x0001e240, little-endian.
    ASSERT_EQ(RawRsp::PayloadOf(rsp->Ask("M" + Hex(symbols.at("setpoint")) + ",4:40e20100")), "OK");
    run_for_two_uart_bytes();

    EXPECT_EQ(ReadWord(*rsp, symbols.at("output")), 123456u);
    EXPECT_GE(ReadWord(*rsp, symbols.at("pass_count")), 0x4000u);
    // Initialised data, copied by the reset handler: gains.kp = 0.25f, table[1][2] = 30 (with
    // table[1][3] = 40 in the upper half), status.running = 1 and status.level = 17.
    EXPECT_EQ(ReadWord(*rsp, symbols.at("gains")), 0x3e800000u);
    EXPECT_EQ(ReadWord(*rsp, symbols.at("table") + 12), 0x0028001eu);
    const std::uint32_t status = ReadWord(*rsp, symbols.at("status"));
    EXPECT_EQ(status & 1u, 1u);
    EXPECT_EQ((status >> 4) & 0x1fu, 17u);
}

TEST(QemuPeerTest, ServesQmpOnItsSocket) {
    auto peer = QemuPeer::Start(VIMO_FIRMWARE_MPS2_AN385, {.qmp = true});
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    const std::string path = peer.value()->qmp_socket();
    ASSERT_FALSE(path.empty());

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    char greeting[256] = {};
    EXPECT_GT(read(fd, greeting, sizeof greeting - 1), 0);
    EXPECT_NE(std::string(greeting).find("\"QMP\""), std::string::npos) << greeting;
    close(fd);

    peer.value().reset();
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // the folder went with the peer
}

}  // namespace
}  // namespace vimo::peers
