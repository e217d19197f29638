// The commands of the charts' menus and keys that the pane runs, and the charts' customisation.

#include <algorithm>

#include "data_view_pane_frame.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_plot.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {

// False means that the command is not the pane's or the chart is unknown. True means only that the
// command was passed on: MergePlotData still declines a streaming graph without telling the
// caller.
bool DataViewPane::RunChartCommand(std::int32_t chartId, ChartCommand command) {
    if (!IsPaneCommand(command)) {
        return false;
    }
    std::uint32_t number = 0;
    {
        // The lock covers the lookup alone. Methods such as ConfigureDataSource lock the same
        // mutex through Operate, and std::mutex must not be locked twice by one thread.
        const std::lock_guard lock(mutex_);
        const GraphControl* graph = FindByChart(chartId);
        if (graph == nullptr) {
            return false;
        }
        number = static_cast<std::uint32_t>(graph->number);
    }
    switch (command) {
        case ChartCommand::ConfigureDataSource:
            ConfigureDataSource(chartId);
            break;
        case ChartCommand::MergePlotData:
            MergePlotData(chartId);
            break;
        case ChartCommand::FullPageView:
            SetViewMode(number, kViewFullPage);
            break;
        case ChartCommand::HalfPageView:
            SetViewMode(number, kViewHalfPage);
            break;
        case ChartCommand::ToggleFullPageView:
            FullPageView(number);
            break;
        case ChartCommand::ToggleHalfPageView:
            HalfPageView(number);
            break;
        // IsPaneCommand has already turned other commands away, so what arrives here is a pane
        // command without a case of its own. A new one would also end in the tiled view until it
        // gets a case.
        default:
            TiledView();
            break;
    }
    return true;
}

// An unknown chart gives a default customisation rather than an error. The search is written out
// because FindByChart is not const.
ChartCustomisation DataViewPane::CustomisationOf(std::int32_t chartId) const {
    const std::lock_guard lock(mutex_);
    const auto graph = std::find_if(graphs_.begin(), graphs_.end(),
                                    [&](const GraphControl& g) { return g.chartId == chartId; });
    if (graph == graphs_.end()) {
        return {};
    }
    // The axis the chart would be set up with, without remembering it.
    PlotDataHeader header = graph->plot.header;
    const ChartYAxis axis = YAxisFor(graph->settings, header);
    return {.look = LookOf(graph->plot.header),
            .yMinimum = axis.minimum,
            .yMaximum = axis.maximum,
            .yScaleMode = axis.mode,
            .colour = graph->plot.header.colour};
}

bool DataViewPane::ApplyCustomisation(std::int32_t chartId,
                                      const ChartCustomisation& customisation) {
    // Checked before anything is stored, so a refused customisation leaves the graph, its modified
    // flag and the chart as they were.
    if (!ValidCustomisation(customisation)) {
        return false;
    }
    return Operate([&](Pending& pending) {
        GraphControl* graph = FindByChart(chartId);
        if (graph == nullptr) {
            return false;
        }
        PlotDataHeader& header = graph->plot.header;
        ChartLook look = customisation.look;
        // The view decides whether the chart is enlarged, not the dialog.
        look.enlarged = LookOf(header).enlarged;
        // The header has to be complete before ShowMenu and YAxisFor run below, since both derive
        // what they show from it.
        StoreLook(look, header);
        header.yMinimum = customisation.yMinimum;
        header.yMaximum = customisation.yMaximum;
        header.yScaleMode = customisation.yScaleMode;
        header.colour = customisation.colour;
        graph->settings.modified = 1;
        pending.configModified = true;
        pending.repaint = true;
        ShowMenu(*graph, pending);
        pending.charts.push_back([id = chartId, axis = YAxisFor(graph->settings, header)](
                                     ChartPort& c) { c.ShowYAxis(id, axis); });
        if (graph->settings.Streaming() && IsConfigured(graph->settings)) {
            // The history again, in the new colour.
            const std::vector<double> history(graph->plot.streamed.begin(),
                                              graph->plot.streamed.end());
            // Start and history travel in one queued call, in this order, so the old values are
            // appended to the restarted chart. The history was copied under the lock because the
            // graph may take in new values before the call runs.
            pending.charts.push_back(
                [id = chartId,
                 streaming = StreamingOf(graph->settings, header.colour,
                                         GraphCaption(static_cast<std::uint32_t>(graph->number))),
                 history](ChartPort& c) {
                    c.StartStreaming(id, streaming);
                    c.AppendValues(id, history);
                });
        }
        // The graph itself and every graph that shows it merged.
        for (GraphControl& shown : graphs_) {
            // Bit n of a merge mask stands for the graph with index n. For index 2 the test is
            // against 4: a mask of 5 (bits 0 and 2) matches and that graph is redrawn, a mask of 3
            // does not.
            const bool merges = (shown.settings.mergeMask & (1u << graph->index)) != 0;
            // Graphs without valid data are left out, as are streaming ones, which Usable rejects
            // and the block above restarts.
            if ((&shown == graph || merges) && Usable(shown) && shown.plot.dataValid) {
                Draw(shown, pending);
            }
        }
        return true;
    });
}

