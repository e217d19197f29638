/*
 * Lays out the settings of one input and keeps them in step with an InputPageModel, which supplies
 * the values and what is shown, enabled and selected. A user's action reaches a handler made in
 * Connect, which passes it to the model; ShowModel then redraws the widgets from the model, a step
 * skipped while an address is typed and on key reports. Build must run before both, as they use
 * the widgets it makes. ComboPage chooses between two sets of lists, and building, connecting and
 * showing all branch on it. Apply hands over outstanding text before the model applies.
 */
#include "vimo/ui/input_property_page.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "vimo/inputs/input_page_texts.h"
#include "vimo/target/control_codes.h"
#include "vimo/ui/dialog_units.h"
#include "vimo/ui/input_pane_widget.h"

namespace vimo::ui {
namespace {

// The captions the control pages show as well (resources/strings/ui.inc).
namespace text {
constexpr int kGlobalSymbols = 69022;
constexpr int kSelectedVariable = 69023;
constexpr int kAddress = 69024;
constexpr int kRange = 69025;
constexpr int kAbsoluteAddress = 69026;
constexpr int kDataSize = 69027;
constexpr int kDataRange = 69028;
constexpr int kDisplayFormat = 69029;
constexpr int kAllowRefresh = 69035;
}  // namespace text

namespace page_text = inputs::input_page_text;

// The enumerated list's columns, in dialog units.
constexpr double kIndexColumnUnits = 45;
constexpr double kLabelColumnUnits = 80;
constexpr double kValueColumnUnits = 60;
// These positions must match the order of the AddColumn calls in BuildEnumList. Column 0 holds the
// running index, which is filled once and not refreshed from the model.
constexpr int kLabelColumnIndex = 1;
constexpr int kValueColumnIndex = 2;

// A list that takes the width its column gives it rather than its longest item's.
QComboBox* PageList(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    return combo;
}

QRadioButton* SourceRadio(target::AddressSource source, QWidget* parent) {
    return new QRadioButton(Q(target::Caption(source)), parent);
}

}  // namespace

// The page with the enumerated list is the larger in both directions, 300 by 286 dialog units
// against 285 by 254. minimumSizeHint takes this size as its floor.
QSize InputPropertyPage::DesignedSize(bool comboPage) {
    return comboPage ? QSize(UnitsAcross(285), UnitsDown(254))
                     : QSize(UnitsAcross(300), UnitsDown(286));
}

// The order matters: Connect and ShowModel dereference widgets that exist only once Build has
// returned.
InputPropertyPage::InputPropertyPage(inputs::InputPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    Build();
    Connect();
    ShowModel();
}

void InputPropertyPage::Build() {
    // The font the dialog units are of, as the pane's.
    QFont small = font();
    // Set before the children are made, which inherit it, so the line height BuildEnumList reads
    // from the hint's font metrics is already that of the small font.
    small.setPointSize(InputPaneWidget::kFontPoints);
    setFont(small);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    settings = new QGroupBox(Q(model_.SettingsCaption()), this);
    outer->addWidget(settings);
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(4);

    // The symbols, with what is selected under the tree.
    auto* symbols = new QGroupBox(Text(text::kGlobalSymbols), settings);
    auto* symbolsLayout = new QVBoxLayout(symbols);
    auto* symbolRadios = new QHBoxLayout;
    dynamicRadio = SourceRadio(target::AddressSource::Symbol, symbols);
    sfrRadio = SourceRadio(target::AddressSource::SfrSymbol, symbols);
    symbolRadios->addWidget(dynamicRadio);
    symbolRadios->addWidget(sfrRadio);
    symbolRadios->addStretch();
    symbolsLayout->addLayout(symbolRadios);
    // Stretch 1 gives the tree the spare height of its box; the radios above and the two labels
    // below keep their own.
    tree = new SymbolTreeView(symbols);
    tree->setMinimumHeight(UnitsDown(34));
    symbolsLayout->addWidget(tree, 1);
    auto* selected = new QFormLayout;
    selectedName = new QLabel(symbols);
    selectedAddress = new QLabel(symbols);
    selected->addRow(Text(text::kSelectedVariable), selectedName);
    selected->addRow(Text(text::kAddress), selectedAddress);
    symbolsLayout->addLayout(selected);
    grid->addWidget(symbols, 0, 0);

    // The absolute address, and the lists beneath it.
    auto* right = new QVBoxLayout;
    auto* absolute = new QGroupBox(Text(text::kAbsoluteAddress), settings);
    auto* absoluteLayout = new QVBoxLayout(absolute);
    auto* absoluteRadios = new QHBoxLayout;
    dataRadio = SourceRadio(target::AddressSource::DataAddress, absolute);
    programRadio = SourceRadio(target::AddressSource::ProgramAddress, absolute);
    absoluteRadios->addWidget(dataRadio);
    absoluteRadios->addWidget(programRadio);
    absoluteRadios->addStretch();
    absoluteLayout->addLayout(absoluteRadios);
    auto* absoluteFields = new QFormLayout;
    rangeText = new QLabel(absolute);
    absoluteFields->addRow(Text(text::kRange), rangeText);
    addressEdit = new FilteredEdit(287, absolute);
    addressEdit->SetFilterMode(FilterMode::kHex);
    absoluteFields->addRow(Text(text::kAddress), addressEdit);
    absoluteLayout->addLayout(absoluteFields);
    right->addWidget(absolute);

    auto* lists = new QFormLayout;
    sizeCombo = PageList(settings);
    rangeCombo = PageList(settings);
    lists->addRow(Text(text::kDataSize), sizeCombo);
    lists->addRow(Text(text::kDataRange), rangeCombo);
    formatCombo = PageList(settings);
    // Left without a caption here, because the two kinds of page name the format list differently.
    // BuildComboLists or BuildEditLists fills it in, so the label has to exist before either is
    // called.
    formatLabel = new QLabel(settings);
    lists->addRow(formatLabel, formatCombo);
    // Only one set of lists is created. The pointers of the other set get no widget, so Connect
    // and ShowModel must ask ComboPage before touching them, and its answer must not change during
    // the page's life.
    if (model_.ComboPage()) {
        BuildComboLists(settings, lists);
    } else {
        BuildEditLists(settings, lists);
    }
    right->addLayout(lists);
    allowRefresh = new QCheckBox(Text(text::kAllowRefresh), settings);
    right->addWidget(allowRefresh);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    // The four radios sit in two boxes yet choose one thing.
    auto* sources = new QButtonGroup(this);
    for (QRadioButton* radio : {dynamicRadio, sfrRadio, dataRadio, programRadio}) {
        sources->addButton(radio);
    }

    if (!model_.ComboPage()) {
        BuildEnumList(settings);
        // Spans both columns beneath the boxes. The label row goes to grid row 2 on either kind of
        // page; with no enumerated list, row 1 stays empty and takes no height of its own.
        grid->addWidget(enumBox, 1, 0, 1, 2);
    }
    // Room to spare goes to the tree and the lists, not to the enumerated list.
    grid->setRowStretch(0, 1);

    // The description and how the pane will show it.
    auto* label = new QFormLayout;
    labelEdit = new FilteredEdit(0, settings);
    labelEdit->SetFilterMode(FilterMode::kAny);
    label->addRow(Text(page_text::kLabelText), labelEdit);
    labelPreview = new QLabel(settings);
    InputPaneWidget::StyleAsInputLabel(*labelPreview);
    label->addRow(Text(page_text::kLabelPreview), labelPreview);
    grid->addLayout(label, 2, 0, 1, 2);
}

// Takes the larger of the two sizes in each direction separately. Were the designed size 450 by
// 500 pixels and the layout's need 400 by 520, the result would be 450 by 520.
QSize InputPropertyPage::minimumSizeHint() const {
    // Never smaller than what its contents need now (the enumerated list shown or not).
    return DesignedSize(model_.ComboPage()).expandedTo(QWidget::minimumSizeHint());
}

// Runs after the shared rows are in the form, so the increment list lands below the format list.
void InputPropertyPage::BuildEditLists(QWidget* parent, QFormLayout* form) {
    formatLabel->setText(Text(page_text::kEntryFormat));
    incrementCombo = PageList(parent);
    form->addRow(Text(page_text::kIncrementSize), incrementCombo);
}

// Counterpart of BuildEditLists: names the shared format list for this kind of page and appends
// the two sequence lists beneath it.
void InputPropertyPage::BuildComboLists(QWidget* parent, QFormLayout* form) {
    formatLabel->setText(Text(text::kDisplayFormat));
    sequenceTypeCombo = PageList(parent);
    sequenceLengthCombo = PageList(parent);
    form->addRow(Text(page_text::kSequenceType), sequenceTypeCombo);
    form->addRow(Text(page_text::kSequenceLength), sequenceLengthCombo);
}

// Creates the list's rows one for one from the model. ShowEnumList later updates them by the same
// index and adds none, so the model must not come to hold more rows than it had here.
void InputPropertyPage::BuildEnumList(QWidget* parent) {
    enumBox = new QGroupBox(parent);
    auto* layout = new QGridLayout(enumBox);
    layout->setContentsMargins(6, 6, 6, 6);
    enumList = new EditCheckList(enumBox);
    enumList->AddColumn(Text(page_text::kIndexColumn), UnitsAcross(kIndexColumnUnits),
                        std::nullopt);
    enumList->AddColumn(Text(page_text::kEnumLabelColumn), UnitsAcross(kLabelColumnUnits),
                        FilterMode::kAny);
    enumList->AddColumn(Text(page_text::kEnumValueColumn), UnitsAcross(kValueColumnUnits),
                        FilterMode::kHex);
    const auto& rows = model_.EnumList().Rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        enumList->AppendRow(
            {Q(inputs::EnumListModel::IndexText(row)), Q(rows[row].label), Q(rows[row].valueText)},
            true, rows[row].checked);
    }
    enumList->setMinimumHeight(UnitsDown(50));
    layout->addWidget(enumList, 0, 0);
    // Both radios are children of enumBox, so Qt makes them exclusive without a button group.
    labelsRadio = new QRadioButton(Text(page_text::kDisplayLabels), enumBox);
    valuesRadio = new QRadioButton(Text(page_text::kDisplayValues), enumBox);
    auto* display = new QVBoxLayout;
    display->addWidget(labelsRadio);
    display->addWidget(valuesRadio);
    display->addStretch();
    layout->addLayout(display, 0, 1);
    enumHint = new QLabel(Q(inputs::InputPageModel::EnumHint()), enumBox);
    enumHint->setWordWrap(true);
    // Wrapped in the width the label asks for, without making the page's layout one of height
    // for width, which would squeeze the boxes above the list.
    QSizePolicy hintPolicy = enumHint->sizePolicy();
    hintPolicy.setHeightForWidth(false);
    enumHint->setSizePolicy(hintPolicy);
    // With height for width switched off, the layout no longer reserves room for wrapped lines, so
    // two lines of text are set aside here.
    enumHint->setMinimumHeight(2 * enumHint->fontMetrics().lineSpacing());
    layout->addWidget(enumHint, 1, 0, 1, 2);
}

