#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "vimo/graphs/chart_port.h"

namespace vimo::fakes {

// The charts as the last call left them, per chart identifier, with every call counted.
// Thread-safe: the pane calls it from several threads.
class RecordingChartPort : public graphs::ChartPort {
  public:
    struct Chart {
        graphs::ChartTitles titles;
        graphs::ChartMenuState menu;
        graphs::ChartYAxis yAxis;
        graphs::ChartLook look;
        graphs::ChartSeries series;
        bool streaming = false;
        graphs::ChartStreaming history;
        std::vector<double> appended;  // every value appended since StartStreaming or Clear
        int showSeriesCalls = 0;
        int appendCalls = 0;
        int clearCalls = 0;
    };

    // A copy of a chart's state (empty for a chart never told anything).
    Chart Of(std::int32_t chartId) const;

    void ShowTitles(std::int32_t chartId, const graphs::ChartTitles& titles) override;
    void ShowMenuState(std::int32_t chartId, const graphs::ChartMenuState& menu) override;
    void ShowYAxis(std::int32_t chartId, const graphs::ChartYAxis& axis) override;
    void ShowLook(std::int32_t chartId, const graphs::ChartLook& look) override;
    void ShowSeries(std::int32_t chartId, const graphs::ChartSeries& series) override;
    void StartStreaming(std::int32_t chartId, const graphs::ChartStreaming& streaming) override;
    void AppendValues(std::int32_t chartId, std::span<const double> values) override;
    void Clear(std::int32_t chartId) override;

  private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, Chart> charts_;
};

}  // namespace vimo::fakes
