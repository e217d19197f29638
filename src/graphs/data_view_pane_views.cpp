// The pane's view modes, tile scaling and property sheets.

#include <algorithm>

#include "data_view_pane_frame.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_plot.h"

namespace vimo::graphs {
namespace {

constexpr double kHeightCorrection = 0.03;
constexpr double kHeightLowered = 0.75;

// The other graph of the same column: 1 and 3, 2 and 4.
std::uint32_t ColumnPartner(std::uint32_t index) {
    // Works on the zero-based index, where flipping bit 1 pairs 0 with 2 and 1 with 3.
    return index ^ 2u;
}

// Shared by MergeSheetOf, which reports the boxes that are valid, and ApplyMergeSheet, which
// filters the mask, so both follow one rule.
bool ValidMergeSource(const GraphSettings& s) {
    return s.enabled != 0 && IsConfigured(s) && !s.Streaming();
}

}  // namespace

// ---- View modes ---------------------------------------------------------------------------

void DataViewPane::LeaveViews(Pending& pending) {
    for (GraphControl& graph : graphs_) {
        std::uint8_t& mode = graph.settings.viewMode;
        // Only these two modes saved a value in EnterView. The graph hidden beside a half page did
        // not, and restoring it would bring in an old value.
        if (mode == kViewFullPage || mode == kViewHalfPage) {
            graph.plot.header.custom2435 = saved2435_[graph.index];
        }
        if (mode != kViewTiled) {
            mode = kViewTiled;
            ShowMenu(graph, pending);
        }
    }
}

// LeaveViews has to run first: it clears any other view and puts custom2435 back. Without it,
// going from full page to half page would save the 1 set for the view as if it were the tiled
// value.
void DataViewPane::EnterView(GraphControl& graph, std::uint8_t mode, Pending& pending) {
    LeaveViews(pending);
    // Saved from the tiled view and set for the time of the view.
    saved2435_[graph.index] = graph.plot.header.custom2435;
    graph.plot.header.custom2435 = 1;
    graph.settings.viewMode = mode;
    if (mode == kViewHalfPage) {
        graphs_[ColumnPartner(graph.index)].settings.viewMode = kViewHiddenBesideHalfPage;
    }
    ShowMenu(graph, pending);
}

// Tiled applies to every graph, whichever number is given. The other two modes need an enabled
// graph that is not in that mode yet; an unknown number does nothing.
void DataViewPane::SetViewMode(std::uint32_t number, std::uint8_t mode) {
    Operate([&](Pending& pending) {
        GraphControl* graph = FindByNumber(number);
        if (graph == nullptr) {
            return;
        }
        if (mode == kViewTiled) {
            LeaveViews(pending);
        } else if ((mode == kViewFullPage || mode == kViewHalfPage) &&
                   graph->settings.enabled != 0 && graph->settings.viewMode != mode) {
            EnterView(*graph, mode, pending);
        }
    });
}

void DataViewPane::FullPageView(std::uint32_t number) {
    // The mode is read from a copy before SetViewMode starts its own operation; calling
    // SetViewMode from inside an Operate would lock mutex_ twice.
    const GraphControl graph = GraphView(number);
    // The menu item toggles: checked, it returns to the tiles.
    SetViewMode(number, graph.settings.viewMode == kViewFullPage ? kViewTiled : kViewFullPage);
}

void DataViewPane::HalfPageView(std::uint32_t number) {
    const GraphControl graph = GraphView(number);
    SetViewMode(number, graph.settings.viewMode == kViewHalfPage ? kViewTiled : kViewHalfPage);
}

void DataViewPane::TiledView() {
    Operate([&](Pending& pending) { LeaveViews(pending); });
}

// ---- Scaling ------------------------------------------------------------------------------

void DataViewPane::ApplyScaleGraphs(bool scale) {
    Operate([&](Pending&) {
        scaleGraphs_ = scale;
        // Reset first, so switching scaling off leaves the default factors; when it is on, Rescale
        // overwrites both.
        scale_ = ScaleFactors{};
        if (scale) {
            Rescale();
        }
    });
}

void DataViewPane::Resize(double width, double height) {
    Operate([&](Pending&) {
        // Remembered even while scaling is off, because ApplyScaleGraphs computes from this size
        // when it is switched on later.
        size_ = {width, height};
        if (scaleGraphs_) {
            Rescale();
        }
    });
}

// Expects the lock to be held, as both callers do inside Operate. The lower limits apply before
// the height correction: a factor of 1.2 becomes 1.23, exactly 1.0 becomes 0.97, 0.75 becomes
// 0.72, and 0.6 stays.
void DataViewPane::Rescale() {
    scale_.width = std::max(size_.width / kDesignedWidth, kSmallestWidthFactor);
    double height = std::max(size_.height / kDesignedHeight, kSmallestHeightFactor);
    // Above the designed height the tiles get a little more; from three quarters up a little
    // less (one correction, never both).
    if (height > 1.0) {
        height += kHeightCorrection;
    } else if (height >= kHeightLowered) {
        height -= kHeightCorrection;
    }
    scale_.height = height;
}

ScaleFactors DataViewPane::Scale() const {
    const std::lock_guard lock(mutex_);
    return scale_;
}

// ---- Property sheets ------------------------------------------------------------------------

std::vector<GraphSettings> DataViewPane::GraphSheetCopies() {
    const std::lock_guard lock(mutex_);
    for (const GraphControl& graph : graphs_) {
        scratch_[graph.index] = graph.settings;
    }
    // The caller gets its own copies to edit; nothing reaches the graphs until they come back
    // through ApplyGraphSheet.
    return {scratch_.begin(), scratch_.end()};
}

void DataViewPane::ApplyGraphSheet(const std::vector<GraphSettings>& copies) {
    Operate([&](Pending& pending) {
        const GraphHost host = Host();
        for (const GraphSettings& copy : copies) {
            // Copies are matched by chart identifier, not by position, and one without a graph is
            // skipped.
            GraphControl* graph = FindByChart(static_cast<std::int32_t>(copy.chartId));
            if (graph == nullptr) {
                continue;
            }
            if (graph->SetSettings(copy)) {
                // The sheet warned already when the settings were incomplete.
                (void)AllocateSampleBuffers(host, *graph);
                pending.charts.push_back([id = graph->chartId](ChartPort& c) { c.Clear(id); });
            }
            // Done for every matched copy, whatever SetSettings returned; only the buffers and the
            // clearing of the chart depend on that result.
            SetUpChart(*graph, pending);
            RefreshEnableState(*graph, pending);
        }
        pending.configModified = true;
    });
}

MergePage DataViewPane::MergeSheetOf(std::uint32_t number) const {
    const std::lock_guard lock(mutex_);
    MergePage page;
    // Keeps the index below within graphs_: 0 is treated as graph 1, and too large a number as the
    // last graph.
    const std::uint32_t n = std::clamp<std::uint32_t>(number, 1, kGraphCount);
    const GraphSettings& own = graphs_[n - 1].settings;
    // Counts the siblings only, so the sheet of graph 2 has graphs 1, 3 and 4 in boxes 0, 1 and 2.
    // The mask goes by graph index instead: graph 3 is bit 2 there.
    std::size_t box = 0;
    for (const GraphControl& sibling : graphs_) {
        if (static_cast<std::uint32_t>(sibling.number) == n) {
            continue;
        }
        page.siblings[box] = static_cast<std::uint32_t>(sibling.number);
        page.valid[box] = ValidMergeSource(sibling.settings);
        page.checked[box] = (own.mergeMask & (1u << sibling.index)) != 0;
        ++box;
    }
    page.separateAxesEnabled =
        std::find(page.checked.begin(), page.checked.end(), true) != page.checked.end();
    page.separateAxesChecked = own.separateAxes != 0;
    return page;
}

void DataViewPane::ApplyMergeSheet(std::uint32_t number, std::uint8_t mergeMask,
                                   bool separateAxes) {
    Operate([&](Pending& pending) {
        GraphControl* graph = FindByNumber(number);
        if (graph == nullptr) {
            return;
        }
        // A box that is disabled cannot be checked.
        std::uint8_t kept = 0;
        // Drops the graph's own bit and those of siblings that cannot be merged. For graph 1, a
        // mask of binary 1010 with graph 4 disabled leaves 0010, graph 2 alone.
        for (const GraphControl& sibling : graphs_) {
            const auto bit = static_cast<std::uint8_t>(1u << sibling.index);
            if (&sibling != graph && (mergeMask & bit) != 0 && ValidMergeSource(sibling.settings)) {
                kept |= bit;
            }
        }
        GraphSettings& s = graph->settings;
        // Separate axes need at least one merged graph, so an emptied mask turns them off too.
        const std::uint8_t separate = separateAxes && kept != 0 ? 1 : 0;
        // Applying the sheet unchanged must not mark the configuration as modified; the chart
        // below is set up again either way.
        if (s.mergeMask != kept || s.separateAxes != separate) {
            s.mergeMask = kept;
            s.separateAxes = separate;
            s.modified = 1;
            pending.configModified = true;
        }
        scratch_[graph->index] = s;
        SetUpChart(*graph, pending);
        if (Usable(*graph) && graph->plot.dataValid) {
            Draw(*graph, pending);
        }
    });
}

}  // namespace vimo::graphs
