/*
 * Runs GdbTarget against real gdbserver processes, in non-stop and in forced all-stop mode. Target
 * bundles one server, the connection to it and the host interfaces taken from that connection;
 * tests open it first, then run, halt and read the program through it. Host events and real-time
 * results are waited for by pumping the queues with Settle until a condition holds, while sinks
 * behind a mutex record what arrives. The remaining tests cover a killed server, detaching from an
 * attached program and an ELF that is refused.
 */
#include "vimo/backends/gdb/gdb_target.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vimo/backends/common/host_events.h"
#include "vimo/backends/host/event_pump.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/events.h"
#include "vimo/host/memory.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/notify.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_components.h"
#include "vimo/peers/child_process.h"
#include "vimo/peers/gdb_server_peer.h"

namespace vimo::backends::gdb {
namespace {

using namespace std::chrono_literals;

// The server runs this ELF and the target takes its symbols from the same one, so that looked-up
// addresses fit the running program.
const std::string kProgram = std::string(VIMO_TEST_PROGRAMS) + "/globals_dwarf5";

// Host events in the order they arrived: run states as 100 + state, other codes as they are.
class RecordingSink final : public vimo::host::IEventSink {
  public:
    // Memory changes are counted apart from the other events, so that they do not disturb the
    // exact sequences the tests compare.
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject>, std::uint32_t code,
                             std::shared_ptr<vimo::host::IHostObject> data) override {
        std::lock_guard lock(mutex_);
        if (auto state = std::dynamic_pointer_cast<vimo::host::IRunStateEvent>(data)) {
            std::uint32_t value = 0;
            (void)state->GetState(value);
            events_.push_back(100 + value);
        } else if (std::dynamic_pointer_cast<vimo::host::IMemoryChangeEvent>(data)) {
            ++memoryChanges_;
        } else {
            events_.push_back(code);
        }
        return support::S_OK;
    }
    std::vector<std::uint32_t> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int MemoryChanges() const {
        std::lock_guard lock(mutex_);
        return memoryChanges_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> events_;
    int memoryChanges_ = 0;
};

// Receives the result of one real-time read and keeps a copy of its blocks for the test.
class Completion final : public vimo::host::IRealtimeCompletion {
  public:
    void OnComplete(std::shared_ptr<vimo::host::IRealtimeResult> result) override {
        std::lock_guard lock(mutex_);
        (void)result->GetBlocks(blocks_);
        // Set under the same lock as the blocks, so a test that sees Done() return true also finds
        // the blocks filled in.
        done_ = true;
    }
    bool Done() const {
        std::lock_guard lock(mutex_);
        return done_;
    }
    std::vector<vimo::host::RealtimeBlock> Blocks() const {
        std::lock_guard lock(mutex_);
        return blocks_;
    }

  private:
    mutable std::mutex mutex_;
    bool done_ = false;
    std::vector<vimo::host::RealtimeBlock> blocks_;
};

// The server is declared before the target and therefore outlives it on destruction: the
// connection closes while its peer still exists.
struct Target {
    std::unique_ptr<peers::GdbServerPeer> server;
    std::shared_ptr<host::EventPump> pump = std::make_shared<host::EventPump>();
    std::unique_ptr<GdbTarget> target;
    std::shared_ptr<vimo::host::ISymbolServices> symbols;
    std::shared_ptr<vimo::host::IMemory> memory;
    std::shared_ptr<vimo::host::IDebugTool> tool;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop before they use null interfaces. With allStop false the mode is not forced, and the
    // tests then expect non-stop.
    void Open(std::unique_ptr<peers::GdbServerPeer> peer, bool allStop) {
        server = std::move(peer);
        GdbTargetConfig config;
        config.target = server->address();
        config.elfPath = kProgram;
        config.forceAllStop = allStop;
        auto opened = GdbTarget::Open(config, std::make_shared<support::SteadyClock>(), pump);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        target = std::move(opened).value();
        auto debugger = target->DebuggerServices();
        ASSERT_EQ(debugger->GetSymbolServices(symbols), support::S_OK);
        ASSERT_EQ(debugger->GetDebugTool(tool), support::S_OK);
        std::shared_ptr<vimo::host::IMemory> data;
        ASSERT_EQ(target->ProjectServices()->GetMemory(vimo::host::kDataMemorySpace, memory),
                  support::S_OK);
        ASSERT_EQ(debugger->GetNotifyRegistry()->Register(sink, nullptr), support::S_OK);
    }

