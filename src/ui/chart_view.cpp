/*
 * Draws subsets of values as QCustomPlot curves, on one shared axis rect or on a stack with one
 * rect per subset. A whole series replaces the data through ShowSeries, while StartStreaming and
 * AppendValues feed a history of limited length. Both ways of starting run Rebuild first, because
 * it creates the graphs that ApplyLook, ApplyYRange and ApplyWindow then style and scale through
 * the pointers in subsets_. Settings are stored as they arrive, so they can be applied again
 * whenever rects or graphs are replaced. Menu and key input leaves as signals carrying the chart's
 * id; scrolling, border dragging and tool tips are handled here.
 */
#include "vimo/ui/chart_view.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "vimo/graphs/graph_plot.h"

namespace vimo::ui {
namespace {

constexpr int kEscape = 27;
// How near the pointer must be to a data point for its tool tip, and to the border between two
// axis rects to drag it (pixels).
constexpr int kHoverRadius = 5;
constexpr int kBorderGrip = 4;
// A separate axis keeps at least this share of the two it is dragged against.
constexpr double kMinimumShareFraction = 0.1;
constexpr double kEnlargedTextFactor = 1.5;
// The plot layout's row of the legend, under the title, the subtitle and the axis rects.
constexpr int kLegendRow = 3;
// QCustomPlot's adaptive sampling draws a dense periodic curve as min/max bands per pixel,
// which makes rising and falling edges look unlike each other; 4 x 8000 points replot in a
// few milliseconds without it.
constexpr bool kAdaptiveSampling = false;

// A COLORREF (0x00BBGGRR) as a colour.
QColor ColourOf(std::uint32_t colorref) {
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(colorref & 0xFFU), static_cast<int>((colorref >> 8) & 0xFFU),
                  static_cast<int>((colorref >> 16) & 0xFFU));
}

QCPGraph::LineStyle LineStyleOf(graphs::LineStyle line) {
    switch (line) {
        case graphs::LineStyle::None:
            return QCPGraph::lsNone;
        case graphs::LineStyle::Steps:
            return QCPGraph::lsStepLeft;
        case graphs::LineStyle::Impulses:
            return QCPGraph::lsImpulse;
        case graphs::LineStyle::Line:
            // Leaves the switch for the return below, which also serves a value outside the
            // enumeration.
            break;
    }
    return QCPGraph::lsLine;
}

QCPScatterStyle::ScatterShape ShapeOf(graphs::PointMarker marker) {
    switch (marker) {
        case graphs::PointMarker::None:
            return QCPScatterStyle::ssNone;
        case graphs::PointMarker::Dot:
            return QCPScatterStyle::ssDisc;
        case graphs::PointMarker::Circle:
            return QCPScatterStyle::ssCircle;
        case graphs::PointMarker::Square:
            return QCPScatterStyle::ssSquare;
        case graphs::PointMarker::Cross:
            return QCPScatterStyle::ssCross;
        case graphs::PointMarker::Diamond:
            return QCPScatterStyle::ssDiamond;
    }
    return QCPScatterStyle::ssNone;
}

QFont Scaled(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

// The given range, made usable (QCustomPlot needs the upper bound above the lower).
QCPRange Sane(double lower, double upper) {
    // NaN, infinite, equal or reversed bounds give -1 to 1, so both 5 to 5 and 10 to 0 end up
    // there.
    if (!std::isfinite(lower) || !std::isfinite(upper) || upper <= lower) {
        return QCPRange(-1.0, 1.0);
    }
    return QCPRange(lower, upper);
}

}  // namespace

ImageFormat ImageFormatOf(const QString& path) {
    // Only the part after the last dot counts, in either case: "run.v2.JPG" is a JPEG. No suffix
    // or an unknown one falls through to PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg")) {
        return ImageFormat::kJpeg;
    }
    if (suffix == QStringLiteral("pdf")) {
        return ImageFormat::kPdf;
    }
    if (suffix == QStringLiteral("svg")) {
        return ImageFormat::kSvg;
    }
    return ImageFormat::kPng;
}

// What one curve shows, plus its graph. The plot owns the graph; the pointer is null from the
// moment the subset is created, or its rects are replaced, until Rebuild adds a graph.
struct ChartView::Subset {
    QString label;
    std::uint32_t colour = 0;
    QString yAxisLabel;
    graphs::ChartValueFormat format;
    QCPGraph* graph = nullptr;
};

