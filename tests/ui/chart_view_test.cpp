/*
 * Drives a ChartView and reads back what it shows, partly through its own accessors and partly
 * through the QCustomPlot inside it. Small builders make the series; Mouse and Choose send events
 * to the plot widget, where Qt would deliver them, and the view answers with signals that carry
 * its chart number. The tests cover placing and scrolling points, streaming, merged axes, menu and
 * keys, tool tips, Y scales, the look and the maximised window. The scroll position and the axis
 * shares outlive a redraw, so the order of calls matters in the tests that use them.
 */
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

// Counts up in steps of 1: Ramp(20, -5.0) runs from -5 to 14. The count becomes a size, so it must
// not be negative.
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

// A series of one subset. A first index of 0 counts as not set, and a visible count of 0 means no
// point window, so the whole series is shown.
graphs::ChartSeries SeriesOf(std::vector<double> values, std::uint32_t firstIndex = 0,
                             std::uint32_t visible = 0) {
    graphs::ChartSeries series;
    series.subsets.push_back(SubsetOf(std::move(values)));
    series.window.firstIndex = firstIndex;
    series.window.firstIndexSet = firstIndex > 0;
    series.window.visible = visible;
    // Taken from the stored subset, since values was moved from above and its size can no longer
    // be relied on.
    series.window.dataPoints = static_cast<std::uint32_t>(series.subsets[0].values.size());
    return series;
}

// The number of whole X positions the X axis shows.
int PointsShown(const ChartView& view) {
    // The lower end is rounded up and the upper end down, so a margin of less than one point does
    // not count: -0.5 to 2047.5 gives 2047 - 0 + 1 = 2048, and 10 to 29 gives 20.
    const auto [lower, upper] = view.XRange();
    return static_cast<int>(std::floor(upper) - std::ceil(lower)) + 1;
}

// Sends a mouse event to the plot as Qt delivers it to the widget under the pointer.
void Mouse(ChartView& view, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    // Qt reports the buttons still held after the event, so a release carries none, while a press
    // and a move during a drag carry theirs.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(view.Plot()->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    // Delivered at once and not queued, so the caller can check the effect on its next line.
    QCoreApplication::sendEvent(view.Plot(), &event);
}