    // The bytes of a variable by name; empty when it cannot be found or read.
    std::vector<std::uint8_t> Read(const std::string& name) {
        vimo::host::SymbolInfo info;
        if (support::Failed(symbols->FindSymbol(name, vimo::host::kGlobalScope, info))) {
            return {};
        }
        // The symbol's size decides how much is read, so the same helper serves variables of
        // different widths.
        std::vector<std::uint8_t> bytes(info.size);
        std::uint32_t done = 0;
        if (support::Failed(memory->Read(info.address, info.size, bytes.data(), done))) {
            return {};
        }
        return bytes;
    }
    // Decodes a little-endian integer of up to eight bytes; a variable that cannot be read gives
    // 0, so a test that must tell the two apart uses Read.
    std::int64_t ReadInt(const std::string& name) {
        const std::vector<std::uint8_t> bytes = Read(name);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            value |= std::uint64_t{bytes[i]} << (8 * i);
        }
        // Extends the sign of narrower values: FE FF FF FF first gives 0xFFFFFFFE, and filling the
        // upper 32 bits turns it into -2. Eight-byte values are left out because they need no
        // filling and a shift by 64 is undefined.
        if (!bytes.empty() && bytes.size() < 8 && (bytes.back() & 0x80) != 0) {
            value |= ~std::uint64_t{0} << (8 * bytes.size());
        }
        return static_cast<std::int64_t>(value);
    }
    // Pumps the host's queues until pred holds (bounded).
    template <class Pred>
    bool Settle(Pred pred) {
        // Up to 500 rounds with 10 ms between them, about five seconds. The queues are pumped
        // before each check, so pred sees what has just been delivered; a timeout returns false
        // for the caller to assert on.
        for (int i = 0; i < 500; ++i) {
            pump->Settle();
            if (pred()) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

// Returns null after recording a failure, because ASSERT cannot be used in a function with a
// return value.
std::unique_ptr<peers::GdbServerPeer> StartServer() {
    auto peer = peers::GdbServerPeer::Start(kProgram);
    EXPECT_TRUE(peer.ok()) << peer.error().message;
    return peer.ok() ? std::move(peer).value() : nullptr;
}

TEST(GdbTarget, ReadsAndWritesTheProgramsVariablesByName) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), false));
    // The three paths go through nested members, two array indexes and a pointer.
    EXPECT_EQ(t.ReadInt("g_s.in.a"), -2);
    EXPECT_EQ(t.ReadInt("g_matrix[2][1]"), 21);
    EXPECT_EQ(t.ReadInt("g_ppoint->y"), 4);
    vimo::host::SymbolInfo ppoint;
    ASSERT_EQ(t.symbols->FindSymbol("g_ppoint", vimo::host::kGlobalScope, ppoint), support::S_OK);
    // g_pppoint holds the address of g_ppoint, so a pointer read from the target has to match an
    // address from the symbol lookup.
    EXPECT_EQ(t.ReadInt("g_pppoint"), ppoint.address);

    vimo::host::SymbolInfo info;
    ASSERT_EQ(t.symbols->FindSymbol("g_int", vimo::host::kGlobalScope, info), support::S_OK);
    const std::int32_t value = 123456;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    std::uint32_t done = 0;
    ASSERT_EQ(t.memory->Write(info.address, 4, bytes, done), support::S_OK);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(t.ReadInt("g_int"), 123456);
}

TEST(GdbTarget, NonStopReadsLiveWhileRunningAndReportsRunAndHalt) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), false));
    ASSERT_TRUE(t.target->NonStop());
    ASSERT_EQ(t.tool->Run(), support::S_OK);
    const std::int64_t first = t.ReadInt("g_counter");
    // The counter has to move on by more than two while the program runs; a value cached at the
    // first read would never satisfy this.
    ASSERT_TRUE(t.Settle([&] { return t.ReadInt("g_counter") > first + 2; }));
    EXPECT_EQ(t.target->StateText(), "running");

    ASSERT_EQ(t.tool->Halt(), support::S_OK);
    ASSERT_TRUE(t.Settle([&] { return t.sink->Events().size() >= 2; }));
    // Comparing the full list also shows that the live reads in between caused no extra halt or
    // run.
    EXPECT_EQ(t.sink->Events(), (std::vector<std::uint32_t>{100 + vimo::host::kRunStateRunning,
                                                            100 + vimo::host::kRunStateHalted}));
    const std::int64_t halted = t.ReadInt("g_counter");
    // Gives a program that was still running the time to change the counter.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(t.ReadInt("g_counter"), halted);
    EXPECT_EQ(t.target->StateText(), "halted");
}

