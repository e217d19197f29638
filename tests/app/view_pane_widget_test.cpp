// The "Dynamic Data View" pane on screen, in the real window over the simulated demo program:
// what its charts show after an acquisition and while streaming, its layout, view modes, menus,
// keys, tab order and scaling.
#include <qcustomplot.h>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "chart_helpers.h"
#include "host_rig.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/ui/chart_customization_dialog.h"
#include "vimo/ui/data_view_pane_widget.h"

namespace vimo::app {
namespace {

const std::filesystem::path kGraphsExample =
    std::filesystem::path(VIMO_EXAMPLES_DIR) / "graphs.vimo";
constexpr int kViewTab = 2;

// A rectangle of the pane's layout table, in dialog units.
struct Units {
    double x, y, width, height;
};

// Dialog units are 1.5 pixels across and 1.625 down; the edges are rounded.
QRect Pixels(const Units& r) {
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    const int left = round(r.x * 1.5);
    const int top = round(r.y * 1.625);
    return {left, top, round((r.x + r.width) * 1.5) - left, round((r.y + r.height) * 1.625) - top};
}

// The layout table of the pane.
const Units kBoxes[] = {{2, 4, 42, 8}, {316, 4, 62, 8}, {2, 160, 42, 8}, {316, 160, 42, 8}};
const Units kFrames[] = {
    {2, 11, 308, 144}, {316, 11, 308, 144}, {2, 167, 308, 144}, {316, 167, 308, 144}};
const Units kRightHalf{315, 0, 310, 312};

// Where a widget lies in the pane's coordinates.
QRect InPane(const QWidget* widget, const QWidget* pane) {
    return {widget->mapTo(pane, QPoint(0, 0)), widget->size()};
}

// The window with the tool started, graphs.vimo loaded and the view pane's tab shown.
struct ViewRig {
    explicit ViewRig(backends::sim::SimulatorConfig target = {}) : window(rig.Open(target)) {
        started = window.StartTool();
        if (!started) {
            return;
        }
        window.ToolWindow()->Tabs()->setCurrentIndex(kViewTab);
        rig.Settle();
        pane = window.Panes()->ViewWidget();
        model = window.Panes()->ViewModel();
    }

    bool Load() {
        const bool loaded = window.Tool()->LoadConfiguration(kGraphsExample.string(), false);
        rig.Settle();
        return loaded;
    }

    void Press(int button) {
        window.ToolWindow()->ToolButton(button)->click();
        rig.Settle();
    }

    std::uint8_t Mode(std::uint32_t number) const {
        return model->GraphView(number).settings.viewMode;
    }

