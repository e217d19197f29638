// The streaming graphs on the simulated demo program: data capture on the probe through the
// pane's receiver, queue and consumer; simulator and runtime-watch updates through the watch
// items; the capture warnings at the halt.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "view_pane_fixture.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/debug_tool.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

using testing::ViewPaneRig;

constexpr std::int32_t kChart1 = 10000;
constexpr std::int32_t kChart2 = 10001;

backends::sim::SimulatorConfig OnTheProbe() {
    backends::sim::SimulatorConfig config;
    config.debugTool = backends::sim::DebugToolKind::Probe;
    return config;
}

std::shared_ptr<host::IDebugTool> ToolOf(ViewPaneRig& f) {
    std::shared_ptr<host::IDebugTool> tool;
    EXPECT_TRUE(support::Succeeded(f.simulator.DebuggerServices()->GetDebugTool(tool)));
    return tool;
}

// Lets ms of the target's time pass in 10 ms steps, delivering the events of each step.
void RunSteps(ViewPaneRig& f, int ms) {
    for (int done = 0; done < ms; done += 10) {
        f.clock->Advance(std::chrono::milliseconds(10));
        f.simulator.Poll();
        f.dispatch->RunAll();
    }
}

std::vector<std::string> Texts(const fakes::ScriptedMessageService& messages) {
    std::vector<std::string> texts;
    for (const auto& message : messages.Messages()) {
        texts.push_back(message.text);
    }
    return texts;
}

std::vector<double> Streamed(ViewPaneRig& f, std::uint32_t number) {
    const PlotData plot = f.pane->GraphView(number).plot;
    return {plot.streamed.begin(), plot.streamed.end()};
}

// Memory-change events of the pane's watch items, handed to the pane as the plug-in object does.
class UpdatesToPane final : public host::IEventSink {
  public:
    enum class Kind { Simulator, RuntimeWatch };
    explicit UpdatesToPane(Kind kind) : kind_(kind) {}
    void SetPane(DataViewPane* pane) { pane_ = pane; }

    support::HResult OnEvent(std::shared_ptr<host::IHostObject>, std::uint32_t code,
                             std::shared_ptr<host::IHostObject> data) override {
        const auto change = host::QueryInterface<host::IMemoryChangeEvent>(data);
        std::shared_ptr<host::IMemoryItems> items;
        if (pane_ == nullptr || code != host::kEventData || change == nullptr ||
            support::Failed(change->GetItems(items))) {
            return support::S_OK;
        }
        if (kind_ == Kind::Simulator) {
            pane_->OnSimulatorUpdate(items);
        } else {
            pane_->OnWatchUpdate(items);
        }
        return support::S_OK;
    }

  private:
    Kind kind_;
    DataViewPane* pane_ = nullptr;
};

// The probe samples wave_out every millisecond; the demo writes the same values into its
// sample ring, so the ring's first elements are what the capture must have plotted.
TEST(DataViewPaneCapture, EverySampleOfTheChannelIsPlottedInOrder) {
    ViewPaneRig f(OnTheProbe());
    ASSERT_TRUE(f.simulator.SetCaptureEntries({{"wave_out", 1}}).ok());
    const auto paneClock = std::make_shared<support::ManualClock>();
    f.pane = f.MakePane(nullptr, nullptr, paneClock);
    f.pane->ApplyGraphSheet({f.Streaming(1, "wave_out", StreamingKind::DataCapture),
                             f.Streaming(2, "adc_raw", StreamingKind::DataCapture)});

    f.pane->StartCapture();
    EXPECT_EQ(f.pane->GraphView(1).settings.captureChannel, 1);
    EXPECT_EQ(f.pane->GraphView(2).settings.captureChannel, kNoCaptureChannel)
        << "no capture entry at its address";
    ASSERT_TRUE(support::Succeeded(ToolOf(f)->Run()));
    RunSteps(f, 60);

    // The consumer delivers while the target runs, one cycle of its clock later.
    paneClock->Advance(kConsumerCycle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (f.charts.Of(kChart1).appended.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(f.charts.Of(kChart1).appended.empty()) << "nothing delivered before the halt";

    RunSteps(f, 40);
    ASSERT_TRUE(support::Succeeded(ToolOf(f)->Halt()));
    f.dispatch->RunAll();
    f.pane->StopCapture(false);

    const std::vector<double> expected = f.Memory("samples", 100);
    EXPECT_EQ(Streamed(f, 1), expected);
    EXPECT_EQ(f.charts.Of(kChart1).appended, expected) << "the open batch was delivered too";
    EXPECT_TRUE(f.charts.Of(kChart2).appended.empty());
    EXPECT_TRUE(f.messages.Messages().empty());

    // A second run starts from an empty history.
    f.pane->StartCapture();
    EXPECT_TRUE(Streamed(f, 1).empty());
    f.pane->StopCapture(false);
}

// One event of 150 values for a history of 100: the history grows to 150 and the warning comes
// at the halt, unless the halt is quiet; either way the flag is cleared.
TEST(DataViewPaneCapture, ABatchLargerThanTheHistoryGrowsItAndWarnsOnce) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        backends::sim::SimulatorConfig config = OnTheProbe();
        config.captureEventTicks = 150;
        ViewPaneRig f(config);
        ASSERT_TRUE(f.simulator.SetCaptureEntries({{"wave_out", 3}}).ok());
        GraphSettings s = f.Streaming(1, "wave_out", StreamingKind::DataCapture);
        s.historyLength = 100;
        f.pane->ApplyGraphSheet({s});

        f.pane->StartCapture();
        ASSERT_TRUE(support::Succeeded(ToolOf(f)->Run()));
        RunSteps(f, 150);
        ASSERT_TRUE(support::Succeeded(ToolOf(f)->Halt()));
        f.dispatch->RunAll();
        f.pane->StopCapture(quiet);

        EXPECT_EQ(f.pane->GraphView(1).settings.historyLength, 150);
        EXPECT_EQ(Streamed(f, 1).size(), 150u);
        EXPECT_EQ(f.charts.Of(kChart1).history.historyLength, 150u);
        const std::vector<std::string> warning{support::LoadText(kTextCaptureHistoryExceeded)};
        EXPECT_EQ(Texts(f.messages), quiet ? std::vector<std::string>{} : warning);
        f.pane->StopCapture(false);
        EXPECT_EQ(f.messages.Messages().size(), quiet ? 0u : 1u) << "the flag was cleared";
    }
}