// Shows a plot file on the chart without touching the graph's samples, so the next Draw replaces
// the imported curves with the graph's own data. Only the path and, if acceptable, the axis range
// are kept in the header.
bool DataViewPane::ImportPlotData(std::int32_t chartId, const PlotFile& file,
                                  const std::string& path) {
    return Operate([&](Pending& pending) {
        GraphControl* graph = FindByChart(chartId);
        if (graph == nullptr) {
            return false;
        }
        PlotDataHeader& header = graph->plot.header;
        header.importPath = support::CutUtf8Bytes(path, kTextSize - 1);
        // The file's axis is taken whole or not at all. A range from 5 to 5 passes; one from 5
        // down to 3, one with a NaN limit or an unknown scale mode leaves the header's own axis in
        // place.
        if (file.yMaximum >= file.yMinimum && file.yScaleMode >= y_scale::kAutomatic &&
            file.yScaleMode <= y_scale::kLogarithmic) {
            header.yMinimum = file.yMinimum;
            header.yMaximum = file.yMaximum;
            header.yScaleMode = file.yScaleMode;
        }
        graph->settings.modified = 1;
        pending.configModified = true;
        pending.repaint = true;

        // The titles are a local copy: the source file appears as the subtitle on the chart, while
        // the subtitle in the settings stays and returns with the next Draw.
        ChartTitles titles = TitlesOf(graph->settings);
        titles.subtitle = support::LoadText(kTextSourceFile);
        titles.subtitle += ' ';
        titles.subtitle += path;
        titles.subtitle = support::CutUtf8Bytes(std::move(titles.subtitle), kTextSize - 1);
        ChartSeries series;
        for (const PlotFileSubset& subset : file.subsets) {
            // Label, colour, values and keys come from the file; axis label and value format come
            // from the graph's settings.
            series.subsets.push_back({.label = subset.label,
                                      .colour = subset.colour,
                                      .yAxisLabel = graph->settings.yAxisLabel,
                                      .format = ValueFormatOf(graph->settings),
                                      .values = subset.values,
                                      .keys = subset.keys});
        }
        // The first subset alone sets the window: subsets of 100 and 80 values give 100 points,
        // and a file without subsets gives 0.
        series.window.dataPoints =
            series.subsets.empty() ? 0
                                   : static_cast<std::uint32_t>(series.subsets[0].values.size());
        series.window.points = series.window.dataPoints;
        // The series is moved into the call, so its window has to be filled in before this point.
        pending.charts.push_back([id = chartId, titles = std::move(titles),
                                  axis = YAxisFor(graph->settings, header),
                                  series = std::move(series)](ChartPort& c) {
            c.ShowTitles(id, titles);
            c.ShowYAxis(id, axis);
            c.ShowSeries(id, series);
        });
        return true;
    });
}

}  // namespace vimo::graphs
