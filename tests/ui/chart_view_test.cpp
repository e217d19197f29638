#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "vimo/graphs/graph_codes.h"
#include "vimo/ui/chart_view.h"

namespace vimo::ui {
namespace {

constexpr std::int32_t kChart = 10001;

std::vector<double> Ramp(int count, double from = 0.0) {
    std::vector<double> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), from);
    return values;
}

graphs::ChartSubset SubsetOf(std::vector<double> values, std::string label = "Graph 1",
                             std::uint32_t colour = graphs::kGraphColours[0]) {
    graphs::ChartSubset subset;
    subset.label = std::move(label);
    subset.colour = colour;
    subset.values = std::move(values);
    return subset;
}

graphs::ChartSeries SeriesOf(std::vector<double> values, std::uint32_t firstIndex = 0,
                             std::uint32_t visible = 0) {
    graphs::ChartSeries series;
    series.subsets.push_back(SubsetOf(std::move(values)));
    series.window.firstIndex = firstIndex;
    series.window.firstIndexSet = firstIndex > 0;
    series.window.visible = visible;
    series.window.dataPoints = static_cast<std::uint32_t>(series.subsets[0].values.size());
    return series;
}

// The number of whole X positions the X axis shows.
int PointsShown(const ChartView& view) {
    const auto [lower, upper] = view.XRange();
    return static_cast<int>(std::floor(upper) - std::ceil(lower)) + 1;
}

// Sends a mouse event to the plot as Qt delivers it to the widget under the pointer.
void Mouse(ChartView& view, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(view.Plot()->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view.Plot(), &event);
}

TEST(ChartViewTest, AnArrayIsPlottedFromItsFirstIndexWithEveryPointVisible) {
    ChartView view(kChart);
    const std::vector<double> values = Ramp(20, -5.0);
    view.ShowSeries(SeriesOf(values, 10, 20));

    ASSERT_EQ(view.SubsetCount(), 1);
    EXPECT_EQ(view.Keys(0), Ramp(20, 10.0));
    EXPECT_EQ(view.Values(0), values);
    EXPECT_EQ(view.XRange(), (std::pair<double, double>{10.0, 29.0}));
    EXPECT_EQ(view.SubsetLabel(0), "Graph 1");
    EXPECT_EQ(view.SubsetColour(0), graphs::kGraphColours[0]);
    // COLORREF 0x0000FF is red.
    EXPECT_EQ(view.Plot()->graph(0)->pen().color(), QColor(255, 0, 0));
}

TEST(ChartViewTest, ThePointWindowShowsItsPointsAndTheScrollBarMovesIt) {
    ChartView view(kChart);
    view.ShowSeries(SeriesOf(Ramp(3000), 0, graphs::kArrayPointLimit));

    EXPECT_EQ(PointsShown(view), 2048);
    EXPECT_EQ(view.XRange().first, 0.0);
    QScrollBar* bar = view.ScrollBar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 3000 - 2048);
    EXPECT_EQ(bar->pageStep(), 2048);

    bar->setValue(500);
    EXPECT_EQ(view.XRange().first, 500.0);
    EXPECT_EQ(PointsShown(view), 2048);
    // A new drawing keeps the user's place; Q goes back to the window as drawn.
    view.ShowSeries(SeriesOf(Ramp(3000), 0, graphs::kArrayPointLimit));
    EXPECT_EQ(view.XRange().first, 500.0);
    view.ResetPointWindow();
    EXPECT_EQ(view.XRange().first, 0.0);
    EXPECT_EQ(bar->value(), 0);
}

TEST(ChartViewTest, WithoutAPointWindowEveryPointIsVisible) {
    ChartView view(kChart);
    view.ShowSeries(SeriesOf(Ramp(100), 0, 0));
    EXPECT_EQ(view.XRange(), (std::pair<double, double>{0.0, 99.0}));
    EXPECT_TRUE(view.ScrollBar()->isHidden());
}

TEST(ChartViewTest, StreamingKeepsTheNewestHistoryAndFollowsTheEnd) {
    ChartView view(kChart);
    graphs::ChartStreaming streaming;
    streaming.historyLength = 1000;
    streaming.visible = 250;
    streaming.label = "Graph 2";
    streaming.colour = graphs::kGraphColours[1];
    view.ShowSeries(SeriesOf(Ramp(5)));
    view.StartStreaming(streaming);
    EXPECT_EQ(view.SubsetCount(), 1);
    EXPECT_TRUE(view.Values(0).empty());
    EXPECT_EQ(view.SubsetLabel(0), "Graph 2");

    const std::vector<double> all = Ramp(1200, 1.0);
    for (std::size_t i = 0; i < all.size(); i += 100) {
        view.AppendValues(std::span<const double>(all).subspan(i, 100));
    }
    // Each value keeps its sample number as X.
    EXPECT_EQ(view.Keys(0), Ramp(1000, 200.0));
    EXPECT_EQ(view.Values(0), Ramp(1000, 201.0));
    EXPECT_EQ(PointsShown(view), 250);
    EXPECT_EQ(view.XRange().second, 1199.0);

    // Scrolled back, the window stays while values come; at the end it follows again.
    QScrollBar* bar = view.ScrollBar();
    bar->setValue(100);
    const double start = view.XRange().first;
    view.AppendValues(std::span<const double>(all).first(10));
    EXPECT_EQ(view.XRange().first, start);
    bar->setValue(bar->maximum());
    view.AppendValues(std::span<const double>(all).first(10));
    EXPECT_EQ(view.XRange().second, 1219.0);
    bar->setValue(0);
    view.ResetPointWindow();
    EXPECT_EQ(view.XRange().second, 1219.0);

    view.Clear();
    EXPECT_TRUE(view.Values(0).empty());
}

TEST(ChartViewTest, TitlesAreShown) {
    ChartView view(kChart);
    view.ShowTitles({"No Data Source", "Right click", "X", "Y"});
    EXPECT_EQ(view.Title(), "No Data Source");
    EXPECT_EQ(view.Subtitle(), "Right click");
    EXPECT_EQ(view.Plot()->xAxis->label(), "X");
    EXPECT_EQ(view.Plot()->yAxis->label(), "Y");
}

}  // namespace
}  // namespace vimo::ui
