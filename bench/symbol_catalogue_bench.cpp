// How long a property page waits for its symbol tree: the catalogue is reloaded and the tree
// filled every time, on the demo program and on a large program of the simulated target.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/common/program_image.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/support/clock.h"
#include "vimo/target/symbol_catalogue.h"

namespace {

namespace sim = vimo::backends::sim;
namespace common = vimo::backends::common;
namespace tc = vimo::host::type_code;

// Discards each callback unrun, so no work posted by the simulator reaches a thread or adds to the
// measured time.
class DroppingDispatch final : public vimo::host::IEventDispatch {
  public:
    void PostToUi(std::function<void()>) override {}
    void PostToEventThread(std::function<void()>) override {}
};

// 1000 scalars, 40 arrays of 50 structures of four members, 10 int[16][16] matrices: about
// 14000 tree items in the demo device's 28 KiB of globals.
common::ProgramImage LargeProgram() {
    common::ImageBuilder b("large", 0x1000, 2);
    // The four fields take 4 + 2 + 2 + 2 = 10 bytes, which sets how many samples fit in the
    // globals.
    const common::StructDecl sample = common::StructBuilder("sample", false, 2)
                                          .Field("time", common::ScalarType(tc::kUnsignedLong, 4))
                                          .Field("value", common::ScalarType(tc::kInt, 2))
                                          .Field("min", common::ScalarType(tc::kInt, 2))
                                          .Field("max", common::ScalarType(tc::kInt, 2))
                                          .Build();
    b.AddStruct(sample);
    for (int i = 0; i < 1000; ++i) {
        b.Global("scalar_" + std::to_string(i), common::ScalarType(tc::kInt, 2));
    }
    // Counting the array, its elements and their members, each log gives 1 + 50 * (1 + 4) = 251
    // items, so these 40 make up most of the tree. They take 40 * 50 * 10 = 20000 bytes.
    for (int i = 0; i < 40; ++i) {
        b.Global("log_" + std::to_string(i), common::ArrayType(sample.Type(), {50}));
    }
    // Ten matrices of 256 two-byte values add 5120 bytes. With 2000 for the scalars and 20000 for
    // the logs that is 27120, close under the 28672 bytes of 28 KiB, so there is little room to
    // enlarge any group.
    for (int i = 0; i < 10; ++i) {
        b.Global("matrix_" + std::to_string(i),
                 common::ArrayType(common::ScalarType(tc::kInt, 2), {16, 16}));
    }
    return b.Build();
}

// Owns a simulator that is never run or polled here; the benchmarks only use its services. An
// empty program leaves the configuration's program unset, which selects the demo.
struct Rig {
    explicit Rig(std::optional<common::ProgramImage> program) {
        sim::SimulatorConfig config;
        config.program = std::move(program);
        simulator = std::make_unique<sim::Simulator>(std::move(config),
                                                     std::make_shared<vimo::support::ManualClock>(),
                                                     std::make_shared<DroppingDispatch>());
    }
    std::unique_ptr<sim::Simulator> simulator;
};

// Shared body of both tree benchmarks. The rig is declared first so that it outlives the catalogue
// built on its services. The tree stays outside the loop, so its count is still there for the
// counters afterwards.
void FillTree(benchmark::State& state, std::optional<common::ProgramImage> program) {
    Rig rig(std::move(program));
    vimo::target::SymbolCatalogue catalogue(rig.simulator->DebuggerServices(),
                                            rig.simulator->ProjectServices());
    vimo::target::SymbolTree tree;
    for (auto _ : state) {
        catalogue.FillSymbolTree(tree, vimo::target::SymbolTreeKind::Globals);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.counters["items"] = static_cast<double>(tree.Count());
    // The count is that of one fill, so this flag multiplies it by the iterations before dividing
    // by the time: 14000 items filled 100 times in 2 s give 700000 items/s.
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(tree.Count()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillSymbolTreeDemo(benchmark::State& state) {
    FillTree(state, std::nullopt);
}
BENCHMARK(BM_FillSymbolTreeDemo)->Unit(benchmark::kMillisecond);

void BM_FillSymbolTreeLarge(benchmark::State& state) {
    // The image is built as the argument, before the timed loop starts.
    FillTree(state, LargeProgram());
}
BENCHMARK(BM_FillSymbolTreeLarge)->Unit(benchmark::kMillisecond);

// One stored name checked again, as the pane does for every control before a transfer.
void BM_CheckStoredSymbol(benchmark::State& state) {
    Rig rig(std::nullopt);
    vimo::target::SymbolCatalogue catalogue(rig.simulator->DebuggerServices(),
                                            rig.simulator->ProjectServices());
    vimo::target::VariableBinding stored;
    // Resolved once, untimed, to give the loop a binding to compare against.
    catalogue.Resolve("axes[1].velocity", stored);
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalogue.CheckStoredSymbol("axes[1].velocity", stored));
    }
}
BENCHMARK(BM_CheckStoredSymbol)->Unit(benchmark::kMicrosecond);

}  // namespace
