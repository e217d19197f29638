#include "vimo/ui/data_view_pane_widget.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTimer>

#include <array>
#include <utility>
#include <vector>

#include "vimo/graphs/graph_plot.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/graphs/plot_file.h"
#include "vimo/support/log.h"
#include "vimo/support/strings.h"
#include "vimo/ui/chart_customization_dialog.h"
#include "vimo/ui/dialog_units.h"
#include "vimo/ui/graph_property_page.h"
#include "vimo/ui/graph_sheets.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

constexpr std::array<UnitRect, graphs::kGraphCount> kBoxes{{
    {2, 4, 42, 8},
    {316, 4, 62, 8},
    {2, 160, 42, 8},
    {316, 160, 42, 8},
}};
constexpr std::array<UnitRect, graphs::kGraphCount> kFrames{{
    {2, 11, 308, 144},
    {316, 11, 308, 144},
    {2, 167, 308, 144},
    {316, 167, 308, 144},
}};
// The half-page frames: graphs 1 and 3 on the left, 2 and 4 on the right.
constexpr UnitRect kLeftHalf{1, 0, 310, 312};
constexpr UnitRect kRightHalf{315, 0, 310, 312};

// The chart lies inside its frame, clear of the frame's line and its top.
constexpr int kChartInsetSide = 2;
constexpr int kChartInsetTop = 8;
constexpr int kChartInsetBottom = 2;

// The layout table's rectangles at the pane's scale.
QRect ToPixels(const UnitRect& r, const graphs::ScaleFactors& scale) {
    return ui::ToPixels(r, scale.width, scale.height);
}

namespace text {
// graphs.inc
constexpr int kPlotDataFilter = 65063;
constexpr int kUnableToWriteFile = 65064;
constexpr int kFileWriteError = 65065;
// The panel file's import failure (config.inc) and its caption (support.inc) say the same.
constexpr int kUnableToImportFile = 62001;
constexpr int kFileImportError = 2001;
// ui.inc: the image export's file types, PNG first.
constexpr int kPngFilter = 69320;
constexpr int kJpegFilter = 69321;
constexpr int kPdfFilter = 69322;
constexpr int kSvgFilter = 69323;
}  // namespace text

support::FileDialogRequest PlotDataDialog(support::FileDialogMode mode) {
    support::FileDialogRequest request;
    request.mode = mode;
    request.filterName = support::LoadText(text::kPlotDataFilter);
    request.filterPattern = "*.vimoplot";
    request.defaultExtension = "vimoplot";
    return request;
}

support::FileDialogRequest ImageDialog() {
    support::FileDialogRequest request;
    request.mode = support::FileDialogMode::kSave;
    request.filterName = support::LoadText(text::kPngFilter);
    request.filterPattern = "*.png";
    request.defaultExtension = "png";
    request.moreFilters = {
        {support::LoadText(text::kJpegFilter), "*.jpg *.jpeg", "jpg"},
        {support::LoadText(text::kPdfFilter), "*.pdf", "pdf"},
        {support::LoadText(text::kSvgFilter), "*.svg", "svg"},
    };
    return request;
}

