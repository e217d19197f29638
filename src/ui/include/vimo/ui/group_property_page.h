#pragma once

#include <QGroupBox>
#include <QWidget>

#include "vimo/inputs/group_page_model.h"
#include "vimo/target/property_page.h"
#include "vimo/ui/filtered_edit.h"

namespace vimo::ui {

// The "General" page of an input group's sheet: the group box captioned with the group's
// default name, "Group Name:" and the name field (any character). It shows a GroupPageModel and
// forwards the typed name to it. The model must outlive the page. GUI thread only.
class GroupPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit GroupPropertyPage(inputs::GroupPageModel& model, QWidget* parent = nullptr);

    // OK for this page: the model's check; on kStay the focus goes to the name field.
    target::PageApplyResult Apply();
    inputs::GroupPageModel& Model() { return model_; }

    // The widgets, for tests and the sheet.
    QGroupBox* box;
    FilteredEdit* nameEdit;

  private:
    inputs::GroupPageModel& model_;
};

}  // namespace vimo::ui