    HostRig rig;
    HostWindow& window;
    bool started = false;
    ui::DataViewPaneWidget* pane = nullptr;
    graphs::DataViewPane* model = nullptr;
};

// A right click as Qt delivers it: to the widget under the pointer, passed up to its parents
// while none takes it.
void RightClick(QWidget* pane, QPoint at) {
    QWidget* under = pane->childAt(at);
    if (under == nullptr) {
        under = pane;
    }
    const QPoint local = under->mapFrom(pane, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, under->mapToGlobal(local));
    QCoreApplication::sendEvent(under, &click);
}

struct AcquisitionCase {
    const char* name;
    bool refresh;  // else the halt's own acquisition
};

class ViewPaneAcquisition : public testing::TestWithParam<AcquisitionCase> {};

// The wave table after a run, or as the test wrote it into the halted target before Refresh:
// the chart holds the table's 64 values, in order.
TEST_P(ViewPaneAcquisition, TheChartHoldsTheTargetsMemory) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    v.Press(core::kButtonRunHalt);
    v.rig.Step(100);
    v.Press(core::kButtonRunHalt);
    ASSERT_FALSE(v.window.Target().IsRunning());
    if (GetParam().refresh) {
        std::vector<std::uint8_t> ramp;
        for (int k = 0; k < 64; ++k) {
            const auto value = static_cast<std::uint16_t>(100 * k - 3000);
            ramp.push_back(static_cast<std::uint8_t>(value & 0xFF));
            ramp.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        ASSERT_TRUE(
            v.window.Target()
                .PokeData(v.window.Target().Program().FindSymbol("wave_table")->address, ramp)
                .ok());
        v.Press(core::kButtonRefresh);
    }
    v.rig.Settle();

    const std::vector<double> expected = Memory(v.window, "wave_table", 64);
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(v.pane->Chart(1)->Values(0), expected);
    EXPECT_NE(expected.front(), expected.back()) << "the memory holds a wave, not zeros";
    if (GetParam().refresh) {
        EXPECT_EQ(expected[1] - expected[0], 100.0) << "the ramp the test wrote";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewPaneAcquisition,
                         testing::Values(AcquisitionCase{"AtTheHalt", false},
                                         AcquisitionCase{"Refresh", true}),
                         [](const testing::TestParamInfo<AcquisitionCase>& info) {
                             return info.param.name;
                         });

// The probe captures wave_out for graph 4, a Data Capture graph at its address, showing half of
// its history: the chart holds what the pane streamed; the user's scrolling back is undone by Q.
TEST(ViewPaneWidget, AStreamingChartHoldsTheCapturedValuesAndQUndoesScrolling) {
    backends::sim::SimulatorConfig probe;
    probe.debugTool = backends::sim::DebugToolKind::Probe;
    ViewRig v(probe);
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.window.Target().SetCaptureEntries({{"wave_out", 1}}).ok());
    ASSERT_TRUE(v.Load());
    std::vector<graphs::GraphSettings> copies = v.model->GraphSheetCopies();
    ASSERT_EQ(copies.size(), 4u);
    copies[3].viewScale = 50;
    v.model->ApplyGraphSheet(copies);

    v.Press(core::kButtonRunHalt);
    v.rig.Step(400);
    v.Press(core::kButtonRunHalt);
    v.rig.Settle();

    const graphs::PlotData plot = v.model->GraphView(4).plot;
    const std::vector<double> streamed(plot.streamed.begin(), plot.streamed.end());
    ASSERT_EQ(streamed.size(), 256u) << "the history is full";
    ui::ChartView* chart = v.pane->Chart(4);
    EXPECT_EQ(chart->Values(0), streamed);

    QScrollBar* scroll = chart->ScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "half the history is visible";
    const auto newest = chart->XRange();
    scroll->setValue(0);
    EXPECT_NE(chart->XRange(), newest);
    QTest::keyClick(chart, Qt::Key_Q);
    EXPECT_EQ(chart->XRange(), newest);
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

void ExpectTiles(const ViewRig& v) {
    for (std::uint32_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const QRect frame = Pixels(kFrames[n - 1]);
        EXPECT_FALSE(v.pane->EnableBox(n)->isHidden());
        EXPECT_FALSE(v.pane->Frame(n)->isHidden());
        // At its place in the layout, as large as its caption needs.
        const QRect box = InPane(v.pane->EnableBox(n), v.pane);
        EXPECT_EQ(box.topLeft(), Pixels(kBoxes[n - 1]).topLeft());
        EXPECT_EQ(box.size(),
                  Pixels(kBoxes[n - 1]).size().expandedTo(v.pane->EnableBox(n)->sizeHint()));
        EXPECT_EQ(InPane(v.pane->Frame(n), v.pane), frame);
        EXPECT_EQ(InPane(v.pane->Chart(n), v.pane), frame.adjusted(2, 8, -2, -2));
        EXPECT_EQ(v.pane->EnableBox(n)->text(), QString("Graph %1").arg(n));
    }
}

// H in chart 4: it fills the right half, graph 2 is hidden with its box and frame, the left
// column stays; Esc brings the four tiles back at their places of the layout table.
TEST(ViewPaneWidget, HalfPageViewAndBackToTheTiles) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    EXPECT_EQ(v.pane->minimumSize(), QSize(945, 510));
    ExpectTiles(v);
    ASSERT_TRUE(v.Load());

    QTest::keyClick(v.pane->Chart(4), Qt::Key_H);
    v.rig.Settle();
    EXPECT_EQ(v.Mode(4), graphs::kViewHalfPage);
    EXPECT_EQ(InPane(v.pane->Chart(4), v.pane), Pixels(kRightHalf));
    EXPECT_TRUE(v.pane->Frame(2)->isHidden());
    EXPECT_TRUE(v.pane->EnableBox(2)->isHidden());
    for (std::uint32_t n : {1u, 3u}) {
        EXPECT_FALSE(v.pane->Frame(n)->isHidden()) << n;
        EXPECT_FALSE(v.pane->EnableBox(n)->isHidden()) << n;
        EXPECT_EQ(InPane(v.pane->Frame(n), v.pane), Pixels(kFrames[n - 1])) << n;
    }

    QTest::keyClick(v.pane->Chart(4), Qt::Key_Escape);
    v.rig.Settle();
    EXPECT_EQ(v.Mode(4), graphs::kViewTiled);
    ExpectTiles(v);
}

// Unchecking Graph 2 while it fills the page returns to the tiles with chart 2 disabled; the
// box's hint comes back only for a graph without a source.
TEST(ViewPaneWidget, UncheckingAGraphInFullPageViewReturnsToTheTilesAndDisablesItsChart) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    for (std::uint32_t n = 1; n <= 4; ++n) {
        EXPECT_FALSE(v.pane->EnableBox(n)->isChecked());
        EXPECT_FALSE(v.pane->Chart(n)->isEnabled());
        EXPECT_EQ(v.pane->EnableBox(n)->toolTip(),
                  "Right click mouse in graph display area to configure data source...");
    }
    ASSERT_TRUE(v.Load());
    for (std::uint32_t n = 1; n <= 4; ++n) {
        EXPECT_TRUE(v.pane->EnableBox(n)->isChecked());
        EXPECT_TRUE(v.pane->Chart(n)->isEnabled());
        EXPECT_EQ(v.pane->EnableBox(n)->toolTip(), "") << "configured";
    }