// The file's text through a temporary file beside it, renamed over it at the end, so a failed
// write leaves the file as it was.
bool WriteWholeFile(const std::string& path, const std::string& content) {
    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(content.data(), static_cast<qint64>(content.size())) !=
        static_cast<qint64>(content.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A plot data file's content, or why it cannot be had. A file larger than any plot data file is
// refused before it is read.
support::Result<graphs::PlotFile, graphs::PlotFileError> ReadPlotFile(const std::string& path) {
    using Failure = support::Error<graphs::PlotFileError>;
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{graphs::PlotFileError::kDamaged,
                       "cannot be read: " + file.errorString().toStdString()};
    }
    if (file.size() > static_cast<qint64>(graphs::kPlotFileMaximumBytes)) {
        return Failure{graphs::PlotFileError::kTooLarge,
                       "the file is larger than a chart can hold"};
    }
    // One byte more than allowed, so a file that grew since (or a device) is still refused.
    const QByteArray bytes = file.read(static_cast<qint64>(graphs::kPlotFileMaximumBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        return Failure{graphs::PlotFileError::kDamaged,
                       "cannot be read: " + file.errorString().toStdString()};
    }
    return graphs::ParsePlotFile(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// What the pane's sheets get of its services; the sheet is announced through the widget's
// SheetOpened.
GraphSheetContext SheetContextOf(const DataViewPaneWidget::Services& services,
                                 DataViewPaneWidget* widget) {
    GraphSheetContext context;
    context.messages = services.messages;
    context.help = services.help;
    context.symbols = services.symbols;
    context.site = services.site;
    context.memoryLimits = services.memoryLimits;
    context.opened = [widget](PropertySheet* sheet) { emit widget->SheetOpened(sheet); };
    return context;
}

}  // namespace

struct DataViewPaneWidget::Tile {
    QCheckBox* box = nullptr;
    QFrame* frame = nullptr;
    ChartView* chart = nullptr;
    // As the pane showed it last.
    std::uint8_t viewMode = graphs::kViewTiled;
};

QSize DataViewPaneWidget::DesignedSize() {
    const QRect designed =
        ToPixels({0, 0, graphs::kDesignedWidth, graphs::kDesignedHeight}, graphs::ScaleFactors{});
    return designed.size();
}

DataViewPaneWidget::DataViewPaneWidget(std::shared_ptr<QtChartPort> port, QWidget* parent)
    : QWidget(parent), port_(std::move(port)) {
    for (std::uint32_t i = 0; i < graphs::kGraphCount; ++i) {
        const std::uint32_t number = i + 1;
        auto tile = std::make_unique<Tile>();
        tile->box = new QCheckBox(Q(graphs::GraphCaption(number)), this);
        tile->frame = new QFrame(this);
        // The box sits on its frame's top edge, as a group box's title does.
        tile->box->setAutoFillBackground(true);
        tile->frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        tile->chart =
            new ChartView(static_cast<std::int32_t>(graphs::kFirstChartId + i), tile->frame);
        if (port_ != nullptr) {
            port_->Register(tile->chart);
        }
        connect(tile->box, &QCheckBox::clicked, this, [this, number](bool checked) {
            if (pane_ != nullptr) {
                pane_->EnableBoxClicked(number, checked);
            }
        });
        connect(tile->chart, &ChartView::CommandChosen, this,
                [this](std::int32_t chartId, graphs::ChartCommand command) {
                    RunCommand(chartId, command);
                });
        tiles_[i] = std::move(tile);
    }
    // The boxes first, then the charts; Tab from the last chart leaves the pane.
    for (std::size_t i = 1; i < tiles_.size(); ++i) {
        setTabOrder(tiles_[i - 1]->box, tiles_[i]->box);
    }
    setTabOrder(tiles_.back()->box, tiles_.front()->chart);
    for (std::size_t i = 1; i < tiles_.size(); ++i) {
        setTabOrder(tiles_[i - 1]->chart, tiles_[i]->chart);
    }
    setMinimumSize(DesignedSize());
    LayOut();
}

DataViewPaneWidget::~DataViewPaneWidget() {
    // Before any member goes: a worker's GraphChanged running now is waited for, none follows.
    if (link_ != nullptr) {
        link_->Cut();
    }
    // The charts die with their frames after this body: nothing queued may reach them then.
    if (port_ != nullptr) {
        for (const auto& tile : tiles_) {
            port_->Unregister(tile->chart);
        }
    }
}

void DataViewPaneWidget::SetPane(graphs::DataViewPane* pane, Services services) {
    pane_ = pane;
    link_ = pane != nullptr ? pane->ObserverLink() : nullptr;
    services_ = std::move(services);
    for (std::uint32_t number = 1; number <= graphs::kGraphCount; ++number) {
        ShowGraph(number);
    }
}

void DataViewPaneWidget::ShowGraph(std::uint32_t number) {
    if (pane_ == nullptr || number < 1 || number > graphs::kGraphCount) {
        return;
    }
    const graphs::GraphControl graph = pane_->GraphView(number);
    Tile& tile = *tiles_[number - 1];
    const bool enabled = graph.settings.enabled != 0;
    tile.box->setChecked(enabled);
    // The chart is the frame's child: it follows the frame's enable state.
    tile.frame->setEnabled(enabled);
    tile.box->setToolTip(graphs::IsConfigured(graph.settings) ? QString()
                                                              : Text(graphs::kTextConfigureHint));
    tile.viewMode = graph.settings.viewMode;
    LayOut();
}

void DataViewPaneWidget::LayOut() {
    const graphs::ScaleFactors scale = pane_ != nullptr ? pane_->Scale() : graphs::ScaleFactors{};
    // Unscaled, the tiles need the designed size (the scroll area shows the rest); scaled, they
    // follow the pane down to the smallest factors. The height factor is never exactly 1.0 while
    // scaling is on, so factors of 1.0 mean the tiles are at their designed size.
    if (scale == graphs::ScaleFactors{}) {
        setMinimumSize(DesignedSize());
    } else {
        setMinimumSize(ToPixels({0, 0, graphs::kDesignedWidth, graphs::kDesignedHeight},
                                {graphs::kSmallestWidthFactor, graphs::kSmallestHeightFactor})
                           .size());
    }

    // The graph in a full or half page view, if any (0: none).
    std::size_t full = 0;
    std::size_t half = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i]->viewMode == graphs::kViewFullPage) {
            full = i + 1;
        } else if (tiles_[i]->viewMode == graphs::kViewHalfPage) {
            half = i + 1;
        }
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        Tile& tile = *tiles_[i];
        const bool left = i % 2 == 0;
        bool shown = true;
        bool enlarged = false;
        QRect frame = ToPixels(kFrames[i], scale);
        if (full != 0) {
            shown = enlarged = full == i + 1;
            frame = rect();
        } else if (half != 0 && left == ((half - 1) % 2 == 0)) {
            // The half page's column: its graph fills the column, the other one is hidden.
            shown = enlarged = half == i + 1;
            frame = ToPixels(left ? kLeftHalf : kRightHalf, scale);
        }
        // The layout's box was sized for a smaller font: the caption keeps the room it needs.
        QRect box = ToPixels(kBoxes[i], scale);
        box.setSize(box.size().expandedTo(tile.box->sizeHint()));
        tile.box->setGeometry(box);
        tile.box->raise();
        tile.box->setVisible(shown && !enlarged);
        tile.frame->setGeometry(frame);
        tile.frame->setVisible(shown);
        const QRect inside(0, 0, frame.width(), frame.height());
        tile.chart->setGeometry(enlarged ? inside
                                         : inside.adjusted(kChartInsetSide, kChartInsetTop,
                                                           -kChartInsetSide, -kChartInsetBottom));
    }
}

