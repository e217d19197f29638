#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "vimo/controls/slider_property_page_model.h"
#include "vimo/ui/control_property_page.h"
#include "vimo/ui/filtered_edit.h"

namespace vimo::ui {

// The filter of a value edit for a display format.
FilterMode FilterFor(target::DisplayFormat format);

// The "Slider Control Properties" page: shows a SliderPropertyPageModel and forwards the user's
// actions to it. The model must outlive the page. GUI thread only.
class SliderPropertyPage : public ControlPropertyPage {
    Q_OBJECT

  public:
    explicit SliderPropertyPage(controls::SliderPropertyPageModel& model,
                                QWidget* parent = nullptr);

    // OK for this page: the model's checks; on kStay the focus goes to the field found wrong.
    target::PageApplyResult Apply();
    controls::SliderPropertyPageModel& Model() { return model_; }

    // The widgets, for tests and the sheet.
    QRadioButton* dynamicRadio;
    QRadioButton* dataRadio;
    FilteredEdit* upperEdit;
    FilteredEdit* lowerEdit;
    FilteredEdit* arrowEdit;
    FilteredEdit* pageEdit;
    QLineEdit* labelEdit;
    QCheckBox* allowRefresh;
    QCheckBox* applyRunTime;
    QComboBox* methodCombo;
    QCheckBox* disableNotify;

    void OnPaneMessage(std::uint32_t message) override;

  private:
    void ShowModel() override;
    void Focus(target::PageField field) override;
    void CommitTexts();

    controls::SliderPropertyPageModel& model_;
};

}  // namespace vimo::ui
