#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <array>

#include "vimo/graphs/merge_page_model.h"

namespace vimo::ui {

// The "Merge Sibling Plots" page of the "Dynamic Data View Merge" sheet: the "Merge Plot Data"
// box with the three sibling graphs under "Data Source", "Separate Axes" and the restrictions,
// shown from a MergePageModel after each click. The model must outlive the page. GUI thread
// only.
class MergePropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit MergePropertyPage(graphs::MergePageModel& model, QWidget* parent = nullptr);

    graphs::MergePageModel& Model() { return model_; }

    // The widgets, for tests and the sheet: the sibling boxes in the model's order.
    std::array<QCheckBox*, 3> siblingBoxes{};
    QCheckBox* separateAxesBox;
    QLabel* restrictions;

  private:
    void ShowModel();

    graphs::MergePageModel& model_;
};

}  // namespace vimo::ui