ChartView::ChartView(std::int32_t chartId, QWidget* parent)
    : QWidget(parent),
      chartId_(chartId),
      plot_(new QCustomPlot(this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      title_(new QCPTextElement(plot_, QString())),
      subtitle_(new QCPTextElement(plot_, QString())),
      rects_(new QCPLayoutGrid),
      margins_(new QCPMarginGroup(plot_)) {
    // The chart itself takes the keyboard focus and its two children refuse it, so key presses
    // reach keyPressEvent here.
    setFocusPolicy(Qt::StrongFocus);
    plot_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only while a button is down, and neither the tool tips
    // nor the border cursor would work.
    plot_->setMouseTracking(true);
    plot_->installEventFilter(this);

    // Rows: title, subtitle, the axis rects (one row each, stacked when the axes are separate),
    // the legend in a row of its own under them, so it never hides a curve or an axis.
    QCPAxisRect* first = plot_->axisRect();
    // take removes an element from its layout without deleting it. The default rect and the legend
    // both have to leave their first layouts before they can be placed elsewhere.
    plot_->plotLayout()->take(first);
    first->insetLayout()->take(plot_->legend);
    plot_->plotLayout()->addElement(0, 0, title_);
    plot_->plotLayout()->addElement(1, 0, subtitle_);
    plot_->plotLayout()->addElement(2, 0, rects_);
    // Puts the legend entries side by side, which keeps its row low.
    plot_->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot_->legend->setBorderPen(Qt::NoPen);
    rects_->addElement(0, 0, first);
    // Rects in the same margin group share their left and right margins, so stacked X axes line up
    // even when their Y labels differ in width.
    first->setMarginGroup(QCP::msLeft | QCP::msRight, margins_);
    plot_->legend->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(plot_, 1);
    layout->addWidget(scrollBar_);
    scrollBar_->setVisible(false);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &ChartView::Scrolled);

    // Applies the initial settings, so that the axes already have usable ranges and fonts before
    // the first series arrives.
    ShowTitles(titles_);
    ApplyLook();
    ApplyYRange();
    ApplyWindow();
}

ChartView::~ChartView() {
    if (maximizedWindow_ != nullptr) {
        maximizedWindow_->removeEventFilter(this);
        delete maximizedWindow_;
    }
    // The plot deletes the elements of its layout only: a hidden legend goes back into it.
    ShowLegend(true);
}

// Can be called repeatedly with the same value: the layout changes only when the legend's place
// does not match the wish, since a second addElement would meet an occupied cell.
void ChartView::ShowLegend(bool shown) {
    QCPLayoutGrid* layout = plot_->plotLayout();
    const bool placed =
        layout->hasElement(kLegendRow, 0) && layout->element(kLegendRow, 0) == plot_->legend;
    if (shown && !placed) {
        layout->addElement(kLegendRow, 0, plot_->legend);
        // Nearly all spare height goes to the other rows. The factor is tiny rather than zero
        // because QCustomPlot accepts only factors above zero.
        layout->setRowStretchFactor(kLegendRow, 0.001);
    } else if (!shown && placed) {
        // Out of the layout, so that a hidden legend takes no room under the axes.
        layout->take(plot_->legend);
        // take leaves an empty row behind; simplify removes it.
        layout->simplify();
    }
    plot_->legend->setVisible(shown);
}

// Also called at the end of Rebuild to label new rects. With separate axes row r takes the label
// of subset r, so the number of rects must already match the number of subsets.
void ChartView::ShowTitles(const graphs::ChartTitles& titles) {
    titles_ = titles;
    title_->setText(QString::fromStdString(titles.title));
    subtitle_->setText(QString::fromStdString(titles.subtitle));
    const int rects = RectCount();
    for (int r = 0; r < rects; ++r) {
        auto* rect = Rect(r);
        // Stacked rects share one X label, shown under the lowest.
        rect->axis(QCPAxis::atBottom)
            ->setLabel(r == rects - 1 ? QString::fromStdString(titles.xAxisLabel) : QString());
        rect->axis(QCPAxis::atLeft)
            ->setLabel(separateAxes_ ? subsets_[static_cast<std::size_t>(r)].yAxisLabel
                                     : QString::fromStdString(titles.yAxisLabel));
    }
    QueueReplot();
}

void ChartView::ShowMenuState(const graphs::ChartMenuState& menu) {
    // Only stored; BuildMenu reads it the next time a menu is built.
    menu_ = menu;
}

void ChartView::ShowYAxis(const graphs::ChartYAxis& axis) {
    axis_ = axis;
    ApplyYRange();
    QueueReplot();
}

void ChartView::ShowLook(const graphs::ChartLook& look) {
    look_ = look;
    ApplyLook();
    QueueReplot();
}

// Replaces the whole content. The scroll position is kept as a key, so a refreshed series stays
// where the user left it, as far as ApplyWindow can fit that key into the new data.
void ChartView::ShowSeries(const graphs::ChartSeries& series) {
    streaming_ = false;
    window_ = series.window;
    // A single subset never counts as separate, so separateAxes_ implies at least two subsets and
    // as many rects.
    const bool separate = series.separateAxes && series.subsets.size() > 1;
    // Compared before separateAxes_ is overwritten on the next line. With the same shape the
    // graphs are reused and only their contents change.
    const bool sameShape = subsets_.size() == series.subsets.size() && separate == separateAxes_;
    separateAxes_ = separate;
    if (!sameShape) {
        // This deletes the graphs that subsets_ points to, so the entries are dropped with them
        // and start again with null pointers.
        plot_->clearGraphs();
        subsets_.clear();
        subsets_.resize(series.subsets.size());
    }
    for (std::size_t i = 0; i < series.subsets.size(); ++i) {
        const graphs::ChartSubset& from = series.subsets[i];
        Subset& to = subsets_[i];
        to.label = QString::fromStdString(from.label);
        to.colour = from.colour;
        to.yAxisLabel = QString::fromStdString(from.yAxisLabel);
        to.format = from.format;
    }
    // Must come before the points are filled in: it may delete the present graphs, and fresh
    // subsets have none until it has run.
    Rebuild();
    for (std::size_t i = 0; i < series.subsets.size(); ++i) {
        const std::vector<double>& values = series.subsets[i].values;
        const std::vector<double>& keys = series.subsets[i].keys;
        // Keys are used only when there is one for each value. Otherwise the points are numbered
        // from the window's first index: with firstIndex 100, three values get the keys 100, 101
        // and 102.
        const bool ownKeys = keys.size() == values.size() && !keys.empty();
        QVector<QCPGraphData> points(static_cast<qsizetype>(values.size()));
        for (std::size_t k = 0; k < values.size(); ++k) {
            const double key =
                ownKeys ? keys[k]
                        : static_cast<double>(window_.firstIndex) + static_cast<double>(k);
            points[static_cast<qsizetype>(k)] = QCPGraphData(key, values[k]);
        }
        // Keys of their own (an imported file) may come in any order.
        subsets_[i].graph->data()->set(points, !ownKeys);
    }
    ApplyLook();
    ApplyYRange();
    ApplyWindow();
    QueueReplot();
}

// Starts an empty stream whose keys count from 0. The history holds at least one sample, even if
// zero was asked for.
void ChartView::StartStreaming(const graphs::ChartStreaming& streaming) {
    history_ = streaming;
    history_.historyLength = std::max<std::uint32_t>(1, streaming.historyLength);
    // Read before streaming_ is set: the graph is reused only when a stream was already running on
    // a single shared rect.
    const bool sameShape = streaming_ && subsets_.size() == 1 && !separateAxes_;
    streaming_ = true;
    separateAxes_ = false;
    window_ = graphs::ChartPointWindow{};
    // A window as long as the history never needs scrolling. Zero tells ApplyWindow to show
    // whatever is held, so a history of 1000 with 1000 visible becomes 0.
    window_.visible = streaming.visible >= history_.historyLength ? 0 : streaming.visible;
    nextSample_ = 0;
    scrolledStart_.reset();
    if (!sameShape) {
        plot_->clearGraphs();
        subsets_.clear();
        subsets_.resize(1);
    }
    Subset& subset = subsets_.front();
    subset.label = QString::fromStdString(streaming.label);
    subset.colour = streaming.colour;
    subset.yAxisLabel.clear();
    subset.format = streaming.format;
    Rebuild();
    // A reused graph still holds the samples of the previous stream.
    subset.graph->data()->clear();
    ApplyLook();
    ApplyYRange();
    ApplyWindow();
    QueueReplot();
}

// Does nothing unless a stream has been started. Each value takes the running sample number as its
// key, so the keys stay consecutive, which LowKey relies on.
void ChartView::AppendValues(std::span<const double> values) {
    if (!streaming_ || subsets_.empty() || values.empty()) {
        return;
    }
    QSharedPointer<QCPGraphDataContainer> data = subsets_.front().graph->data();
    // Appending after the last key and dropping from the front only move the container's ends.
    for (const double value : values) {
        data->add(QCPGraphData(static_cast<double>(nextSample_), value));
        ++nextSample_;
    }
    // With a history of 1000 and nextSample_ at 1003, the keys below 3 go and 3 to 1002 stay. The
    // test also keeps the subtraction from dropping below zero.
    if (nextSample_ > history_.historyLength) {
        data->removeBefore(static_cast<double>(nextSample_ - history_.historyLength));
    }
    ApplyYRange();
    ApplyWindow();
    QueueReplot();
}

// Removes the points but keeps graphs, labels, look and mode, so a running stream continues with
// AppendValues from key 0.
void ChartView::Clear() {
    for (Subset& subset : subsets_) {
        subset.graph->data()->clear();
    }
    nextSample_ = 0;
    scrolledStart_.reset();
    ApplyYRange();
    ApplyWindow();
    QueueReplot();
}

void ChartView::EqualAxisShares() {
    // The list needs exactly one factor per row, otherwise QCustomPlot ignores it.
    rects_->setRowStretchFactors(QList<double>(RectCount(), 1.0));
    QueueReplot();
}

// Forgets where the user scrolled to: a stream follows its newest samples again and a series
// returns to its start.
void ChartView::ResetPointWindow() {
    scrolledStart_.reset();
    ApplyWindow();
    QueueReplot();
}

void ChartView::ShowMaximized() {
    if (maximizedWindow_ != nullptr) {
        return;
    }
    // A window of its own (parented so it dies with the chart) that borrows the plot: the chart
    // keeps drawing into it while it is open.
    auto* window = new QWidget(this, Qt::Window);
    // The window deletes itself after closing, together with its children. RestoreFromMaximized
    // therefore takes the plot back during the Close event, which the filter sees before the
    // window does.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Title());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    window->installEventFilter(this);
    maximizedWindow_ = window;
    window->showMaximized();
    QueueReplot();
}

// Needs an open maximised window. The pointer and the filter go first, so that later events of the
// closing window are no longer handled here.
void ChartView::RestoreFromMaximized() {
    QWidget* window = maximizedWindow_;
    maximizedWindow_ = nullptr;
    window->removeEventFilter(this);
    // Adding the plot to this layout makes the chart its parent again; it returns above the scroll
    // bar with the same stretch as in the constructor.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, plot_, 1);
    // Changing a widget's parent hides it, so it has to be shown again.
    plot_->show();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    QueueReplot();
}

int ChartView::SubsetCount() const {
    return static_cast<int>(subsets_.size());
}

// Shared by Keys and Values, with part choosing the member to copy. Both walk the container in key
// order, so equal positions in the two results belong to the same point, though not necessarily in
// the order the series was given. An unknown subset gives an empty list.
std::vector<double> ChartView::Points(int subset, double QCPGraphData::*part) const {
    std::vector<double> points;
    const Subset* shown = SubsetAt(subset);
    if (shown == nullptr) {
        return points;
    }
    const QSharedPointer<QCPGraphDataContainer> data = shown->graph->data();
    points.reserve(static_cast<std::size_t>(data->size()));
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        points.push_back((*it).*part);
    }
    return points;
}