    QTest::keyClick(v.pane->Chart(2), Qt::Key_F);
    v.rig.Settle();
    EXPECT_EQ(InPane(v.pane->Chart(2), v.pane), v.pane->rect());
    for (std::uint32_t n = 1; n <= 4; ++n) {
        EXPECT_TRUE(v.pane->EnableBox(n)->isHidden()) << n;
        EXPECT_EQ(v.pane->Frame(n)->isHidden(), n != 2) << n;
    }

    v.pane->EnableBox(2)->click();
    v.rig.Settle();
    EXPECT_EQ(v.Mode(2), graphs::kViewTiled);
    EXPECT_EQ(v.model->GraphView(2).settings.enabled, 0u);
    EXPECT_FALSE(v.pane->Chart(2)->isEnabled());
    EXPECT_FALSE(v.pane->Frame(2)->isEnabled());
    EXPECT_TRUE(v.pane->Chart(1)->isEnabled());
    ExpectTiles(v);
}

struct KeyCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed in chart 3, in order
    std::uint8_t mode3;         // graph 3's view mode afterwards
    std::uint8_t mode1;
    bool maximized;
};

class ViewPaneKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ViewPaneKeys, AChartsKeysReachThePaneOrTheChart) {
    const KeyCase& c = GetParam();
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    ui::ChartView* chart = v.pane->Chart(3);
    for (const Qt::Key key : c.keys) {
        QTest::keyClick(chart, key);
        v.rig.Settle();
    }
    EXPECT_EQ(v.Mode(3), c.mode3);
    EXPECT_EQ(v.Mode(1), c.mode1);
    EXPECT_EQ(chart->Maximized(), c.maximized);
    if (chart->MaximizedWindow() != nullptr) {
        chart->MaximizedWindow()->close();
        v.rig.Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewPaneKeys,
    testing::Values(
        KeyCase{"F", {Qt::Key_F}, graphs::kViewFullPage, graphs::kViewTiled, false},
        KeyCase{"H", {Qt::Key_H}, graphs::kViewHalfPage, graphs::kViewHiddenBesideHalfPage, false},
        KeyCase{
            "FThenEsc", {Qt::Key_F, Qt::Key_Escape}, graphs::kViewTiled, graphs::kViewTiled, false},
        KeyCase{"M", {Qt::Key_M}, graphs::kViewTiled, graphs::kViewTiled, true}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Graph 1 merged with graph 2 on separate axes: the user drags the border between them, and Y
// gives them equal shares of the height again.
TEST(ViewPaneWidget, YGivesSeparateAxesEqualSharesAgain) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    v.model->ApplyMergeSheet(1, 0b0010, true);
    v.Press(core::kButtonRefresh);
    ui::ChartView* chart = v.pane->Chart(1);
    ASSERT_EQ(chart->SubsetCount(), 2);
    QCustomPlot* plot = chart->Plot();
    plot->replot();
    const QList<QCPAxisRect*> rects = plot->axisRects();
    ASSERT_EQ(rects.size(), 2);
    const QPoint border(plot->width() / 2,
                        (rects[0]->outerRect().bottom() + rects[1]->outerRect().top()) / 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, border);
    QTest::mouseMove(plot, border + QPoint(0, 40));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, border + QPoint(0, 40));
    const std::vector<double> dragged = chart->AxisShares();
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_GT(dragged[0], 55.0) << "the upper axis got the height the border moved";

    QTest::keyClick(chart, Qt::Key_Y);
    const std::vector<double> equal = chart->AxisShares();
    ASSERT_EQ(equal.size(), 2u);
    EXPECT_DOUBLE_EQ(equal[0], 50.0);
    EXPECT_DOUBLE_EQ(equal[1], 50.0);
}

// The chart's menu: "Full Page View" goes to the pane; "Customization" opens the dialog beside
// the pane, and while it is open another customisation or an image export only says so.
TEST(ViewPaneWidget, TheChartMenuRunsViewsAndOneCustomisationAtATime) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    ui::ChartView* chart = v.pane->Chart(1);

