// vimo-cli remote against the ZEPH monitor of the example firmware running in QEMU: memory
// peeks and pokes over UART0's pseudo-terminal, at the addresses of the firmware's ELF.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "raw_rsp.h"
#include "vimo/peers/child_process.h"
#include "vimo/peers/firmware_symbols.h"
#include "vimo/peers/qemu_peer.h"

namespace vimo::cli::testing {
namespace {

std::map<std::string, std::uint32_t> FirmwareSymbols() {
    return peers::FirmwareSymbols(VIMO_ARM_NM, VIMO_FIRMWARE_ZEPH_MPS2_AN385);
}

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// The little-endian word of a read's first line ("0a 00 00 00\n").
std::uint32_t WordOf(const std::string& out) {
    std::istringstream bytes(out);
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        std::string pair;
        bytes >> pair;
        word |= static_cast<std::uint32_t>(std::stoul(pair, nullptr, 16)) << (8 * i);
    }
    return word;
}

class CliRemoteQemu : public ::testing::Test {
  protected:
    void SetUp() override {
        symbols = FirmwareSymbols();
        for (const char* name : {"pass_count", "setpoint", "output"}) {
            ASSERT_TRUE(symbols.contains(name)) << name;
        }
        // Halted until the port is open, so nothing the firmware sends is lost; then resumed.
        auto peer = peers::QemuPeer::Start(VIMO_FIRMWARE_ZEPH_MPS2_AN385);
        ASSERT_TRUE(peer.ok()) << peer.error().message;
        qemu = std::move(peer).value();
        // QEMU looks for a client of a pseudo-terminal whose slave was closed only once a second,
        // and reads nothing meanwhile: the test holds the slave open, as a serial line stays
        // connected, so each vimo-cli finds UART0 listening.
        holder = peers::testing::RawRsp::Open(qemu->serial_device());
        ASSERT_NE(holder, nullptr);
        gdb = peers::testing::RawRsp::Connect(qemu->gdb_port());
        ASSERT_NE(gdb, nullptr);
        ASSERT_TRUE(gdb->Send("c"));
        // One handshake, answered once QEMU listens: requests sent before that would be answered
        // late, all at once, and a late answer of the same length would pass for the next one's.
        ASSERT_TRUE(holder->SendRaw(std::string_view("$s#\x55\x22", 5)));
        ASSERT_EQ(holder->ReceiveRaw(9), std::string_view("+$ZEPH#\xBC\x2F", 9));
    }

    CliOutcome Remote(const std::string& action) {
        return RunCli("remote --port " + qemu->serial_device() + " " + action);
    }
    std::uint32_t ReadWord(const std::string& name) {
        const CliOutcome o = Remote("read " + Hex(symbols.at(name)) + " 4");
        EXPECT_EQ(o.status, 0) << o.err;
        return o.status == 0 ? WordOf(o.out) : 0;
    }

    std::map<std::string, std::uint32_t> symbols;
    std::unique_ptr<peers::QemuPeer> qemu;
    std::unique_ptr<peers::testing::RawRsp> holder;
    std::unique_ptr<peers::testing::RawRsp> gdb;
};

TEST_F(CliRemoteQemu, ReadsAndWritesTheRunningFirmwaresVariables) {
    const CliOutcome probe = Remote("probe");
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out.rfind("tag ZEPH\n", 0), 0u) << probe.out;

    // The firmware runs between the reads (a loaded machine may hold QEMU back for a while).
    const std::uint32_t first = ReadWord("pass_count");
    std::uint32_t later = first;
    for (int tries = 0; tries < 100 && later == first; ++tries) {
        later = ReadWord("pass_count");
    }
    EXPECT_GT(later, first);

    // 1000 = 0x3e8; output follows setpoint by its slew each millisecond.
    const CliOutcome write = Remote("write " + Hex(symbols.at("setpoint")) + " e8030000");
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(ReadWord("setpoint"), 1000u);
    std::uint32_t output = 0;
    for (int tries = 0; tries < 200 && output != 1000; ++tries) {
        output = ReadWord("output");
    }
    EXPECT_EQ(output, 1000u);

    // Outside RAM: the monitor refuses the range.
    const CliOutcome refused = Remote("read 0x10000000 4");
    EXPECT_EQ(refused.status, 4) << refused.err;
}

}  // namespace
}  // namespace vimo::cli::testing