std::vector<double> ChartView::Keys(int subset) const {
    return Points(subset, &QCPGraphData::key);
}

std::vector<double> ChartView::Values(int subset) const {
    return Points(subset, &QCPGraphData::value);
}

QString ChartView::Title() const {
    return title_->text();
}

QString ChartView::Subtitle() const {
    return subtitle_->text();
}

QString ChartView::SubsetLabel(int subset) const {
    const Subset* shown = SubsetAt(subset);
    return shown != nullptr ? shown->label : QString();
}

std::uint32_t ChartView::SubsetColour(int subset) const {
    const Subset* shown = SubsetAt(subset);
    // An unknown subset returns 0, which is also the value of black.
    return shown != nullptr ? shown->colour : 0;
}

std::pair<double, double> ChartView::XRange() const {
    // The first rect is enough, because ApplyWindow gives the same X range to each of them.
    const QCPRange range = Rect(0)->axis(QCPAxis::atBottom)->range();
    return {range.lower, range.upper};
}

// With a shared axis the answer is the same for any subset; with separate axes RectOf clamps an
// index that is out of range.
std::pair<double, double> ChartView::YRange(int subset) const {
    const QCPRange range = RectOf(subset)->axis(QCPAxis::atLeft)->range();
    return {range.lower, range.upper};
}

