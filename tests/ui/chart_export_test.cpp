// A chart's pictures (PNG, JPEG, PDF, SVG), its printing and its data as a plot data file.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "vimo/graphs/graph_codes.h"
#include "vimo/ui/chart_printer.h"
#include "vimo/ui/chart_view.h"

namespace vimo::ui {
namespace {

constexpr std::int32_t kChart = 10000;

// Without keys a subset leaves its X positions to the series window: a first index of 10 puts
// three values at 10, 11 and 12.
graphs::ChartSubset SubsetOf(std::string label, std::uint32_t colour, std::vector<double> values,
                             std::vector<double> keys = {}) {
    graphs::ChartSubset subset;
    subset.label = std::move(label);
    subset.colour = colour;
    subset.values = std::move(values);
    subset.keys = std::move(keys);
    return subset;
}

// A chart on screen with a titled sine-like curve.
struct ShownChart {
    // The view gets a fixed size and is shown before it is filled, so every export and print
    // starts from the same chart.
    ShownChart() : view(kChart) {
        view.resize(480, 320);
        view.show();
        graphs::ChartTitles titles;
        titles.title = "Pressure";
        titles.subtitle = "Source Symbol: wave_table";
        view.ShowTitles(titles);
        graphs::ChartSeries series;
        series.subsets.push_back(
            SubsetOf("Graph 1", graphs::kGraphColours[0], {0.0, 0.7, 1.0, 0.7, 0.0, -0.7}));
        // Equals the number of values in the subset above; change both together.
        series.window.dataPoints = 6;
        view.ShowSeries(series);
    }
    ChartView view;
};

// Returns at most the given number of bytes. A file that cannot be opened gives an empty array,
// which starts with none of the expected bytes, so the caller's check fails.
QByteArray Head(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(bytes);
}

struct ImageCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    ImageFormat format;
    const char* file;
    std::vector<QByteArray> magic;  // the file starts with one of them
};

// Adds nothing of its own; it lets each TEST_P below run once per format.
class ChartImageExport : public testing::TestWithParam<ImageCase> {};

TEST_P(ChartImageExport, WritesAFileOfItsFormat) {
    const ImageCase& c = GetParam();
    ShownChart chart;
    QTemporaryDir dir;
    const QString path = dir.filePath(c.file);
    ASSERT_TRUE(chart.view.ExportImage(path, c.format));
    // Sixteen bytes cover the longest beginning listed, the six of PNG, and leave some more for
    // the failure message.
    const QByteArray head = Head(path, 16);
    bool matched = false;
    for (const QByteArray& magic : c.magic) {
        matched = matched || head.startsWith(magic);
    }
    EXPECT_TRUE(matched) << head.toHex().toStdString();
    // The right first bytes alone are not enough: a picture must follow them.
    EXPECT_GT(QFile(path).size(), 200);
}

TEST_P(ChartImageExport, AFileThatCannotBeWrittenIsAFailure) {
    const ImageCase& c = GetParam();
    ShownChart chart;
    QTemporaryDir dir;
    // The directory "missing" is not created, so the file cannot be opened for writing whatever
    // the format.
    const QString path = dir.filePath(QStringLiteral("missing/") + c.file);
    EXPECT_FALSE(chart.view.ExportImage(path, c.format));
    EXPECT_FALSE(QFile::exists(path));
}

// SVG has two beginnings because such a file may open with an XML declaration or directly with its
// root element.
INSTANTIATE_TEST_SUITE_P(
    Formats, ChartImageExport,
    testing::Values(
        ImageCase{"Png", ImageFormat::kPng, "chart.png", {QByteArray("\x89PNG\r\n")}},
        ImageCase{"Jpeg", ImageFormat::kJpeg, "chart.jpg", {QByteArray("\xFF\xD8\xFF")}},
        ImageCase{"Pdf", ImageFormat::kPdf, "chart.pdf", {QByteArray("%PDF")}},
        ImageCase{
            "Svg", ImageFormat::kSvg, "chart.svg", {QByteArray("<svg"), QByteArray("<?xml")}}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST(ChartExport, TheFormatFollowsThePathsExtension) {
    // Upper and lower case count the same (JPG, Svg), and an unknown or absent extension falls
    // back to PNG, as a.bmp and a show. Only the text of the path matters; no file is made.
    const struct {
        const char* path;
        ImageFormat format;
    } cases[] = {
        {"/tmp/a.png", ImageFormat::kPng},   {"/tmp/a.JPG", ImageFormat::kJpeg},
        {"/tmp/a.jpeg", ImageFormat::kJpeg}, {"/tmp/a.pdf", ImageFormat::kPdf},
        {"/tmp/a.Svg", ImageFormat::kSvg},   {"/tmp/a.bmp", ImageFormat::kPng},
        {"/tmp/a", ImageFormat::kPng},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageFormatOf(QString::fromUtf8(c.path)), c.format) << c.path;
    }
}

TEST(ChartExport, PrintingToAPdfPrinterDrawsTheChartOnThePage) {
    ShownChart chart;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the printer writes to a file, so the test needs neither a print device nor a
    // dialog.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(chart.view.Print(printer));
    EXPECT_TRUE(Head(path, 4).startsWith("%PDF"));
}

// The print dialog's Cancel prints nothing.
TEST(ChartExport, CancellingThePrintDialogPrintsNothing) {
    ShownChart chart;
    QtChartPrinter printer(&chart.view);
    int opened = 0;
    // PrintChart returns only after the dialog has ended, so the cancel has to be arranged from
    // inside the signal. The zero timer puts it off until the event loop runs, and with the dialog
    // as its context it is dropped if the dialog goes first.
    QObject::connect(&printer, &QtChartPrinter::DialogOpened, &printer,
                     [&opened](QPrintDialog* dialog) {
                         ++opened;
                         QTimer::singleShot(0, dialog, &QDialog::reject);
                     });
    EXPECT_FALSE(printer.PrintChart(chart.view));
    // Without this count, a PrintChart that failed before asking would look like a cancelled one.
    EXPECT_EQ(opened, 1);
}

// A merged chart: every subset with its label, colour and points; the title and the Y axis as
// shown.
TEST(ChartExport, APlotFileHoldsWhatTheChartShows) {
    ChartView view(kChart);
    view.resize(480, 320);
    graphs::ChartTitles titles;
    titles.title = "Symbol: wave_table";
    view.ShowTitles(titles);
    graphs::ChartYAxis axis;
    axis.minimum = -2.5;
    axis.maximum = 4.0;
    axis.mode = graphs::y_scale::kFixed;
    view.ShowYAxis(axis);
    graphs::ChartSeries series;
    series.subsets.push_back(SubsetOf("Graph 1", graphs::kGraphColours[0], {1.0, 2.0, 3.0}));
    series.subsets.push_back(
        SubsetOf("Graph 2 Symbol: samples", graphs::kGraphColours[1], {0.1, -0.3}, {4.0, 9.5}));
    // The first index places only the subset without keys, at 10, 11 and 12; the second keeps its
    // own 4.0 and 9.5.
    series.window.firstIndex = 10;
    series.window.firstIndexSet = true;
    series.window.dataPoints = 3;
    view.ShowSeries(series);

    const graphs::PlotFile file = view.PlotFileOf();
    EXPECT_EQ(file.title, "Symbol: wave_table");
    // These are the bounds set on the axis, not those of the data, which runs from -0.3 to 3.0.
    EXPECT_EQ(file.yMinimum, -2.5);
    EXPECT_EQ(file.yMaximum, 4.0);
    EXPECT_EQ(file.yScaleMode, graphs::y_scale::kFixed);
    ASSERT_EQ(file.subsets.size(), 2u);
    // The file's subset lists X positions before values, the reverse of SubsetOf's arguments.
    EXPECT_EQ(file.subsets[0],
              (graphs::PlotFileSubset{
                  "Graph 1", graphs::kGraphColours[0], {10.0, 11.0, 12.0}, {1.0, 2.0, 3.0}}));
    EXPECT_EQ(file.subsets[1],
              (graphs::PlotFileSubset{
                  "Graph 2 Symbol: samples", graphs::kGraphColours[1], {4.0, 9.5}, {0.1, -0.3}}));
}

}  // namespace
}  // namespace vimo::ui
