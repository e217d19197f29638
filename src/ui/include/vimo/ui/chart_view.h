#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vimo/graphs/chart_commands.h"
#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/plot_file.h"

class QCustomPlot;
class QCPLayoutGrid;
class QCPTextElement;
class QCPMarginGroup;
class QCPAxisRect;
class QCPGraphData;
class QMenu;
class QPrinter;

namespace vimo::ui {

// The picture formats a chart exports to.
enum class ImageFormat { kPng, kJpeg, kPdf, kSvg };

// The format a file's extension names (either case: png, jpg or jpeg, pdf, svg); PNG, the first
// choice of the export dialog, for any other extension or none.
ImageFormat ImageFormatOf(const QString& path);

// One graph's chart on screen: a QCustomPlot with the titles, subsets, Y axes (one shared, or
// one per subset whose height shares the user drags), the point window with its scroll bar, the
// streaming history (first in, first out), the user's look, the context menu with its sub-menus
// and its enable and check states, the keys, and the data points' tool tips. It tells its owner
// what the user asked for and draws what it is told; replots are queued, so a burst of changes
// is drawn once.
//
// GUI thread only (QtChartPort brings the calls of other threads here).
class ChartView : public QWidget {
    Q_OBJECT

  public:
    explicit ChartView(std::int32_t chartId, QWidget* parent = nullptr);
    ~ChartView() override;

    std::int32_t ChartId() const { return chartId_; }

    // What the model tells (ChartPort's operations for this chart).
    void ShowTitles(const graphs::ChartTitles& titles);
    void ShowMenuState(const graphs::ChartMenuState& menu);
    void ShowYAxis(const graphs::ChartYAxis& axis);
    void ShowLook(const graphs::ChartLook& look);
    void ShowSeries(const graphs::ChartSeries& series);
    void StartStreaming(const graphs::ChartStreaming& streaming);
    void AppendValues(std::span<const double> values);
    void Clear();

    // Separate Y axes get equal shares of the height again (key Y).
    void EqualAxisShares();
    // The point window as it was drawn, undoing the user's scrolling (key Q).
    void ResetPointWindow();
    // Shows the chart maximised in a window of its own until that closes; the chart then
    // returns to its place and takes the keyboard focus. Nothing while it is maximised already.
    void ShowMaximized();
    bool Maximized() const { return maximizedWindow_ != nullptr; }
    // The window showing the chart maximised (null when it is not).
    QWidget* MaximizedWindow() const { return maximizedWindow_; }

    // ---- What is shown (for the pane's export and tests) ----
    int SubsetCount() const;
    // The plotted points of subset: X positions and values, in X order.
    std::vector<double> Keys(int subset) const;
    std::vector<double> Values(int subset) const;
    QString Title() const;
    QString Subtitle() const;
    QString SubsetLabel(int subset) const;
    std::uint32_t SubsetColour(int subset) const;  // 0x00BBGGRR
    // The X range shown and the Y range of subset's axis.
    std::pair<double, double> XRange() const;
    std::pair<double, double> YRange(int subset = 0) const;
    // The height shares of the separate Y axes (percent, summing to 100); one entry otherwise.
    std::vector<double> AxisShares() const;
    const graphs::ChartMenuState& MenuState() const { return menu_; }
    const graphs::ChartYAxis& YAxis() const { return axis_; }
    const graphs::ChartLook& Look() const { return look_; }
    // The tool tip of the point of subset at index (what hovering it shows).
    QString PointToolTipText(int subset, int index) const;
    // The tool tip shown now for the point under the pointer (empty when none).
    QString ShownToolTip() const { return shownToolTip_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QCustomPlot* Plot() const { return plot_; }

    // ---- Export ----
    // Writes the chart as it is drawn now, at its size on screen, to the file at path (replaced
    // when it exists); false when the file could not be written.
    bool ExportImage(const QString& path, ImageFormat format);
    // Draws the chart on printer's page, as large as the page allows in its proportions; false
    // when the printer could not be started.
    bool Print(QPrinter& printer);
    // What the chart shows as a plot data file: the title, the Y range and mode as shown (of the
    // first axis when the axes are separate), and each subset's label, colour and points.
    graphs::PlotFile PlotFileOf() const;

    // Builds the context menu as it would open now (its actions carry their command as data).
    QMenu* BuildMenu(QWidget* parent);

  signals:
    // A command of the context menu or a key.
    void CommandChosen(std::int32_t chartId, vimo::graphs::ChartCommand command);
    // The chart took the keyboard focus or was clicked.
    void Activated(std::int32_t chartId);
    // The context menu is about to run (modal); tests choose from here.
    void MenuOpened(QMenu* menu);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Subset;

    void Rebuild();
    void ApplyLook();
    void ShowLegend(bool shown);
    void ApplyYRange();
    void ApplyWindow();
    void QueueReplot();
    void MouseMoved(QPoint position);
    QCPAxisRect* Rect(int row) const;
    QCPAxisRect* RectOf(int subset) const;
    // Subset number subset, or null.
    const Subset* SubsetAt(int subset) const;
    // The keys or the values of subset's points, in X order.
    std::vector<double> Points(int subset, double QCPGraphData::*part) const;
    int RectCount() const;
    // The lowest X position the data hold (the first index, or the oldest streamed sample).
    double LowKey() const;
    int HeldPoints() const;
    void Scrolled(int value);
    // The border between axis rect i and i + 1 at height y (-1: none).
    int BorderAt(int y) const;
    void DragBorderTo(int y);
    void RestoreFromMaximized();

    std::int32_t chartId_;
    QCustomPlot* plot_;
    QScrollBar* scrollBar_;
    QCPTextElement* title_;
    QCPTextElement* subtitle_;
    QCPLayoutGrid* rects_;  // the axis rects, one row each
    QCPMarginGroup* margins_;
    graphs::ChartTitles titles_;
    graphs::ChartMenuState menu_;
    graphs::ChartYAxis axis_;
    graphs::ChartLook look_;
    std::vector<Subset> subsets_;
    bool separateAxes_ = false;
    graphs::ChartPointWindow window_;
    bool streaming_ = false;
    graphs::ChartStreaming history_;
    std::uint64_t nextSample_ = 0;  // the X position of the next streamed value
    // Where the user scrolled the window to (its first X position); none: as drawn.
    std::optional<double> scrolledStart_;
    bool syncing_ = false;  // the scroll bar is being set, not moved by the user
    int dragBorder_ = -1;
    QString shownToolTip_;
    QPointer<QWidget> maximizedWindow_;
};

}  // namespace vimo::ui
