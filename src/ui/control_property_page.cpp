/*
 * Builds the form for a control's property page: source radios, a symbol tree with the selected
 * variable, an absolute address and three combo boxes. The constructor only creates and places the
 * widgets; their contents come later, and ShowApplied refreshes them through ShowModel after an
 * apply.
 */
#include "vimo/ui/control_property_page.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "vimo/target/control_codes.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kGlobalSymbols = 69022;
constexpr int kSelectedVariable = 69023;
constexpr int kAddress = 69024;
constexpr int kRange = 69025;
constexpr int kAbsoluteAddress = 69026;
constexpr int kDataSize = 69027;
constexpr int kDataRange = 69028;
constexpr int kDisplayFormat = 69029;
}  // namespace text

}  // namespace

ControlPropertyPage::ControlPropertyPage(int settingsText,
                                         std::initializer_list<SourceChoice> sources,
                                         QWidget* parent)
    : QWidget(parent) {
    settings_ = new QGroupBox(Text(settingsText), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(settings_);
    grid_ = new QGridLayout(settings_);

    auto* radios = new QHBoxLayout;
    for (const SourceChoice& choice : sources) {
        // The radios share settings_ as their parent, which makes them exclusive in Qt without a
        // button group. None is checked here.
        auto* radio =
            new QRadioButton(QString::fromStdString(target::Caption(choice.source)), settings_);
        radios->addWidget(radio);
        // The code is kept beside its radio so that SourceRadio can find it again.
        sources_.push_back({radio, choice.code});
    }
    radios->addStretch();
    grid_->addLayout(radios, 0, 0, 1, 2);

    auto* symbols = new QGroupBox(Text(text::kGlobalSymbols), settings_);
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
    grid_->addWidget(symbols, 1, 0, 1, 2);

    auto* absolute = new QGroupBox(Text(text::kAbsoluteAddress), settings_);
    auto* absoluteLayout = new QFormLayout(absolute);
    addressEdit = new FilteredEdit(287, absolute);
    addressEdit->SetFilterMode(FilterMode::kHex);
    rangeText = new QLabel(absolute);
    absoluteLayout->addRow(Text(text::kAddress), addressEdit);
    absoluteLayout->addRow(Text(text::kRange), rangeText);
    grid_->addWidget(absolute, 2, 0, 1, 2);

    auto* form = new QFormLayout;
    sizeCombo = new QComboBox(settings_);
    rangeCombo = new QComboBox(settings_);
    formatCombo = new QComboBox(settings_);
    form->addRow(Text(text::kDataSize), sizeCombo);
    form->addRow(Text(text::kDataRange), rangeCombo);
    form->addRow(Text(text::kDisplayFormat), formatCombo);
    // Takes only the first column of the last row, while the rows above span both.
    grid_->addLayout(form, 3, 0);
}

// Returns null for a code the page was not given, so callers have to test the result.
QRadioButton* ControlPropertyPage::SourceRadio(std::uint32_t code) const {
    for (const ShownSource& shown : sources_) {
        if (shown.code == code) {
            return shown.radio;
        }
    }
    return nullptr;
}

target::PageApplyResult ControlPropertyPage::ShowApplied(const target::PageApplyResult& result) {
    // Shown whatever the outcome, and before the focus moves, so the focused field already holds
    // the model's text. The result is passed on unchanged, which lets a caller return it directly.
    ShowModel();
    if (result.outcome == target::PageOutcome::kStay) {
        Focus(result.focus);
    }
    return result;
}

}  // namespace vimo::ui
