#pragma once

#include <QObject>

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
// Any thread; make and destroy it, Register and Unregister on the GUI thread. It may outlive the
// views: a view that dies unregisters itself (Register connects its destroyed()), and what was
// queued for it is dropped with it, also when another view takes its chart identifier.
//
// The calls are queued to a relay object the port owns, not to the views: a worker cannot post
// to a view the GUI thread may be deleting at that moment, while the relay lives as long as the
// port. On the GUI thread each call looks its view up again (under the mutex) and finds it only
// when the registration it was posted for still stands.
class QtChartPort : public graphs::ChartPort {
  public:
    QtChartPort();
    ~QtChartPort() override;

    void Register(ChartView* view);
    void Unregister(const ChartView* view);
    // Whether a view is registered for chartId now.
    bool HasView(std::int32_t chartId) const;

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

    struct Registration {
        ChartView* view = nullptr;
        std::uint64_t serial = 0;
    };

    // What a call posted for the registration serial finds on the GUI thread (null: dropped).
    ChartView* Find(std::int32_t chartId, std::uint64_t serial);

    QObject relay_;  // lives on the GUI thread; the queued calls are its events
    mutable std::mutex mutex_;
    std::map<std::int32_t, Registration> views_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace vimo::ui
