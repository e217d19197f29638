#include "vimo/ui/slider_property_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vimo/target/control_codes.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kSettings = 69020;
constexpr int kGlobalSymbols = 69022;
constexpr int kSelectedVariable = 69023;
constexpr int kAddress = 69024;
constexpr int kRange = 69025;
constexpr int kAbsoluteAddress = 69026;
constexpr int kDataSize = 69027;
constexpr int kDataRange = 69028;
constexpr int kDisplayFormat = 69029;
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

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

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
    return FilterMode::kDecimal;
}

SliderPropertyPage::SliderPropertyPage(controls::SliderPropertyPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* settings = new QGroupBox(Text(text::kSettings), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(settings);
    auto* grid = new QGridLayout(settings);

    dynamicRadio = new QRadioButton(Q(target::Caption(target::AddressSource::Symbol)), settings);
    dataRadio = new QRadioButton(Q(target::Caption(target::AddressSource::DataAddress)), settings);
    auto* radios = new QHBoxLayout;
    radios->addWidget(dynamicRadio);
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

    connect(dynamicRadio, &QRadioButton::clicked, this, [this] {
        model_.ChooseAddressSource(controls::slider_code::kSymbol);
        ShowModel();
    });
    connect(dataRadio, &QRadioButton::clicked, this, [this] {
        model_.ChooseAddressSource(controls::slider_code::kDataAddress);
        ShowModel();
    });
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
    connect(methodCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseRunTimeMethod(static_cast<std::uint8_t>(ComboCode(*methodCombo, index)));
    });
    for (FilteredEdit* limit : {upperEdit, lowerEdit}) {
        connect(limit, &QLineEdit::editingFinished, this, [this, limit] {
            if (!limit->isModified()) {
                return;
            }
            limit->setModified(false);
            const controls::PageField wrong =
                model_.EditLimits(upperEdit->text().toStdString(), lowerEdit->text().toStdString());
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
            upperEdit->setFocus();
        } else if (move == controls::FocusMove::kBack) {
            addressEdit->setFocus();
        }
    });
    connect(arrowEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetArrowText(text.toStdString()); });
    connect(pageEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetPageText(text.toStdString()); });
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetLabelText(text.toStdString()); });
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
    if (upperEdit->text().toStdString() != model_.UpperText() ||
        lowerEdit->text().toStdString() != model_.LowerText()) {
        // Texts typed but not yet checked are OK's to check.
        model_.EditLimits(upperEdit->text().toStdString(), lowerEdit->text().toStdString());
    }
}

controls::PageApplyResult SliderPropertyPage::Apply() {
    CommitTexts();
    const controls::PageApplyResult result = model_.Apply();
    ShowModel();
    if (result.outcome == controls::PageOutcome::kStay) {
        Focus(result.focus);
    }
    return result;
}

void SliderPropertyPage::Focus(controls::PageField field) {
    switch (field) {
        case controls::PageField::kAddress:
            addressEdit->setFocus();
            break;
        case controls::PageField::kUpperLimit:
            upperEdit->setFocus();
            break;
        case controls::PageField::kLowerLimit:
            lowerEdit->setFocus();
            break;
        case controls::PageField::kArrowIncrement:
            arrowEdit->setFocus();
            break;
        case controls::PageField::kPageIncrement:
            pageEdit->setFocus();
            break;
        case controls::PageField::kNone:
            break;
    }
}

void SliderPropertyPage::ShowModel() {
    const controls::SliderSettings& s = model_.Settings();
    const QSignalBlocker b1(dynamicRadio), b2(dataRadio), b3(allowRefresh), b4(applyRunTime),
        b5(disableNotify);
    dynamicRadio->setChecked(s.addressSource == controls::slider_code::kSymbol);
    dataRadio->setChecked(s.addressSource == controls::slider_code::kDataAddress);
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
    ShowCombo(*methodCombo, model_.MethodCombo());
    upperEdit->SetFilterMode(FilterFor(model_.LimitFormat()));
    lowerEdit->SetFilterMode(FilterFor(model_.LimitFormat()));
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
