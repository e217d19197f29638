/*
 * Carries chart calls from whichever thread makes them to the ChartView registered for a chart id.
 * Post queues each call on relay_, which lives on the application's thread, and the view is looked
 * up again on delivery. The mutex guards the table of views and the serial counter.
 */
#include "vimo/ui/qt_chart_port.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>
#include <vector>

namespace vimo::ui {

QtChartPort::QtChartPort() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        relay_.moveToThread(application->thread());
    }
}

// The relay's destructor drops the calls still queued, so none reaches a port that is gone.
QtChartPort::~QtChartPort() = default;

// Registering an id again replaces its entry and gives it a fresh serial.
void QtChartPort::Register(ChartView* view) {
    const std::lock_guard lock(mutex_);
    views_[view->ChartId()] = Registration{view, nextSerial_++};
    // The relay as context: the connection ends with the port, so a view outliving the port
    // never calls into it.
    QObject::connect(view, &QObject::destroyed, &relay_, [this, view] { Unregister(view); });
}

// Runs from destroyed, when the ChartView part is already gone, so the view is found by its
// address and not by ChartId(). A view whose id has since been taken over finds no entry and
// removes nothing.
void QtChartPort::Unregister(const ChartView* view) {
    const std::lock_guard lock(mutex_);
    for (auto it = views_.begin(); it != views_.end(); ++it) {
        if (it->second.view == view) {
            views_.erase(it);
            return;
        }
    }
}

bool QtChartPort::HasView(std::int32_t chartId) const {
    const std::lock_guard lock(mutex_);
    return views_.contains(chartId);
}

// The serial must match as well: a call queued for chart 5 under serial 7 is dropped if a new view
// has since registered as chart 5 under serial 8.
ChartView* QtChartPort::Find(std::int32_t chartId, std::uint64_t serial) {
    const std::lock_guard lock(mutex_);
    const auto it = views_.find(chartId);
    return it != views_.end() && it->second.serial == serial ? it->second.view : nullptr;
}

template <typename Call>
void QtChartPort::Post(std::int32_t chartId, Call call) {
    std::uint64_t serial = 0;
    {
        // The lock covers the lookup only and is released before queuing. Without a view, the call
        // is dropped here.
        const std::lock_guard lock(mutex_);
        const auto it = views_.find(chartId);
        if (it == views_.end()) {
            return;
        }
        serial = it->second.serial;
    }
    // Queued even on the GUI thread, so calls from there and from workers keep one order.
    QMetaObject::invokeMethod(
        &relay_,
        [this, chartId, serial, call = std::move(call)] {
            if (ChartView* view = Find(chartId, serial)) {
                call(*view);
            }
        },
        Qt::QueuedConnection);
}

void QtChartPort::ShowTitles(std::int32_t chartId, const graphs::ChartTitles& titles) {
    Post(chartId, [titles](ChartView& view) { view.ShowTitles(titles); });
}

void QtChartPort::ShowMenuState(std::int32_t chartId, const graphs::ChartMenuState& menu) {
    Post(chartId, [menu](ChartView& view) { view.ShowMenuState(menu); });
}

void QtChartPort::ShowYAxis(std::int32_t chartId, const graphs::ChartYAxis& axis) {
    Post(chartId, [axis](ChartView& view) { view.ShowYAxis(axis); });
}

void QtChartPort::ShowLook(std::int32_t chartId, const graphs::ChartLook& look) {
    Post(chartId, [look](ChartView& view) { view.ShowLook(look); });
}

void QtChartPort::ShowSeries(std::int32_t chartId, const graphs::ChartSeries& series) {
    Post(chartId, [series](ChartView& view) { view.ShowSeries(series); });
}

void QtChartPort::StartStreaming(std::int32_t chartId, const graphs::ChartStreaming& streaming) {
    Post(chartId, [streaming](ChartView& view) { view.StartStreaming(streaming); });
}

void QtChartPort::AppendValues(std::int32_t chartId, std::span<const double> values) {
    // The span only refers to the caller's values, which may be gone by delivery, so they are
    // copied.
    Post(chartId, [copy = std::vector<double>(values.begin(), values.end())](ChartView& view) {
        view.AppendValues(copy);
    });
}

void QtChartPort::Clear(std::int32_t chartId) {
    Post(chartId, [](ChartView& view) { view.Clear(); });
}

}  // namespace vimo::ui
