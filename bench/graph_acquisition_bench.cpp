// Graph acquisition from the simulated target as the Refresh button does it: the view pane's four
// standard array graphs of 8000 16-bit elements each, read over the host memory of the headless
// host while the target is halted, and drawn into charts that only count what they are told.
// Counts the data memory's Read calls per refresh: one request per contiguous graph is the goal.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_codes.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/graphs/graph_settings.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory.h"
#include "vimo/host/project_services.h"
#include "vimo/support/clock.h"

namespace {

namespace vh = vimo::host;
namespace graphs = vimo::graphs;
namespace sim = vimo::backends::sim;
using vimo::support::HResult;

constexpr std::uint32_t kElements = 8000;
constexpr std::uint32_t kElementBytes = 2;
constexpr std::uint32_t kGraphBytes = kElements * kElementBytes;
// The graphs overlap inside the demo device's RAM (0x0800..0x7FFF): graph n starts kStride bytes
// after graph n - 1, and the last one ends before the end of the data memory.
constexpr std::uint32_t kFirstAddress = 0x0800;
constexpr std::uint32_t kStride = 0x1200;
constexpr std::uint32_t kCoveredEnd = kFirstAddress + 3 * kStride + kGraphBytes;
static_assert(kCoveredEnd <= 0x8000);

// The data memory as the pane sees it, counting the reads it is asked for. Called on the
// benchmark's thread only.
class CountingMemory final : public vh::IMemory {
  public:
    explicit CountingMemory(std::shared_ptr<vh::IMemory> inner) : inner_(std::move(inner)) {}

    HResult Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                 std::uint32_t& done) override {
        ++reads;
        return inner_->Read(address, count, buffer, done);
    }
    HResult Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                  std::uint32_t& done) override {
        return inner_->Write(address, count, buffer, done);
    }
    HResult GetStart(std::uint32_t& start) override { return inner_->GetStart(start); }
    HResult GetSize(std::uint32_t& size) override { return inner_->GetSize(size); }
    HResult GetByteProperty(std::uint32_t& property) override {
        return inner_->GetByteProperty(property);
    }
    std::shared_ptr<vh::IAddressTranslator> GetAddressTranslator() override {
        return inner_->GetAddressTranslator();
    }
    std::shared_ptr<vh::INotifyRegistry> GetNotifyRegistry() override {
        return inner_->GetNotifyRegistry();
    }

    std::uint64_t reads = 0;

  private:
    std::shared_ptr<vh::IMemory> inner_;
};

// The host's project services with the data memory behind the counting wrapper.
class CountingProject final : public vh::IProjectServices {
  public:
    CountingProject(std::shared_ptr<vh::IProjectServices> inner,
                    std::shared_ptr<CountingMemory> data)
        : inner_(std::move(inner)), data_(std::move(data)) {}

    HResult GetMemory(std::uint32_t spaceCode, std::shared_ptr<vh::IMemory>& memory) override {
        if (spaceCode == vh::kDataMemorySpace) {
            memory = data_;
            return vimo::support::S_OK;
        }
        return inner_->GetMemory(spaceCode, memory);
    }

  private:
    std::shared_ptr<vh::IProjectServices> inner_;
    std::shared_ptr<CountingMemory> data_;
};

// The headless host's site, but for the project services.
class CountingSite final : public vh::IHostSite {
  public:
    CountingSite(std::shared_ptr<vh::IHostSite> inner,
                 std::shared_ptr<vh::IProjectServices> project)
        : inner_(std::move(inner)), project_(std::move(project)) {}

    std::shared_ptr<vh::IDebuggerServices> GetDebuggerServices() override {
        return inner_->GetDebuggerServices();
    }
    std::shared_ptr<vh::IProjectServices> GetProjectServices() override { return project_; }
    std::shared_ptr<vh::IEventSink> GetEventSink() override { return inner_->GetEventSink(); }
    std::shared_ptr<vh::IMenuHost> GetMenuHost() override { return inner_->GetMenuHost(); }
    std::shared_ptr<vh::IErrorReport> GetErrorReport() override { return inner_->GetErrorReport(); }
    std::shared_ptr<vh::IMemoryItemListFactory> GetMemoryItemListFactory() override {
        return inner_->GetMemoryItemListFactory();
    }

  private:
    std::shared_ptr<vh::IHostSite> inner_;
    std::shared_ptr<vh::IProjectServices> project_;
};