// The buttons, lists and line edits are followed through clicked, activated and textEdited, which
// Qt emits for the user's actions and not for setChecked, setCurrentIndex or setText. ShowModel
// can therefore write to these widgets without setting off their handlers.
void InputPropertyPage::Connect() {
    const std::pair<QRadioButton*, std::uint32_t> sources[] = {
        {dynamicRadio, inputs::input_code::kSymbol},
        {sfrRadio, inputs::input_code::kSfrSymbol},
        {dataRadio, inputs::input_code::kDataAddress}};
    for (const auto& [radio, code] : sources) {
        // The code is captured by value, as the array it comes from is gone once Connect returns.
        connect(radio, &QRadioButton::clicked, this, [this, code] { ChooseSource(code); });
    }
    // ShowModel calls back into the tree while it is still reporting the choice. The view's own
    // showing_ flag keeps the resulting setCurrentItem from being reported as another choice.
    connect(tree, &SymbolTreeView::SymbolChosen, this, [this](target::SymbolTreeItem* item) {
        model_.SelectSymbol(item);
        ShowModel();
    });
    // Typing goes to the model without a redraw; the other widgets catch up at the next ShowModel.
    connect(addressEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetAddressText(typed.toStdString()); });
    connect(addressEdit, &FilteredEdit::KeyReported, this, [this](int, int key) {
        // The text goes in ahead of the key, so AddressKey works on what the field now holds. The
        // model learns only whether the key was Enter and answers where the focus should go.
        model_.SetAddressText(addressEdit->text().toStdString());
        FollowFocusMove(model_.AddressKey(IsEnter(key)), addressEdit);
    });
    connect(sizeCombo, &QComboBox::activated, this, [this](int index) {
        // The code is read from the item before ShowModel runs, because ShowModel clears and
        // refills this very list. Going by code rather than by position also lets the model
        // reorder or shorten the items.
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
    connect(allowRefresh, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetAllowRefresh(on);
        ShowModel();
    });
    // Unlike the address, each change here redraws the page, so the preview follows the typing.
    // ShowText leaves a field with equal text alone, which keeps the cursor in place as long as
    // the model returns what was typed.
    connect(labelEdit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        model_.SetLabelText(typed.toStdString());
        ShowModel();
    });
    connect(labelEdit, &FilteredEdit::KeyReported, this, [this](int, int key) {
        model_.SetLabelText(labelEdit->text().toStdString());
        FollowFocusMove(model_.LabelKey(IsEnter(key)), labelEdit);
    });
    if (model_.ComboPage()) {
        ConnectComboLists();
    } else {
        ConnectEditLists();
    }
}