TEST(GdbTarget, AllStopRefusesTransfersWhileRunningAndNeverHaltsBehindTheToolsBack) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), true));
    ASSERT_FALSE(t.target->NonStop());
    std::vector<std::shared_ptr<vimo::host::IToolComponent>> components;
    std::shared_ptr<vimo::host::IToolComponents> tools;
    ASSERT_EQ(t.target->DebuggerServices()->GetToolComponents(tools), support::S_OK);
    ASSERT_EQ(tools->EnumComponents(components), support::S_OK);
    EXPECT_TRUE(components.empty()) << "no real-time memory without non-stop";

    vimo::host::SymbolInfo info;
    // Looked up before the run, so that the transfers below fail on their own account and not for
    // want of an address.
    ASSERT_EQ(t.symbols->FindSymbol("g_counter", vimo::host::kGlobalScope, info), support::S_OK);
    ASSERT_EQ(t.tool->Run(), support::S_OK);
    std::uint8_t bytes[4] = {};
    // A value other than 0, so that the check below proves the refused read resets the count.
    std::uint32_t done = 7;
    EXPECT_EQ(t.memory->Read(info.address, 4, bytes, done), support::E_FAIL);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(t.memory->Write(info.address, 4, bytes, done), support::E_FAIL);
    EXPECT_EQ(done, 0u);
    // The refused transfers must not have stopped the program in order to get at its memory.
    EXPECT_TRUE(t.target->IsRunning());
    // Following the arrow needs the pointer's current value from target memory, which cannot be
    // read during the run.
    EXPECT_EQ(t.symbols->FindSymbol("g_ppoint->x", vimo::host::kGlobalScope, info),
              support::E_FAIL);

    ASSERT_EQ(t.tool->Halt(), support::S_OK);
    EXPECT_FALSE(t.target->IsRunning());
    EXPECT_EQ(t.Read("g_counter").size(), 4u);
}

TEST(GdbTarget, RegisteredItemsGetMemoryChangesAtAStop) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), true));
    vimo::host::SymbolInfo info;
    ASSERT_EQ(t.symbols->FindSymbol("g_counter", vimo::host::kGlobalScope, info), support::S_OK);
    // A sink of its own, registered with the memory's registry and not the debugger's, for the one
    // range named in items.
    auto watcher = std::make_shared<RecordingSink>();
    auto items = std::make_shared<common::MemoryItemsObject>(
        std::vector<vimo::host::MemoryItem>{{info.address, info.size}});
    ASSERT_EQ(t.memory->GetNotifyRegistry()->Register(watcher, items), support::S_OK);
    ASSERT_EQ(t.tool->Run(), support::S_OK);
    // Leaves the program time to change g_counter, so that the stop has a change to report.
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(t.tool->Halt(), support::S_OK);
    ASSERT_TRUE(t.Settle([&] { return watcher->MemoryChanges() == 1; }));
}

