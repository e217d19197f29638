/*
 * Checks that chart calls made through the port reach a view only when the GUI thread delivers
 * posted events, and in the order they were made. The tests call the port from a worker or from
 * their own thread and then pump the event queue by hand, so a view can be compared before and
 * after delivery. No event loop runs here, so a queued call stays queued until Deliver.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "vimo/ui/qt_chart_port.h"

namespace vimo::ui {
namespace {

constexpr std::int32_t kChart = 10002;

graphs::ChartStreaming History() {
    graphs::ChartStreaming streaming;
    // Well above the 1000 values of the longest test, so no test here reaches a full history.
    streaming.historyLength = 8000;
    streaming.visible = 8000;
    return streaming;
}

// Queued calls are posted events of the receiver's thread, so this has to run on the GUI thread.
void Deliver() {
    QCoreApplication::sendPostedEvents();
}

TEST(QtChartPortTest, CallsFromAWorkerArriveInOrderAndCallsOnTheGuiThreadAreQueuedBehindThem) {
    QtChartPort port;
    ChartView view(kChart);
    port.Register(&view);

    port.StartStreaming(kChart, History());
    std::thread worker([&port] {
        for (int batch = 0; batch < 50; ++batch) {
            const std::vector<double> values{2.0 * batch, 2.0 * batch + 1};
            port.AppendValues(kChart, values);
        }
        port.ShowTitles(kChart, {"From the worker", "", "", ""});
    });
    // The join ends with no events pumped, so the worker's calls are all queued ahead of the two
    // below.
    worker.join();
    // Had these run at once, the worker's appends would come after them.
    port.StartStreaming(kChart, History());
    port.AppendValues(kChart, std::vector<double>{7.0});
    EXPECT_TRUE(view.Values(0).empty());
    EXPECT_EQ(view.Title(), QString());

    Deliver();
    // The second start drops the worker's values 0 to 99, which leaves 7.0 alone, but it keeps the
    // title.
    EXPECT_EQ(view.Values(0), std::vector<double>{7.0});
    EXPECT_EQ(view.Title(), "From the worker");
}

TEST(QtChartPortTest, AWorkersValuesArriveInTheOrderSent) {
    QtChartPort port;
    ChartView view(kChart);
    port.Register(&view);
    port.StartStreaming(kChart, History());
    std::thread worker([&port] {
        for (int i = 0; i < 1000; ++i) {
            const double value = i;
            // The span points at a local that is gone long before delivery, so the port has to
            // copy the value during the call.
            port.AppendValues(kChart, std::span<const double>(&value, 1));
        }
    });
    worker.join();
    Deliver();
    std::vector<double> expected(1000);
    std::iota(expected.begin(), expected.end(), 0.0);
    EXPECT_EQ(view.Values(0), expected);
}

TEST(QtChartPortTest, AChartWithoutALiveViewTakesNothing) {
    QtChartPort port;
    port.ShowSeries(kChart, {});  // never registered

    auto first = std::make_unique<ChartView>(kChart);
    port.Register(first.get());
    port.ShowTitles(kChart, {"For the first view", "", "", ""});
    first.reset();  // dies with a call queued for it
    EXPECT_FALSE(port.HasView(kChart));
    // Has the same chart id as the dead view. A queued call matched by id alone would land here.
    ChartView second(kChart);
    port.Register(&second);
    EXPECT_TRUE(port.HasView(kChart));
    Deliver();
    EXPECT_EQ(second.Title(), QString());

    port.Unregister(&second);
    port.ShowTitles(kChart, {"After unregistering", "", "", ""});
    Deliver();
    EXPECT_EQ(second.Title(), QString());
}

TEST(QtChartPortTest, AViewMayOutliveThePort) {
    ChartView view(kChart);
    {
        QtChartPort port;
        port.Register(&view);
        port.ShowTitles(kChart, {"Never shown", "", "", ""});
    }
    // The port is gone with one call still queued; delivering now must not touch the view.
    Deliver();
    EXPECT_EQ(view.Title(), QString());
}

TEST(QtChartPortTest, TheCallerNeverWaitsForTheGuiThread) {
    QtChartPort port;
    ChartView view(kChart);
    port.Register(&view);
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&port, &done] {
        port.StartStreaming(kChart, History());
        for (int i = 0; i < 200; ++i) {
            const double value = i;
            port.AppendValues(kChart, std::span<const double>(&value, 1));
            port.ShowYAxis(kChart, {});
        }
        done.set_value();
    });
    // The GUI thread runs no events while it waits.
    const bool returned = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A worker stuck on the GUI thread is freed call by call, so the join below ends.
    for (int i = 0;
         i < 10000 && finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;
         ++i) {
        // Up to 10000 rounds of 1 ms. With a port that never blocks, the future is ready at the
        // first check and this body is skipped.
        Deliver();
    }
    worker.join();
    EXPECT_TRUE(returned);
    Deliver();
    // One delivery brings all 200 appends; the axis calls between them add no values.
    EXPECT_EQ(view.Values(0).size(), 200U);
}

}  // namespace
}  // namespace vimo::ui