// The pane's own sink for its watch items: the target is halted, so nothing is reported.
class QuietSink final : public vh::IEventSink {
  public:
    HResult OnEvent(std::shared_ptr<vh::IHostObject>, std::uint32_t,
                    std::shared_ptr<vh::IHostObject>) override {
        return vimo::support::S_OK;
    }
};

// Charts that draw nothing: they count the series and values they are shown, and keep the last
// series of each chart only while asked to (for the check outside the timed loop).
class CountingCharts final : public graphs::ChartPort {
  public:
    void ShowTitles(std::int32_t, const graphs::ChartTitles&) override {}
    void ShowMenuState(std::int32_t, const graphs::ChartMenuState&) override {}
    void ShowYAxis(std::int32_t, const graphs::ChartYAxis&) override {}
    void ShowLook(std::int32_t, const graphs::ChartLook&) override {}
    void ShowSeries(std::int32_t chartId, const graphs::ChartSeries& series) override {
        ++shown;
        for (const graphs::ChartSubset& subset : series.subsets) {
            values += subset.values.size();
        }
        if (keep && !series.subsets.empty()) {
            last[Slot(chartId)] = series.subsets.front().values;
        }
    }
    void StartStreaming(std::int32_t, const graphs::ChartStreaming&) override {}
    void AppendValues(std::int32_t, std::span<const double>) override {}
    void Clear(std::int32_t) override {}

    static std::size_t Slot(std::int32_t chartId) {
        return static_cast<std::size_t>(chartId -
                                        static_cast<std::int32_t>(graphs::kFirstChartId)) %
               graphs::kGraphCount;
    }

    std::uint64_t shown = 0;
    std::uint64_t values = 0;
    bool keep = false;
    std::array<std::vector<double>, graphs::kGraphCount> last;
};

// The halted demo program behind the headless host, its RAM filled with a pattern so that a
// graph that was not read cannot pass for one that was, and the view pane with four standard
// graphs at absolute addresses.
struct AcquisitionRig {
    AcquisitionRig() : simulator({}, clock, session.Dispatch()) {
        session.AttachDebugger(simulator.DebuggerServices(), simulator.ProjectServices());
        std::shared_ptr<vh::IMemory> data;
        (void)session.ProjectServices()->GetMemory(vh::kDataMemorySpace, data);  // checked below
        memory = std::make_shared<CountingMemory>(data);
        site = std::make_shared<CountingSite>(
            session.Site(), std::make_shared<CountingProject>(session.ProjectServices(), memory));
        graphs::DataViewPaneContext context;
        context.site = site;
        context.sink = std::make_shared<QuietSink>();
        context.charts = &charts;
        pane = std::make_unique<graphs::DataViewPane>(std::move(context));
        ready = data != nullptr && FillPattern() && Configure();
    }

