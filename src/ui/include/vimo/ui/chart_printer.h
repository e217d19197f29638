#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QPrintDialog;

namespace vimo::ui {

class ChartView;

// Prints a chart, asking the user where. The core never prints (a chart is a Qt picture), so the
// interface lives beside its one user, the view pane's widget; tests print to a file instead.
// GUI thread only.
class ChartPrinter {
  public:
    virtual ~ChartPrinter() = default;

    // Prints chart as it is drawn now; false when the user cancelled or the printing failed.
    virtual bool PrintChart(ChartView& chart) = 0;
};

// The print dialog over the owner window (modal), then the chart on the chosen printer's
// page.
class QtChartPrinter : public QObject, public ChartPrinter {
    Q_OBJECT

  public:
    // owner may die first: the dialog then has no parent.
    explicit QtChartPrinter(QWidget* owner);

    bool PrintChart(ChartView& chart) override;

  signals:
    // The print dialog is about to run (modal); tests answer it from here.
    void DialogOpened(QPrintDialog* dialog);

  private:
    QPointer<QWidget> owner_;
};

}  // namespace vimo::ui
