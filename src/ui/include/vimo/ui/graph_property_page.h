#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <cstdint>

#include "vimo/graphs/graph_property_page_model.h"
#include "vimo/target/property_page.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

// One graph's page of the "Dynamic Data View" sheet: shows a GraphPropertyPageModel (every
// control's state comes from it, shown again after each action) and forwards the user's actions
// to it. Leaving the address edit is checked once the focus has settled (not when it went to
// "Dynamic"), so the check's question never runs inside Qt's focus change. The model must
// outlive the page. GUI thread only.
class GraphPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit GraphPropertyPage(graphs::GraphPropertyPageModel& model, QWidget* parent = nullptr);

    // OK for this page: the texts typed are taken, then the model's checks; on kStay the focus
    // goes to the field the model names.
    target::PageApplyResult Apply();
    // A host message the pane passes on (0x34FD, 0x34FF): the model acts on it (the tree filled
    // again from the program now loaded) and the page shows the model again.
    void OnPaneMessage(std::uint32_t message);
    graphs::GraphPropertyPageModel& Model() { return model_; }

    // The widgets, for tests and the sheet.
    QCheckBox* captureBox;
    QCheckBox* watchBox;
    QCheckBox* simulatorBox;
    QLabel* historyLabel;
    FilteredEdit* historyEdit;
    QLabel* viewScaleLabel;
    QComboBox* viewScaleCombo;
    QRadioButton* standardRadio;
    QRadioButton* circularRadio;
    QComboBox* resourceCombo;
    QRadioButton* dynamicRadio;
    QComboBox* filterCombo;
    SymbolTreeView* tree;
    QLabel* selectionCaption;
    QLabel* selectedName;
    QLabel* selectedAddress;
    QRadioButton* dataRadio;
    QLabel* rangeText;
    FilteredEdit* addressEdit;
    QComboBox* sizeCombo;
    QComboBox* rangeCombo;
    QComboBox* formatCombo;
    FilteredEdit* firstEdit;
    FilteredEdit* lastEdit;
    FilteredEdit* countEdit;
    QCheckBox* persistBox;
    QCheckBox* autoTitleBox;
    QLineEdit* titleEdit;
    QLineEdit* xLabelEdit;
    QLineEdit* yLabelEdit;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    void Connect();
    void ShowModel();
    void Focus(target::PageField field);
    // Where Tab or Enter moved the focus after an edit's check: next gets it on kNext, the edit
    // gets it back on kBack (after Tab has moved it on).
    void FollowFocusMove(target::FocusMove move, QWidget* edit, QWidget* next);
    void ChooseSymbol(target::SymbolTreeItem* item);
    void LeaveAddressEdit();
    void CommitTexts();

    graphs::GraphPropertyPageModel& model_;
    // The edit the focus is being put back into after Tab (null when none).
    QWidget* returning_ = nullptr;
};

}  // namespace vimo::ui
