#include "vimo/ui/boolean_property_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vimo/target/control_codes.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kSettings = 69021;
constexpr int kGlobalSymbols = 69022;
constexpr int kSelectedVariable = 69023;
constexpr int kAddress = 69024;
constexpr int kRange = 69025;
constexpr int kAbsoluteAddress = 69026;
constexpr int kDataSize = 69027;
constexpr int kDataRange = 69028;
constexpr int kDisplayFormat = 69029;
constexpr int kLabel = 69034;
constexpr int kAllowRefresh = 69035;
constexpr int kInteractive = 69038;
constexpr int kTipRefresh = 69039;
constexpr int kTipLabel = 69042;
}  // namespace text

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

BooleanPropertyPage::BooleanPropertyPage(controls::BooleanPropertyPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* settings = new QGroupBox(Text(text::kSettings), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(settings);
    auto* grid = new QGridLayout(settings);

    dynamicRadio = new QRadioButton(Q(target::Caption(target::AddressSource::Symbol)), settings);
    sfrRadio = new QRadioButton(Q(target::Caption(target::AddressSource::SfrSymbol)), settings);
    dataRadio = new QRadioButton(Q(target::Caption(target::AddressSource::DataAddress)), settings);
    auto* radios = new QHBoxLayout;
    radios->addWidget(dynamicRadio);
    radios->addWidget(sfrRadio);
    radios->addWidget(dataRadio);
    radios->addStretch();
    grid->addLayout(radios, 0, 0, 1, 2);

    auto* symbols = new QGroupBox(Text(text::kGlobalSymbols), settings);
    auto* symbolsLayout = new QVBoxLayout(symbols);
    tree = new SymbolTreeView(symbols);
    tree->setMinimumHeight(160);
    symbolsLayout->addWidget(tree);
    selectedName = new QLabel(symbols);
    selectedAddress = new QLabel(symbols);
    auto* selected = new QFormLayout;
    selected->addRow(Text(text::kSelectedVariable), selectedName);
    selected->addRow(Text(text::kAddress), selectedAddress);
    symbolsLayout->addLayout(selected);
    grid->addWidget(symbols, 1, 0, 1, 2);

    auto* absolute = new QGroupBox(Text(text::kAbsoluteAddress), settings);
    auto* absoluteLayout = new QFormLayout(absolute);
    addressEdit = new FilteredEdit(287, absolute);
    addressEdit->SetFilterMode(FilterMode::kHex);
    rangeText = new QLabel(absolute);
    absoluteLayout->addRow(Text(text::kAddress), addressEdit);
    absoluteLayout->addRow(Text(text::kRange), rangeText);
    grid->addWidget(absolute, 2, 0, 1, 2);

    auto* form = new QFormLayout;
    sizeCombo = new QComboBox(settings);
    rangeCombo = new QComboBox(settings);
    formatCombo = new QComboBox(settings);
    form->addRow(Text(text::kDataSize), sizeCombo);
    form->addRow(Text(text::kDataRange), rangeCombo);
    form->addRow(Text(text::kDisplayFormat), formatCombo);
    grid->addLayout(form, 3, 0);

    auto* values = new QGridLayout;
    trueLabel = new QLabel(settings);
    falseLabel = new QLabel(settings);
    trueEdit = new FilteredEdit(315, settings);
    maskCombo = new QComboBox(settings);
    falseEdit = new FilteredEdit(312, settings);
    values->addWidget(trueLabel, 0, 0);
    values->addWidget(trueEdit, 0, 1);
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

    connect(dynamicRadio, &QRadioButton::clicked, this,
            [this] { ChooseSource(controls::boolean_code::kSymbol); });
    connect(sfrRadio, &QRadioButton::clicked, this,
            [this] { ChooseSource(controls::boolean_code::kSfrSymbol); });
    connect(dataRadio, &QRadioButton::clicked, this,
            [this] { ChooseSource(controls::boolean_code::kDataAddress); });
    connect(tree, &SymbolTreeView::SymbolChosen, this, [this](target::SymbolTreeItem* item) {
        model_.Tree().Select(item);
        model_.SelectSymbol(item);
        ShowModel();
    });
    connect(sizeCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseDataSize(ComboCode(*sizeCombo, index));
        ShowModel();
    });
    connect(rangeCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseDataRange(ComboCode(*rangeCombo, index));
        ShowModel();
    });
    connect(formatCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseDisplayFormat(ComboCode(*formatCombo, index));
        ShowModel();
    });
    connect(maskCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseMask(index);
        ShowModel();
    });
    for (FilteredEdit* value : {trueEdit, falseEdit}) {
        connect(value, &QLineEdit::editingFinished, this, [this, value] {
            if (!value->isModified()) {
                return;
            }
            value->setModified(false);
            const controls::PageField wrong =
                model_.EditValues(trueEdit->text().toStdString(), falseEdit->text().toStdString());
            ShowModel();
            if (wrong != controls::PageField::kNone) {
                Focus(wrong);
            }
        });
    }
    connect(addressEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetAddressText(text.toStdString()); });
    connect(addressEdit, &FilteredEdit::KeyReported, this, [this](int, int key) {
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const controls::FocusMove move = model_.AddressKey(enter);
        if (move == controls::FocusMove::kNext) {
            sizeCombo->setFocus();
        } else if (move == controls::FocusMove::kBack) {
            addressEdit->setFocus();
        }
    });
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetLabelText(text.toStdString()); });
    connect(allowRefresh, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetAllowRefresh(on); });
    ShowModel();
}

