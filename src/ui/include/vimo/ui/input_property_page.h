#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <cstdint>

#include "vimo/inputs/input_page_model.h"
#include "vimo/target/property_page.h"
#include "vimo/ui/edit_check_list.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"

class QFormLayout;

namespace vimo::ui {

// One input's page of an input group's sheet: "User Input Edit Field Properties" (groups 1 to
// 6, 300 x 286 dialog units) or "User Input Combo Box Properties" (group 7, 285 x 254), as the
// model is one or the other. One class for both, as their model is one: both pages share the
// binding section, "Allow Refresh Update" and the label; the edit field page adds the entry
// format, the increment list and the enumerated list, the combo box page the display format and
// the sequence lists (the widgets the other page lacks are null).
//
// Every control shows the model's state, shown again after each of the user's actions, which go
// to the model; the page holds no rule of its own. Tab and Enter in the address and label fields
// run the model's key checks and move the focus as it says. The model must outlive the page. GUI
// thread only.
class InputPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit InputPropertyPage(inputs::InputPageModel& model, QWidget* parent = nullptr);

    // OK for this page: the texts typed are taken, then the model's checks; on kStay the focus
    // goes to the field the model names.
    target::PageApplyResult Apply();
    // A symbol notice the pane passes on (13565, 13567): the model reads the program now loaded
    // and the page shows it again.
    void OnPaneMessage(std::uint32_t message);
    inputs::InputPageModel& Model() { return model_; }

    // The page's size in pixels: its dialog units at the pages' 1.5 x 1.625 pixels each.
    static QSize DesignedSize(bool comboPage);
    // The designed size, or what the contents need when that is more.
    QSize minimumSizeHint() const override;

    // The widgets, for tests and the sheet.
    QGroupBox* settings;
    QRadioButton* dynamicRadio;
    QRadioButton* sfrRadio;
    SymbolTreeView* tree;
    QLabel* selectedName;
    QLabel* selectedAddress;
    QRadioButton* dataRadio;
    QRadioButton* programRadio;
    FilteredEdit* addressEdit;
    QLabel* rangeText;
    QComboBox* sizeCombo;
    QComboBox* rangeCombo;
    QLabel* formatLabel;  // "Entry Format:" or "Display Format:"
    QComboBox* formatCombo;
    QComboBox* incrementCombo = nullptr;     // edit field page
    QComboBox* sequenceTypeCombo = nullptr;  // combo box page
    QComboBox* sequenceLengthCombo = nullptr;
    QCheckBox* allowRefresh;
    QGroupBox* enumBox = nullptr;  // edit field page: the enumerated list and its choices
    EditCheckList* enumList = nullptr;
    QRadioButton* labelsRadio = nullptr;
    QRadioButton* valuesRadio = nullptr;
    QLabel* enumHint = nullptr;
    FilteredEdit* labelEdit;
    QLabel* labelPreview;

  private:
    void Build();
    void BuildEditLists(QWidget* parent, QFormLayout* form);
    void BuildComboLists(QWidget* parent, QFormLayout* form);
    void BuildEnumList(QWidget* parent);
    void Connect();
    void ConnectEditLists();
    void ConnectComboLists();
    void ShowModel();
    void ShowEnumList();
    void Focus(target::PageField field);
    // Where Tab or Enter moved the focus after a field's check: the next control gets it on
    // kNext, the field gets it back on kBack (after Tab has moved it on).
    void FollowFocusMove(target::FocusMove move, QWidget* field);
    void ChooseSource(std::uint32_t source);
    void CommitTexts();

    inputs::InputPageModel& model_;
};

}  // namespace vimo::ui
