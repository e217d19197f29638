// The view pane's acquisition passes on the simulated demo program: host reads, the real-time
// read list and its snapshots (also on a worker while the user-interface thread resets), the
// remote monitor path and the tail notices.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "view_pane_fixture.h"
#include "vimo/fakes/fake_monitor.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

using testing::ViewPaneRig;

constexpr std::int32_t kChart1 = 10000;
constexpr std::int32_t kChart2 = 10001;
constexpr std::int32_t kChart3 = 10002;

// The circular buffer in time order: from the element the index names (the oldest) on.
std::vector<double> Rotated(const std::vector<double>& buffer, std::size_t oldest) {
    std::vector<double> ordered(buffer.begin() + static_cast<std::ptrdiff_t>(oldest), buffer.end());
    ordered.insert(ordered.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(oldest));
    return ordered;
}

// The three graphs of the demo: its waveform table, and its sample ring by index and by
// pointer.
void ConfigureDemoGraphs(ViewPaneRig& f) {
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64),
                             f.Circular(2, "samples", "sample_index", 128),
                             f.Circular(3, "samples", "sample_tail", 128)});
}

// The blocks the real-time memory would answer for the list: the target's bytes there.
std::vector<host::RealtimeBlock> Answer(ViewPaneRig& f, const std::vector<host::MemoryItem>& list) {
    std::vector<host::RealtimeBlock> blocks;
    for (const host::MemoryItem& item : list) {
        blocks.push_back({item.address, f.simulator.PeekData(item.address, item.size)});
    }
    return blocks;
}

TEST(DataViewPaneOnTheSimulator, AHostPassPlotsTheTableAndTheRingOldestFirst) {
    ViewPaneRig f;
    ConfigureDemoGraphs(f);
    f.RunFor(200);

    EXPECT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 3);
    EXPECT_EQ(f.Plotted(1), f.Memory("wave_table", 64));
    const std::vector<double> ring = f.Memory("samples", 128);
    const std::vector<double> expected = Rotated(ring, 200 % 128);
    EXPECT_EQ(f.Plotted(2), expected);
    EXPECT_EQ(f.Plotted(3), expected) << "the pointer tail names the same element";
    EXPECT_EQ(expected.back(), f.Memory("wave_out", 1).at(0)) << "the newest sample is last";
    // Each chart shows what was read, once.
    for (const std::int32_t chart : {kChart1, kChart2, kChart3}) {
        const auto shown = f.charts.Of(chart);
        EXPECT_EQ(shown.showSeriesCalls, 1) << chart;
        ASSERT_FALSE(shown.series.subsets.empty());
        EXPECT_EQ(shown.series.subsets[0].values,
                  f.Plotted(static_cast<std::uint32_t>(chart - kChart1 + 1)));
    }
    EXPECT_TRUE(f.messages.Messages().empty());

    // A single graph is read and drawn alone.
    f.RunFor(5);
    EXPECT_EQ(f.pane->RefreshGraph(AcquisitionPath::HostMemory, kChart2), 1);
    EXPECT_EQ(f.charts.Of(kChart2).showSeriesCalls, 2);
    EXPECT_EQ(f.charts.Of(kChart1).showSeriesCalls, 1);
    EXPECT_EQ(f.Plotted(2), Rotated(f.Memory("samples", 128), 205 % 128));
}

TEST(DataViewPaneOnTheSimulator, TheRealtimeListNamesTwoBlocksPerRingOnePerArrayNoneOtherwise) {
    ViewPaneRig f;
    GraphSettings streaming = f.Standard(3, "wave_out", 100);
    streaming.streamingKind = StreamingKind::SimulatorRealtimeUpdate;
    GraphSettings disabled = f.Standard(4, "wave_table", 64);
    disabled.enabled = 0;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64),
                             f.Circular(2, "samples", "sample_index", 128), streaming, disabled});
    const std::vector<host::MemoryItem> all = {
        {f.AddressOf("wave_table"), 128},
        {f.AddressOf("samples"), 256},
        {f.AddressOf("sample_index"), 2},
    };
    EXPECT_EQ(f.pane->RealtimeReadList(kEveryChart), all);
    EXPECT_EQ(f.pane->RealtimeReadList(kChart2), (std::vector<host::MemoryItem>{all[1], all[2]}));
    EXPECT_TRUE(f.pane->RealtimeReadList(10002).empty()) << "streaming";
    EXPECT_TRUE(f.pane->RealtimeReadList(10003).empty()) << "disabled";
}

TEST(DataViewPaneOnTheSimulator, ASnapshotPassPlotsTheBlocksOfTheRealtimeRead) {
    ViewPaneRig f;
    ConfigureDemoGraphs(f);
    f.RunFor(300);
    const std::vector<host::RealtimeBlock> blocks =
        Answer(f, f.pane->RealtimeReadList(kEveryChart));

    EXPECT_EQ(f.pane->FillSnapshots(kEveryChart, blocks), 3);
    EXPECT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::RealtimeSnapshot, kEveryChart), 3);
    EXPECT_EQ(f.Plotted(1), f.Memory("wave_table", 64));
    EXPECT_EQ(f.Plotted(2), Rotated(f.Memory("samples", 128), 300 % 128));
    EXPECT_EQ(f.Plotted(3), f.Plotted(2)) << "the pointer tail's snapshot is an address";
    EXPECT_TRUE(f.messages.Messages().empty());

    // A single-graph read fills that graph's snapshot only.
    f.pane->ClearSnapshots();
    EXPECT_EQ(f.pane->FillSnapshots(kChart1, Answer(f, f.pane->RealtimeReadList(kChart1))), 1);
    EXPECT_TRUE(f.pane->GraphView(1).plot.snapshotPresent);
    EXPECT_FALSE(f.pane->GraphView(2).plot.snapshotPresent);
}