    bool FillPattern() {
        std::vector<std::uint8_t> bytes(kCoveredEnd - kFirstAddress);
        for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
            const auto value = static_cast<std::uint16_t>(k * 37 - 20000);
            bytes[2 * k] = static_cast<std::uint8_t>(value);
            bytes[2 * k + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        return simulator.PokeData(kFirstAddress, bytes).ok();
    }

    // The four graphs as a loaded panel has them: absolute addresses, bindings rebuilt.
    bool Configure() {
        const graphs::GraphHost host{nullptr, site->GetDebuggerServices().get(),
                                     site->GetProjectServices().get()};
        std::vector<graphs::GraphSettings> copies;
        for (std::uint32_t number = 1; number <= graphs::kGraphCount; ++number) {
            graphs::GraphSettings s = graphs::GraphSettings::Defaults(number);
            s.enabled = 1;
            s.standardConfigured = 1;
            s.addressMode = graphs::kAddressAbsolute;
            s.absoluteAddress = AddressOf(number);
            s.dataSize = graphs::data_size::kBits16;
            s.dataRange = graphs::data_range::kSigned;
            s.sampleCount = kElements;
            s.lastIndex = kElements - 1;
            graphs::RebuildBindings(host, s);
            copies.push_back(std::move(s));
        }
        pane->ApplyGraphSheet(copies);
        return pane->CountConfiguredGraphs() == static_cast<int>(graphs::kGraphCount);
    }

    static std::uint32_t AddressOf(std::uint32_t number) {
        return kFirstAddress + (number - 1) * kStride;
    }

    // The signed 16-bit elements of graph number as the target's memory holds them.
    std::vector<double> Memory(std::uint32_t number) const {
        const std::vector<std::uint8_t> bytes = simulator.PeekData(AddressOf(number), kGraphBytes);
        std::vector<double> values;
        for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
            values.push_back(static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
        }
        return values;
    }

    // One refresh outside the timed loop: every graph's data, and what its chart was shown,
    // must be the memory's. An empty text when they are.
    std::string Check() {
        charts.keep = true;
        const int drawn =
            pane->RefreshAllGraphs(graphs::AcquisitionPath::HostMemory, graphs::kEveryChart);
        charts.keep = false;
        if (drawn != static_cast<int>(graphs::kGraphCount)) {
            return "drawn " + std::to_string(drawn) + " graphs, not 4";
        }
        for (std::uint32_t number = 1; number <= graphs::kGraphCount; ++number) {
            const std::vector<double> expected = Memory(number);
            const graphs::GraphControl graph = pane->GraphView(number);
            if (!graph.plot.dataValid || graphs::DecodeSamples(graph) != expected) {
                return "graph " + std::to_string(number) + " does not hold the memory's values";
            }
            if (charts.last[number - 1] != expected) {
                return "chart " + std::to_string(number) + " was not shown the memory's values";
            }
        }
        return {};
    }

    vimo::backends::host::HostSession session;
    std::shared_ptr<vimo::support::ManualClock> clock =
        std::make_shared<vimo::support::ManualClock>();
    sim::Simulator simulator;
    std::shared_ptr<CountingMemory> memory;
    std::shared_ptr<CountingSite> site;
    CountingCharts charts;
    std::unique_ptr<graphs::DataViewPane> pane;
    bool ready = false;
};

// Sets up the rig and checks it; false (with the benchmark skipped) when it is not usable.
bool Prepare(benchmark::State& state, AcquisitionRig& rig) {
    if (!rig.ready) {
        state.SkipWithError("the four graphs could not be configured");
        return false;
    }
    if (const std::string failure = rig.Check(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return false;
    }
    return true;
}

void Report(benchmark::State& state, const AcquisitionRig& rig, std::uint64_t readsBefore,
            std::uint64_t shownBefore) {
    const auto iterations = static_cast<std::int64_t>(state.iterations());
    const std::int64_t elements = iterations * graphs::kGraphCount * kElements;
    state.SetItemsProcessed(elements);
    state.SetBytesProcessed(elements * kElementBytes);
    const double passes = iterations > 0 ? static_cast<double>(iterations) : 1.0;
    state.counters["reads/pass"] = static_cast<double>(rig.memory->reads - readsBefore) / passes;
    state.counters["charts/pass"] = static_cast<double>(rig.charts.shown - shownBefore) / passes;
}

// RefreshAllGraphs(HostMemory, every chart): what Halt and the Refresh button do.
void BM_RefreshFourGraphsOfHostMemory(benchmark::State& state) {
    AcquisitionRig rig;
    if (!Prepare(state, rig)) {
        return;
    }
    const std::uint64_t readsBefore = rig.memory->reads;
    const std::uint64_t shownBefore = rig.charts.shown;
    for (auto _ : state) {
        const int drawn =
            rig.pane->RefreshAllGraphs(graphs::AcquisitionPath::HostMemory, graphs::kEveryChart);
        if (drawn != static_cast<int>(graphs::kGraphCount)) {
            state.SkipWithError("a graph was not drawn");
            break;
        }
    }
    Report(state, rig, readsBefore, shownBefore);
}
BENCHMARK(BM_RefreshFourGraphsOfHostMemory);

// The acquisition alone (AcquireAllGraphs), without drawing, to tell reading from drawing.
void BM_AcquireFourGraphsOfHostMemory(benchmark::State& state) {
    AcquisitionRig rig;
    if (!Prepare(state, rig)) {
        return;
    }
    const std::uint64_t readsBefore = rig.memory->reads;
    const std::uint64_t shownBefore = rig.charts.shown;
    for (auto _ : state) {
        if (rig.pane->AcquireAllGraphs(graphs::AcquisitionPath::HostMemory) !=
            static_cast<int>(graphs::kGraphCount)) {
            state.SkipWithError("a graph was not read");
            break;
        }
    }
    Report(state, rig, readsBefore, shownBefore);
}
BENCHMARK(BM_AcquireFourGraphsOfHostMemory);

}  // namespace
