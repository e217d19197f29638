#pragma once

#include <QDialog>

#include <cstdint>

#include "vimo/graphs/chart_look.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QPushButton;
class QLabel;

namespace vimo::ui {

// A chart's customisation dialog: line style, point markers, grid, line width, background,
// title size, the Y range and its scale mode, and the colour of the graph's own series. It is
// modeless (it stays open beside the pane); OK emits Accepted with what the user chose and
// closes it, and is available only while the choice is valid (graphs::ValidCustomisation).
// The dialog deletes itself when it closes. GUI thread only.
class ChartCustomizationDialog : public QDialog {
    Q_OBJECT

  public:
    ChartCustomizationDialog(std::int32_t chartId, const QString& caption,
                             const graphs::ChartCustomisation& current, QWidget* parent = nullptr);

    std::int32_t ChartId() const { return chartId_; }
    // What the controls hold now.
    graphs::ChartCustomisation Choice() const;
    // Sets the controls (for tests and for reopening).
    void SetChoice(const graphs::ChartCustomisation& choice);
    QPushButton* OkButton() const { return ok_; }

  signals:
    void Accepted(std::int32_t chartId, const vimo::graphs::ChartCustomisation& customisation);

  private:
    void Check();
    void ShowColour();
    void ChooseColour();

    std::int32_t chartId_;
    QComboBox* line_;
    QComboBox* marker_;
    QComboBox* grid_;
    QSpinBox* lineWidth_;
    QComboBox* background_;
    QSpinBox* titlePoints_;
    QComboBox* mode_;
    QDoubleSpinBox* yMinimum_;
    QDoubleSpinBox* yMaximum_;
    QPushButton* colour_;
    QLabel* problem_;
    QPushButton* ok_;
    std::uint32_t chosenColour_ = 0;  // 0x00BBGGRR
    bool enlarged_ = false;           // passed through unchanged
};

}  // namespace vimo::ui
