// A chart's plot data files, pictures and printing in the real window over the simulated demo
// program: the file dialogs are scripted, the files are real ones on disk.
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart_helpers.h"
#include "host_rig.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/plot_file.h"
#include "vimo/ui/chart_printer.h"
#include "vimo/ui/data_view_pane_widget.h"

namespace vimo::app {
namespace {

const std::filesystem::path kGraphsExample =
    std::filesystem::path(VIMO_EXAMPLES_DIR) / "graphs.vimo";
constexpr int kViewTab = 2;
const std::string kPlotFilter = "VIMO Plot Data (*.vimoplot)";

// The window with the tool started, graphs.vimo loaded and acquired once, and the view pane's
// tab shown.
struct PlotRig {
    // If the tool does not start, the constructor returns early with ready false and both pointers
    // null, so a test must assert ready before it touches pane or model.
    PlotRig() : window(rig.Open()) {
        if (!window.StartTool()) {
            return;
        }
        window.ToolWindow()->Tabs()->setCurrentIndex(kViewTab);
        rig.Settle();
        // The folder starts out empty and apart from whatever else the rig keeps in its directory,
        // which lets FilesInFolder count just what a test wrote.
        std::filesystem::create_directory(Folder());
        pane = window.Panes()->ViewWidget();
        model = window.Panes()->ViewModel();
        ready = window.Tool()->LoadConfiguration(kGraphsExample.string(), false);
        rig.Settle();
        // Loading the panel is followed by one acquisition, so that the charts have curves to
        // export or to compare against.
        Refresh();
    }

    // Goes through the tool window's own button and settles, so the new curves are in the charts
    // when it returns.
    void Refresh() {
        window.ToolWindow()->ToolButton(core::kButtonRefresh)->click();
        rig.Settle();
    }

    // A file in the test's own folder for plot files and pictures.
    std::string PathOf(const std::string& name) const { return (Folder() / name).string(); }
    std::filesystem::path Folder() const {
        return std::filesystem::path(rig.dir_.path().toStdString()) / "files";
    }
    // Counts every directory entry, so a temporary file left beside an exported one would show up
    // as a second.
    std::ptrdiff_t FilesInFolder() const {
        return std::distance(std::filesystem::directory_iterator(Folder()),
                             std::filesystem::directory_iterator{});
    }

    std::string ImportPath(std::uint32_t number) const {
        return model->GraphView(number).plot.header.importPath;
    }

    // Must stay declared before window: members are initialised in declaration order, and the
    // reference is bound to what rig.Open() returns.
    HostRig rig;
    HostWindow& window;
    bool ready = false;
    ui::DataViewPaneWidget* pane = nullptr;
    graphs::DataViewPane* model = nullptr;
};

// Whether widget has its window's keyboard focus (also while the window is not the active one,
// as after a popup menu on the offscreen platform).
bool FocusIsOn(QWidget* widget) {
    return widget->window()->focusWidget() == widget;
}

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ here, while a NaN
// equals an identical NaN.
std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) {
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    }
    return bits;
}

void WriteFile(const std::string& path, const std::string& content) {
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before a test resizes or imports the file.
    std::ofstream(path, std::ios::binary) << content;
}

// Export and import must offer the same filter and extension; only the mode differs between them.
void ExpectPlotDialog(const support::FileDialogRequest& request, support::FileDialogMode mode) {
    EXPECT_EQ(request.mode, mode);
    EXPECT_EQ(request.filterName, kPlotFilter);
    EXPECT_EQ(request.filterPattern, "*.vimoplot");
    EXPECT_EQ(request.defaultExtension, "vimoplot");
    EXPECT_TRUE(request.moreFilters.empty());
}

// Exports graph 1 and imports the file into graph 2, then compares keys, values and label. The
// text format therefore has to carry each double without losing a bit.
TEST(PlotFiles, ExportedDataImportedIntoAnotherGraphShowExactlyTheSameValues) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    ui::ChartView* source = p.pane->Chart(1);
    ui::ChartView* target = p.pane->Chart(2);
    ASSERT_EQ(source->Values(0).size(), 64u);
    const std::string path = p.PathOf("wave.vimoplot");

    // The focus elsewhere: the command gives it back to the chart.
    p.pane->EnableBox(1)->setFocus();
    // The scripted answer is queued before the command, because the dialog asks for it while the
    // command runs.
    p.rig.fileDialogs.QueueAnswer(path);
    ChooseFromChartMenu(source, "Export To File");
    p.rig.Settle();
    ASSERT_EQ(p.rig.fileDialogs.Requests().size(), 1u);
    ExpectPlotDialog(p.rig.fileDialogs.Requests()[0], support::FileDialogMode::kSave);
    EXPECT_TRUE(FocusIsOn(source));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(p.FilesInFolder(), 1) << "the temporary file was renamed over the plot file";

    // Focus is moved away again, otherwise the later check on the target could not tell that the
    // import gave it focus.
    p.pane->EnableBox(1)->setFocus();
    p.rig.fileDialogs.QueueAnswer(path);
    ChooseFromChartMenu(target, "Import From File");
    p.rig.Settle();
    // Requests accumulate over the test, so the import's is the second, at index 1.
    ASSERT_EQ(p.rig.fileDialogs.Requests().size(), 2u);
    ExpectPlotDialog(p.rig.fileDialogs.Requests()[1], support::FileDialogMode::kOpen);
    EXPECT_TRUE(p.rig.boxes.asked.empty());
    ASSERT_EQ(target->SubsetCount(), 1);
    EXPECT_EQ(Bits(target->Values(0)), Bits(source->Values(0)));
    EXPECT_EQ(Bits(target->Keys(0)), Bits(source->Keys(0)));
    EXPECT_EQ(target->SubsetLabel(0), source->SubsetLabel(0));
    EXPECT_EQ(target->Subtitle().toStdString(), "Source File: " + path);
    // The model records the path as well as the chart's subtitle, and both must name the imported
    // file.
    EXPECT_EQ(p.ImportPath(2), path);
    EXPECT_TRUE(FocusIsOn(target));
}