// The worker's snapshot passes and the user's resets and sheets meet on the pane's lock only
// (the thread sanitizer runs this test).
TEST(DataViewPaneOnTheSimulator, SnapshotPassesOnAWorkerWhileTheUserResetsTheGraphs) {
    ViewPaneRig f;
    ConfigureDemoGraphs(f);
    f.RunFor(50);
    const std::vector<GraphSettings> sheet = f.pane->GraphSheetCopies();
    const std::vector<host::RealtimeBlock> blocks =
        Answer(f, f.pane->RealtimeReadList(kEveryChart));
    constexpr int kPasses = 200;

    std::thread worker([&] {
        for (int i = 0; i < kPasses; ++i) {
            f.pane->FillSnapshots(kEveryChart, blocks);
            f.pane->RefreshAllGraphs(AcquisitionPath::RealtimeSnapshot, kEveryChart);
        }
    });
    for (int i = 0; i < kPasses; ++i) {
        f.pane->ResetGraphs(i % 2 == 0 ? ResetWhich::All : ResetWhich::EnabledOnly);
        f.pane->ApplyGraphSheet(sheet);
        f.pane->RealtimeReadList(kEveryChart);
    }
    worker.join();

    // The pane is whole: one more pass plots the blocks.
    ASSERT_EQ(f.pane->FillSnapshots(kEveryChart, blocks), 3);
    EXPECT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::RealtimeSnapshot, kEveryChart), 3);
    EXPECT_EQ(f.Plotted(1), f.Memory("wave_table", 64));
}

// The serial link as the pane sees it; it answers when told so.
class ScriptedLink final : public remote::PaneRemoteLink {
  public:
    ScriptedLink() { monitor.SetConnected(true); }
    fakes::FakeMonitor monitor{0x800, 0x1000};
    bool answering = true;
    int checks = 0;

    remote::IMonitorMemory& Monitor() override { return monitor; }
    bool CommunicationEnabled() override { return true; }
    bool TransmitsSingleChanges() override { return true; }
    bool EnsureAnswering() override {
        ++checks;
        return answering;
    }
};

TEST(DataViewPaneOnTheSimulator, ARemotePassReadsOverTheLinkOnlyWhenItAnswers) {
    ViewPaneRig f;
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64)});
    EXPECT_EQ(f.pane->AcquireAllGraphs(AcquisitionPath::RemoteMonitor), 0) << "no link";

    ScriptedLink link;
    f.pane = f.MakePane(&link);
    f.pane->ApplyGraphSheet({f.Standard(1, "wave_table", 64)});
    const std::uint32_t table = f.AddressOf("wave_table");
    link.monitor.Poke(table, {0x34, 0x12, 0xFE, 0xFF});
    link.answering = false;
    EXPECT_EQ(f.pane->AcquireAllGraphs(AcquisitionPath::RemoteMonitor), 0);
    EXPECT_EQ(link.monitor.Transfers(), 0);
    link.answering = true;
    EXPECT_EQ(f.pane->RefreshAllGraphs(AcquisitionPath::RemoteMonitor, kEveryChart), 1);
    const std::vector<double> plotted = f.Plotted(1);
    ASSERT_EQ(plotted.size(), 64u);
    EXPECT_EQ(plotted[0], 0x1234);
    EXPECT_EQ(plotted[1], -2);
    EXPECT_EQ(link.checks, 2);
}

// Shows nothing, but finds out whether the pane is still locked while a message is shown: a
// call into the pane from another thread must get through before the deadline. The probe is
// kept, so that a pane that is locked lets it finish once the message returns.
class LockProbingMessages final : public support::MessageService {
  public:
    DataViewPane* pane = nullptr;
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::future<int>> probes;
    bool paneFree = true;

  protected:
    bool IsOwnerVisible() override { return true; }
    support::MessageAnswer Present(const std::string& text, const std::string& caption,
                                   support::MessageStyle) override {
        shown.emplace_back(text, caption);
        probes.push_back(
            std::async(std::launch::async, [this] { return pane->CountConfiguredGraphs(); }));
        paneFree = paneFree &&
                   probes.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        return support::IDOK;
    }
};

TEST(DataViewPaneOnTheSimulator, ATailOutOfRangeIsToldWithTheTitleAfterThePaneIsUnlocked) {
    ViewPaneRig f;
    LockProbingMessages messages;
    DataViewPaneContext context;
    context.site = f.site;
    context.messages = &messages;
    context.catalogue = &f.catalogue;
    context.sink = f.sink;
    context.charts = &f.charts;
    DataViewPane pane(std::move(context));
    messages.pane = &pane;
    pane.ApplyGraphSheet({f.Circular(2, "samples", "sample_index", 128)});
    ASSERT_TRUE(f.simulator.PokeData(f.AddressOf("sample_index"), {0x80, 0x00}).ok());  // 128

    EXPECT_EQ(pane.RefreshAllGraphs(AcquisitionPath::HostMemory, kEveryChart), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first,
              support::LoadText(kTextTailOutOfRange) + " samples by sample_index");
    EXPECT_EQ(messages.shown[0].second, "Dynamic Data View");
    EXPECT_TRUE(messages.paneFree) << "the message was shown with the pane locked";
    // The zeroed buffer is shown.
    const GraphControl graph = pane.GraphView(2);
    EXPECT_TRUE(graph.plot.dataValid);
    EXPECT_EQ(DecodeSamples(graph), std::vector<double>(128, 0.0));
}

}  // namespace
}  // namespace vimo::graphs
