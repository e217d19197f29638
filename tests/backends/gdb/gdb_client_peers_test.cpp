// The client against the real servers: gdbserver 13 (non-stop and all-stop) on the native test
// program, QEMU's stub on the Cortex-M firmware.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vimo/backends/elf/elf_program.h"
#include "vimo/backends/gdb/gdb_client.h"
#include "vimo/peers/gdb_server_peer.h"
#include "vimo/peers/qemu_peer.h"

namespace vimo::backends::gdb {
namespace {

const std::string kProgram = std::string(VIMO_TEST_PROGRAMS) + "/globals_dwarf5";
constexpr auto kWithin = std::chrono::seconds(10);  // real-time bound of every wait here

// A failed lookup marks the test as failed but does not stop it: the caller gets 0 and goes on.
// The symbol pointer leads into the image that read holds, so the address is copied out before
// read goes away.
std::uint32_t AddressOf(const std::string& program, const std::string& name) {
    auto read = elf::ReadElfProgram(program);
    EXPECT_TRUE(read.ok()) << read.error().message;
    const common::SymbolDecl* symbol = read.ok() ? read.value().image.FindSymbol(name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return symbol != nullptr ? symbol->address : 0;
}

class StopCounter final : public GdbClientObserver {
  public:
    void OnStopped(const StopReply&) override { Count(stops_); }
    void OnExited(const StopReply&) override {}
    void OnDisconnected(const std::string& why) override {
        std::lock_guard lock(mutex_);
        why_ = why;
        ++disconnects_;
        changed_.notify_all();
    }
    // The stops told once count of them came (or the time bound passed): the reader tells a
    // stop after it has woken the Interrupt that waited for it.
    int WaitForStops(int count) {
        std::unique_lock lock(mutex_);
        // Ends early once the count is reached. Handing back the number instead of yes or no lets
        // a test that expects 1 also notice a second stop already told.
        changed_.wait_for(lock, kWithin, [&] { return stops_ >= count; });
        return stops_;
    }
    bool WaitForDisconnect(std::string& why) {
        std::unique_lock lock(mutex_);
        const bool told = changed_.wait_for(lock, kWithin, [&] { return disconnects_ > 0; });
        why = why_;
        // True only if exactly one report had come when the waiter woke. The text is handed over
        // either way and stays empty when nothing came in time.
        return told && disconnects_ == 1;
    }

  private:
    // Takes the counter by reference, so that its value is touched only once the lock is held.
    void Count(int& counter) {
        std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int stops_ = 0;
    int disconnects_ = 0;
    std::string why_;
};

struct Session {
    // A constructor cannot use gtest's ASSERT macros, which return from the function. A failed
    // open therefore leaves client null, and the tests check for that before they use it.
    explicit Session(const std::string& address, bool forceAllStop = false) {
        auto opened = OpenTargetTransport(address, 115200, clock, std::chrono::seconds(5));
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        if (opened.ok()) {
            client = std::make_unique<GdbClient>(std::move(opened).value(), clock,
                                                 GdbClientOptions{forceAllStop}, &observer);
        }
    }

    // Puts the word together from little-endian bytes: 78 56 34 12 gives 0x12345678. The top byte
    // is made unsigned before its shift, since a byte of 0x80 or more shifted by 24 does not fit
    // an int.
    std::uint32_t ReadWord(std::uint32_t address) {
        std::uint8_t bytes[4] = {};
        std::size_t done = 0;
        const GdbStatus read = client->ReadMemory(address, bytes, done);
        EXPECT_TRUE(read.ok()) << read.error().message;
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
    }

    std::shared_ptr<support::SteadyClock> clock = std::make_shared<support::SteadyClock>();
    // Declared before client and so destroyed after it: the client is given a pointer to this
    // observer and must not outlive it.
    StopCounter observer;
    std::unique_ptr<GdbClient> client;
};

// Null when the server did not start, with the cause already recorded as a failure. The tests
// assert on the pointer before they ask it for an address.
std::unique_ptr<peers::GdbServerPeer> StartGdbserver() {
    auto peer = peers::GdbServerPeer::Start(kProgram);
    EXPECT_TRUE(peer.ok()) << peer.error().message;
    return peer.ok() ? std::move(peer).value() : nullptr;
}

TEST(GdbClientOnGdbserver, NonStopReadsAGlobalWhileTheProgramRuns) {
    auto server = StartGdbserver();
    ASSERT_NE(server, nullptr);
    Session s(server->address());
    ASSERT_NE(s.client, nullptr);
    const GdbStatus attached = s.client->Attach();
    ASSERT_TRUE(attached.ok()) << attached.error().message;
    EXPECT_TRUE(s.client->NonStop());
    EXPECT_EQ(s.client->PacketSize(), 0x47ffu);
    EXPECT_EQ(s.client->State(), TargetState::Halted);  // gdbserver starts it at the entry

    const std::uint32_t counter = AddressOf(kProgram, "g_counter");
    // Still 0 before the program has run, so another value in the loop below shows that the
    // program moved on.
    ASSERT_EQ(s.ReadWord(counter), 0u);
    ASSERT_TRUE(s.client->Continue().ok());
    EXPECT_EQ(s.client->State(), TargetState::Running);
    // The loop counts once a millisecond: read until it moved, within a bound.
    const auto until = std::chrono::steady_clock::now() + kWithin;
    std::uint32_t seen = 0;
    while (seen == 0 && std::chrono::steady_clock::now() < until) {
        // These reads go out while the target runs, which is the point of non-stop mode. ReadWord
        // records a failure if the client refuses one.
        seen = s.ReadWord(counter);
    }
    EXPECT_NE(seen, 0u);
    EXPECT_EQ(s.client->State(), TargetState::Running);

    const GdbStatus halted = s.client->Interrupt();
    ASSERT_TRUE(halted.ok()) << halted.error().message;
    EXPECT_EQ(s.client->State(), TargetState::Halted);
    // Exactly one: the stop made by Interrupt is told, the halt already found at Attach is not.
    EXPECT_EQ(s.observer.WaitForStops(1), 1);
    const std::uint32_t stopped = s.ReadWord(counter);
    // With the target halted the counter stands still, so two reads in a row must agree.
    EXPECT_EQ(s.ReadWord(counter), stopped);

    // A write read back, and a read wider than one packet.
    const std::uint8_t word[4] = {0x78, 0x56, 0x34, 0x12};
    std::size_t done = 0;
    ASSERT_TRUE(s.client->WriteMemory(counter, word, done).ok());
    EXPECT_EQ(s.ReadWord(counter), 0x12345678u);
    const std::uint32_t vector = AddressOf(kProgram, "g_vector");
    std::vector<std::uint8_t> ints(32);
    ASSERT_TRUE(s.client->ReadMemory(vector, ints, done).ok());
    EXPECT_EQ(ints[0], 1);
    // Byte 28 is the low byte of the element at index 28 / 4 = 7, the eighth int.
    EXPECT_EQ(ints[28], 8);

    std::string help;
    ASSERT_TRUE(s.client->Monitor("help", help).ok());
    EXPECT_NE(help.find("exit"), std::string::npos) << help;
    EXPECT_TRUE(s.client->Detach().ok());
    EXPECT_EQ(s.client->DisconnectReason(), "detached");
}

// The same server, but the client is told to leave its non-stop mode alone. Memory requests must
// then be refused by the client itself while the target runs, because an all-stop server listens
// for nothing but the interrupt until it has stopped.
TEST(GdbClientOnGdbserver, AllStopSendsNothingWhileRunningUntilTheInterrupt) {
    auto server = StartGdbserver();
    ASSERT_NE(server, nullptr);
    Session s(server->address(), true);
    ASSERT_NE(s.client, nullptr);
    ASSERT_TRUE(s.client->Attach().ok());
    EXPECT_FALSE(s.client->NonStop());
    const std::uint32_t counter = AddressOf(kProgram, "g_counter");
    ASSERT_TRUE(s.client->Continue().ok());
    std::uint8_t bytes[4] = {};
    // Starts at a value that a read of 4 bytes cannot leave behind, so the 0 checked below must
    // have been written by the client.
    std::size_t done = 99;
    EXPECT_EQ(s.client->ReadMemory(counter, bytes, done).error().code, GdbError::Running);
    EXPECT_EQ(done, 0u);
    const GdbStatus halted = s.client->Interrupt();
    ASSERT_TRUE(halted.ok()) << halted.error().message;
    EXPECT_EQ(s.client->State(), TargetState::Halted);
    EXPECT_EQ(s.observer.WaitForStops(1), 1);
    // The session goes on as before: the interrupt was all that went out while running.
    EXPECT_TRUE(s.client->ReadMemory(counter, bytes, done).ok());
    EXPECT_TRUE(s.client->Continue().ok());
    EXPECT_TRUE(s.client->Interrupt().ok());
    // The count runs over the whole session: one stop for each of the two interrupts.
    EXPECT_EQ(s.observer.WaitForStops(2), 2);
}

// SIGKILL gives the server no chance to send a last packet, so the closed connection is the one
// sign the client gets.
TEST(GdbClientOnGdbserver, AServerKilledMidSessionEndsItWithAClearReason) {
    auto server = StartGdbserver();
    ASSERT_NE(server, nullptr);
    Session s(server->address());
    ASSERT_NE(s.client, nullptr);
    ASSERT_TRUE(s.client->Attach().ok());
    // Leaves the target running with no request under way: the client has to notice the end of the
    // link without being asked for anything.
    ASSERT_TRUE(s.client->Continue().ok());
    ASSERT_EQ(::kill(server->pid(), SIGKILL), 0);
    std::string why;
    ASSERT_TRUE(s.observer.WaitForDisconnect(why));
    EXPECT_EQ(why, "the server closed the connection");
    EXPECT_EQ(s.client->DisconnectReason(), why);
    EXPECT_EQ(s.client->State(), TargetState::Disconnected);
    std::uint8_t byte = 0;
    std::size_t done = 0;
    // The address does not matter here, as the request must fail on the ended session.
    EXPECT_EQ(s.client->ReadMemory(0x400000, {&byte, 1}, done).error().code,
              GdbError::Disconnected);
}

TEST(GdbClientOnQemu, AllStopWithAcknowledgementsAndMemoryWrites) {
    auto qemu = peers::QemuPeer::Start(VIMO_TEST_FIRMWARE);
    ASSERT_TRUE(qemu.ok()) << qemu.error().message;
    Session s(qemu.value()->gdb_address());
    ASSERT_NE(s.client, nullptr);
    const GdbStatus attached = s.client->Attach();
    ASSERT_TRUE(attached.ok()) << attached.error().message;
    EXPECT_FALSE(s.client->NonStop());
    // 0x1000 is 4096 characters. At two hex digits a byte a reply holds at most 2048 bytes, so the
    // 8192 bytes read below take at least four requests.
    EXPECT_EQ(s.client->PacketSize(), 0x1000u);

    const std::uint32_t setpoint = AddressOf(VIMO_TEST_FIRMWARE, "setpoint");
    // Lowest byte first: 0x10 + 0x27 * 256 = 16 + 9984.
    const std::uint8_t word[4] = {0x10, 0x27, 0x00, 0x00};  // 10000
    std::size_t done = 0;
    const GdbStatus written = s.client->WriteMemory(setpoint, word, done);
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(s.ReadWord(setpoint), 10000u);
    // A read of several packets: 8 KiB of flash from 0, the first word the initial stack.
    std::vector<std::uint8_t> flash(8192);
    const GdbStatus read = s.client->ReadMemory(0, flash, done);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(done, flash.size());
    // Byte 3 is the high byte of the little-endian first word.
    EXPECT_EQ(flash[3], 0x20);  // the stack lies in RAM at 0x2000xxxx

    const std::uint32_t passes = AddressOf(VIMO_TEST_FIRMWARE, "pass_count");
    const std::uint32_t before = s.ReadWord(passes);
    // Run and halt until the loop went round once (a few tries at most); a halt at once may come
    // before the machine executed anything.
    bool moved = false;
    // Each round compares with the value read before the first one, so it does not matter in which
    // round the count moved. ASSERT leaves the test at the first Continue or Interrupt that fails.
    for (int tries = 0; tries < 100 && !moved; ++tries) {
        ASSERT_TRUE(s.client->Continue().ok());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const GdbStatus halted = s.client->Interrupt();
        ASSERT_TRUE(halted.ok()) << halted.error().message;
        EXPECT_EQ(s.client->State(), TargetState::Halted);
        moved = s.ReadWord(passes) != before;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(s.client->Detach().ok());
}

}  // namespace
}  // namespace vimo::backends::gdb