// One unreadable file: its content is written first, then a nonzero size stretches or cuts the
// file to that many bytes.
struct DamageCase {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    std::string content;
    std::uint64_t size;  // 0: the content's
};

class PlotFileDamage : public testing::TestWithParam<DamageCase> {};

// A refused import must leave the curve, the subtitle, the recorded path and the modified flag as
// they were, and report the failure in exactly one box.
TEST_P(PlotFileDamage, IsRefusedWithTheMessageAndChangesNothing) {
    const DamageCase& c = GetParam();
    PlotRig p;
    ASSERT_TRUE(p.ready);
    ui::ChartView* chart = p.pane->Chart(1);
    const std::vector<double> before = chart->Values(0);
    const QString subtitle = chart->Subtitle();
    const std::string path = p.PathOf("damaged.vimoplot");
    WriteFile(path, c.content);
    if (c.size != 0) {
        // Resizing reaches the large size without building that much content in memory.
        std::filesystem::resize_file(path, c.size);
    }

    p.rig.fileDialogs.QueueAnswer(path);
    ChooseFromChartMenu(chart, "Import From File");
    p.rig.Settle();
    ASSERT_EQ(p.rig.boxes.asked.size(), 1u);
    EXPECT_EQ(p.rig.boxes.asked[0].text, "Unable to import file:\n" + path + ".");
    EXPECT_EQ(p.rig.boxes.asked[0].caption, "File Import Error");
    EXPECT_EQ(chart->Values(0), before);
    EXPECT_EQ(chart->Subtitle(), subtitle);
    EXPECT_EQ(p.ImportPath(1), "");
    EXPECT_EQ(p.model->GraphView(1).settings.modified, 0u);
}

// The first case lacks the version line, the second has a row of three fields under a header of
// two, and the third has a valid start but is one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, PlotFileDamage,
    testing::Values(
        DamageCase{"NotAPlotFile", "index,value 1\n0,zero\n", 0},
        DamageCase{"ABadRow", "# VIMO plot data, version 1\nindex,value 1\n0,0.5\n1,0.5,0.25\n", 0},
        DamageCase{"LargerThanAChartHolds", "# VIMO plot data, version 1\nindex,value 1\n",
                   graphs::kPlotFileMaximumBytes + 1}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(PlotFiles, AFileThatCannotBeWrittenSaysSo) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    // The subfolder "missing" is never created, so the file cannot be opened for writing whatever
    // rights the test runs with.
    const std::string path = p.PathOf("missing/wave.vimoplot");
    p.rig.fileDialogs.QueueAnswer(path);
    ChooseFromChartMenu(p.pane->Chart(1), "Export To File");
    p.rig.Settle();
    ASSERT_EQ(p.rig.boxes.asked.size(), 1u);
    EXPECT_EQ(p.rig.boxes.asked[0].text, "Unable to write to file:\n" + path + ".");
    EXPECT_EQ(p.rig.boxes.asked[0].caption, "File Write Error");
}

// No answer is queued here, which makes every scripted dialog act as cancelled.
TEST(PlotFiles, CancelInEitherDialogChangesNothing) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    ui::ChartView* chart = p.pane->Chart(1);
    const std::vector<double> before = chart->Values(0);
    ChooseFromChartMenu(chart, "Export To File");
    ChooseFromChartMenu(chart, "Import From File");
    QTest::keyClick(chart, Qt::Key_E);
    p.rig.Settle();
    // Two menu commands and the E key each opened a dialog, so the unchanged state below comes
    // from cancelling and not from commands that did nothing.
    EXPECT_EQ(p.rig.fileDialogs.Requests().size(), 3u);
    EXPECT_TRUE(p.rig.boxes.asked.empty());
    EXPECT_EQ(chart->Values(0), before);
    EXPECT_EQ(p.model->GraphView(1).settings.modified, 0u);
    EXPECT_EQ(p.FilesInFolder(), 0);
}

