// Reading target memory through a GDB remote server: the backend's IMemory::Read against gdb's
// own "dump binary memory" on the same gdbserver, and the requests a halted refresh and a
// real-time read cost per contiguous region.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    const std::uint64_t before = rig.target->PacketsSent();
    for (auto _ : state) {
        std::uint32_t done = 0;
        if (vimo::support::Failed(rig.memory->Read(address, kMiB, buffer.data(), done))) {
            state.SkipWithError("the read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
    state.counters["packets_per_MiB"] = static_cast<double>(rig.target->PacketsSent() - before) /
                                        static_cast<double>(state.iterations());
}
BENCHMARK(ImemoryRead1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One request's round trip: a word of the program's code, which the stop cache never holds.
void RoundTrip(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("gdbserver or the target did not start");
        return;
    }
    const std::uint32_t address = rig.Address("main");
    for (auto _ : state) {
        std::uint8_t bytes[4];
        std::uint32_t done = 0;
        if (vimo::support::Failed(rig.memory->Read(address, 4, bytes, done))) {
            state.SkipWithError("the read failed");
            return;
        }
    }
}
BENCHMARK(RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Seconds gdb takes to connect to a fresh gdbserver and dump all of g_block dumps times.
double GdbDumpSeconds(int dumps) {
    auto peer = vimo::peers::GdbServerPeer::Start(kProgram);
    if (!peer.ok()) {
        return -1;
    }
    const std::string file = "/tmp/vimo-bench-dump-" + std::to_string(::getpid());
    const std::string dump =
        "dump binary memory " + file + " &g_block ((char*)&g_block)+" + std::to_string(kMiB);
    std::vector<std::string> args{"gdb", "-nx", "-batch", "-ex",
                                  "target remote " + peer.value()->address()};
    for (int i = 0; i < dumps; ++i) {
        args.insert(args.end(), {"-ex", dump});
    }
    args.insert(args.end(), {"-ex", "detach", kProgram});
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp("gdb", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::remove(file.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// gdb's rate with its start-up removed: the time of nine dumps of 1 MiB less that of one, each
// the best of the iterations, since a start-up that took longer once says nothing of the rate.
void GdbDumpBinary(benchmark::State& state) {
    double small = 1e9, large = 1e9;
    for (auto _ : state) {
        const double s = GdbDumpSeconds(1);
        const double l = GdbDumpSeconds(9);
        if (s < 0 || l < 0) {
            state.SkipWithError("gdb or gdbserver failed");
            return;
        }
        small = std::min(small, s);
        large = std::min(large, l);
    }
    state.counters["bytes_per_second"] = large > small ? 8.0 * kMiB / (large - small) : 0;
}
BENCHMARK(GdbDumpBinary)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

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
