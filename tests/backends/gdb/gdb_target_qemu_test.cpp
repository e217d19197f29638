/*
 * Exercises GdbTarget against a real QEMU that runs the test firmware, through the host interfaces
 * a debugger client uses. The fixture starts the emulator, opens the target on its address and
 * registers a sink; events then pass through the shared pump into that sink, where the tests
 * compare their order. Firmware variables are reached by symbol name through the memory interface.
 * The helpers let the machine run for a short slice and halt it again, so their reads and writes
 * meet a stopped target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/backends/host/event_pump.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/device.h"
#include "vimo/host/events.h"
#include "vimo/host/memory.h"
#include "vimo/host/notify.h"
#include "vimo/host/symbol_services.h"
#include "vimo/peers/qemu_peer.h"

namespace vimo::backends::gdb {
namespace {

using namespace std::chrono_literals;

// Keeps event codes in arrival order. The mutex allows OnEvent to run on another thread than the
// test that calls Codes, which returns a copy.
class CodeSink final : public vimo::host::IEventSink {
  public:
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject>, std::uint32_t code,
                             std::shared_ptr<vimo::host::IHostObject> data) override {
        std::lock_guard lock(mutex_);
        std::uint32_t state = 0;
        auto run = std::dynamic_pointer_cast<vimo::host::IRunStateEvent>(data);
        // The cast yields null for an event that carries no run state, and the short circuit then
        // keeps the plain code. Run states are shifted by 100 so that the tests can tell them from
        // plain codes.
        codes_.push_back(run && support::Succeeded(run->GetState(state)) ? 100 + state : code);
        return support::S_OK;
    }
    std::vector<std::uint32_t> Codes() const {
        std::lock_guard lock(mutex_);
        return codes_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> codes_;
};

class QemuTarget : public ::testing::Test {
  protected:
    void SetUp() override {
        auto peer = peers::QemuPeer::Start(VIMO_TEST_FIRMWARE);
        ASSERT_TRUE(peer.ok()) << peer.error().message;
        qemu_ = std::move(peer).value();
        GdbTargetConfig config;
        config.target = qemu_->gdb_address();
        config.elfPath = VIMO_TEST_FIRMWARE;
        config.svdPath = std::string(VIMO_TEST_DATA_DIR) + "/svd/mps2_an385_uart.svd";
        config.resetCommand = "system_reset";
        // The target gets the fixture's own pump, so that SettledCodes can drain the queues that
        // deliver its events.
        auto opened = GdbTarget::Open(config, std::make_shared<support::SteadyClock>(), pump_);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        target_ = std::move(opened).value();
        auto debugger = target_->DebuggerServices();
        ASSERT_EQ(debugger->GetSymbolServices(symbols_), support::S_OK);
        ASSERT_EQ(debugger->GetDebugTool(tool_), support::S_OK);
        ASSERT_EQ(target_->ProjectServices()->GetMemory(vimo::host::kDataMemorySpace, memory_),
                  support::S_OK);
        // Registered last, once the target is open: the tests take the first recorded code as the
        // result of their own first action.
        ASSERT_EQ(debugger->GetNotifyRegistry()->Register(sink_, nullptr), support::S_OK);
    }

    // EXPECT is used because an ASSERT cannot leave a function that returns a value; a failed
    // lookup marks the test as failed but lets it go on.
    std::uint32_t Address(const std::string& name) {
        vimo::host::SymbolInfo info;
        EXPECT_EQ(symbols_->FindSymbol(name, vimo::host::kGlobalScope, info), support::S_OK)
            << name;
        return info.address;
    }
    // Assembles a little-endian word: the bytes BC 02 00 00 give 0x2BC, which is 700. The top byte
    // is widened to unsigned first, since shifting it as an int could reach the sign bit.
    std::int32_t ReadWord(const std::string& name) {
        std::uint8_t bytes[4] = {};
        std::uint32_t done = 0;
        EXPECT_EQ(memory_->Read(Address(name), 4, bytes, done), support::S_OK) << name;
        return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                         static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    // The inverse of ReadWord, lowest byte first. Going through unsigned keeps the shifts well
    // defined for negative values.
    void WriteWord(const std::string& name, std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        std::uint32_t done = 0;
        ASSERT_EQ(memory_->Write(Address(name), 4, bytes, done), support::S_OK) << name;
    }
    // Each successful call adds one running and one halted event, the pairs that the tests count
    // on. The time is the least the machine is left running, not an exact span.
    void RunFor(std::chrono::milliseconds time) {
        ASSERT_EQ(tool_->Run(), support::S_OK);
        std::this_thread::sleep_for(time);
        ASSERT_EQ(tool_->Halt(), support::S_OK);
    }
    // QEMU starts at the reset vector: runs until the startup code, which clears the RAM, has
    // run and the control loop counts (bounded; a loaded machine may take a few slices).
    void RunUntilTheLoopCounts() {
        // At most 200 slices of 10 ms, so about two seconds of running before the test gives up.
        for (int i = 0; i < 200; ++i) {
            ASSERT_NO_FATAL_FAILURE(RunFor(10ms));
            if (ReadWord("pass_count") > 0) {
                return;
            }
        }
        FAIL() << "the firmware never counted a pass";
    }
    // Waits for at least count events, sleeping about 2.5 seconds in total at most. On a timeout
    // it returns what has arrived, so callers have to check the size themselves.
    std::vector<std::uint32_t> SettledCodes(std::size_t count) {
        for (int i = 0; i < 500 && sink_->Codes().size() < count; ++i) {
            pump_->Settle();
            std::this_thread::sleep_for(5ms);
        }
        return sink_->Codes();
    }

    // Members are destroyed in reverse order, so the target closes while the emulator and the pump
    // still exist.
    std::unique_ptr<peers::QemuPeer> qemu_;
    std::shared_ptr<host::EventPump> pump_ = std::make_shared<host::EventPump>();
    std::unique_ptr<GdbTarget> target_;
    std::shared_ptr<vimo::host::ISymbolServices> symbols_;
    std::shared_ptr<vimo::host::IDebugTool> tool_;
    std::shared_ptr<vimo::host::IMemory> memory_;
    std::shared_ptr<CodeSink> sink_ = std::make_shared<CodeSink>();
};

TEST_F(QemuTarget, TheDeviceIsAByteAddressed32BitTargetNamedByItsSvd) {
    EXPECT_FALSE(target_->NonStop()) << "QEMU's stub has no non-stop mode";
    std::shared_ptr<vimo::host::IDevice> device;
    ASSERT_EQ(target_->DebuggerServices()->GetDevice(device), support::S_OK);
    // The starting values differ from the expected ones, so a getter that reports success without
    // writing its result is noticed.
    std::uint32_t family = 0, start = 1, size = 0;
    EXPECT_EQ(device->GetDeviceProperty(0x43, family), support::S_OK);
    EXPECT_EQ(family, 7u);
    EXPECT_EQ(memory_->GetStart(start), support::S_OK);
    EXPECT_EQ(memory_->GetSize(size), support::S_OK);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(size, 0xFFFFFFFFu);

    std::vector<vimo::host::SymbolInfo> registers;
    ASSERT_EQ(symbols_->GetRegisters(32, 7, registers), support::S_OK);
    const auto data = std::find_if(registers.begin(), registers.end(),
                                   [](const auto& r) { return r.name == "UART0_DATA"; });
    ASSERT_NE(data, registers.end());
    EXPECT_EQ(data->address, 0x40004000u);
    EXPECT_EQ(data->registerKind, vimo::host::kRegisterKindPeripheral);
}

TEST_F(QemuTarget, AWriteWhileHaltedIsWhatTheFirmwareFollowsAfterTheRun) {
    ASSERT_NO_FATAL_FAILURE(RunUntilTheLoopCounts());
    WriteWord("setpoint", 700);
    const std::int32_t passes = ReadWord("pass_count");
    ASSERT_NO_FATAL_FAILURE(RunFor(50ms));
    // Asserted first: unless the loop has made new passes, output says nothing about the new
    // setpoint.
    ASSERT_GT(ReadWord("pass_count"), passes);
    EXPECT_EQ(ReadWord("output"), 700);
    // Each run and each halt reported once, in order.
    const std::vector<std::uint32_t> codes = SettledCodes(4);
    ASSERT_EQ(codes.size() % 2, 0u);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Even positions hold the runs and odd ones the halts, because the first recorded event
        // comes from the first Run.
        EXPECT_EQ(codes[i],
                  100 + (i % 2 == 0 ? vimo::host::kRunStateRunning : vimo::host::kRunStateHalted));
    }
}

TEST_F(QemuTarget, ResetSendsTheResetEventAndStartsTheProgramAgain) {
    ASSERT_NO_FATAL_FAILURE(RunUntilTheLoopCounts());
    // At least one slice has run by now, which means two events; later indexes are relative to
    // this size because the number of slices varies.
    const std::size_t before = SettledCodes(2).size();
    ASSERT_EQ(tool_->Reset(), support::S_OK);
    const std::vector<std::uint32_t> codes = SettledCodes(before + 2);
    ASSERT_EQ(codes.size(), before + 2);
    EXPECT_EQ(codes[before], vimo::host::kEventTargetReset);
    EXPECT_EQ(codes[before + 1], 100 + vimo::host::kRunStateHalted);
    // The target waits at the reset handler, which clears the counter when it runs: a value
    // written now is gone after the run, where a running program would only count on from it.
    constexpr std::int32_t kHigh = 0x7FFFFFF0;
    WriteWord("pass_count", kHigh);
    ASSERT_NO_FATAL_FAILURE(RunFor(10ms));
    EXPECT_LT(ReadWord("pass_count"), kHigh);
}

TEST_F(QemuTarget, DisconnectLetsTheMachineGoAndReconnectTakesItOverAgain) {
    target_->Disconnect();
    EXPECT_FALSE(target_->IsConnected());
    EXPECT_EQ(target_->StateText(), "disconnected: disconnected by the user");
    std::uint32_t done = 0;
    std::uint8_t byte = 0;
    // The symbol lookup still succeeds without a connection; it is the memory transfer that has to
    // fail.
    EXPECT_EQ(memory_->Read(Address("setpoint"), 1, &byte, done), support::E_FAIL);

    const GdbStatus again = target_->Reconnect();
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_TRUE(target_->IsConnected());
    EXPECT_EQ(target_->StateText(), "halted");
    // The whole list is compared: reconnecting reports the halt by itself, without a Run or Halt
    // from the test.
    EXPECT_EQ(SettledCodes(2), (std::vector<std::uint32_t>{vimo::host::kEventTargetDisconnected,
                                                           100 + vimo::host::kRunStateHalted}));
    EXPECT_EQ(memory_->Read(Address("setpoint"), 1, &byte, done), support::S_OK);
}

}  // namespace
}  // namespace vimo::backends::gdb
