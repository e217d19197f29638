#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "vimo/controls/slider_property_page_model.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

// The filter of a value edit for a display format.
FilterMode FilterFor(target::DisplayFormat format);

// The "Slider Control Properties" page: shows a SliderPropertyPageModel and forwards the user's
// actions to it. The model must outlive the page. GUI thread only.
class SliderPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit SliderPropertyPage(controls::SliderPropertyPageModel& model,
                                QWidget* parent = nullptr);

    // OK for this page: the model's checks; on kStay the focus goes to the field found wrong.
    controls::PageApplyResult Apply();
    controls::SliderPropertyPageModel& Model() { return model_; }

    // The widgets, for tests and the sheet.
    QRadioButton* dynamicRadio;
    QRadioButton* dataRadio;
    SymbolTreeView* tree;
    QLabel* selectedName;
    QLabel* selectedAddress;
    QLabel* rangeText;
    FilteredEdit* addressEdit;
    QComboBox* sizeCombo;
    QComboBox* rangeCombo;
    QComboBox* formatCombo;
    FilteredEdit* upperEdit;
    FilteredEdit* lowerEdit;
    FilteredEdit* arrowEdit;
    FilteredEdit* pageEdit;
    QLineEdit* labelEdit;
    QCheckBox* allowRefresh;
    QCheckBox* applyRunTime;
    QComboBox* methodCombo;
    QCheckBox* disableNotify;

  private:
    void ShowModel();
    void Focus(controls::PageField field);
    void CommitTexts();

    controls::SliderPropertyPageModel& model_;
};

}  // namespace vimo::ui
