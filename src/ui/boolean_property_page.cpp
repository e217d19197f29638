/*
 * Shows and edits the settings of a boolean control, with the model as the only holder of state.
 * User edits go from the widgets to the model, and ShowModel then writes the model's answer back
 * into the widgets, so a value the model changes or refuses is seen at once. Apply first hands
 * over text that is still only in the edits, then lets the model apply. The address, size and
 * variable widgets come from the base class, which this page fills in and reads.
 */
#include "vimo/ui/boolean_property_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vimo/target/binding_settings.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::ui {
namespace {

namespace text {
// Text ids. kSettings goes to the base class, the others are looked up through Text().
constexpr int kSettings = 69021;
constexpr int kLabel = 69034;
constexpr int kAllowRefresh = 69035;
constexpr int kInteractive = 69038;
constexpr int kTipRefresh = 69039;
constexpr int kTipLabel = 69042;
}  // namespace text

}  // namespace

// Builds the widgets, then connects them, and calls ShowModel last, since it writes to nearly
// every widget made here.
BooleanPropertyPage::BooleanPropertyPage(controls::BooleanPropertyPageModel& model, QWidget* parent)
    : ControlPropertyPage(
          text::kSettings,
          {{target::AddressSource::Symbol, controls::boolean_code::kSymbol},
           {target::AddressSource::SfrSymbol, controls::boolean_code::kSfrSymbol},
           {target::AddressSource::DataAddress, controls::boolean_code::kDataAddress}},
          parent),
      model_(model) {
    QWidget* settings = Settings();
    QGridLayout* grid = Grid();
    dynamicRadio = SourceRadio(controls::boolean_code::kSymbol);
    sfrRadio = SourceRadio(controls::boolean_code::kSfrSymbol);
    dataRadio = SourceRadio(controls::boolean_code::kDataAddress);

    auto* values = new QGridLayout;
    trueLabel = new QLabel(settings);
    falseLabel = new QLabel(settings);
    trueEdit = new FilteredEdit(315, settings);
    maskCombo = new QComboBox(settings);
    falseEdit = new FilteredEdit(312, settings);
    values->addWidget(trueLabel, 0, 0);
    values->addWidget(trueEdit, 0, 1);
    // Shares cell (0, 1) with trueEdit; ShowModel makes exactly one of the two visible.
    values->addWidget(maskCombo, 0, 1);
    values->addWidget(falseLabel, 1, 0);
    values->addWidget(falseEdit, 1, 1);
    labelEdit = new QLineEdit(settings);
    labelEdit->setMaxLength(static_cast<int>(target::kMaxAlternateLabelLength));
    labelEdit->setToolTip(Text(text::kTipLabel));
    values->addWidget(new QLabel(Text(text::kLabel), settings), 2, 0);
    values->addWidget(labelEdit, 2, 1);
    grid->addLayout(values, 3, 1);

    auto* interactive = new QGroupBox(Text(text::kInteractive), settings);
    auto* interactiveLayout = new QVBoxLayout(interactive);
    allowRefresh = new QCheckBox(Text(text::kAllowRefresh), interactive);
    allowRefresh->setToolTip(Text(text::kTipRefresh));
    interactiveLayout->addWidget(allowRefresh);
    grid->addWidget(interactive, 4, 0, 1, 2);

    ConnectVariable(model_, sizeCombo);
    // activated fires only for a choice by the user, so ShowModel can refill the combo without
    // coming back here.
    connect(maskCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseMask(index);
        ShowModel();
    });
    for (FilteredEdit* value : {trueEdit, falseEdit}) {
        connect(value, &QLineEdit::editingFinished, this, [this, value] {
            // editingFinished also comes when the focus merely leaves the field. Without this
            // test, tabbing through would send unchanged values to the model.
            if (!value->isModified()) {
                return;
            }
            value->setModified(false);
            // Both texts go together whichever was edited, so the model can judge them as a pair.
            const target::PageField wrong =
                model_.EditValues(trueEdit->text().toStdString(), falseEdit->text().toStdString());
            ShowModel();
            // Comes after ShowModel, which decides the widgets that are visible and enabled and so
            // able to take the focus.
            if (wrong != target::PageField::kNone) {
                Focus(wrong);
            }
        });
    }
    // textEdited reports typing only, not the setText in ShowModel.
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetLabelText(text.toStdString()); });
    connect(allowRefresh, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetAllowRefresh(on); });
    ShowModel();
}

// Return or a button's shortcut can get here before an edit has reported its end, so the address,
// label and value texts are read from the widgets again. The values are sent only if they differ
// from what the model already shows, and not at all in the one-bit case, where the mask combo has
// passed on its choice already.
target::PageApplyResult BooleanPropertyPage::Apply() {
    model_.SetAddressText(addressEdit->text().toStdString());
    model_.SetLabelText(labelEdit->text().toStdString());
    if (!model_.OneBit() && (trueEdit->text().toStdString() != model_.TrueText() ||
                             falseEdit->text().toStdString() != model_.FalseText())) {
        model_.EditValues(trueEdit->text().toStdString(), falseEdit->text().toStdString());
    }
    return ShowApplied(model_.Apply());
}

void BooleanPropertyPage::OnPaneMessage(std::uint32_t message) {
    // The model takes the message first, so that ShowModel below draws the state it leaves.
    model_.OnPaneMessage(message);
    tree->Forget();
    ShowModel();
}

// Puts the cursor where the model found a wrong entry. The upper limit stands for the true value
// and the lower limit for the false one; a field with no widget here leaves the focus alone.
void BooleanPropertyPage::Focus(target::PageField field) {
    switch (field) {
        case target::PageField::kAddress:
            addressEdit->setFocus();
            break;
        // In the one-bit case the true value is chosen in the combo, so the focus goes there. The
        // cast gives both branches one pointer type.
        case target::PageField::kUpperLimit:
            (model_.OneBit() ? static_cast<QWidget*>(maskCombo) : trueEdit)->setFocus();
            break;
        case target::PageField::kLowerLimit:
            falseEdit->setFocus();
            break;
        default:
            break;
    }
}

// Copies the whole model into the widgets and may be called at any time after construction.
// Setting the texts also clears the edits' modified flags, so a value just shown does not count as
// a user's edit.
void BooleanPropertyPage::ShowModel() {
    const controls::BooleanSettings& s = model_.Settings();
    // toggled fires for setChecked too, and would write the value straight back into the model.
    const QSignalBlocker blocker(allowRefresh);
    ShowVariable(model_);
    ShowCombo(*maskCombo, model_.MaskCombo());
    trueLabel->setText(Q(model_.TrueLabel()));
    falseLabel->setText(Q(model_.FalseLabel()));
    trueEdit->setVisible(model_.TrueEditShown());
    maskCombo->setVisible(!model_.TrueEditShown());
    trueEdit->SetFilterMode(FilterFor(model_.ValueFormat()));
    falseEdit->SetFilterMode(FilterFor(model_.ValueFormat()));
    trueEdit->setText(Q(model_.TrueText()));
    falseEdit->setText(Q(model_.FalseText()));
    falseEdit->setEnabled(model_.FalseEditEnabled());
    labelEdit->setText(Q(model_.LabelText()));
    allowRefresh->setChecked(s.allowRefresh != 0);
}

}  // namespace vimo::ui
