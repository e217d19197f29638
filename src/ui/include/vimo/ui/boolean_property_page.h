#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "vimo/controls/boolean_property_page_model.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

// The "Boolean Control Properties" page: shows a BooleanPropertyPageModel and forwards the
// user's actions to it. The model must outlive the page. GUI thread only.
class BooleanPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit BooleanPropertyPage(controls::BooleanPropertyPageModel& model,
                                 QWidget* parent = nullptr);

    controls::PageApplyResult Apply();
    controls::BooleanPropertyPageModel& Model() { return model_; }

    QRadioButton* dynamicRadio;
    QRadioButton* sfrRadio;
    QRadioButton* dataRadio;
    SymbolTreeView* tree;
    QLabel* selectedName;
    QLabel* selectedAddress;
    QLabel* rangeText;
    FilteredEdit* addressEdit;
    QComboBox* sizeCombo;
    QComboBox* rangeCombo;
    QComboBox* formatCombo;
    QLabel* trueLabel;
    QLabel* falseLabel;
    FilteredEdit* trueEdit;
    QComboBox* maskCombo;
    FilteredEdit* falseEdit;
    QLineEdit* labelEdit;
    QCheckBox* allowRefresh;

  private:
    void ShowModel();
    void Focus(controls::PageField field);
    void ChooseSource(std::uint32_t code);

    controls::BooleanPropertyPageModel& model_;
};

}  // namespace vimo::ui
