/*
 * Builds the slider's property page on top of the common control page and ties its fields to the
 * model. Arrow, page and label texts reach the model as they are typed, while the two limits are
 * checked together once editing of either ends. Choices that can affect other fields end in
 * ShowModel, which rewrites the page from the model. Apply first copies the texts still in the
 * fields to the model, then shows the result of the model's own Apply.
 */
#include "vimo/ui/slider_property_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "vimo/target/binding_settings.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kSettings = 69020;
constexpr int kUpper = 69030;
constexpr int kLower = 69031;
constexpr int kArrow = 69032;
constexpr int kPage = 69033;
constexpr int kLabel = 69034;
constexpr int kAllowRefresh = 69035;
constexpr int kApplyRunTime = 69036;
constexpr int kDisableNotify = 69037;
constexpr int kTipRefresh = 69039;
constexpr int kTipRunTime = 69040;
constexpr int kTipNotify = 69041;
constexpr int kTipLabel = 69042;
}  // namespace text

}  // namespace

FilterMode FilterFor(target::DisplayFormat format) {
    switch (format) {
        case target::DisplayFormat::Hex:
            return FilterMode::kHex;
        case target::DisplayFormat::Fractional:
            return FilterMode::kFractional;
        case target::DisplayFormat::Decimal:
            return FilterMode::kDecimal;
    }
    // Reached only by a value that matches none of the cases. The switch has no default, so a
    // compiler can warn when a format is added to the enumeration.
    return FilterMode::kDecimal;
}

SliderPropertyPage::SliderPropertyPage(controls::SliderPropertyPageModel& model, QWidget* parent)
    : ControlPropertyPage(
          text::kSettings,
          {{target::AddressSource::Symbol, controls::slider_code::kSymbol},
           {target::AddressSource::DataAddress, controls::slider_code::kDataAddress}},
          parent),
      model_(model) {
    QWidget* settings = Settings();
    QGridLayout* grid = Grid();
    // The codes asked for here are the same two that were passed to the base constructor, so the
    // lists must be changed together.
    dynamicRadio = SourceRadio(controls::slider_code::kSymbol);
    dataRadio = SourceRadio(controls::slider_code::kDataAddress);

    auto* limits = new QFormLayout;
    upperEdit = new FilteredEdit(309, settings);
    lowerEdit = new FilteredEdit(310, settings);
    arrowEdit = new FilteredEdit(311, settings);
    pageEdit = new FilteredEdit(312, settings);
    limits->addRow(Text(text::kUpper), upperEdit);
    limits->addRow(Text(text::kLower), lowerEdit);
    limits->addRow(Text(text::kArrow), arrowEdit);
    limits->addRow(Text(text::kPage), pageEdit);
    grid->addLayout(limits, 3, 1);

    labelEdit = new QLineEdit(settings);
    labelEdit->setMaxLength(static_cast<int>(target::kMaxAlternateLabelLength));
    labelEdit->setToolTip(Text(text::kTipLabel));
    auto* labelRow = new QFormLayout;
    labelRow->addRow(Text(text::kLabel), labelEdit);
    grid->addLayout(labelRow, 4, 0, 1, 2);

    allowRefresh = new QCheckBox(Text(text::kAllowRefresh), settings);
    allowRefresh->setToolTip(Text(text::kTipRefresh));
    applyRunTime = new QCheckBox(Text(text::kApplyRunTime), settings);
    applyRunTime->setToolTip(Text(text::kTipRunTime));
    methodCombo = new QComboBox(settings);
    disableNotify = new QCheckBox(Text(text::kDisableNotify), settings);
    disableNotify->setToolTip(Text(text::kTipNotify));
    grid->addWidget(allowRefresh, 5, 0, 1, 2);
    auto* runTime = new QHBoxLayout;
    runTime->addWidget(applyRunTime);
    runTime->addWidget(methodCombo, 1);
    grid->addLayout(runTime, 6, 0, 1, 2);
    grid->addWidget(disableNotify, 7, 0, 1, 2);

    ConnectVariable(model_, upperEdit);
    // The model is given the method code that belongs to the chosen row, not the row's index.
    connect(methodCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseRunTimeMethod(static_cast<std::uint8_t>(ComboCode(*methodCombo, index)));
    });
    // Both limits share one handler because EditLimits takes them as a pair: changing either one
    // sends the two current texts.
    for (FilteredEdit* limit : {upperEdit, lowerEdit}) {
        connect(limit, &QLineEdit::editingFinished, this, [this, limit] {
            // editingFinished comes on Enter and again when the field loses focus. After typing
            // 100 and pressing Enter, the first signal finds the field modified and checks it; the
            // second finds the flag cleared and returns.
            if (!limit->isModified()) {
                return;
            }
            // Cleared before the check, since a loss of focus while the check runs would emit the
            // signal again and start a second check.
            limit->setModified(false);
            const target::PageField wrong =
                model_.EditLimits(upperEdit->text().toStdString(), lowerEdit->text().toStdString());
            // The redraw comes first, so the field that then gets the focus already shows the
            // model's text.
            ShowModel();
            if (wrong != target::PageField::kNone) {
                Focus(wrong);
            }
        });
    }
    // textEdited is emitted for typing but not for setText, so ShowModel can rewrite these fields
    // without blocking their signals.
    connect(arrowEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetArrowText(text.toStdString()); });
    connect(pageEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetPageText(text.toStdString()); });
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetLabelText(text.toStdString()); });
    // toggled also follows setChecked, so this box relies on the blocker in ShowModel; the two
    // boxes below use clicked, which setChecked does not emit.
    connect(allowRefresh, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetAllowRefresh(on); });
    connect(applyRunTime, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetApplyRunTimeChanges(on);
        ShowModel();
    });
    connect(disableNotify, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetDisableRealtimeNotify(on);
        ShowModel();
    });
    ShowModel();
}

