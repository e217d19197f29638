#pragma once

#include <QPointer>

#include <cstdint>
#include <map>
#include <mutex>

#include "vimo/graphs/chart_port.h"
#include "vimo/ui/chart_view.h"

namespace vimo::ui {

// The view pane's charts as the model sees them: each call goes to the ChartView registered for
// the chart identifier, queued to the GUI thread in the order the calls came (from whichever
// thread), so a caller never waits for the GUI thread. A chart without a view (not registered,
// or gone) takes nothing.
//
// Any thread; Register and Unregister on the GUI thread. It may outlive the views: a view that
// dies unregisters itself first, and what was queued for it is dropped with it.
class QtChartPort : public graphs::ChartPort {
  public:
    QtChartPort() = default;
    ~QtChartPort() override;

    void Register(ChartView* view);
    void Unregister(const ChartView* view);

    void ShowTitles(std::int32_t chartId, const graphs::ChartTitles& titles) override;
    void ShowMenuState(std::int32_t chartId, const graphs::ChartMenuState& menu) override;
    void ShowYAxis(std::int32_t chartId, const graphs::ChartYAxis& axis) override;
    void ShowLook(std::int32_t chartId, const graphs::ChartLook& look) override;
    void ShowSeries(std::int32_t chartId, const graphs::ChartSeries& series) override;
    void StartStreaming(std::int32_t chartId, const graphs::ChartStreaming& streaming) override;
    void AppendValues(std::int32_t chartId, std::span<const double> values) override;
    void Clear(std::int32_t chartId) override;

  private:
    template <typename Call>
    void Post(std::int32_t chartId, Call call);

    std::mutex mutex_;
    std::map<std::int32_t, ChartView*> views_;
};

}  // namespace vimo::ui
