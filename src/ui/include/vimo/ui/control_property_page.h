#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "vimo/controls/slider_property_page_model.h"
#include "vimo/target/binding.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

// What the slider's and the boolean's property pages share: the settings box and, in it, where
// the control's variable is: the address source radios, the "Global Symbols" tree with the
// selected variable and its address, the "Absolute Address" edit with the memory's range and the
// data size, range and display format combos. The page adds its own widgets to Grid(), forwards
// them to its model and shows them. GUI thread only.
class ControlPropertyPage : public QWidget {
    Q_OBJECT

  public:
    // A radio of the address source row: the source it is captioned with and the model's code.
    struct SourceChoice {
        target::AddressSource source;
        std::uint32_t code;
    };

    // The variable's widgets, for tests and the sheet.
    SymbolTreeView* tree;
    QLabel* selectedName;
    QLabel* selectedAddress;
    QLabel* rangeText;
    FilteredEdit* addressEdit;
    QComboBox* sizeCombo;
    QComboBox* rangeCombo;
    QComboBox* formatCombo;

    // A host message the pane passes on (0x34FD, 0x34FF): the model acts on it and the page
    // shows the model again.
    virtual void OnPaneMessage(std::uint32_t message) = 0;

  protected:
    // settingsText: the caption of the settings box; sources: the radios of its first row, in
    // order. The variable's widgets take rows 0 to 2 and column 0 of row 3 of Grid().
    ControlPropertyPage(int settingsText, std::initializer_list<SourceChoice> sources,
                        QWidget* parent);

    QGroupBox* Settings() const { return settings_; }
    QGridLayout* Grid() const { return grid_; }
    // The radio of the model's address source code.
    QRadioButton* SourceRadio(std::uint32_t code) const;

    // Shows the whole model again.
    virtual void ShowModel() = 0;
    // Moves the focus to the field the model found wrong.
    virtual void Focus(target::PageField field) = 0;

    // Forwards the user's choices in the variable's widgets to model and shows the model again
    // after each; the address edit's keys move the focus to next or keep it, as the model says.
    template <class Model>
    void ConnectVariable(Model& model, QWidget* next);
    // Shows the variable's part of model.
    template <class Model>
    void ShowVariable(Model& model);
    // The end of OK: the model shown again and, when the page stays, the focus on the field
    // found wrong. Returns result.
    target::PageApplyResult ShowApplied(const target::PageApplyResult& result);

  private:
    struct ShownSource {
        QRadioButton* radio;
        std::uint32_t code;
    };

    QGroupBox* settings_;
    QGridLayout* grid_;
    std::vector<ShownSource> sources_;
};

template <class Model>
void ControlPropertyPage::ConnectVariable(Model& model, QWidget* next) {
    for (const ShownSource& shown : sources_) {
        connect(shown.radio, &QRadioButton::clicked, this, [this, &model, code = shown.code] {
            model.ChooseAddressSource(code);
            ShowModel();
        });
    }
    connect(tree, &SymbolTreeView::SymbolChosen, this,
            [this, &model](target::SymbolTreeItem* item) {
                model.Tree().Select(item);
                model.SelectSymbol(item);
                ShowModel();
            });
    connect(sizeCombo, &QComboBox::activated, this, [this, &model](int index) {
        model.ChooseDataSize(ComboCode(*sizeCombo, index));
        ShowModel();
    });
    connect(rangeCombo, &QComboBox::activated, this, [this, &model](int index) {
        model.ChooseDataRange(ComboCode(*rangeCombo, index));
        ShowModel();
    });
    connect(formatCombo, &QComboBox::activated, this, [this, &model](int index) {
        model.ChooseDisplayFormat(ComboCode(*formatCombo, index));
        ShowModel();
    });
    connect(addressEdit, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.SetAddressText(text.toStdString()); });
    connect(addressEdit, &FilteredEdit::KeyReported, this, [this, &model, next](int, int key) {
        const target::FocusMove move = model.AddressKey(IsEnter(key));
        if (move == target::FocusMove::kNext) {
            next->setFocus();
        } else if (move == target::FocusMove::kBack) {
            addressEdit->setFocus();
        }
    });
}

template <class Model>
void ControlPropertyPage::ShowVariable(Model& model) {
    // All radios stay silent while one is checked and the others uncheck.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(sources_.size());
    for (const ShownSource& shown : sources_) {
        blockers.emplace_back(shown.radio);
    }
    for (const ShownSource& shown : sources_) {
        shown.radio->setChecked(model.Settings().addressSource == shown.code);
    }
    tree->setEnabled(model.TreeEnabled());
    tree->ShowTree(model.Tree());
    selectedName->setText(QString::fromStdString(model.SelectedName()));
    selectedAddress->setText(QString::fromStdString(model.SelectedAddress()));
    rangeText->setText(QString::fromStdString(model.RangeText()));
    addressEdit->setEnabled(model.AddressEditEnabled());
    addressEdit->setText(QString::fromStdString(model.AddressText()));
    ShowCombo(*sizeCombo, model.SizeCombo());
    ShowCombo(*rangeCombo, model.RangeCombo());
    ShowCombo(*formatCombo, model.FormatCombo());
}

}  // namespace vimo::ui