// The shares are percentages of the rects' total height: stretch factors 3 and 1 give 75 and 25.
std::vector<double> ChartView::AxisShares() const {
    const QList<double> factors = rects_->rowStretchFactors();
    double sum = 0.0;
    for (const double f : factors) {
        sum += f;
    }
    std::vector<double> shares;
    for (const double f : factors) {
        // If the factors add up to nothing, the shares are equal instead of a division by zero.
        shares.push_back(sum > 0.0 ? 100.0 * f / sum : 100.0 / factors.size());
    }
    return shares;
}

// The index counts points in key order, as MouseMoved finds them, not in the order of the input. A
// bad subset or index gives an empty text.
QString ChartView::PointToolTipText(int subset, int index) const {
    const Subset* shown = SubsetAt(subset);
    if (shown == nullptr) {
        return QString();
    }
    const Subset& s = *shown;
    const QSharedPointer<QCPGraphDataContainer> data = s.graph->data();
    if (index < 0 || index >= data->size()) {
        return QString();
    }
    const double value = (data->constBegin() + index)->value;
    if (const std::optional<std::string> text = graphs::PointToolTip(s.format, value)) {
        return QString::fromStdString(*text);
    }
    // Used when the format supplies no text of its own: 3.14159 with two decimals becomes 3.14,
    // and negative decimals count as none.
    return QString::number(value, 'f', std::max(0, s.format.decimals));
}

bool ChartView::ExportImage(const QString& path, ImageFormat format) {
    // The plot's own size: also while it is shown in the maximised window.
    const int width = std::max(1, plot_->width());
    const int height = std::max(1, plot_->height());
    switch (format) {
        case ImageFormat::kPng:
            return plot_->savePng(path, width, height);
        case ImageFormat::kJpeg:
            return plot_->saveJpg(path, width, height);
        case ImageFormat::kPdf:
            return plot_->savePdf(path, width, height);
        case ImageFormat::kSvg:
            // QCustomPlot has no save function for SVG, so the plot is painted into a generator
            // below.
            break;
    }
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(width, height));
    // The view box equals the size, so one unit of the drawing is one pixel of the plot.
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setTitle(Title());
    QCPPainter painter;
    // begin fails when the file cannot be opened for writing.
    if (!painter.begin(&svg)) {
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    // setMode adds a flag, so the first mode stays on. Without caching, tick labels are painted
    // directly rather than copied from pixmaps.
    painter.setMode(QCPPainter::pmNoCaching);
    plot_->toPainter(&painter, width, height);
    return painter.end();
}

bool ChartView::Print(QPrinter& printer) {
    const int width = std::max(1, plot_->width());
    const int height = std::max(1, plot_->height());
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // The chart keeps its proportions and its layout at screen size, scaled to fill the page.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The smaller ratio fits both directions. A plot of 800 x 600 on a page of 6000 x 4000 has
    // ratios 7.5 and 6.67; with 6.67 it fills the height and is about 5333 wide.
    const double scale = std::min(page.width() / width, page.height() / height);
    painter.scale(scale, scale);
    plot_->toPainter(&painter, width, height);
    return painter.end();
}