void SliderPropertyPage::CommitTexts() {
    model_.SetAddressText(addressEdit->text().toStdString());
    model_.SetArrowText(arrowEdit->text().toStdString());
    model_.SetPageText(pageEdit->text().toStdString());
    model_.SetLabelText(labelEdit->text().toStdString());
    // Limits already checked by the editingFinished handler were redrawn from the model, so the
    // texts match and no second check runs. If the model holds 100 and the upper field now reads
    // 200, both texts are sent.
    if (upperEdit->text().toStdString() != model_.UpperText() ||
        lowerEdit->text().toStdString() != model_.LowerText()) {
        // Texts typed but not yet checked are OK's to check.
        model_.EditLimits(upperEdit->text().toStdString(), lowerEdit->text().toStdString());
    }
}

// The commit must come first: a limit whose field still has the focus may not have reached the
// model yet.
target::PageApplyResult SliderPropertyPage::Apply() {
    CommitTexts();
    return ShowApplied(model_.Apply());
}

// The model takes the message before the redraw, so the fields show its state after the message.
void SliderPropertyPage::OnPaneMessage(std::uint32_t message) {
    model_.OnPaneMessage(message);
    tree->Forget();
    ShowModel();
}

void SliderPropertyPage::Focus(target::PageField field) {
    switch (field) {
        case target::PageField::kAddress:
            addressEdit->setFocus();
            break;
        case target::PageField::kUpperLimit:
            upperEdit->setFocus();
            break;
        case target::PageField::kLowerLimit:
            lowerEdit->setFocus();
            break;
        case target::PageField::kArrowIncrement:
            arrowEdit->setFocus();
            break;
        case target::PageField::kPageIncrement:
            pageEdit->setFocus();
            break;
        default:  // the graph page's fields and none
            break;
    }
}

void SliderPropertyPage::ShowModel() {
    const controls::SliderSettings& s = model_.Settings();
    // The blockers last until the function returns and so cover the setChecked calls at its end.
    const QSignalBlocker b1(allowRefresh), b2(applyRunTime), b3(disableNotify);
    ShowVariable(model_);
    ShowCombo(*methodCombo, model_.MethodCombo());
    // The filter follows the model's current limit format and is set before the texts, so a limit
    // in a new format arrives in a field already switched to it.
    upperEdit->SetFilterMode(FilterFor(model_.LimitFormat()));
    lowerEdit->SetFilterMode(FilterFor(model_.LimitFormat()));
    // setText also resets the modified flag, so a limit that was only redrawn, and then left
    // without typing, is skipped by the editingFinished handler.
    upperEdit->setText(Q(model_.UpperText()));
    lowerEdit->setText(Q(model_.LowerText()));
    arrowEdit->setText(Q(model_.ArrowText()));
    pageEdit->setText(Q(model_.PageText()));
    labelEdit->setText(Q(model_.LabelText()));
    allowRefresh->setChecked(s.allowRefresh != 0);
    applyRunTime->setChecked(s.applyRunTimeChanges != 0);
    disableNotify->setChecked(s.disableRealtimeNotify != 0);
}

}  // namespace vimo::ui
