// The view pane's two sheets in the real window over the simulated demo program with
// graphs.vimo loaded: "Configure Data Source" and "Merge Plot Data" of a chart's menu, what the
// sheets show, their help, and what the charts show after OK and Refresh.
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "chart_helpers.h"
#include "host_rig.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/ui/data_view_pane_widget.h"
#include "vimo/ui/graph_property_page.h"
#include "vimo/ui/merge_property_page.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

const std::filesystem::path kGraphsExample =
    std::filesystem::path(VIMO_EXAMPLES_DIR) / "graphs.vimo";
constexpr int kViewTab = 2;

// The window on the probe with the tool started, graphs.vimo loaded, the view pane shown and the
// demo program run for a while and halted, so its arrays hold data. The probe serves graph 4's
// Data Capture (the simulator would turn it into an array graph without a sample count).
struct SheetRig {
    SheetRig() : window(rig.Open(Probe())) {
        started = window.StartTool();
        if (!started) {
            return;
        }
        window.ToolWindow()->Tabs()->setCurrentIndex(kViewTab);
        rig.Settle();
        pane = window.Panes()->ViewWidget();
        model = window.Panes()->ViewModel();
        loaded = window.Tool()->LoadConfiguration(kGraphsExample.string(), false);
        rig.Settle();
        Press(core::kButtonRunHalt);
        rig.Step(100);
        Press(core::kButtonRunHalt);
    }

    static backends::sim::SimulatorConfig Probe() {
        backends::sim::SimulatorConfig probe;
        probe.debugTool = backends::sim::DebugToolKind::Probe;
        return probe;
    }

    void Press(int button) {
        window.ToolWindow()->ToolButton(button)->click();
        rig.Settle();
    }

    // Chooses the item text from the chart's context menu as a right click opens it; drive runs
    // on the sheet that opens, once its loop runs. Whether a sheet opened.
    bool ChooseFromChartMenu(std::uint32_t number, const QString& text,
                             std::function<void(ui::PropertySheet*)> drive) {
        ui::ChartView* chart = pane->Chart(number);
        bool opened = false;
        const auto sheetShown = QObject::connect(pane, &ui::DataViewPaneWidget::SheetOpened, pane,
                                                 [&opened, drive](ui::PropertySheet* sheet) {
                                                     opened = true;
                                                     QTimer::singleShot(0, sheet, [sheet, drive] {
                                                         drive(sheet);
                                                         // Whatever drive did, the sheet does not
                                                         // stay open.
                                                         if (sheet->isVisible()) {
                                                             sheet->reject();
                                                         }
                                                     });
                                                 });
        app::ChooseFromChartMenu(chart, text);
        rig.Settle();
        QObject::disconnect(sheetShown);
        return opened;
    }

    HostRig rig;
    HostWindow& window;
    bool started = false;
    bool loaded = false;
    ui::DataViewPaneWidget* pane = nullptr;
    graphs::DataViewPane* model = nullptr;
};

void PressHelp(ui::PropertySheet* sheet) {
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
}

QStringList TabTitles(ui::PropertySheet* sheet) {
    QStringList titles;
    for (int i = 0; i < sheet->Tabs()->count(); ++i) {
        titles << sheet->Tabs()->tabText(i);
    }
    return titles;
}

// The sheet has a page per enabled graph and opens at the clicked chart's, whose page knows the
// debug tool and the data memory; Help shows topic 1006. Cancel changes nothing.
TEST(GraphSheet, ConfigureDataSourceOpensTheSheetAtThatGraphsPage) {
    for (const std::uint32_t number : {1u, 3u}) {
        SCOPED_TRACE(number);
        SheetRig s;
        ASSERT_TRUE(s.started && s.loaded);
        const graphs::GraphSettings before = s.model->GraphView(number).settings;
        QString title;
        QStringList tabs;
        QString current;
        QString shownCaption;
        bool captureOffered = false;
        bool simulatorOffered = true;
        QString range;
        const bool opened =
            s.ChooseFromChartMenu(number, "Configure Data Source", [&](ui::PropertySheet* sheet) {
                title = sheet->windowTitle();
                tabs = TabTitles(sheet);
                current = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
                auto* page = qobject_cast<ui::GraphPropertyPage*>(sheet->Tabs()->currentWidget());
                if (page != nullptr) {
                    shownCaption = QString::fromStdString(page->Model().Caption());
                    // What the probe offers, and the data memory's range for an address.
                    captureOffered = page->captureBox->isEnabled();
                    simulatorOffered = page->simulatorBox->isEnabled();
                    page->dataRadio->click();
                    range = page->rangeText->text();
                }
                PressHelp(sheet);
                sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            });

        ASSERT_TRUE(opened);
        EXPECT_EQ(title, "Dynamic Data View");
        EXPECT_EQ(tabs, (QStringList{"Graph 1", "Graph 2", "Graph 3", "Graph 4"}));
        EXPECT_EQ(current, QString("Graph %1").arg(number));
        EXPECT_EQ(shownCaption, current);
        EXPECT_TRUE(captureOffered);
        EXPECT_FALSE(simulatorOffered);
        EXPECT_EQ(range, "0x0000 - 0x7FFF");
        EXPECT_EQ(s.rig.help.topics, std::vector{1006});
        EXPECT_EQ(s.model->GraphView(number).settings.title, before.title);
    }
}

