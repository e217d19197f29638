// The memory path of the simulated target as the tool uses it: reads through IMemory while the
// program runs (paced in real time on its own thread), and data-capture events through the
// headless host's event thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/memory.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_components.h"

namespace {

namespace vh = vimo::host;
namespace sim = vimo::backends::sim;

// A running demo program, paced by the wall clock in 1 ms passes.
struct RunningTarget {
    // Brings the target up in the order the calls depend on: the session gets the simulator's
    // services first, and only then is it asked for the memory and the debug tool. Run comes last,
    // so the reads of a benchmark meet a program that is already executing.
    RunningTarget()
        : sim({}, clock, session.Dispatch()), pacer(sim, clock, std::chrono::milliseconds(1)) {
        session.AttachDebugger(sim.DebuggerServices(), sim.ProjectServices());
        session.ProjectServices()->GetMemory(vh::kDataMemorySpace, memory);
        std::shared_ptr<vh::IDebugTool> tool;
        session.DebuggerServices()->GetDebugTool(tool);
        tool->Run();
    }

    // Members are built in this order and destroyed in reverse. The simulator's initializer uses
    // session and clock, and the pacer's uses sim and clock, so moving sim or pacer up would hand
    // them objects that are not constructed yet. It also ends the pacer before the simulator it
    // drives.
    vimo::backends::host::HostSession session;
    std::shared_ptr<vimo::support::SteadyClock> clock =
        std::make_shared<vimo::support::SteadyClock>();
    sim::Simulator sim;
    sim::RealTimePacer pacer;
    std::shared_ptr<vh::IMemory> memory;
};

void BM_ReadBlock16KiBWhileRunning(benchmark::State& state) {
    RunningTarget target;
    std::vector<std::uint8_t> buffer(16 * 1024);
    std::uint32_t done = 0;
    for (auto _ : state) {
        // A short read counts as a failure too, because the byte rate below assumes a full 16 KiB
        // for each iteration.
        if (target.memory->Read(0x1000, 16 * 1024, buffer.data(), done) != vimo::support::S_OK ||
            done != buffer.size()) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16 * 1024);
    // Ticks since the target was built, not only those inside the timed loop. A value above zero
    // shows that the program advanced during the run.
    state.counters["passes"] = static_cast<double>(target.sim.Ticks());
}
// Rates are taken from wall time: time the reading thread spends blocked would not show in its CPU
// time.
BENCHMARK(BM_ReadBlock16KiBWhileRunning)->UseRealTime();

// The symbol is looked up once before the loop, so an iteration times the two-byte read alone.
void BM_Read2ByteVariableWhileRunning(benchmark::State& state) {
    RunningTarget target;
    std::shared_ptr<vh::ISymbolServices> symbols;
    target.session.DebuggerServices()->GetSymbolServices(symbols);
    vh::SymbolInfo output;
    symbols->FindSymbol("output", vh::kGlobalScope, output);
    std::uint8_t bytes[2];
    std::uint32_t done = 0;
    for (auto _ : state) {
        if (target.memory->Read(output.address, 2, bytes, done) != vimo::support::S_OK) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
    // One item is one read, so items per second is the number of variable reads per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Read2ByteVariableWhileRunning)->UseRealTime();

// Counts what arrives, as the tool's receiver would before queueing it.
class CountingReceiver final : public vh::ITriggerReceiver {
  public:
    explicit CountingReceiver(std::uint8_t channels) : channels_(channels) {}
    // Asks for channels 0 to channels_ - 1 and adds up their value counts. count starts at zero
    // for each channel, so a call that leaves it untouched adds nothing. Relaxed order is enough
    // for independent tallies.
    void OnTrigger(std::shared_ptr<vh::ITriggerData> data) override {
        events.fetch_add(1, std::memory_order_relaxed);
        for (std::uint8_t channel = 0; channel < channels_; ++channel) {
            const std::uint8_t* values = nullptr;
            std::uint32_t size = 0, count = 0;
            data->GetChannelValues(channel, values, size, count);
            // The local pointer named values hides the member, so this-> is required.
            this->values.fetch_add(count, std::memory_order_relaxed);
        }
    }
    std::atomic<std::uint64_t> events{0};
    std::atomic<std::uint64_t> values{0};

  private:
    std::uint8_t channels_;
};

// One trigger event per simulated millisecond, four channels, delivered on the event thread.
void BM_DataCaptureEvents(benchmark::State& state) {
    // Must equal the number of capture entries set below, since the loss check expects this many
    // values per tick.
    constexpr std::uint8_t kChannels = 4;
    vimo::backends::host::HostSession session;
    auto clock = std::make_shared<vimo::support::ManualClock>();
    sim::SimulatorConfig config;
    config.debugTool = sim::DebugToolKind::Probe;
    config.captureEventTicks = 1;
    sim::Simulator target(config, clock, session.Dispatch());
    session.AttachDebugger(target.DebuggerServices(), target.ProjectServices());
    const sim::SimStatus entries = target.SetCaptureEntries(
        {{"wave_out", 0}, {"output", 1}, {"uptime_ms", 2}, {"temperature", 3}});
    if (!entries.ok()) {
        state.SkipWithError(entries.error().message.c_str());
        return;
    }
    std::shared_ptr<vh::IToolComponents> components;
    session.DebuggerServices()->GetToolComponents(components);
    auto receiver = std::make_shared<CountingReceiver>(kChannels);
    std::uint32_t cookie = 0;
    // Registration fills in the cookie that EnableReceiver needs, and both happen before Run so
    // that the receiver is in place when the program starts.
    components->RegisterReceiver("Debug Trigger Receiver", vh::kTriggerReceiverFlags, receiver,
                                 cookie);
    components->EnableReceiver(cookie, vh::kReceiverEnable);
    std::shared_ptr<vh::IDebugTool> tool;
    session.DebuggerServices()->GetDebugTool(tool);
    tool->Run();
    session.Events().Settle();

    // Baseline that keeps ticks from before the loop out of the expected count.
    const std::uint64_t ticksBefore = target.Ticks();
    // An iteration is 100 simulated ms, delivered to the receiver before the next one starts.
    for (auto _ : state) {
        for (int ms = 0; ms < 100; ++ms) {
            clock->Advance(std::chrono::milliseconds(1));
            target.Poll();
        }
        // Waiting inside the timed loop charges delivery to the iteration and keeps events from
        // piling up across iterations.
        session.Events().WaitEventThreadIdle();
    }
    const std::uint64_t ticks = target.Ticks() - ticksBefore;
    // With 1000 ticks this expects exactly 1000 events and 4000 values; a surplus fails the run as
    // well as a shortfall.
    if (receiver->events.load() != ticks || receiver->values.load() != ticks * kChannels) {
        state.SkipWithError("capture events were lost");
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(receiver->events.load()),
                                                    benchmark::Counter::kIsRate);
    state.counters["values/s"] = benchmark::Counter(static_cast<double>(receiver->values.load()),
                                                    benchmark::Counter::kIsRate);
    // Counted in values, so one missing event of four channels shows as 4.
    state.counters["lost"] = static_cast<double>(ticks * kChannels - receiver->values.load());
}
BENCHMARK(BM_DataCaptureEvents)->UseRealTime();

}  // namespace