TEST(GdbTarget, RealTimeReadsCostOneRequestPerContiguousRegion) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), false));
    std::shared_ptr<vimo::host::IToolComponents> tools;
    ASSERT_EQ(t.target->DebuggerServices()->GetToolComponents(tools), support::S_OK);
    std::vector<std::shared_ptr<vimo::host::IToolComponent>> components;
    ASSERT_EQ(tools->EnumComponents(components), support::S_OK);
    // The counterpart of the all-stop test, where the list of components is empty.
    ASSERT_EQ(components.size(), 1u);
    std::shared_ptr<vimo::host::IComponentProvider> provider;
    ASSERT_EQ(components[0]->GetProvider(provider), support::S_OK);
    std::shared_ptr<vimo::host::IHostObject> object;
    ASSERT_EQ(provider->GetInterface(object), support::S_OK);
    auto realtime = std::dynamic_pointer_cast<vimo::host::IRealtimeMemory>(object);
    ASSERT_TRUE(realtime);
    std::uint32_t session = 0;
    ASSERT_EQ(realtime->OpenSession(session, 0), support::S_OK);

    // Eight elements of g_vector and eight of g_samples: two contiguous regions.
    vimo::host::SymbolInfo vector, samples;
    ASSERT_EQ(t.symbols->FindSymbol("g_vector", vimo::host::kGlobalScope, vector), support::S_OK);
    ASSERT_EQ(t.symbols->FindSymbol("g_samples", vimo::host::kGlobalScope, samples), support::S_OK);
    std::vector<std::uint32_t> addresses, sizes;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The g_vector addresses run downwards and alternate with rising g_samples addresses, so
        // neighbours in memory are not neighbours in the request. The first address is element 7,
        // at offset 4 * (7 - 0) = 28.
        addresses.push_back(vector.address + 4 * (7 - i));
        addresses.push_back(samples.address + 4 * i);
        sizes.insert(sizes.end(), {4, 4});
    }
    ASSERT_EQ(t.tool->Run(), support::S_OK);
    // Taken after Run, so that the packets which start the program are not counted as part of the
    // read.
    const std::uint64_t before = t.target->PacketsSent();
    auto completion = std::make_shared<Completion>();
    ASSERT_EQ(realtime->SubmitRead(session, addresses, sizes, completion), support::S_OK);
    ASSERT_TRUE(t.Settle([&] { return completion->Done(); }));
    // Sixteen items but two packets, one for each array.
    EXPECT_EQ(t.target->PacketsSent() - before, 2u);
    const auto blocks = completion->Blocks();
    ASSERT_EQ(blocks.size(), 16u);
    // Blocks keep the order of the request and not that of memory: the first is still element 7 of
    // g_vector, whose value 8 arrives lowest byte first.
    EXPECT_EQ(blocks[0].address, vector.address + 28);
    EXPECT_EQ(blocks[0].data, (std::vector<std::uint8_t>{8, 0, 0, 0}));
}

TEST(GdbTarget, AKilledServerEndsInADisconnectWithAReason) {
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(StartServer(), false));
    // SIGKILL cannot be caught, so the server ends without a chance to close the session in an
    // orderly way.
    ASSERT_EQ(::kill(t.server->pid(), SIGKILL), 0);
    // The next request finds the connection gone, or the reader sees it first.
    (void)t.ReadInt("g_counter");
    ASSERT_TRUE(t.Settle([&] { return !t.target->IsConnected(); }));
    // Waited for separately, because the event reaches the sink through the pump and may come
    // later than the change of state.
    ASSERT_TRUE(t.Settle([&] { return !t.sink->Events().empty(); }));
    EXPECT_EQ(t.sink->Events().back(), vimo::host::kEventTargetDisconnected);
    // rfind with position 0 matches at the very start or not at all, which makes it a prefix test;
    // the text of the reason is left open.
    EXPECT_EQ(t.target->StateText().rfind("disconnected: ", 0), 0u) << t.target->StateText();
    EXPECT_TRUE(t.Read("g_counter").empty());
}

TEST(GdbTarget, ClosingDetachesAndLeavesAnAttachedProgramRunning) {
    auto peer = peers::GdbServerPeer::StartAndAttach(kProgram);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    // Fetched before the peer is moved into Open, after which the local result no longer owns it.
    const pid_t program = peer.value()->program_pid();
    Target t;
    ASSERT_NO_FATAL_FAILURE(t.Open(std::move(peer).value(), false));
    EXPECT_GT(t.ReadInt("g_counter"), 0);
    // Destroying the target closes the connection, while t.server stays alive to be waited for.
    t.target.reset();
    EXPECT_TRUE(t.server->WaitForExit(5s).ok()) << "gdbserver --once ends with its client";
    EXPECT_TRUE(peers::ProcessExists(program));
}

TEST(GdbTarget, ABadProgramIsRefusedBeforeConnecting) {
    GdbTargetConfig config;
    config.target = "127.0.0.1:1";
    config.elfPath = std::string(VIMO_TEST_PROGRAMS) + "/globals_pie";
    auto opened = GdbTarget::Open(config, std::make_shared<support::SteadyClock>(),
                                  std::make_shared<host::EventPump>());
    // The code has to be BadProgram and not a connection error, which shows that the ELF is
    // examined before the address is tried.
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, GdbError::BadProgram);
}

}  // namespace
}  // namespace vimo::backends::gdb