void DataViewPaneWidget::GraphChanged(const graphs::GraphChange& change) {
    // Always queued, also on the GUI thread: the notice runs under the pane's observer link, and
    // laying out can resize the pane, which tells the pane again (Resize) and would notify from
    // inside the notice. A worker's notice never waits for the GUI thread either.
    QPointer<DataViewPaneWidget> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, change] {
            if (self != nullptr) {
                self->ShowGraph(change.number);
            }
        },
        Qt::QueuedConnection);
}

void DataViewPaneWidget::Repaint() {
    for (const auto& tile : tiles_) {
        tile->chart->update();
    }
    update();
}

void DataViewPaneWidget::OpenGraphSheet(std::int32_t chartId) {
    // Not from inside the chart's menu: the sheet runs modally.
    QTimer::singleShot(0, this, [this, chartId] {
        if (pane_ != nullptr && !GraphSheetOpen(*this)) {
            RunGraphSheet(*pane_, chartId, SheetContextOf(services_, this), this);
        }
    });
}

void DataViewPaneWidget::OpenMergeSheet(std::int32_t chartId) {
    QTimer::singleShot(0, this, [this, chartId] {
        if (pane_ != nullptr && !GraphSheetOpen(*this)) {
            RunMergeSheet(*pane_, chartId, SheetContextOf(services_, this), this);
        }
    });
}