    ChooseFromChartMenu(chart, "Full Page View");
    v.rig.Settle();
    EXPECT_EQ(v.Mode(1), graphs::kViewFullPage);
    EXPECT_TRUE(v.pane->Frame(3)->isHidden());
    ChooseFromChartMenu(chart, "Full Page View");
    v.rig.Settle();
    EXPECT_EQ(v.Mode(1), graphs::kViewTiled) << "the checked item goes back to the tiles";

    int opened = 0;
    QObject::connect(v.pane, &ui::DataViewPaneWidget::CustomizationOpened, v.pane,
                     [&opened](ui::ChartCustomizationDialog*) { ++opened; });
    ChooseFromChartMenu(chart, "Customization");
    v.rig.Settle();
    ASSERT_EQ(opened, 1);
    QPointer<ui::ChartCustomizationDialog> dialog = v.pane->OpenCustomization();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ChartId(), 10000);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(v.rig.boxes.asked.empty());

    ChooseFromChartMenu(v.pane->Chart(2), "Customization");
    ChooseFromChartMenu(v.pane->Chart(2), "Export Images");
    QTest::keyClick(chart, Qt::Key_P);
    v.rig.Settle();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(v.rig.boxes.asked.size(), 3u);
    EXPECT_EQ(v.rig.boxes.asked[0].text,
              "Previous graph customization operation must be completed first.");
    EXPECT_EQ(v.rig.boxes.asked[0].caption, "Graph 2");
    EXPECT_EQ(v.rig.boxes.asked[1].text,
              "Previous graph image export or print operation must be completed first.");
    EXPECT_EQ(v.rig.boxes.asked[1].caption, "Graph 2");
    EXPECT_EQ(v.rig.boxes.asked[2].caption, "Graph 1");

    // OK stores the choice in the graph; the dialog closes and the next one may open.
    graphs::ChartCustomisation choice = dialog->Choice();
    choice.colour = 0x123456;
    dialog->SetChoice(choice);
    dialog->OkButton()->click();
    v.rig.Settle();
    EXPECT_EQ(v.model->GraphView(1).plot.header.colour, 0x123456u);
    EXPECT_EQ(dialog, nullptr) << "it deleted itself";
    ChooseFromChartMenu(v.pane->Chart(2), "Customization");
    v.rig.Settle();
    EXPECT_EQ(opened, 2);
    ASSERT_NE(v.pane->OpenCustomization(), nullptr);
    EXPECT_EQ(v.pane->OpenCustomization()->ChartId(), 10001);
    EXPECT_EQ(v.rig.boxes.asked.size(), 3u);
}

struct ResetCase {
    const char* item;
    std::array<bool, 4> reset;  // graphs 1..4 afterwards at their defaults
};

class ViewPaneResetMenu : public testing::TestWithParam<ResetCase> {};