void BooleanPropertyPage::ChooseSource(std::uint32_t code) {
    model_.ChooseAddressSource(code);
    ShowModel();
}

controls::PageApplyResult BooleanPropertyPage::Apply() {
    model_.SetAddressText(addressEdit->text().toStdString());
    model_.SetLabelText(labelEdit->text().toStdString());
    if (!model_.OneBit() && (trueEdit->text().toStdString() != model_.TrueText() ||
                             falseEdit->text().toStdString() != model_.FalseText())) {
        model_.EditValues(trueEdit->text().toStdString(), falseEdit->text().toStdString());
    }
    const controls::PageApplyResult result = model_.Apply();
    ShowModel();
    if (result.outcome == controls::PageOutcome::kStay) {
        Focus(result.focus);
    }
    return result;
}

void BooleanPropertyPage::Focus(controls::PageField field) {
    switch (field) {
        case controls::PageField::kAddress:
            addressEdit->setFocus();
            break;
        case controls::PageField::kUpperLimit:
            (model_.OneBit() ? static_cast<QWidget*>(maskCombo) : trueEdit)->setFocus();
            break;
        case controls::PageField::kLowerLimit:
            falseEdit->setFocus();
            break;
        default:
            break;
    }
}

void BooleanPropertyPage::ShowModel() {
    const controls::BooleanSettings& s = model_.Settings();
    const QSignalBlocker b1(dynamicRadio), b2(sfrRadio), b3(dataRadio), b4(allowRefresh);
    dynamicRadio->setChecked(s.addressSource == controls::boolean_code::kSymbol);
    sfrRadio->setChecked(s.addressSource == controls::boolean_code::kSfrSymbol);
    dataRadio->setChecked(s.addressSource == controls::boolean_code::kDataAddress);
    tree->setEnabled(model_.TreeEnabled());
    tree->ShowTree(model_.Tree());
    selectedName->setText(Q(model_.SelectedName()));
    selectedAddress->setText(Q(model_.SelectedAddress()));
    rangeText->setText(Q(model_.RangeText()));
    addressEdit->setEnabled(model_.AddressEditEnabled());
    addressEdit->setText(Q(model_.AddressText()));
    ShowCombo(*sizeCombo, model_.SizeCombo());
    ShowCombo(*rangeCombo, model_.RangeCombo());
    ShowCombo(*formatCombo, model_.FormatCombo());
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
