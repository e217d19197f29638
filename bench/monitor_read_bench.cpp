// Bulk reads through the ZEPH monitor: 64 KiB with MonitorRead from zeph-sim paced as a 115200
// baud line, with read limits of 256 and 4096 bytes, reading each answer as its bytes arrive
// (the link's timing) and after a fixed computed wait (the classic timing). line_fraction is the
// payload rate as a fraction of the line's 11520 bytes a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vimo/peers/zeph_sim_peer.h"
#include "vimo/remote/serial_link.h"

namespace {

namespace remote = vimo::remote;

constexpr std::uint32_t kBaud = 115200;
// The simulated data memory is 32 KiB: 64 KiB is read as two passes over it.
constexpr std::uint32_t kMemory = 0x8000;
constexpr std::uint32_t kBytes = 2 * kMemory;

void MonitorRead(benchmark::State& state) {
    const int readLimit = static_cast<int>(state.range(0));
    const auto timing = static_cast<remote::ResponseTiming>(state.range(1));
    auto sim = vimo::peers::ZephSimPeer::Start(
        {"--baud", std::to_string(kBaud), "--read-size", std::to_string(readLimit + 6)});
    if (!sim.ok()) {
        state.SkipWithError(sim.error().message.c_str());
        return;
    }
    remote::SerialLinkOptions options;
    options.timing = timing;
    remote::SerialLink link(remote::PortTable{}, options);
    if (const auto connected = link.ConnectDevice(sim.value()->device(), kBaud); !connected.ok()) {
        state.SkipWithError(connected.error().message.c_str());
        return;
    }
    std::vector<std::uint8_t> buffer(kMemory);
    for (auto _ : state) {
        for (std::uint32_t pass = 0; pass < kBytes / kMemory; ++pass) {
            std::uint32_t status = 0;
            if (!link.MonitorRead(0, buffer, status)) {
                state.SkipWithError(("read failed, status " + std::to_string(status)).c_str());
                return;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
    state.counters["line_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBytes / (kBaud / 10.0),
                           benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(MonitorRead)
    ->ArgNames({"read_limit", "fixed_wait"})
    ->ArgsProduct({{256, 4096},
                   {static_cast<int>(remote::ResponseTiming::kUntilComplete),
                    static_cast<int>(remote::ResponseTiming::kFixedWait)}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