// Graphs 2 and 3 unchecked; a right click between the tiles opens the reset menu, a right click
// in a chart does not.
TEST_P(ViewPaneResetMenu, ARightClickOutsideTheChartsResetsTheChosenGraphs) {
    const ResetCase& c = GetParam();
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    v.pane->EnableBox(2)->click();
    v.pane->EnableBox(3)->click();
    v.rig.Settle();
    int menus = 0;
    QObject::connect(v.pane, &ui::DataViewPaneWidget::ResetMenuOpened, v.pane,
                     [&menus, &c](QMenu* menu) {
                         ++menus;
                         ChooseWhenShown(menu, c.item);
                     });

    ChooseFromChartMenu(v.pane->Chart(1), "none");
    EXPECT_EQ(menus, 0) << "a chart's own menu";
    // Between the frames of graphs 1 and 2 (x 465..474), and on the box of graph 4.
    RightClick(v.pane, QPoint(469, 100));
    v.rig.Settle();
    EXPECT_EQ(menus, 1);
    RightClick(v.pane, InPane(v.pane->EnableBox(4), v.pane).center());
    v.rig.Settle();
    EXPECT_EQ(menus, 2);

    for (std::uint32_t n = 1; n <= 4; ++n) {
        const graphs::GraphControl graph = v.model->GraphView(n);
        EXPECT_EQ(!graphs::IsConfigured(graph.settings), c.reset[n - 1]) << n;
        EXPECT_EQ(v.pane->EnableBox(n)->toolTip().isEmpty(), !c.reset[n - 1]) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ViewPaneResetMenu,
    testing::Values(ResetCase{"Reset All Graphs", {true, true, true, true}},
                    ResetCase{"Reset Enabled Graphs", {true, false, false, true}},
                    ResetCase{"Reset Disabled Graphs", {false, true, true, false}}),
    [](const testing::TestParamInfo<ResetCase>& info) {
        std::string name = info.param.item;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

// Tab goes through the boxes 1..4, then the charts 1..4, and from chart 4 out of the pane;
// Shift+Tab from chart 1 reaches the box of graph 4.
TEST(ViewPaneWidget, TabGoesThroughTheBoxesThenTheCharts) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    ASSERT_TRUE(v.Load());
    QWidget* top = v.pane->window();
    top->activateWindow();
    v.pane->EnableBox(1)->setFocus(Qt::TabFocusReason);
    v.rig.Settle();
    ASSERT_EQ(top->focusWidget(), v.pane->EnableBox(1));
    const std::vector<QWidget*> order{
        v.pane->EnableBox(2), v.pane->EnableBox(3), v.pane->EnableBox(4), v.pane->Chart(1),
        v.pane->Chart(2),     v.pane->Chart(3),     v.pane->Chart(4)};
    for (QWidget* next : order) {
        QTest::keyClick(top->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(top->focusWidget(), next);
    }
    QTest::keyClick(top->focusWidget(), Qt::Key_Tab);
    ASSERT_NE(top->focusWidget(), nullptr);
    EXPECT_FALSE(v.pane->isAncestorOf(top->focusWidget())) << "Tab from chart 4 leaves the pane";

    v.pane->Chart(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(v.pane->Chart(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(top->focusWidget(), v.pane->EnableBox(4));
}

// With "Scale Graphs" on the tiles follow the pane's size (the model's factors); off, they keep
// the designed size and the pane its designed minimum.
TEST(ViewPaneWidget, ScalingMakesTheTilesFollowThePanesSize) {
    ViewRig v;
    ASSERT_TRUE(v.started);
    v.model->ApplyScaleGraphs(true);
    v.rig.Settle();
    EXPECT_LT(v.pane->minimumWidth(), 945);
    EXPECT_LT(v.pane->minimumHeight(), 510);

    std::vector<QSize> frames;
    for (const QSize window : {QSize(1400, 1100), QSize(900, 700)}) {
        v.window.resize(window);
        v.rig.Settle();
        const QSize pane = v.pane->size();
        SCOPED_TRACE(QString("pane %1 x %2").arg(pane.width()).arg(pane.height()).toStdString());
        const double width = pane.width() / 1.5 / 630.0;
        double height = pane.height() / 1.625 / 314.0;
        height += height > 1.0 ? 0.03 : (height >= 0.75 ? -0.03 : 0.0);
        EXPECT_NEAR(v.model->Scale().width, width, 1e-9);
        EXPECT_NEAR(v.model->Scale().height, height, 1e-9);
        const QRect frame = InPane(v.pane->Frame(4), v.pane);
        EXPECT_NEAR(frame.x(), 316 * 1.5 * width, 1.0);
        EXPECT_NEAR(frame.y(), 167 * 1.625 * height, 1.0);
        EXPECT_NEAR(frame.width(), 308 * 1.5 * width, 1.0);
        EXPECT_NEAR(frame.height(), 144 * 1.625 * height, 1.0);
        frames.push_back(frame.size());
    }
    EXPECT_NE(frames[0], frames[1]);

    v.model->ApplyScaleGraphs(false);
    v.rig.Settle();
    EXPECT_EQ(v.pane->minimumSize(), QSize(945, 510));
    ExpectTiles(v);
}

}  // namespace
}  // namespace vimo::app
