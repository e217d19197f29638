// The "Live" view on the simulated target as the desktop program runs it: the demo program paced
// in real time on its own thread (polled every 10 ms, as in vimo), the plug-in object with the
// program's control pane and two bound sliders, the tool's timers on the wall clock. Counts the
// live reads applied to the control pane per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/standard_panes.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/support/clock.h"
#include "vimo/support/message_service.h"
#include "vimo/support/stepped_scheduler.h"

namespace {

namespace core = vimo::core;
namespace sim = vimo::backends::sim;

// No window: every message is answered as not shown.
class QuietMessages final : public vimo::support::MessageService {
  protected:
    bool IsOwnerVisible() override { return false; }
    vimo::support::MessageAnswer Present(const std::string&, const std::string&,
                                         vimo::support::MessageStyle) override {
        return 0;
    }
};

// The program's control pane, counting the blocks the real-time worker hands it.
class CountingControlPane final : public core::ControlPaneAdapter {
  public:
    using ControlPaneAdapter::ControlPaneAdapter;
    void ApplyRealtimeBlocks(std::span<const vimo::host::RealtimeBlock> blocks) override {
        ControlPaneAdapter::ApplyRealtimeBlocks(blocks);
        applied.fetch_add(1);
    }
    std::atomic<long> applied{0};
};

class CountingFactory final : public core::PaneFactory {
  public:
    std::shared_ptr<core::ControlPaneOperations> CreateControlPane(
        const core::PaneContext& context) override {
        control = std::make_shared<CountingControlPane>(context);
        return control;
    }
    std::shared_ptr<core::InputPaneOperations> CreateInputPane(const core::PaneContext&) override {
        return nullptr;
    }
    std::shared_ptr<core::ViewPaneOperations> CreateViewPane(const core::PaneContext&) override {
        return nullptr;
    }
    std::shared_ptr<CountingControlPane> control;
};

struct LiveSession {
    LiveSession() : simulator({}, clock, session.Dispatch()), pacer(simulator, clock) {
        session.AttachDebugger(simulator.DebuggerServices(), simulator.ProjectServices());
        core::ToolServices services;
        services.messages = &messages;
        services.scheduler = &scheduler;
        services.panes = panes;
        tool = core::CQUORIXUI::Create(services);
        session.LoadTool(tool);
        for (const char* name : {"measured", "setpoint"}) {
            Bind(name);
        }
        tool->SetLiveView(true);
        tool->OnCommand(core::kButtonRunHalt);
    }
    ~LiveSession() { session.UnloadTool(true); }

    void Bind(const std::string& symbol) {
        vimo::controls::ControlPane& pane = panes->control->Pane();
        const std::uint32_t n = symbol == "measured" ? 1 : 2;
        pane.EnableCheckClicked(vimo::controls::ColumnKind::Slider, n, true);
        for (vimo::controls::SliderSettings copy : pane.SliderSheetCopies()) {
            if (copy.number == n) {
                copy.configured = 1;
                copy.lowerLimit = copy.minValue = -1000;
                copy.upperLimit = copy.maxValue = 1000;
                panes->control->Catalogue().Resolve(symbol, copy.binding);
                copy.symbolName = symbol;
                copy.variableAddress = copy.binding.startAddress;
                pane.ApplySliderSheet({copy});
            }
        }
    }

    // The user-interface thread's loop: host work, the worker's hand-backs and the tool's
    // timers, the timers' clock following the wall clock.
    void RunFor(std::chrono::milliseconds span) {
        using Steady = std::chrono::steady_clock;
        const auto end = Steady::now() + span;
        while (Steady::now() < end) {
            session.Events().PumpUi();
            const auto now = Steady::now();
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
            if (due.count() > 0) {
                scheduler.Advance(due);
                last += due;
            }
            scheduler.RunPosted();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    vimo::backends::host::HostSession session;
    std::shared_ptr<vimo::support::SteadyClock> clock =
        std::make_shared<vimo::support::SteadyClock>();
    sim::Simulator simulator;
    sim::RealTimePacer pacer;
    QuietMessages messages;
    vimo::support::SteppedScheduler scheduler;
    std::shared_ptr<CountingFactory> panes = std::make_shared<CountingFactory>();
    std::shared_ptr<core::CQUORIXUI> tool;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

void BM_LiveUpdatesPerSecondOnTheSimulator(benchmark::State& state) {
    LiveSession live;
    if (!live.tool->RealtimeAvailable()) {
        state.SkipWithError("no real-time memory");
        return;
    }
    const long before = live.panes->control->applied.load();
    for (auto _ : state) {
        live.RunFor(std::chrono::milliseconds(500));
    }
    const long applied = live.panes->control->applied.load() - before;
    state.counters["updates"] =
        benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    state.counters["measured_shown"] =
        static_cast<double>(std::stoi(live.panes->control->Pane().SliderView(1).valueText));
}
BENCHMARK(BM_LiveUpdatesPerSecondOnTheSimulator)->UseRealTime()->Iterations(4);

}  // namespace