TEST(PlotFiles, RefreshReplacesTheImportedCurveAndForgetsTheFile) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    ui::ChartView* chart = p.pane->Chart(1);
    const std::vector<double> acquired = chart->Values(0);
    const std::string path = p.PathOf("flat.vimoplot");
    // 7.25 and 7.5 are exact in binary, so the imported values can be compared with ==.
    WriteFile(path, "# VIMO plot data, version 1\nindex,value 1\n0,7.25\n1,7.5\n");
    p.rig.fileDialogs.QueueAnswer(path);
    ChooseFromChartMenu(chart, "Import From File");
    p.rig.Settle();
    ASSERT_EQ(chart->Values(0), (std::vector<double>{7.25, 7.5}));
    EXPECT_EQ(p.ImportPath(1), path);
    // A successful import marks the graph as modified, in contrast to the refused and cancelled
    // ones, which leave 0.
    EXPECT_EQ(p.model->GraphView(1).settings.modified, 1u);

    p.Refresh();
    // Relies on the second acquisition reading the same data as the first; the target is not
    // stepped explicitly in between.
    EXPECT_EQ(chart->Values(0), acquired);
    EXPECT_EQ(p.ImportPath(1), "");
}

// Covers both ways to the picture export: the key with a writable path, then the menu command with
// one that cannot be written.
TEST(PlotFiles, TheEKeyExportsThePictureInTheFormatOfTheChosenFile) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    ui::ChartView* chart = p.pane->Chart(1);
    const std::string path = p.PathOf("chart.svg");
    // Focus starts on the check box, so finding it on the chart afterwards shows that the command
    // moved it.
    p.pane->EnableBox(1)->setFocus();
    p.rig.fileDialogs.QueueAnswer(path);
    QTest::keyClick(chart, Qt::Key_E);
    p.rig.Settle();
    ASSERT_EQ(p.rig.fileDialogs.Requests().size(), 1u);
    const support::FileDialogRequest& request = p.rig.fileDialogs.Requests()[0];
    EXPECT_EQ(request.mode, support::FileDialogMode::kSave);
    EXPECT_EQ(request.filterName, "PNG Image (*.png)");
    EXPECT_EQ(request.filterPattern, "*.png");
    EXPECT_EQ(request.defaultExtension, "png");
    EXPECT_EQ(request.moreFilters, (std::vector<support::FileDialogFilter>{
                                       {"JPEG Image (*.jpg *.jpeg)", "*.jpg *.jpeg", "jpg"},
                                       {"PDF Document (*.pdf)", "*.pdf", "pdf"},
                                       {"SVG Image (*.svg)", "*.svg", "svg"}}));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // PNG is the dialog's default, so an XML declaration at the start shows that the path's .svg
    // extension chose the format.
    EXPECT_TRUE(file.read(5).startsWith("<?xml"));
    EXPECT_TRUE(p.rig.boxes.asked.empty());
    EXPECT_TRUE(FocusIsOn(chart));

    const std::string unwritable = p.PathOf("missing/chart.png");
    p.rig.fileDialogs.QueueAnswer(unwritable);
    ChooseFromChartMenu(chart, "Export Images");
    p.rig.Settle();
    // No box had been shown after the first export, so this single one belongs to the failed
    // write.
    ASSERT_EQ(p.rig.boxes.asked.size(), 1u);
    EXPECT_EQ(p.rig.boxes.asked[0].text, "Unable to write to file:\n" + unwritable + ".");
    EXPECT_EQ(p.rig.boxes.asked[0].caption, "File Write Error");
}

// Prints to a PDF file in place of the print dialog's choice.
class PdfPrinter : public ui::ChartPrinter {
  public:
    explicit PdfPrinter(std::string path) : path_(std::move(path)) {}
    bool PrintChart(ui::ChartView& chart) override {
        // Counted before printing starts, so an attempt that fails is counted too.
        ++printed;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path_));
        return chart.Print(printer);
    }
    int printed = 0;

  private:
    std::string path_;
};

TEST(PlotFiles, PrintAndThePKeyPrintTheChart) {
    PlotRig p;
    ASSERT_TRUE(p.ready);
    const std::string path = p.PathOf("printed.pdf");
    auto printer = std::make_unique<PdfPrinter>(path);
    // Ownership moves to the pane on the next line; this plain pointer remains for reading the
    // counter and is valid while the pane keeps the printer.
    PdfPrinter* printing = printer.get();
    p.pane->SetPrinter(std::move(printer));
    ui::ChartView* chart = p.pane->Chart(3);
    QTest::keyClick(chart, Qt::Key_P);
    p.rig.Settle();
    ChooseFromChartMenu(chart, "Print");
    p.rig.Settle();
    // One print from the key and one from the menu; both write the same path, so the file read
    // below is the second's.
    EXPECT_EQ(printing->printed, 2);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4).startsWith("%PDF"));
    EXPECT_TRUE(p.rig.boxes.asked.empty());
}

}  // namespace
}  // namespace vimo::app