// Graph 1 bound to "samples" on its page: after OK and Refresh its chart holds that array.
TEST(GraphSheet, AnArrayChosenOnThePageIsPlottedAfterOkAndRefresh) {
    SheetRig s;
    ASSERT_TRUE(s.started && s.loaded);
    const std::vector<double> samples = Memory(s.window, "samples", 128);
    ASSERT_EQ(samples.size(), 128u);
    ASSERT_NE(s.pane->Chart(1)->Values(0), samples) << "graph 1 plots wave_table";

    const bool opened =
        s.ChooseFromChartMenu(1, "Configure Data Source", [](ui::PropertySheet* sheet) {
            auto* page = qobject_cast<ui::GraphPropertyPage*>(sheet->Tabs()->currentWidget());
            ASSERT_NE(page, nullptr);
            const auto found =
                page->tree->findItems("samples", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            page->tree->setCurrentItem(found[0]);
            EXPECT_EQ(page->countEdit->text(), "128");
            sheet->PressOk();
            EXPECT_EQ(sheet->Result(), ui::PropertySheet::Outcome::kAccepted);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(s.model->GraphView(1).settings.symbolName, "samples");
    s.Press(core::kButtonRefresh);

    EXPECT_EQ(s.pane->Chart(1)->Values(0), samples);
    EXPECT_TRUE(s.rig.boxes.asked.empty());
}

// A program loaded while the sheet is open reaches its pages: graph 1's page shows wave_table
// where the new program has it, and its tree the new program's symbols.
TEST(GraphSheet, AnOpenPageFollowsAProgramLoadedMeanwhile) {
    SheetRig s;
    ASSERT_TRUE(s.started && s.loaded);
    const auto addressOf = [&s](const char* name) {
        return QString::asprintf("0x%X", s.window.Target().Program().FindSymbol(name)->address);
    };
    const QString before = addressOf("wave_table");
    QString shownBefore, shownAfter;
    int trimBefore = -1, trimAfter = -1;
    const bool opened =
        s.ChooseFromChartMenu(1, "Configure Data Source", [&](ui::PropertySheet* sheet) {
            auto* page = qobject_cast<ui::GraphPropertyPage*>(sheet->Tabs()->currentWidget());
            ASSERT_NE(page, nullptr);
            const auto trims = [page] {
                return static_cast<int>(
                    page->tree->findItems("trim", Qt::MatchExactly | Qt::MatchRecursive).size());
            };
            shownBefore = page->selectedAddress->text();
            trimBefore = trims();

            s.window.Target().LoadProgram(
                backends::sim::MakeDemoProgram(backends::sim::DemoBuild::Relinked));
            s.rig.Settle();

            shownAfter = page->selectedAddress->text();
            trimAfter = trims();
            EXPECT_EQ(page->selectedName->text(), "wave_table");
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(shownBefore, before);
    EXPECT_EQ(trimBefore, 1);
    EXPECT_EQ(shownAfter, addressOf("wave_table"));
    EXPECT_NE(shownAfter, before) << "the relinked program moved it";
    EXPECT_EQ(trimAfter, 0) << "the relinked program has no trim";
}

// Graph 3 made a Data Capture graph cannot be merged into graph 1; graph 2 merged with
// "Separate Axes" gives graph 1's chart two subsets on two axes after Refresh. Help shows 1010.
TEST(GraphSheet, TheMergeSheetMergesAValidSiblingOnItsOwnAxis) {
    SheetRig s;
    ASSERT_TRUE(s.started && s.loaded);
    std::vector<graphs::GraphSettings> copies = s.model->GraphSheetCopies();
    ASSERT_EQ(copies.size(), 4u);
    graphs::GraphSettings capture = copies[3];  // graph 4 captures wave_out
    capture.graphNumber = copies[2].graphNumber;
    capture.chartId = copies[2].chartId;
    copies[2] = capture;
    s.model->ApplyGraphSheet(copies);
    s.rig.Settle();
    ASSERT_EQ(s.pane->Chart(1)->SubsetCount(), 1);

    QString title;
    QStringList tabs;
    bool graphThreeEnabled = true;
    const bool opened = s.ChooseFromChartMenu(1, "Merge Plot Data", [&](ui::PropertySheet* sheet) {
        title = sheet->windowTitle();
        tabs = TabTitles(sheet);
        PressHelp(sheet);
        auto* page = qobject_cast<ui::MergePropertyPage*>(sheet->Tabs()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->siblingBoxes[0]->text(), "Graph 2");
        ASSERT_EQ(page->siblingBoxes[1]->text(), "Graph 3");
        graphThreeEnabled = page->siblingBoxes[1]->isEnabled();
        ASSERT_TRUE(page->siblingBoxes[0]->isEnabled());
        page->siblingBoxes[0]->click();
        page->separateAxesBox->click();
        sheet->PressOk();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(title, "Dynamic Data View Merge");
    EXPECT_EQ(tabs, QStringList{"Merge Sibling Plots"});
    EXPECT_FALSE(graphThreeEnabled);
    EXPECT_EQ(s.rig.help.topics, std::vector{1010});
    s.Press(core::kButtonRefresh);

    EXPECT_EQ(s.pane->Chart(1)->SubsetCount(), 2);
    EXPECT_EQ(s.pane->Chart(1)->AxisShares().size(), 2u);
}

}  // namespace
}  // namespace vimo::app