graphs::PlotFile ChartView::PlotFileOf() const {
    graphs::PlotFile file;
    file.title = Title().toStdString();
    // These are the limits now drawn for the first subset, which can differ from the ones given in
    // axis_ when the mode scales to the data.
    const auto [lower, upper] = YRange(0);
    file.yMinimum = lower;
    file.yMaximum = upper;
    file.yScaleMode = axis_.mode;
    for (int i = 0; i < SubsetCount(); ++i) {
        file.subsets.push_back({.label = SubsetLabel(i).toStdString(),
                                .colour = SubsetColour(i),
                                .keys = Keys(i),
                                .values = Values(i)});
    }
    return file;
}

// Turns the list of texts into a menu: "|" alone is a separator, "A|B|C" is a sub-menu A with the
// entries B and C, and anything else is a plain action. An action carries its place as a point: if
// that sub-menu is text 4, C carries (4, 2). Plain actions have 0 as the second number.
QMenu* ChartView::BuildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::array<std::string, graphs::kChartMenuItems> texts = graphs::ChartMenuTexts();
    for (int item = 0; item < graphs::kChartMenuItems; ++item) {
        const QString text = QString::fromStdString(texts[static_cast<std::size_t>(item)]);
        if (text == QStringLiteral("|")) {
            menu->addSeparator();
            // Separators use up an item number too, so the numbers remain positions in the list of
            // texts.
            continue;
        }
        const QStringList parts = text.split(QLatin1Char('|'));
        if (parts.size() > 1) {
            QMenu* sub = menu->addMenu(parts.front());
            for (int subItem = 1; subItem < parts.size(); ++subItem) {
                sub->addAction(parts[subItem])->setData(QPoint(item, subItem));
            }
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setData(QPoint(item, 0));
        // These numbers are positions in ChartMenuTexts. Moving a text there means changing them
        // here, or the wrong entry is disabled or ticked.
        if (item == 1) {
            action->setEnabled(menu_.mergeAvailable);
        } else if (item == 8 || item == 9) {
            action->setCheckable(true);
            action->setChecked(item == 8 ? menu_.fullPageChecked : menu_.halfPageChecked);
        }
    }
    return menu;
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is deleted on leaving the function, although it has a parent; a destroyed child
    // removes itself from its parent.
    std::unique_ptr<QMenu> menu(BuildMenu(this));
    // The chosen action as its own signal reports it: also for one of a sub-menu and for one
    // triggered while the menu runs.
    QPoint chosen(-1, -1);
    const QList<QAction*> actions = menu->findChildren<QAction*>();
    for (QAction* action : actions) {
        // The search also finds separators and the actions that open sub-menus. They carry no
        // point and must not count as a choice.
        if (action->data().canConvert<QPoint>()) {
            connect(action, &QAction::triggered, menu.get(),
                    [&chosen, action] { chosen = action->data().toPoint(); });
        }
    }
    // Emitted before exec, since exec returns only once the menu has closed.
    emit MenuOpened(menu.get());
    menu->exec(event->globalPos());
    // Still -1 if the menu was closed without a choice.
    if (chosen.x() >= 0) {
        const graphs::ChartCommand command = graphs::MenuCommand(chosen.x(), chosen.y());
        if (command != graphs::ChartCommand::None) {
            emit CommandChosen(chartId_, command);
        }
    }
}

void ChartView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    int code = -1;
    if (key == Qt::Key_Escape) {
        code = kEscape;
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt reports the same key with and without Shift, so the code is always the capital: Key_C
        // gives 'A' + 2, which is 'C'.
        code = 'A' + (key - Qt::Key_A);
    }
    const graphs::ChartCommand command = graphs::KeyCommand(code);
    if (command == graphs::ChartCommand::None) {
        // The base class leaves the event unaccepted, so a parent widget can still use the key.
        QWidget::keyPressEvent(event);
        return;
    }
    emit CommandChosen(chartId_, command);
}

void ChartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit Activated(chartId_);
}

// Watches the plot and, while it is open, the maximised window. Returning true keeps an event from
// the watched widget; false lets it carry on there.
bool ChartView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == maximizedWindow_) {
        if (event->type() == QEvent::Close) {
            RestoreFromMaximized();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // close sends a Close event through this same filter, which restores the plot, so
            // maximizedWindow_ is already null when the call returns.
            maximizedWindow_->close();
            return true;
        }
        return false;
    }
    if (watched != plot_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::ContextMenu:
            // QCustomPlot passes no mouse event on to its parent (WA_NoMousePropagation).
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
            return true;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            emit Activated(chartId_);
            if (mouse->button() == Qt::LeftButton) {
                // A press on a border starts a drag and is withheld from the plot. dragBorder_
                // holds the row above the border, or -1 when nothing is being dragged.
                dragBorder_ = BorderAt(mouse->position().toPoint().y());
                if (dragBorder_ >= 0) {
                    return true;
                }
            }
            break;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // While a border is dragged, moves neither change the cursor nor look for a tool tip.
            if (dragBorder_ >= 0) {
                DragBorderTo(at.y());
                return true;
            }
            if (BorderAt(at.y()) >= 0) {
                plot_->setCursor(Qt::SplitVCursor);
            } else {
                plot_->unsetCursor();
            }
            MouseMoved(at);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragBorder_ >= 0) {
                dragBorder_ = -1;
                return true;
            }
            break;
        case QEvent::Leave:
            if (!shownToolTip_.isEmpty()) {
                QToolTip::hideText();
                // MouseMoved skips a text equal to this one, so it is emptied here; otherwise
                // coming back to the same point would show nothing.
                shownToolTip_.clear();
            }
            break;
        default:
            break;
    }
    return false;
}