void InputPropertyPage::ConnectEditLists() {
    connect(incrementCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseIncrement(ComboCode(*incrementCombo, index));
        ShowModel();
    });
    connect(enumList, &EditCheckList::ItemCheckChanged, this, [this](int row, bool checked) {
        model_.SetEnumChecked(static_cast<std::size_t>(row), checked);
        ShowModel();
    });
    // The column decides which model text is set; an edit in another column changes nothing in the
    // model. ShowModel follows in each case, so a cell whose text the model did not take as typed
    // is set back to the model's.
    connect(enumList, &EditCheckList::RowTextEdited, this,
            [this](int row, int column, const QString& typed) {
                if (column == kLabelColumnIndex) {
                    model_.SetEnumLabel(static_cast<std::size_t>(row), typed.toStdString());
                } else if (column == kValueColumnIndex) {
                    model_.SetEnumValueText(static_cast<std::size_t>(row), typed.toStdString());
                }
                ShowModel();
            });
    for (QRadioButton* radio : {labelsRadio, valuesRadio}) {
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            // One handler serves both radios: a click on labelsRadio passes true, one on
            // valuesRadio false.
            model_.ChooseShowLabels(radio == labelsRadio);
            ShowModel();
        });
    }
}

void InputPropertyPage::ConnectComboLists() {
    connect(sequenceTypeCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseSequenceType(ComboCode(*sequenceTypeCombo, index));
        ShowModel();
    });
    connect(sequenceLengthCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseSequenceLength(ComboCode(*sequenceLengthCombo, index));
        ShowModel();
    });
}