void DataViewPaneWidget::ForwardToPages(std::uint32_t message) {
    // The pages of the open sheet are this widget's descendants. Copied: a page may close the
    // sheet from inside its handler.
    std::vector<QPointer<GraphPropertyPage>> pages;
    for (GraphPropertyPage* page : findChildren<GraphPropertyPage*>()) {
        pages.emplace_back(page);
    }
    for (const QPointer<GraphPropertyPage>& page : pages) {
        if (page != nullptr) {
            page->OnPaneMessage(message);
        }
    }
}

void DataViewPaneWidget::ShowResetMenu() {
    QMenu menu(this);
    // The chosen item as its own signal reports it, also when it is triggered while the menu runs.
    int command = 0;
    const std::array<std::pair<int, int>, 3> items{{
        {graphs::kTextResetAllGraphs, graphs::kCommandResetAllGraphs},
        {graphs::kTextResetEnabledGraphs, graphs::kCommandResetEnabledGraphs},
        {graphs::kTextResetDisabledGraphs, graphs::kCommandResetDisabledGraphs},
    }};
    for (const auto& [textId, itemCommand] : items) {
        connect(menu.addAction(Text(textId)), &QAction::triggered, &menu,
                [&command, id = itemCommand] { command = id; });
    }
    emit ResetMenuOpened(&menu);
    menu.exec(QCursor::pos());
    if (pane_ != nullptr && command != 0) {
        pane_->ResetCommand(command);
    }
}

void DataViewPaneWidget::RunCommand(std::int32_t chartId, graphs::ChartCommand command) {
    const std::uint32_t number = graphs::GraphNumberOfChart(chartId);
    if (pane_ == nullptr || number == 0) {
        return;
    }
    if (graphs::IsPaneCommand(command)) {
        pane_->RunChartCommand(chartId, command);
        return;
    }
    ChartView* chart = tiles_[number - 1]->chart;
    // One dialog of a chart at a time: the others wait until it is closed.
    const auto busy = [this, number](int textId) {
        if (customization_ == nullptr) {
            return false;
        }
        if (services_.messages != nullptr) {
            services_.messages->Show(support::LoadText(textId), graphs::GraphCaption(number),
                                     support::MB_OK);
        }
        return true;
    };
    switch (command) {
        case graphs::ChartCommand::Customization:
            if (!busy(graphs::kTextCustomizationPending)) {
                OpenCustomizationDialog(chartId);
            }
            break;
        case graphs::ChartCommand::ExportImages:
            if (!busy(graphs::kTextExportPending)) {
                ExportImages(*chart);
            }
            break;
        case graphs::ChartCommand::Print:
            if (!busy(graphs::kTextExportPending)) {
                // Cancelled or failed, the chart is as it was; printing has no message.
                (void)printer_->PrintChart(*chart);
                chart->setFocus(Qt::OtherFocusReason);
            }
            break;
        case graphs::ChartCommand::ExportToFile:
            ExportPlotData(*chart);
            break;
        case graphs::ChartCommand::ImportFromFile:
            ImportPlotData(*chart);
            break;
        case graphs::ChartCommand::Maximize:
            chart->ShowMaximized();
            break;
        case graphs::ChartCommand::KeyboardQ:
            chart->ResetPointWindow();
            break;
        case graphs::ChartCommand::EqualAxisShares:
            chart->EqualAxisShares();
            break;
        default:
            break;
    }
}