// Brings rects and graphs into line with subsets_ and separateAxes_. Shares the user has dragged
// survive as long as the number of rects stays the same. New rects and graphs are bare, so callers
// follow up with ApplyLook, ApplyYRange and ApplyWindow.
void ChartView::Rebuild() {
    const int wanted = separateAxes_ ? SubsetCount() : 1;
    const int had = RectCount();
    if (had != wanted) {
        // Graphs live on the axes of the rects; they go before any rect does.
        plot_->clearGraphs();
        for (Subset& subset : subsets_) {
            subset.graph = nullptr;
        }
        // From the bottom up, so the rows still to be removed keep their numbers.
        for (int r = had - 1; r >= wanted; --r) {
            rects_->remove(rects_->element(r, 0));
        }
        // Removing an element leaves its row in place; without this, RectCount would go on
        // counting it.
        rects_->simplify();
        for (int r = had; r < wanted; ++r) {
            auto* rect = new QCPAxisRect(plot_);
            rects_->addElement(r, 0, rect);
            rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins_);
        }
        rects_->setRowStretchFactors(QList<double>(wanted, 1.0));
    }
    for (int r = 0; r < wanted; ++r) {
        // Only the lowest X axis carries numbers; the others mark the time the same way.
        Rect(r)->axis(QCPAxis::atBottom)->setTickLabels(r == wanted - 1);
    }
    for (int i = 0; i < SubsetCount(); ++i) {
        Subset& subset = subsets_[static_cast<std::size_t>(i)];
        // Only subsets without a graph get a new one; the others keep theirs along with its
        // points.
        if (subset.graph == nullptr) {
            QCPAxisRect* rect = RectOf(i);
            subset.graph =
                plot_->addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            subset.graph->setAdaptiveSampling(kAdaptiveSampling);
        }
        subset.graph->setName(subset.label);
    }
    ShowTitles(titles_);
}

// Styles whatever rects and graphs exist now, so it has to run again after Rebuild. Each subset
// must have its graph by then.
void ChartView::ApplyLook() {
    const double factor = look_.enlarged ? kEnlargedTextFactor : 1.0;
    const int points = std::clamp(look_.titlePoints, 6, 36);
    QFont base = font();
    QFont titleFont = Scaled(base, points * factor);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    // The subtitle has three quarters of the title's size, but at least 6 points before enlarging:
    // a 12 point title when enlarged gives 18 for the title and 13.5 here.
    subtitle_->setFont(Scaled(base, std::max(6.0, points * 0.75) * factor));

    const QColor background = look_.background ? ColourOf(*look_.background) : QColor(Qt::white);
    // Text and axes turn white on a dark background: pure blue at 64 has a lightness of 32, below
    // 128. Without a chosen background it is white and the ink black.
    const QColor ink = background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    plot_->setBackground(QBrush(background));
    title_->setTextColor(ink);
    subtitle_->setTextColor(ink);

    const double labelPoints = base.pointSizeF() * factor;
    const bool horizontal =
        look_.grid == graphs::GridLines::Horizontal || look_.grid == graphs::GridLines::Both;
    const bool vertical =
        look_.grid == graphs::GridLines::Vertical || look_.grid == graphs::GridLines::Both;
    for (int r = 0; r < RectCount(); ++r) {
        auto* rect = Rect(r);
        for (QCPAxis* axis : {rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)}) {
            axis->setTickLabelFont(Scaled(base, labelPoints));
            axis->setLabelFont(Scaled(base, labelPoints));
            axis->setTickLabelColor(ink);
            axis->setLabelColor(ink);
            axis->setBasePen(QPen(ink));
            axis->setTickPen(QPen(ink));
            axis->setSubTickPen(QPen(ink));
        }
        rect->axis(QCPAxis::atBottom)->grid()->setVisible(vertical);
        rect->axis(QCPAxis::atLeft)->grid()->setVisible(horizontal);
    }

    const int width = std::clamp(look_.lineWidth, 1, 5);
    for (Subset& subset : subsets_) {
        QPen pen(ColourOf(subset.colour));
        pen.setWidth(width);
        subset.graph->setPen(pen);
        subset.graph->setLineStyle(LineStyleOf(look_.line));
        subset.graph->setScatterStyle(QCPScatterStyle(
            ShapeOf(look_.marker), look_.marker == graphs::PointMarker::Dot ? 3.0 : 6.0));
    }
    plot_->legend->setFont(Scaled(base, labelPoints));
    // One curve needs no legend at normal size; an enlarged chart shows it even then.
    ShowLegend(SubsetCount() > 1 || look_.enlarged);
}