void InputPropertyPage::ChooseSource(std::uint32_t source) {
    model_.ChooseSource(source);
    // The tree is filled anew for the source chosen.
    tree->Forget();
    ShowModel();
}

// Carries out the model's answer to a key. For kNext the focus goes to the next usable widget, or
// stays if there is none; a move other than kNext and kBack leaves the focus to Qt.
void InputPropertyPage::FollowFocusMove(target::FocusMove move, QWidget* field) {
    if (move == target::FocusMove::kNext) {
        if (QWidget* next = NextFocusable(field)) {
            next->setFocus(Qt::TabFocusReason);
        }
    } else if (move == target::FocusMove::kBack) {
        // Tab moves the focus on after its report: it comes back once that is done.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
}

// Hands over text that reached a field without textEdited, as setText does. Equal text is not sent
// again, so the model's setters run only for a real difference.
void InputPropertyPage::CommitTexts() {
    if (addressEdit->text().toStdString() != model_.Binding().AddressText()) {
        model_.SetAddressText(addressEdit->text().toStdString());
    }
    if (labelEdit->text().toStdString() != model_.LabelText()) {
        model_.SetLabelText(labelEdit->text().toStdString());
    }
}

// ShowModel comes before Focus because it may enable or disable the address field, and a disabled
// widget does not take the focus. The focus moves only when the model says the page must stay.
target::PageApplyResult InputPropertyPage::Apply() {
    CommitTexts();
    const target::PageApplyResult result = model_.Apply();
    ShowModel();
    if (result.outcome == target::PageOutcome::kStay) {
        Focus(result.focus);
    }
    return result;
}

// A message may leave the model with a different symbol tree, so the view is emptied first, as in
// ChooseSource, and ShowModel fills it again.
void InputPropertyPage::OnPaneMessage(std::uint32_t message) {
    model_.OnPaneMessage(message);
    tree->Forget();
    ShowModel();
}

void InputPropertyPage::Focus(target::PageField field) {
    switch (field) {
        case target::PageField::kAddress:
            addressEdit->setFocus(Qt::OtherFocusReason);
            break;
        case target::PageField::kLabel:
            labelEdit->setFocus(Qt::OtherFocusReason);
            break;
        default:  // the other pages' fields and none
            break;
    }
}

// Copies the model's state into the widgets and changes nothing in the model, so it can be called
// after any change, and repeatedly.
void InputPropertyPage::ShowModel() {
    const inputs::InputBindingSection& binding = model_.Binding();
    // The blockers last until the function returns, so they cover the setChecked calls on these
    // widgets both here and further down.
    const QSignalBlocker b1(dynamicRadio), b2(sfrRadio), b3(dataRadio), b4(programRadio),
        b5(allowRefresh);
    // An exclusive group ignores setChecked(false) on its checked button. When the choice moves
    // from dynamicRadio to sfrRadio, the first call has no effect and the second unchecks the old
    // radio through the group.
    dynamicRadio->setChecked(binding.DynamicChecked());
    sfrRadio->setChecked(binding.SfrChecked());
    dataRadio->setChecked(binding.DataChecked());
    programRadio->setEnabled(binding.ProgramEnabled());
    tree->setEnabled(binding.TreeEnabled());
    tree->ShowTree(model_.Binding().Tree());
    // ShowTree marks an item only if the model has one selected. With none selected the previous
    // highlight would remain, so it is removed here.
    if (model_.Binding().Tree().Selected() == nullptr) {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(nullptr);
    }
    selectedName->setText(Q(binding.SelectedName()));
    selectedAddress->setText(Q(binding.SelectedAddress()));
    rangeText->setText(Q(binding.RangeText()));
    addressEdit->setEnabled(binding.AddressEditEnabled());
    ShowText(*addressEdit, binding.AddressText());
    ShowCombo(*sizeCombo, binding.SizeCombo());
    ShowCombo(*rangeCombo, binding.RangeCombo());
    ShowCombo(*formatCombo, model_.FormatCombo());
    allowRefresh->setChecked(binding.AllowRefreshChecked());
    if (model_.ComboPage()) {
        ShowCombo(*sequenceTypeCombo, model_.SequenceTypeCombo());
        ShowCombo(*sequenceLengthCombo, model_.SequenceLengthCombo());
    } else {
        ShowCombo(*incrementCombo, model_.IncrementCombo());
        ShowEnumList();
    }
    ShowText(*labelEdit, model_.LabelText());
    labelPreview->setText(Q(model_.LabelPreview()));
}

void InputPropertyPage::ShowEnumList() {
    // Showing or hiding the box changes what the layout needs, and with it minimumSizeHint.
    enumBox->setVisible(model_.EnumListShown());
    const QSignalBlocker b1(labelsRadio), b2(valuesRadio);
    labelsRadio->setChecked(model_.ShowLabelsChecked());
    // Exactly one of the two gets true, and that call unchecks the other radio.
    valuesRadio->setChecked(!model_.ShowLabelsChecked());
    const auto& rows = model_.EnumList().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        // Only what differs: a cell the user is editing keeps its editor.
        if (enumList->IsChecked(row) != rows[i].checked) {
            enumList->SetChecked(row, rows[i].checked);
        }
        for (const auto& [column, shown] : {std::pair{kLabelColumnIndex, &rows[i].label},
                                            std::pair{kValueColumnIndex, &rows[i].valueText}}) {
            // Cells are compared one at a time: if only the label of row 2 changed, cell (2, 1) is
            // rewritten and cell (2, 2) is left alone.
            if (enumList->Text(row, column) != Q(*shown)) {
                enumList->SetText(row, column, Q(*shown));
            }
        }
    }
}

}  // namespace vimo::ui