// The simulator reports the watched variable's changes every 20 ticks; each report appends the
// variable as it is read then. After the release nothing more is appended.
TEST(DataViewPaneWatch, SimulatorUpdatesAppendTheVariableUntilReleased) {
    ViewPaneRig f;
    const auto updates = std::make_shared<UpdatesToPane>(UpdatesToPane::Kind::Simulator);
    f.pane = f.MakePane(nullptr, updates);
    updates->SetPane(f.pane.get());
    f.pane->ApplyGraphSheet({f.Streaming(1, "wave_out", StreamingKind::SimulatorRealtimeUpdate),
                             f.Streaming(2, "adc_raw", StreamingKind::RuntimeWatch)});
    const host::MemoryItem waveOut{f.AddressOf("wave_out"), 2};
    const host::MemoryItem adcRaw{f.AddressOf("adc_raw"), 2};

    f.pane->PrepareWatchGraphs();
    using Registration = std::pair<bool, std::vector<host::MemoryItem>>;
    const auto registrations = [&f] {
        std::vector<Registration> list;
        for (const auto& r : f.simulator.ItemRegistrations()) {
            list.emplace_back(r.registered, r.items);
        }
        return list;
    };
    EXPECT_EQ(registrations(), (std::vector<Registration>{{true, {waveOut}}, {true, {adcRaw}}}));
    ASSERT_TRUE(support::Succeeded(ToolOf(f)->Run()));
    std::vector<double> expected;
    for (int step = 0; step < 5; ++step) {
        f.clock->Advance(std::chrono::milliseconds(20));
        f.simulator.Poll();
        f.dispatch->RunAll();
        expected.push_back(f.Memory("wave_out", 1).at(0));
    }
    EXPECT_EQ(Streamed(f, 1), expected);
    EXPECT_EQ(f.charts.Of(kChart1).appended, expected);
    EXPECT_TRUE(Streamed(f, 2).empty()) << "a simulator update is not a runtime-watch update";

    f.pane->ReleaseWatchGraphs();
    EXPECT_EQ(registrations(),
              (std::vector<Registration>{
                  {true, {waveOut}}, {true, {adcRaw}}, {false, {waveOut}}, {false, {adcRaw}}}));
    RunSteps(f, 40);
    EXPECT_EQ(Streamed(f, 1), expected);
}

// A runtime-watch event appends a graph's value only when one changed item holds the whole
// variable.
TEST(DataViewPaneWatch, TheChangedItemMustHoldTheWholeVariable) {
    ViewPaneRig f(OnTheProbe());
    f.pane->ApplyGraphSheet({f.Streaming(1, "wave_out", StreamingKind::RuntimeWatch)});
    const std::uint32_t at = f.AddressOf("wave_out");
    struct Case {
        const char* what;
        std::vector<host::MemoryItem> items;
        std::size_t appended;
    };
    const Case cases[] = {
        {"exactly the variable", {{at, 2}}, 1},
        {"a block around it", {{at - 2, 6}}, 1},
        {"the first of several", {{at, 2}, {at, 2}}, 1},
        {"ends before its end", {{at, 1}}, 0},
        {"starts inside it", {{at + 1, 2}}, 0},
        {"wholly before it", {{at - 4, 2}}, 0},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.pane->ResetGraphData();
        f.pane->OnWatchUpdate(std::make_shared<fakes::FakeMemoryItems>(c.items));
        EXPECT_EQ(Streamed(f, 1).size(), c.appended);
    }
}

}  // namespace
}  // namespace vimo::graphs