// Sets the Y range of each rect from the values held by its own subsets, or from the limits in
// axis_ when the mode is fixed or no usable values exist. Needs a graph in each subset.
void ChartView::ApplyYRange() {
    const bool logarithmic = axis_.mode == graphs::y_scale::kLogarithmic;
    const QCPRange given = Sane(axis_.minimum, axis_.maximum);
    for (int r = 0; r < RectCount(); ++r) {
        QCPAxis* y = Rect(r)->axis(QCPAxis::atLeft);
        const bool wasLogarithmic = y->scaleType() == QCPAxis::stLogarithmic;
        // The scale and its ticker change together, and only when the mode does, so a logarithmic
        // axis never keeps linear ticks.
        if (logarithmic != wasLogarithmic) {
            y->setScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
            y->setTicker(logarithmic ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                                     : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        }
        y->setNumberFormat(QStringLiteral("f"));
        y->setNumberPrecision(std::clamp(axis_.decimals, 0, 15));

        bool found = false;
        QCPRange data;
        for (int i = 0; i < SubsetCount(); ++i) {
            // With separate axes, rect r shows subset r alone.
            if (separateAxes_ && i != r) {
                continue;
            }
            bool has = false;
            // A logarithmic axis has no place for zero or negative values, so only positive ones
            // count towards its range.
            const QCPRange range = subsets_[static_cast<std::size_t>(i)].graph->getValueRange(
                has, logarithmic ? QCP::sdPositive : QCP::sdBoth);
            if (has) {
                data = found ? QCPRange(std::min(data.lower, range.lower),
                                        std::max(data.upper, range.upper))
                             : range;
                found = true;
            }
        }

        QCPRange shown = given;
        switch (axis_.mode) {
            case graphs::y_scale::kFixed:
                break;
            case graphs::y_scale::kSymmetric:
                if (found) {
                    // Zero stays in the middle: values from -3 to 8 give -8 to 8. If all are zero,
                    // the given limits stay.
                    const double m = std::max(std::abs(data.lower), std::abs(data.upper));
                    if (m > 0.0) {
                        shown = QCPRange(-m, m);
                    }
                }
                break;
            case graphs::y_scale::kLogarithmic:
                if (found) {
                    shown =
                        data.upper > data.lower ? data : QCPRange(data.lower / 10, data.upper * 10);
                } else if (given.lower <= 0.0) {
                    // Without positive data and with a lower limit a logarithm cannot take, one
                    // decade is shown.
                    shown = QCPRange(1.0, 10.0);
                }
                break;
            default:
                if (found) {
                    shown =
                        data.upper > data.lower ? data : QCPRange(data.lower - 1, data.upper + 1);
                }
                break;
        }
        y->setRange(shown);
    }
}

double ChartView::LowKey() const {
    if (streaming_) {
        // Streamed keys are consecutive and end at nextSample_ - 1, so with nextSample_ at 1003
        // and 1000 points held the first key is 3.
        return static_cast<double>(nextSample_) - HeldPoints();
    }
    // The first index, unless the series brought X positions of their own.
    std::optional<double> low;
    for (const Subset& subset : subsets_) {
        const QSharedPointer<QCPGraphDataContainer> data = subset.graph->data();
        if (!data->isEmpty()) {
            // The container is sorted, so its first point has the subset's lowest key.
            low = std::min(low.value_or(data->constBegin()->key), data->constBegin()->key);
        }
    }
    return low.value_or(static_cast<double>(window_.firstIndex));
}

// The largest number of points in any one subset, as subsets may differ in length.
int ChartView::HeldPoints() const {
    int held = 0;
    for (const Subset& subset : subsets_) {
        held = std::max(held, subset.graph->data()->size());
    }
    return held;
}

// Chooses the part of the X axis to show and sets the scroll bar to match. If a stream holds the
// keys 3 to 1002 with 200 visible, the largest offset is 800, so an unscrolled chart shows 803 to
// 1002.
void ChartView::ApplyWindow() {
    const int held = HeldPoints();
    const int visible = static_cast<int>(window_.visible);
    const double low = LowKey();
    double start = low;
    double span = 0.0;
    const bool scrollable = visible > 0 && held > visible;
    int offset = 0;
    const int maxOffset = scrollable ? held - visible : 0;
    if (scrollable) {
        // Where the view rests until the user scrolls: at the newest points of a stream, at the
        // start of a series.
        const int asDrawn = streaming_ ? maxOffset : 0;
        // The stored position is a key, so the view stays on the same samples while a stream drops
        // old ones. Once those are gone, the clamp holds it at the oldest still held.
        offset = scrolledStart_ ? static_cast<int>(std::clamp(*scrolledStart_ - low, 0.0,
                                                              static_cast<double>(maxOffset)))
                                : asDrawn;
        start = low + offset;
        // Points one key apart span one less than their number.
        span = visible - 1;
    } else {
        // Every point visible; a window not yet filled keeps its width so the chart fills up.
        span = std::max(held, visible) - 1;
    }
    // One point or none would give an empty range, so the width is at least 1.
    const QCPRange range(start, start + std::max(1.0, span));
    for (int r = 0; r < RectCount(); ++r) {
        Rect(r)->axis(QCPAxis::atBottom)->setRange(range);
    }
    // Setting the range or the value can emit valueChanged. The flag makes Scrolled ignore that,
    // or the chart's own updates would be stored as the user's scrolling.
    syncing_ = true;
    scrollBar_->setRange(0, maxOffset);
    scrollBar_->setPageStep(std::max(1, visible));
    scrollBar_->setSingleStep(std::max(1, visible / 16));
    scrollBar_->setValue(offset);
    scrollBar_->setVisible(scrollable);
    syncing_ = false;
}

// Back at the resting end the stored position is dropped, so a stream follows its newest samples
// again. Elsewhere the offset becomes a key: with the lowest key 3, a value of 400 is stored as
// 403.
void ChartView::Scrolled(int value) {
    if (syncing_) {
        return;
    }
    const bool asDrawn = streaming_ ? value == scrollBar_->maximum() : value == 0;
    if (asDrawn) {
        scrolledStart_.reset();
    } else {
        scrolledStart_ = LowKey() + value;
    }
    ApplyWindow();
    QueueReplot();
}

void ChartView::QueueReplot() {
    // Queued replots are merged, so several changes in a row cost one drawing when control returns
    // to the event loop.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QCPAxisRect* ChartView::Rect(int row) const {
    // The cast relies on rects_ holding nothing but axis rects, and the row must be below
    // RectCount().
    return static_cast<QCPAxisRect*>(rects_->element(row, 0));
}

QCPAxisRect* ChartView::RectOf(int subset) const {
    return Rect(separateAxes_ ? std::clamp(subset, 0, RectCount() - 1) : 0);
}

const ChartView::Subset* ChartView::SubsetAt(int subset) const {
    // The one bounds check for subset numbers from outside; callers treat null as an unknown
    // subset.
    return subset >= 0 && subset < SubsetCount() ? &subsets_[static_cast<std::size_t>(subset)]
                                                 : nullptr;
}

int ChartView::RectCount() const {
    return rects_->rowCount();
}

// Returns the row above the border at this height, or -1. If one rect ends at 199 and the next
// starts at 205, heights from 195 to 209 count. The result always has a row below it, which
// DragBorderTo needs.
int ChartView::BorderAt(int y) const {
    if (!separateAxes_) {
        return -1;
    }
    for (int r = 0; r + 1 < RectCount(); ++r) {
        const int bottom = rects_->element(r, 0)->outerRect().bottom();
        const int top = rects_->element(r + 1, 0)->outerRect().top();
        if (y >= bottom - kBorderGrip && y <= top + kBorderGrip) {
            return r;
        }
    }
    return -1;
}

// Shares the two rects' combined factor out anew, leaving the other rows alone. With factors 1 and
// 1 over a height of 400, a pointer 100 below the top gives 0.5 and 1.5; at 10 the minimum share
// applies and gives 0.2 and 1.8.
void ChartView::DragBorderTo(int y) {
    const int r = dragBorder_;
    const QRect upper = rects_->element(r, 0)->outerRect();
    const QRect lower = rects_->element(r + 1, 0)->outerRect();
    const double height = lower.bottom() - upper.top();
    if (height <= 0) {
        return;
    }
    const double fraction =
        std::clamp((y - upper.top()) / height, kMinimumShareFraction, 1.0 - kMinimumShareFraction);
    QList<double> factors = rects_->rowStretchFactors();
    const double pair = factors[r] + factors[r + 1];
    factors[r] = pair * fraction;
    factors[r + 1] = pair - factors[r];
    rects_->setRowStretchFactors(factors);
    QueueReplot();
}

void ChartView::MouseMoved(QPoint position) {
    QString text;
    // Kept across the subsets, so the nearest point of all the curves wins. Being compared with
    // "less than", it admits distances below 6 pixels.
    double best = kHoverRadius + 1.0;
    for (int i = 0; i < SubsetCount(); ++i) {
        QCPGraph* graph = subsets_[static_cast<std::size_t>(i)].graph;
        QCPAxis* x = graph->keyAxis();
        QCPAxis* y = graph->valueAxis();
        // Leaves out curves whose rect is not under the pointer, as happens with separate axes.
        if (!x->axisRect()->rect().contains(position)) {
            continue;
        }
        const double a = x->pixelToCoord(position.x() - kHoverRadius);
        const double b = x->pixelToCoord(position.x() + kHoverRadius);
        const QSharedPointer<QCPGraphDataContainer> data = graph->data();
        const auto end = data->findEnd(std::max(a, b));
        // Only points near the pointer's X position are measured, which keeps a move cheap on long
        // curves. The search may include a neighbour just outside; the distance test discards it.
        for (auto it = data->findBegin(std::min(a, b)); it != end; ++it) {
            const double distance = std::hypot(x->coordToPixel(it->key) - position.x(),
                                               y->coordToPixel(it->value) - position.y());
            if (distance < best) {
                best = distance;
                text = PointToolTipText(i, static_cast<int>(it - data->constBegin()));
            }
        }
    }
    // Nothing is done while the text stays the same, so moving about near one point does not show
    // the tip anew each time.
    if (text == shownToolTip_) {
        return;
    }
    shownToolTip_ = text;
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(plot_->mapToGlobal(position), text, plot_);
    }
}

}  // namespace vimo::ui
