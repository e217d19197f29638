#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "vimo/controls/boolean_property_page_model.h"
#include "vimo/ui/control_property_page.h"
#include "vimo/ui/filtered_edit.h"

namespace vimo::ui {

// The "Boolean Control Properties" page: shows a BooleanPropertyPageModel and forwards the
// user's actions to it. The model must outlive the page. GUI thread only.
class BooleanPropertyPage : public ControlPropertyPage {
    Q_OBJECT

  public:
    explicit BooleanPropertyPage(controls::BooleanPropertyPageModel& model,
                                 QWidget* parent = nullptr);

    target::PageApplyResult Apply();
    controls::BooleanPropertyPageModel& Model() { return model_; }

    QRadioButton* dynamicRadio;
    QRadioButton* sfrRadio;
    QRadioButton* dataRadio;
    QLabel* trueLabel;
    QLabel* falseLabel;
    FilteredEdit* trueEdit;
    QComboBox* maskCombo;
    FilteredEdit* falseEdit;
    QLineEdit* labelEdit;
    QCheckBox* allowRefresh;

    void OnPaneMessage(std::uint32_t message) override;

  private:
    void ShowModel() override;
    void Focus(target::PageField field) override;

    controls::BooleanPropertyPageModel& model_;
};

}  // namespace vimo::ui
