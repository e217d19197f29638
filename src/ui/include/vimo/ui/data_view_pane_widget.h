#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vimo/graphs/data_view_pane.h"
#include "vimo/host/host_site.h"
#include "vimo/support/file_dialog_service.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/target/binding_settings.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/ui/chart_customization_dialog.h"
#include "vimo/ui/chart_printer.h"
#include "vimo/ui/chart_view.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/qt_chart_port.h"

class QMenu;

namespace vimo::ui {

// The "Dynamic Data View" pane on screen: four tiles, each an enable check box ("Graph 1" ..)
// above a frame holding the graph's chart, at the pane's designed size (scaled by the model's
// tile factors while "Scale Graphs" is on), the full and half page views, the reset menu on a
// right click outside the charts, the tab order (boxes, then charts 1..4) and the boxes' hint
// tool tips. It is the model's observer: changes that come from a worker are shown on the GUI
// thread. The chart commands that change the pane go to the model; the others (customisation,
// image export, printing, plot data files, maximise, Q, equal axis shares) run here, one
// customisation dialog at a time. A failed export or import says so and changes nothing.
//
// Create on the GUI thread; register Charts() with the pane's chart port before the pane is
// made, then SetPane. The pane and the services outlive the widget, or the widget outlives the
// pane's notices: it cuts the pane's observer link first thing in its destructor.
class DataViewPaneWidget : public QWidget, public graphs::DataViewPaneObserver {
    Q_OBJECT

  public:
    struct Services {
        support::MessageService* messages = nullptr;
        // Opens the sheets' help topics; null: their Help does nothing.
        support::HelpService* help = nullptr;
        // The data memory's limits for the property pages' address checks.
        std::function<target::MemoryLimits()> memoryLimits;
        // The tool window's open and save dialogs; null: the image export and the plot data
        // files do nothing.
        support::FileDialogService* fileDialogs = nullptr;
        // The symbols the graph pages show in their trees (null: an empty tree).
        target::PageSymbolSource* symbols = nullptr;
        // Where the graph pages ask for the debug tool and its components (null: no tool).
        std::shared_ptr<host::IHostSite> site;
    };

    // The pixel size the tiles are laid out for (the pane's designed size).
    static QSize DesignedSize();

    // port receives the four charts (and loses them when the widget dies).
    explicit DataViewPaneWidget(std::shared_ptr<QtChartPort> port, QWidget* parent = nullptr);
    ~DataViewPaneWidget() override;

    // pane must have been made with this widget as its observer and the port as its charts.
    void SetPane(graphs::DataViewPane* pane, Services services);

    // DataViewPaneObserver
    void GraphChanged(const graphs::GraphChange& change) override;
    void Repaint() override;
    void OpenGraphSheet(std::int32_t chartId) override;
    void OpenMergeSheet(std::int32_t chartId) override;
    void ForwardToPages(std::uint32_t message) override;
    void ShowResetMenu() override;

    // Graph number 1..4.
    QCheckBox* EnableBox(std::uint32_t number) const;
    QFrame* Frame(std::uint32_t number) const;
    ChartView* Chart(std::uint32_t number) const;
    // The customisation dialog open now (null when none).
    ChartCustomizationDialog* OpenCustomization() const { return customization_; }
    // Who prints a chart (Print, key P); by default the print dialog over this pane. Not null.
    ChartPrinter& Printer() const { return *printer_; }
    void SetPrinter(std::unique_ptr<ChartPrinter> printer);

  signals:
    // A graph or merge sheet is about to run (modal); tests press its buttons from here.
    void SheetOpened(vimo::ui::PropertySheet* sheet);
    // The reset menu is about to show.
    void ResetMenuOpened(QMenu* menu);
    // A chart's customisation dialog was opened (it is modeless).
    void CustomizationOpened(vimo::ui::ChartCustomizationDialog* dialog);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Tile;

    void ShowGraph(std::uint32_t number);
    void LayOut();
    void RunCommand(std::int32_t chartId, graphs::ChartCommand command);
    void OpenCustomizationDialog(std::int32_t chartId);
    std::optional<std::string> ChooseFile(const support::FileDialogRequest& request);
    void ExportImages(ChartView& chart);
    void ExportPlotData(ChartView& chart);
    void ImportPlotData(ChartView& chart);
    // The error message textId with path in place of its "%s", under captionId.
    void ShowFileError(int textId, int captionId, const std::string& path);

    std::shared_ptr<QtChartPort> port_;
    graphs::DataViewPane* pane_ = nullptr;
    std::shared_ptr<graphs::DataViewPaneObserverLink> link_;
    Services services_;
    std::array<std::unique_ptr<Tile>, graphs::kGraphCount> tiles_;
    QPointer<ChartCustomizationDialog> customization_;
    std::unique_ptr<ChartPrinter> printer_ = std::make_unique<QtChartPrinter>(this);
};

}  // namespace vimo::ui