TEST(ChartViewTest, AnArrayIsPlottedFromItsFirstIndexWithEveryPointVisible) {
    ChartView view(kChart);
    const std::vector<double> values = Ramp(20, -5.0);
    // Twenty points from index 10 end at X 29; the values, which begin at -5, have no part in the
    // X positions.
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

TEST(ChartViewTest, ASubsetsOwnKeysPlaceItsValues) {
    ChartView view(kChart);
    graphs::ChartSeries series = SeriesOf({1.0, 2.0, 3.0}, 10);
    // The keys come unsorted and the graph holds them in order, each value moving with its key: 5
    // has 2.0, 6 has 3.0 and 7 has 1.0. The series' first index of 10 must give way to them.
    series.subsets[0].keys = {7.0, 5.0, 6.0};
    view.ShowSeries(series);
    EXPECT_EQ(view.Keys(0), (std::vector<double>{5.0, 6.0, 7.0}));
    EXPECT_EQ(view.Values(0), (std::vector<double>{2.0, 3.0, 1.0}));
    EXPECT_EQ(view.XRange(), (std::pair<double, double>{5.0, 7.0}));
}

TEST(ChartViewTest, ThePointWindowShowsItsPointsAndTheScrollBarMovesIt) {
    ChartView view(kChart);
    view.ShowSeries(SeriesOf(Ramp(3000), 0, graphs::kArrayPointLimit));

    EXPECT_EQ(PointsShown(view), 2048);
    EXPECT_EQ(view.XRange().first, 0.0);
    QScrollBar* bar = view.ScrollBar();
    EXPECT_FALSE(bar->isHidden());
    // The bar's value is the first point shown, so it ends at 3000 - 2048 = 952, where the window
    // closes on the last point, 2999.
    EXPECT_EQ(bar->maximum(), 3000 - 2048);
    EXPECT_EQ(bar->pageStep(), 2048);

    // Any place other than 0 and the end will do; it has to survive the second ShowSeries below.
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
    // These five points must be gone once streaming starts, which is why Values is expected to be
    // empty.
    view.ShowSeries(SeriesOf(Ramp(5)));
    view.StartStreaming(streaming);
    EXPECT_EQ(view.SubsetCount(), 1);
    EXPECT_TRUE(view.Values(0).empty());
    EXPECT_EQ(view.SubsetLabel(0), "Graph 2");

    const std::vector<double> all = Ramp(1200, 1.0);
    // Twelve blocks of 100 overrun the history of 1000, so the oldest 200 samples drop out. What
    // is left starts at sample 200, whose value is 201 because the ramp starts at 1.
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
    // Read back and not computed, so the test does not depend on how the bar's values map to X
    // while streaming.
    const double start = view.XRange().first;
    view.AppendValues(std::span<const double>(all).first(10));
    EXPECT_EQ(view.XRange().first, start);
    bar->setValue(bar->maximum());
    view.AppendValues(std::span<const double>(all).first(10));
    // 1200 + 10 + 10 samples have come by now, numbered from 0, so the newest is 1219.
    EXPECT_EQ(view.XRange().second, 1219.0);
    // While streaming, a reset goes to the newest values and not to the start, as it does for an
    // array.
    bar->setValue(0);
    view.ResetPointWindow();
    EXPECT_EQ(view.XRange().second, 1219.0);

    view.Clear();
    EXPECT_TRUE(view.Values(0).empty());
}

TEST(ChartViewTest, TitlesAreShown) {
    ChartView view(kChart);
    // The four texts are taken by position: title, subtitle, X label, Y label.
    view.ShowTitles({"No Data Source", "Right click", "X", "Y"});
    EXPECT_EQ(view.Title(), "No Data Source");
    EXPECT_EQ(view.Subtitle(), "Right click");
    EXPECT_EQ(view.Plot()->xAxis->label(), "X");
    EXPECT_EQ(view.Plot()->yAxis->label(), "Y");
}

// Three subsets of 50 points, each 10 higher than the one before: 0 to 49, 10 to 59 and 20 to 69.
// Their own ranges thus differ from the joint one.
graphs::ChartSeries Merged(bool separate) {
    graphs::ChartSeries series;
    for (int i = 0; i < 3; ++i) {
        graphs::ChartSubset subset = SubsetOf(Ramp(50, 10.0 * i), "Graph " + std::to_string(i + 1),
                                              graphs::kGraphColours[static_cast<std::size_t>(i)]);
        subset.yAxisLabel = "Axis " + std::to_string(i + 1);
        series.subsets.push_back(subset);
    }
    series.separateAxes = separate;
    return series;
}

TEST(ChartViewTest, MergedSeparateAxesShareTheHeightAsTheUserDragsIt) {
    ChartView view(kChart);
    view.resize(600, 600);
    view.show();
    view.ShowSeries(Merged(true));
    // Lays out the axis rects, whose pixel positions the drag below is computed from.
    view.Plot()->replot();

    ASSERT_EQ(view.Plot()->axisRectCount(), 3);
    // Shares are percentages of the height, so three equal axes have 100 / 3 each.
    EXPECT_EQ(view.AxisShares(), (std::vector<double>(3, 100.0 / 3)));
    EXPECT_EQ(view.Plot()->axisRect(1)->axis(QCPAxis::atLeft)->label(), "Axis 2");
    // Each subset on its own Y axis, the X axes in step.
    EXPECT_EQ(view.Plot()->graph(2)->valueAxis(), view.Plot()->axisRect(2)->axis(QCPAxis::atLeft));
    EXPECT_EQ(view.Plot()->axisRect(2)->axis(QCPAxis::atBottom)->range(),
              view.Plot()->axisRect(0)->axis(QCPAxis::atBottom)->range());
    EXPECT_TRUE(view.Plot()->legend->visible());

    // Drag the border between the first two rects down by 60 pixels.
    const int border = view.Plot()->axisRect(0)->outerRect().bottom() + 2;
    const int x = view.Plot()->width() / 2;
    Mouse(view, QEvent::MouseButtonPress, {x, border}, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, {x, border + 60}, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, {x, border + 60}, Qt::LeftButton);
    const std::vector<double> dragged = view.AxisShares();
    ASSERT_EQ(dragged.size(), 3U);
    // Sixty pixels are a tenth of the 600 pixel widget. Asking for a change of more than 5 leaves
    // room for what titles and labels take from the height.
    EXPECT_GT(dragged[0], 100.0 / 3 + 5);
    EXPECT_LT(dragged[1], 100.0 / 3 - 5);
    // A drag moves height only between the two neighbours of the border, so the third share stays
    // and the sum remains 100.
    EXPECT_NEAR(dragged[2], 100.0 / 3, 1e-9);
    EXPECT_NEAR(dragged[0] + dragged[1] + dragged[2], 100.0, 1e-9);
    // A new drawing keeps the shares; Y makes them equal again.
    view.ShowSeries(Merged(true));
    EXPECT_EQ(view.AxisShares(), dragged);
    view.EqualAxisShares();
    EXPECT_EQ(view.AxisShares(), (std::vector<double>(3, 100.0 / 3)));
}

TEST(ChartViewTest, MergedWithoutSeparateAxesShareOneAxis) {
    ChartView view(kChart);
    // Drawn with separate axes first, so the second drawing has to take the extra axis rects away
    // again.
    view.ShowSeries(Merged(true));
    view.ShowSeries(Merged(false));
    EXPECT_EQ(view.Plot()->axisRectCount(), 1);
    EXPECT_EQ(view.SubsetCount(), 3);
    EXPECT_EQ(view.AxisShares(), (std::vector<double>{100.0}));
    EXPECT_EQ(view.SubsetColour(2), graphs::kGraphColours[2]);
    // Automatic: one range over all subsets.
    EXPECT_EQ(view.YRange(2), (std::pair<double, double>{0.0, 69.0}));
}

// A menu row as plain values; subItems stays empty for a row without a sub-menu.
struct MenuEntry {
    QString text;
    bool enabled;
    bool checkable;
    bool checked;
    QStringList subItems;
};

std::vector<MenuEntry> EntriesOf(QMenu& menu) {
    std::vector<MenuEntry> entries;
    for (QAction* action : menu.actions()) {
        QStringList subItems;
        if (action->menu() != nullptr) {
            for (QAction* sub : action->menu()->actions()) {
                subItems << sub->text();
            }
        }
        // A separator has no text to compare, so it is written as "|" and its place in the order
        // can be checked too.
        entries.push_back({action->isSeparator() ? QStringLiteral("|") : action->text(),
                           action->isEnabled(), action->isCheckable(), action->isChecked(),
                           subItems});
    }
    return entries;
}

TEST(ChartViewTest, TheMenuHasItsItemsSubMenusAndStates) {
    ChartView view(kChart);
    // By position the flags are: merging available, full page view on, half page view on. They
    // show up in entries 1, 8 and 9.
    view.ShowMenuState({false, true, false});
    std::unique_ptr<QMenu> menu(view.BuildMenu(nullptr));
    const std::vector<MenuEntry> entries = EntriesOf(*menu);
    const std::vector<QString> texts{"Configure Data Source",
                                     "Merge Plot Data",
                                     "|",
                                     "Extended Functions",
                                     "Persistent Plot Data",
                                     "|",
                                     "Maximize",
                                     "Print",
                                     "Full Page View",
                                     "Half Page View"};
    // Fatal, because the checks below index up to entry 9.
    ASSERT_EQ(entries.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(entries[i].text, texts[i]) << i;
    }
    EXPECT_EQ(entries[3].subItems, (QStringList{"Customization", "Export Images"}));
    EXPECT_EQ(entries[4].subItems, (QStringList{"Export To File", "Import From File"}));
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_TRUE(entries[8].checkable && entries[8].checked);
    EXPECT_TRUE(entries[9].checkable && !entries[9].checked);

    view.ShowMenuState({true, false, true});
    // The new state is looked for in a menu built after the change, not in the one already made.
    std::unique_ptr<QMenu> again(view.BuildMenu(nullptr));
    const std::vector<MenuEntry> changed = EntriesOf(*again);
    EXPECT_TRUE(changed[1].enabled);
    EXPECT_FALSE(changed[8].checked);
    EXPECT_TRUE(changed[9].checked);
}

// Opens the context menu with a right click and chooses the action of text (in a sub-menu when
// sub is given) while it runs.
std::vector<graphs::ChartCommand> Choose(ChartView& view, const QString& text,
                                         const QString& sub = QString()) {
    std::vector<graphs::ChartCommand> chosen;
    const auto picked =
        QObject::connect(&view, &ChartView::CommandChosen,
                         [&chosen](std::int32_t chartId, graphs::ChartCommand command) {
                             EXPECT_EQ(chartId, kChart);
                             chosen.push_back(command);
                         });
    // The menu is still open while sendEvent runs, so the choice has to be made from inside.
    // MenuOpened hands over the menu, and the zero timer waits until its event loop runs before it
    // picks an action.
    const auto opened = QObject::connect(&view, &ChartView::MenuOpened, [&](QMenu* menu) {
        QTimer::singleShot(0, menu, [menu, text, sub] {
            for (QAction* action : menu->actions()) {
                if (action->text() != text) {
                    continue;
                }
                QAction* target = action;
                if (!sub.isEmpty()) {
                    // With sub given, text must name an action that has a sub-menu, as its menu is
                    // used unchecked.
                    for (QAction* item : action->menu()->actions()) {
                        if (item->text() == sub) {
                            target = item;
                        }
                    }
                }
                target->trigger();
            }
            // Triggering an action from code does not close the menu. Without this line the menu
            // would stay open and the test would hang, above all when no action matched.
            menu->close();
        });
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view.Plot(), &click);
    // Both lambdas refer to variables of this call. Left connected, the next Choose on the same
    // view would run them after those are gone.
    QObject::disconnect(picked);
    QObject::disconnect(opened);
    return chosen;
}

TEST(ChartViewTest, AChosenMenuItemIsItsCommand) {
    ChartView view(kChart);
    using C = graphs::ChartCommand;
    EXPECT_EQ(Choose(view, "Print"), std::vector<C>{C::Print});
    EXPECT_EQ(Choose(view, "Extended Functions", "Export Images"), std::vector<C>{C::ExportImages});
    EXPECT_EQ(Choose(view, "Persistent Plot Data", "Import From File"),
              std::vector<C>{C::ImportFromFile});
    EXPECT_EQ(Choose(view, "Full Page View"), std::vector<C>{C::ToggleFullPageView});
    // No action has this text, so the menu is just closed, and closing it must not send a command.
    EXPECT_EQ(Choose(view, "nothing of the menu"), std::vector<C>{});
}

TEST(ChartViewTest, KeysAreTheirCommands) {
    using C = graphs::ChartCommand;
    // Shift makes no difference to E, and both Escape and Z give the tiled view. K and 5 stand for
    // the keys that have no command.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        C command;
    } cases[] = {
        {Qt::Key_E, Qt::NoModifier, C::ExportImages},
        {Qt::Key_E, Qt::ShiftModifier, C::ExportImages},
        {Qt::Key_Escape, Qt::NoModifier, C::TiledView},
        {Qt::Key_Z, Qt::NoModifier, C::TiledView},
        {Qt::Key_F, Qt::NoModifier, C::FullPageView},
        {Qt::Key_H, Qt::NoModifier, C::HalfPageView},
        {Qt::Key_M, Qt::NoModifier, C::Maximize},
        {Qt::Key_P, Qt::NoModifier, C::Print},
        {Qt::Key_Q, Qt::NoModifier, C::KeyboardQ},
        {Qt::Key_Y, Qt::NoModifier, C::EqualAxisShares},
        {Qt::Key_K, Qt::NoModifier, C::None},
        {Qt::Key_5, Qt::NoModifier, C::None},
    };
    ChartView view(kChart);
    // Key presses reach only a widget that can hold the focus; this policy lets it come by click
    // as well as by Tab.
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
    for (const auto& c : cases) {
        // A new spy for each key starts from 0, so signals of earlier keys are not counted.
        QSignalSpy spy(&view, &ChartView::CommandChosen);
        QTest::keyClick(&view, c.key, c.modifiers);
        // None stands for no signal at all, not for a signal that carries None.
        if (c.command == C::None) {
            EXPECT_EQ(spy.count(), 0) << c.key;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.key;
            EXPECT_EQ(spy[0][0].value<std::int32_t>(), kChart);
            EXPECT_EQ(spy[0][1].value<graphs::ChartCommand>(), c.command) << c.key;
        }
    }
}

TEST(ChartViewTest, APointsToolTipFollowsItsSubsetsFormat) {
    using graphs::ChartValueFormat;
    namespace df = graphs::display_format;
    namespace dr = graphs::data_range;
    // The signed decimal cuts -3.7 towards 0 and does not round it to -4. An unsigned format holds
    // -3 at 0. Float with five decimals rounds 1.2345678 up to 1.23457, and the fractional format
    // pads -0.25 to three decimals.
    const struct {
        ChartValueFormat format;
        double value;
        const char* text;
    } cases[] = {
        {{df::kDecimal, dr::kSigned, 0}, -3.7, "-3"},
        {{df::kDecimal, dr::kUnsigned, 0}, -3.0, "0"},
        {{df::kHex, dr::kUnsigned, 0}, 255.0, "0xFF"},
        {{df::kDecimal, dr::kFloat, 5}, 1.2345678, "1.23457"},
        {{df::kFractional, dr::kSigned, 3}, -0.25, "-0.250"},
    };
    graphs::ChartSeries series;
    for (const auto& c : cases) {
        // The value under test is point 1 of its subset. Subsets are added in the order of the
        // cases, so one index serves both in the loop below.
        graphs::ChartSubset subset = SubsetOf({0.0, c.value});
        subset.format = c.format;
        series.subsets.push_back(subset);
    }
    ChartView view(kChart);
    view.ShowSeries(series);
    for (int i = 0; i < view.SubsetCount(); ++i) {
        EXPECT_EQ(view.PointToolTipText(i, 1), cases[i].text) << i;
    }
    // Each subset has two points, so index 2 is past the end and gives an empty text.
    EXPECT_EQ(view.PointToolTipText(0, 2), QString());
}

TEST(ChartViewTest, HoveringAPointShowsItsToolTip) {
    ChartView view(kChart);
    view.resize(400, 300);
    view.show();
    graphs::ChartSeries series = SeriesOf({10.0, 40.0, 20.0});
    series.subsets[0].format = {graphs::display_format::kHex, graphs::data_range::kUnsigned, 0};
    view.ShowSeries(series);
    view.Plot()->replot();
    QCPGraph* graph = view.Plot()->graph(0);
    // The pixel of the middle point, key 1 with value 40. It can be worked out only after the
    // replot has set the axes.
    const QPoint point(static_cast<int>(graph->keyAxis()->coordToPixel(1.0)),
                       static_cast<int>(graph->valueAxis()->coordToPixel(40.0)));

    // Two pixels across and one down is still close enough to count as on the point; 40 is 0x28 in
    // hexadecimal.
    Mouse(view, QEvent::MouseMove, point + QPoint(2, 1));
    EXPECT_EQ(view.ShownToolTip(), "0x28");
    // Forty pixels away there is no point within reach, so the tip must go and not keep its last
    // text.
    Mouse(view, QEvent::MouseMove, point + QPoint(0, 40));
    EXPECT_EQ(view.ShownToolTip(), QString());
}

TEST(ChartViewTest, TheYAxisFollowsItsMode) {
    namespace ys = graphs::y_scale;
    const std::vector<double> values{-2.0, 0.5, 4.0, 8.0};
    // The data runs from -2 to 8. Automatic takes just that, fixed ignores it, and symmetric uses
    // the larger distance from 0, which is 8, both ways. A logarithmic axis cannot hold -2, so it
    // starts at the smallest value above 0, 0.5; without data it shows 1 to 10, as -1 has no
    // logarithm.
    const struct {
        std::int32_t mode;
        std::pair<double, double> empty;
        std::pair<double, double> withData;
    } cases[] = {
        {ys::kAutomatic, {-1.0, 1.0}, {-2.0, 8.0}},
        {ys::kFixed, {-1.0, 1.0}, {-1.0, 1.0}},
        {ys::kSymmetric, {-1.0, 1.0}, {-8.0, 8.0}},
        {ys::kLogarithmic, {1.0, 10.0}, {0.5, 8.0}},
    };
    for (const auto& c : cases) {
        // A new view for each mode, since the range is first read before any data has been shown.
        ChartView view(kChart);
        graphs::ChartYAxis axis;
        axis.mode = c.mode;
        axis.decimals = 3;
        view.ShowYAxis(axis);
        EXPECT_EQ(view.YRange(), c.empty) << c.mode;
        view.ShowSeries(SeriesOf(values));
        EXPECT_EQ(view.YRange(), c.withData) << c.mode;
        QCPAxis* y = view.Plot()->yAxis;
        EXPECT_EQ(y->scaleType() == QCPAxis::stLogarithmic, c.mode == ys::kLogarithmic);
        EXPECT_EQ(y->numberPrecision(), 3);
    }
}

TEST(ChartViewTest, TheLookIsApplied) {
    ChartView view(kChart);
    // Drawn before the look is set, so ShowLook has to restyle a graph that already exists.
    view.ShowSeries(SeriesOf(Ramp(10)));
    graphs::ChartLook look;
    look.line = graphs::LineStyle::Steps;
    look.marker = graphs::PointMarker::Diamond;
    look.grid = graphs::GridLines::Horizontal;
    look.lineWidth = 3;
    look.background = 0x000000;
    look.titlePoints = 20;
    view.ShowLook(look);
    QCPGraph* graph = view.Plot()->graph(0);
    EXPECT_EQ(graph->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_EQ(graph->scatterStyle().shape(), QCPScatterStyle::ssDiamond);
    EXPECT_EQ(graph->pen().width(), 3);
    EXPECT_TRUE(view.Plot()->yAxis->grid()->visible());
    EXPECT_FALSE(view.Plot()->xAxis->grid()->visible());
    EXPECT_FALSE(view.Plot()->legend->visible());
    // The title is the element in row 0, column 0 of the plot's layout. Its font is read as a Qt
    // property, so the test need not name the element's class.
    const double titleSize =
        view.Plot()->plotLayout()->element(0, 0)->property("font").value<QFont>().pointSizeF();
    EXPECT_EQ(titleSize, 20.0);

    // Enlarged brings up the legend, hidden before for this single subset, and makes the title
    // larger than the 20 points asked for.
    look.enlarged = true;
    view.ShowLook(look);
    EXPECT_TRUE(view.Plot()->legend->visible());
    EXPECT_GT(
        view.Plot()->plotLayout()->element(0, 0)->property("font").value<QFont>().pointSizeF(),
        titleSize);
}

TEST(ChartViewTest, MaximisedTheChartHasAWindowOfItsOwnUntilItCloses) {
    QWidget host;
    // The host owns both children, so they are freed with it at the end of the test.
    auto* view = new ChartView(kChart, &host);
    auto* other = new QWidget(&host);
    other->setFocusPolicy(Qt::StrongFocus);
    host.resize(300, 200);
    host.show();
    host.activateWindow();
    // Focus settles only in an active window; without this wait the focus checks would depend on
    // timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The neighbour gets the focus first, so the later check passes only if closing the window
    // really hands it to the chart.
    other->setFocus();
    ASSERT_EQ(host.focusWidget(), other);

    view->ShowMaximized();
    QWidget* window = view->MaximizedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->Plot()->window(), window);
    // Asking again while maximised must keep the window and not open a second one.
    view->ShowMaximized();
    EXPECT_EQ(view->MaximizedWindow(), window);
    // It keeps drawing what the chart is told.
    view->ShowSeries(SeriesOf(Ramp(4)));
    EXPECT_EQ(view->Values(0), Ramp(4));

    QPointer<QWidget> closing(window);
    window->close();
    EXPECT_FALSE(view->Maximized());
    // The plot has to be back with the chart before the window is deleted, because Qt deletes a
    // widget's children along with it.
    EXPECT_EQ(view->Plot()->parentWidget(), view);
    EXPECT_EQ(host.focusWidget(), view);
    // The window deletes itself; the plot stays with the chart.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(view->Plot()->parentWidget(), view);
}

TEST(ChartViewTest, ClickAndFocusActivateTheChart) {
    QWidget host;
    auto* view = new ChartView(kChart, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy spy(view, &ChartView::Activated);
    Mouse(*view, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // A click may also bring the focus, which activates the chart too, so more than one signal is
    // accepted.
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    // Sent directly, so the check does not depend on the window system granting the focus.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(view, &focus);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<std::int32_t>(), kChart);
}

}  // namespace
}  // namespace vimo::ui
