// Reading target memory through a GDB remote server: the backend's IMemory::Read against gdb's
// own "dump binary memory" on the same gdbserver, and the requests a halted refresh and a
// real-time read cost per contiguous region.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/backends/host/event_pump.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/memory.h"
#include "vimo/host/symbol_services.h"
#include "vimo/peers/gdb_server_peer.h"

namespace {

namespace gdb = vimo::backends::gdb;
const std::string kProgram = VIMO_BENCH_PROGRAM;
constexpr std::uint32_t kMiB = 1u << 20;

struct Rig {
    std::unique_ptr<vimo::peers::GdbServerPeer> server;
    std::shared_ptr<vimo::backends::host::EventPump> pump =
        std::make_shared<vimo::backends::host::EventPump>();
    std::unique_ptr<gdb::GdbTarget> target;
    std::shared_ptr<vimo::host::IMemory> memory;
    std::shared_ptr<vimo::host::ISymbolServices> symbols;

    bool Open() {
        auto peer = vimo::peers::GdbServerPeer::Start(kProgram);
        if (!peer.ok()) {
            return false;
        }
        server = std::move(peer).value();
        gdb::GdbTargetConfig config;
        config.target = server->address();
        config.elfPath = kProgram;
        auto opened =
            gdb::GdbTarget::Open(config, std::make_shared<vimo::support::SteadyClock>(), pump);
        if (!opened.ok()) {
            return false;
        }
        target = std::move(opened).value();
        return vimo::support::Succeeded(
                   target->ProjectServices()->GetMemory(vimo::host::kDataMemorySpace, memory)) &&
               vimo::support::Succeeded(target->DebuggerServices()->GetSymbolServices(symbols));
    }
    std::uint32_t Address(const std::string& name) {
        vimo::host::SymbolInfo info;
        (void)symbols->FindSymbol(name, vimo::host::kGlobalScope, info);
        return info.address;
    }
};

void ImemoryRead1MiB(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("gdbserver or the target did not start");
        return;
    }
    const std::uint32_t address = rig.Address("g_block");
    std::vector<std::uint8_t> buffer(kMiB);
    for (auto _ : state) {
        std::uint32_t done = 0;
        if (vimo::support::Failed(rig.memory->Read(address, kMiB, buffer.data(), done))) {
            state.SkipWithError("the read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}
BENCHMARK(ImemoryRead1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds gdb takes to connect and dump size bytes of g_block from a fresh gdbserver.
double GdbDumpSeconds(std::uint32_t size) {
    auto peer = vimo::peers::GdbServerPeer::Start(kProgram);
    if (!peer.ok()) {
        return -1;
    }
    const std::string dump = "/tmp/vimo-bench-dump-" + std::to_string(::getpid());
    const std::string range =
        "dump binary memory " + dump + " &g_block ((char*)&g_block)+" + std::to_string(size);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("gdb", "gdb", "-nx", "-batch", "-ex",
                 ("target remote " + peer.value()->address()).c_str(), "-ex", range.c_str(), "-ex",
                 "detach", kProgram.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::remove(dump.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// gdb's rate with its start-up removed: the time of a 1 MiB dump less that of a 64 KiB one.
void GdbDumpBinary(benchmark::State& state) {
    double bytesPerSecond = 0;
    for (auto _ : state) {
        const double small = GdbDumpSeconds(kMiB / 16);
        const double large = GdbDumpSeconds(kMiB);
        if (small < 0 || large < 0 || large <= small) {
            state.SkipWithError("gdb or gdbserver failed");
            return;
        }
        bytesPerSecond = (kMiB - kMiB / 16) / (large - small);
    }
    state.counters["bytes_per_second"] = bytesPerSecond;
}
BENCHMARK(GdbDumpBinary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A halted control pane reads its variables one at a time: sixteen words in four groups.
void HaltedRefreshPacketsPerRegion(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("gdbserver or the target did not start");
        return;
    }
    std::vector<std::uint32_t> addresses;
    for (const char* group : {"g_group_a", "g_group_b", "g_group_c", "g_group_d"}) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            addresses.push_back(rig.Address(group) + 4 * i);
        }
    }
    auto tool = std::shared_ptr<vimo::host::IDebugTool>();
    (void)rig.target->DebuggerServices()->GetDebugTool(tool);
    double perRegion = 0;
    for (auto _ : state) {
        // A run and a halt drop what the last stop cached.
        state.PauseTiming();
        (void)tool->Run();
        (void)tool->Halt();
        rig.pump->Settle();
        state.ResumeTiming();
        const std::uint64_t before = rig.target->PacketsSent();
        for (std::uint32_t address : addresses) {
            std::uint8_t bytes[4];
            std::uint32_t done = 0;
            (void)rig.memory->Read(address, 4, bytes, done);
        }
        perRegion = static_cast<double>(rig.target->PacketsSent() - before) / 4.0;
    }
    state.counters["packets_per_region"] = perRegion;
}
BENCHMARK(HaltedRefreshPacketsPerRegion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