void DataViewPaneWidget::SetPrinter(std::unique_ptr<ChartPrinter> printer) {
    if (printer != nullptr) {
        printer_ = std::move(printer);
    }
}

std::optional<std::string> DataViewPaneWidget::ChooseFile(
    const support::FileDialogRequest& request) {
    if (services_.fileDialogs == nullptr) {
        return std::nullopt;
    }
    return services_.fileDialogs->Choose(request);
}

void DataViewPaneWidget::ShowFileError(int textId, int captionId, const std::string& path) {
    if (services_.messages != nullptr) {
        support::ShowFormattedMessage(*services_.messages, textId, captionId, path);
    }
}

void DataViewPaneWidget::ExportImages(ChartView& chart) {
    if (const std::optional<std::string> path = ChooseFile(ImageDialog())) {
        if (!chart.ExportImage(Q(*path), ImageFormatOf(Q(*path)))) {
            ShowFileError(text::kUnableToWriteFile, text::kFileWriteError, *path);
        }
    }
    chart.setFocus(Qt::OtherFocusReason);
}

void DataViewPaneWidget::ExportPlotData(ChartView& chart) {
    if (const std::optional<std::string> path =
            ChooseFile(PlotDataDialog(support::FileDialogMode::kSave))) {
        if (!WriteWholeFile(*path, graphs::WritePlotFile(chart.PlotFileOf()))) {
            ShowFileError(text::kUnableToWriteFile, text::kFileWriteError, *path);
        }
    }
    chart.setFocus(Qt::OtherFocusReason);
}

void DataViewPaneWidget::ImportPlotData(ChartView& chart) {
    if (const std::optional<std::string> path =
            ChooseFile(PlotDataDialog(support::FileDialogMode::kOpen))) {
        auto file = ReadPlotFile(*path);
        if (!file.ok()) {
            support::WriteNoticeLog("plot data file '" + *path +
                                    "' not imported: " + file.error().message);
            ShowFileError(text::kUnableToImportFile, text::kFileImportError, *path);
        } else if (pane_ != nullptr) {
            (void)pane_->ImportPlotData(chart.ChartId(), file.value(), *path);
        }
    }
    chart.setFocus(Qt::OtherFocusReason);
}

void DataViewPaneWidget::OpenCustomizationDialog(std::int32_t chartId) {
    const std::uint32_t number = graphs::GraphNumberOfChart(chartId);
    auto* dialog = new ChartCustomizationDialog(chartId, Q(graphs::GraphCaption(number)),
                                                pane_->CustomisationOf(chartId), this);
    connect(dialog, &ChartCustomizationDialog::Accepted, this,
            [this](std::int32_t id, const graphs::ChartCustomisation& customisation) {
                if (pane_ != nullptr) {
                    pane_->ApplyCustomisation(id, customisation);
                }
            });
    customization_ = dialog;
    // Beside the pane, so the chart it changes stays in sight.
    dialog->move(mapToGlobal(QPoint(width(), 0)));
    dialog->show();
    emit CustomizationOpened(dialog);
}

void DataViewPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The charts take their own right clicks: one that arrives here was outside them.
    event->accept();
    if (pane_ != nullptr) {
        pane_->PaneRightClick();
    }
}

void DataViewPaneWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (pane_ != nullptr) {
        // In dialog units; a change of the scale comes back as GraphChanged and lays out again.
        pane_->Resize(width() / kPixelsPerUnitX, height() / kPixelsPerUnitY);
    }
    LayOut();
}

QCheckBox* DataViewPaneWidget::EnableBox(std::uint32_t number) const {
    return tiles_[number - 1]->box;
}

QFrame* DataViewPaneWidget::Frame(std::uint32_t number) const {
    return tiles_[number - 1]->frame;
}

ChartView* DataViewPaneWidget::Chart(std::uint32_t number) const {
    return tiles_[number - 1]->chart;
}

}  // namespace vimo::ui
