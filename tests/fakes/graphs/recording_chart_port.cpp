/*
 * Keeps the last state told to each chart in a map guarded by one mutex, so a test can look at
 * charts while other threads still write. The first call for a chart creates its entry, and Of
 * hands back a copy that later calls cannot change.
 */
#include "vimo/fakes/recording_chart_port.h"

namespace vimo::fakes {

RecordingChartPort::Chart RecordingChartPort::Of(std::int32_t chartId) const {
    std::lock_guard lock(mutex_);
    const auto found = charts_.find(chartId);
    // Lookup by find leaves the map unchanged, as a const method must; operator[] would insert the
    // chart.
    return found == charts_.end() ? Chart{} : found->second;
}

void RecordingChartPort::ShowTitles(std::int32_t chartId, const graphs::ChartTitles& titles) {
    std::lock_guard lock(mutex_);
    charts_[chartId].titles = titles;
}

void RecordingChartPort::ShowMenuState(std::int32_t chartId, const graphs::ChartMenuState& menu) {
    std::lock_guard lock(mutex_);
    charts_[chartId].menu = menu;
}

void RecordingChartPort::ShowYAxis(std::int32_t chartId, const graphs::ChartYAxis& axis) {
    std::lock_guard lock(mutex_);
    charts_[chartId].yAxis = axis;
}

void RecordingChartPort::ShowLook(std::int32_t chartId, const graphs::ChartLook& look) {
    const std::lock_guard lock(mutex_);
    charts_[chartId].look = look;
}

void RecordingChartPort::ShowSeries(std::int32_t chartId, const graphs::ChartSeries& series) {
    std::lock_guard lock(mutex_);
    Chart& chart = charts_[chartId];
    chart.series = series;
    // A whole series ends streaming, but values appended so far stay in appended until
    // StartStreaming or Clear.
    chart.streaming = false;
    ++chart.showSeriesCalls;
}

void RecordingChartPort::StartStreaming(std::int32_t chartId,
                                        const graphs::ChartStreaming& streaming) {
    std::lock_guard lock(mutex_);
    Chart& chart = charts_[chartId];
    chart.streaming = true;
    chart.history = streaming;
    chart.series = {};
    chart.appended.clear();
}

void RecordingChartPort::AppendValues(std::int32_t chartId, std::span<const double> values) {
    std::lock_guard lock(mutex_);
    Chart& chart = charts_[chartId];
    chart.appended.insert(chart.appended.end(), values.begin(), values.end());
    ++chart.appendCalls;
}

void RecordingChartPort::Clear(std::int32_t chartId) {
    std::lock_guard lock(mutex_);
    // Drops the data while streaming and history stay, so a streaming chart can go on receiving
    // values.
    Chart& chart = charts_[chartId];
    chart.series = {};
    chart.appended.clear();
    ++chart.clearCalls;
}

}  // namespace vimo::fakes
