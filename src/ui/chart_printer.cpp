/*
 * Lets the user choose a printer in a dialog and then has the chart draw itself on it; a cancelled
 * dialog and a failed print both return false.
 */
#include "vimo/ui/chart_printer.h"

#include <QPrintDialog>
#include <QPrinter>

#include "vimo/ui/chart_view.h"

namespace vimo::ui {

QtChartPrinter::QtChartPrinter(QWidget* owner) : owner_(owner) {}

bool QtChartPrinter::PrintChart(ChartView& chart) {
    QPrinter printer(QPrinter::HighResolution);
    // A chart is wider than high.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(chart.Title());
    QPrintDialog dialog(&printer, owner_);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Emitted before exec, which blocks until the dialog closes.
    emit DialogOpened(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return chart.Print(printer);
}

}  // namespace vimo::ui
