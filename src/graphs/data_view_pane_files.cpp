// The pane's section of the panel file (0xEE: each graph's record kind 3, then kind 7).

#include <array>
#include <optional>

#include "data_view_pane_frame.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/record_access.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_records.h"

namespace vimo::graphs {
namespace {

struct StagedGraph {
    GraphSettings settings;
    PlotDataHeader header;
    bool read = false;  // the settings record was read whole
};

// The records on their way to or from the file, so that the container (and its questions) runs
// without the pane's lock.
struct Staging final : config::SectionRecords {
    std::array<StagedGraph, kGraphCount> graphs;

    int SaveSectionRecords(int sectionCode, config::RecordAccess& file) override {
        if (sectionCode != config::kSectionGraphs) {
            return 0;
        }
        int written = 0;
        for (const StagedGraph& graph : graphs) {
            written += WriteGraphSettingsRecord(file, graph.settings, graph.header) ? 1 : 0;
        }
        for (const StagedGraph& graph : graphs) {
            written += WriteGraphExtensionRecord(file, graph.settings) ? 1 : 0;
        }
        return written;
    }

    int LoadSectionRecords(int sectionCode, config::RecordAccess& file) override {
        if (sectionCode != config::kSectionGraphs) {
            return 0;
        }
        int read = 0;
        for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
            StagedGraph& graph = graphs[n - 1];
            graph.read = ReadGraphSettingsRecord(file, n, graph.settings, graph.header);
            read += graph.read ? 1 : 0;
        }
        for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
            read += ReadGraphExtensionRecord(file, n, graphs[n - 1].settings) ? 1 : 0;
        }
        return read;
    }
};

}  // namespace

bool DataViewPane::LoadGraphs(config::ConfigFile& file, const std::string& path) {
    Staging staging;
    for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
        const GraphSettingsRecord defaults = GraphSettingsRecord::Defaults(n);
        staging.graphs[n - 1].settings = defaults.settings;
        staging.graphs[n - 1].header = defaults.plot;
    }
    int result = 0;
    // The container may ask questions: it runs without the lock.
    if (!file.LoadSection(staging, config::kSectionGraphs, path, result)) {
        return false;
    }
    Operate([&](Pending& pending) {
        LeaveViews(pending);
        for (GraphControl& graph : graphs_) {
            ResetGraph(graph, pending);
        }
        const GraphHost host = Host();
        std::array<std::uint8_t, kGraphCount> views{};
        for (GraphControl& graph : graphs_) {
            StagedGraph& staged = staging.graphs[graph.index];
            // A graph takes the file's record under its own number and chart identifier.
            staged.settings.graphNumber = static_cast<std::uint32_t>(graph.number);
            staged.settings.chartId = static_cast<std::uint32_t>(graph.chartId);
            graph.plot.header = staged.header;
            RebuildBindings(host, staged.settings);
            graph.SetSettings(staged.settings);
            views[graph.index] = graph.settings.viewMode;
            graph.settings.viewMode = kViewTiled;
            // What the file holds is the saved state: only the checks below may change it.
            graph.settings.modified = 0;
        }
        CheckSymbolsLocked(true, pending);
        for (GraphControl& graph : graphs_) {
            if (IsConfigured(graph.settings)) {
                // A failed allocation leaves empty buffers, which the reads pass over.
                (void)AllocateSampleBuffers(host, graph);
                SetUpChart(graph, pending);
            }
        }
        // The partner of a half page view (mode 4) follows its graph.
        for (GraphControl& graph : graphs_) {
            const std::uint8_t mode = views[graph.index];
            if ((mode == kViewFullPage || mode == kViewHalfPage) && graph.settings.enabled != 0) {
                EnterView(graph, mode, pending);
            }
        }
        for (GraphControl& graph : graphs_) {
            RefreshEnableState(graph, pending);
        }
    });
    return true;
}

bool DataViewPane::SaveGraphs(config::ConfigFile& file, const std::string& path) {
    Staging staging;
    {
        const std::lock_guard lock(mutex_);
        for (const GraphControl& graph : graphs_) {
            StagedGraph& staged = staging.graphs[graph.index];
            staged.settings = graph.settings;
            staged.header = graph.plot.header;
            // A chart in a full or half page view holds 2435 for the time of the view only.
            if (graph.settings.viewMode == kViewFullPage ||
                graph.settings.viewMode == kViewHalfPage) {
                staged.header.custom2435 = saved2435_[graph.index];
            }
        }
    }
    const bool saved = file.SaveSection(staging, config::kSectionGraphs, path);
    if (saved) {
        const std::lock_guard lock(mutex_);
        for (GraphControl& graph : graphs_) {
            graph.settings.modified = 0;
        }
    }
    return saved;
}

}  // namespace vimo::graphs
