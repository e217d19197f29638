/*
 * Lays out the settings page of one graph and keeps its widgets in step with a
 * GraphPropertyPageModel, which holds the state and takes the decisions. A user's action reaches
 * the model through a handler set up in Connect(), and ShowModel() then writes the model's answers
 * back, so a choice the model adjusts is corrected on screen. Several edits pass typed text on
 * without such a redraw. Apply() collects the texts, lets the model judge them and puts the focus
 * where the result asks. Focus changes that would clash with one already under way are put off
 * with zero-length timers.
 */
#include "vimo/ui/graph_property_page.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "vimo/graphs/graph_codes.h"
#include "vimo/graphs/graph_settings.h"
#include "vimo/target/symbol_tree.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

// The page's captions and tool tips (resources/strings/graphs.inc).
namespace text {
// Text() looks these ids up only while Build() runs. A caption that has to change later must come
// from the model in ShowModel(), as that of selectionCaption does.
constexpr int kGraphControlSettings = 65200;
constexpr int kStreamingConfiguration = 65201;
constexpr int kDataCapture = 65202;
constexpr int kRuntimeWatch = 65203;
constexpr int kSimulatorUpdate = 65204;
constexpr int kHistoryLength = 65205;
constexpr int kViewScale = 65206;
constexpr int kArrayConfiguration = 65207;
constexpr int kStandard = 65208;
constexpr int kCircular = 65209;
constexpr int kRequiredResources = 65210;
constexpr int kDataSources = 65211;
constexpr int kGlobalSymbols = 65212;
constexpr int kDynamic = 65213;
// Labels two rows: the address of the selected symbol and the edit for the absolute address.
constexpr int kAddress = 65214;
constexpr int kAbsoluteAddress = 65215;
constexpr int kData = 65216;
constexpr int kRange = 65217;
constexpr int kDataSize = 65218;
constexpr int kDataRange = 65219;
constexpr int kDisplayFormat = 65220;
constexpr int kFirstIndex = 65221;
constexpr int kLastIndex = 65222;
constexpr int kSampleCount = 65223;
constexpr int kDisplayConfiguration = 65224;
constexpr int kPersist = 65225;
constexpr int kAutoTitle = 65226;
constexpr int kTitle = 65227;
constexpr int kXLabel = 65228;
constexpr int kYLabel = 65229;
// Tool tips have a number range apart from the captions. The tips for history and view scale are
// each set on both the label and its input widget.
constexpr int kTipHistory = 65240;
constexpr int kTipDataCapture = 65241;
constexpr int kTipSimulatorUpdate = 65242;
constexpr int kTipRuntimeWatch = 65243;
constexpr int kTipViewScale = 65244;
constexpr int kTipCircular = 65245;
constexpr int kTipResources = 65246;
constexpr int kTipFilter = 65247;
}  // namespace text

// The page is laid out for 288 x 398 dialog units of 1.5 x 1.625 pixels.
constexpr int kDesignedWidth = 432;
// 398 x 1.625 gives 646.75, rounded up to a whole pixel, while 288 x 1.5 is exactly 432. Build()
// sets both as the minimum size, so the page may grow but not shrink below its design.
constexpr int kDesignedHeight = 647;

}  // namespace

// Keeps a reference to the model, which must therefore outlive the page. The order matters:
// Connect() and ShowModel() use the widget pointers that Build() fills in.
GraphPropertyPage::GraphPropertyPage(graphs::GraphPropertyPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    Build();
    Connect();
    ShowModel();
}

// Creates the widgets without asking the model anything: combos stay empty and value labels blank
// until ShowModel() fills them. Every widget hangs below the page through its parent, so Qt
// deletes it along with the page.
void GraphPropertyPage::Build() {
    setMinimumSize(kDesignedWidth, kDesignedHeight);
    auto* outer = new QVBoxLayout(this);
    auto* settings = new QGroupBox(Text(text::kGraphControlSettings), this);
    outer->addWidget(settings);
    auto* settingsLayout = new QVBoxLayout(settings);

    // Streaming data and array configuration side by side.
    auto* top = new QHBoxLayout;
    auto* streaming = new QGroupBox(Text(text::kStreamingConfiguration), settings);
    auto* streamingLayout = new QGridLayout(streaming);
    captureBox = new QCheckBox(Text(text::kDataCapture), streaming);
    captureBox->setToolTip(Text(text::kTipDataCapture));
    watchBox = new QCheckBox(Text(text::kRuntimeWatch), streaming);
    watchBox->setToolTip(Text(text::kTipRuntimeWatch));
    simulatorBox = new QCheckBox(Text(text::kSimulatorUpdate), streaming);
    simulatorBox->setToolTip(Text(text::kTipSimulatorUpdate));
    streamingLayout->addWidget(captureBox, 0, 0, 1, 2);
    streamingLayout->addWidget(watchBox, 1, 0, 1, 2);
    streamingLayout->addWidget(simulatorBox, 2, 0, 1, 2);
    historyLabel = new QLabel(Text(text::kHistoryLength), streaming);
    historyLabel->setToolTip(Text(text::kTipHistory));
    // The pattern set below also matches an empty text, so the user can clear the edit before
    // typing a new length, and an empty string can reach SetHistoryText().
    historyEdit = new FilteredEdit(549, streaming);
    // Digits only: a history length has no sign.
    historyEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), historyEdit));
    historyEdit->setToolTip(Text(text::kTipHistory));
    streamingLayout->addWidget(historyLabel, 3, 0);
    streamingLayout->addWidget(historyEdit, 3, 1);
    viewScaleLabel = new QLabel(Text(text::kViewScale), streaming);
    viewScaleLabel->setToolTip(Text(text::kTipViewScale));
    viewScaleCombo = new QComboBox(streaming);
    viewScaleCombo->setToolTip(Text(text::kTipViewScale));
    streamingLayout->addWidget(viewScaleLabel, 4, 0);
    streamingLayout->addWidget(viewScaleCombo, 4, 1);
    top->addWidget(streaming, 1);

    auto* array = new QGroupBox(Text(text::kArrayConfiguration), settings);
    auto* arrayLayout = new QVBoxLayout(array);
    // The two radios share a parent, so Qt makes them exclude each other without a button group.
    standardRadio = new QRadioButton(Text(text::kStandard), array);
    circularRadio = new QRadioButton(Text(text::kCircular), array);
    circularRadio->setToolTip(Text(text::kTipCircular));
    arrayLayout->addWidget(standardRadio);
    arrayLayout->addWidget(circularRadio);
    arrayLayout->addWidget(new QLabel(Text(text::kRequiredResources), array));
    resourceCombo = new QComboBox(array);
    resourceCombo->setToolTip(Text(text::kTipResources));
    arrayLayout->addWidget(resourceCombo);
    arrayLayout->addStretch();
    top->addWidget(array);
    settingsLayout->addLayout(top);

    // Where the data come from: a symbol of the tree, or an absolute address.
    auto* sources = new QGroupBox(Text(text::kDataSources), settings);
    auto* sourcesLayout = new QHBoxLayout(sources);
    auto* symbols = new QGroupBox(Text(text::kGlobalSymbols), sources);
    auto* symbolsLayout = new QVBoxLayout(symbols);
    auto* symbolsTop = new QHBoxLayout;
    dynamicRadio = new QRadioButton(Text(text::kDynamic), symbols);
    filterCombo = new QComboBox(symbols);
    filterCombo->setToolTip(Text(text::kTipFilter));
    symbolsTop->addWidget(dynamicRadio);
    symbolsTop->addWidget(filterCombo, 1);
    symbolsLayout->addLayout(symbolsTop);
    tree = new SymbolTreeView(symbols);
    tree->setMinimumHeight(140);
    symbolsLayout->addWidget(tree, 1);
    auto* selected = new QFormLayout;
    // Created without a text because the wording depends on the model; ShowModel() sets it from
    // SelectionCaption().
    selectionCaption = new QLabel(symbols);
    selectedName = new QLabel(symbols);
    selectedAddress = new QLabel(symbols);
    selected->addRow(selectionCaption, selectedName);
    selected->addRow(Text(text::kAddress), selectedAddress);
    symbolsLayout->addLayout(selected);
    sourcesLayout->addWidget(symbols, 1);

    auto* right = new QVBoxLayout;
    auto* absolute = new QGroupBox(Text(text::kAbsoluteAddress), sources);
    auto* absoluteLayout = new QFormLayout(absolute);
    dataRadio = new QRadioButton(Text(text::kData), absolute);
    absoluteLayout->addRow(dataRadio);
    rangeText = new QLabel(absolute);
    absoluteLayout->addRow(Text(text::kRange), rangeText);
    addressEdit = new FilteredEdit(287, absolute);
    addressEdit->SetFilterMode(FilterMode::kHex);
    absoluteLayout->addRow(Text(text::kAddress), addressEdit);
    right->addWidget(absolute);
    auto* data = new QFormLayout;
    sizeCombo = new QComboBox(sources);
    rangeCombo = new QComboBox(sources);
    formatCombo = new QComboBox(sources);
    data->addRow(Text(text::kDataSize), sizeCombo);
    data->addRow(Text(text::kDataRange), rangeCombo);
    data->addRow(Text(text::kDisplayFormat), formatCombo);
    firstEdit = new FilteredEdit(380, sources);
    // The first and last index are shown, not typed. Read-only rather than disabled, the edits can
    // still take the focus and report keys.
    firstEdit->setReadOnly(true);
    lastEdit = new FilteredEdit(381, sources);
    lastEdit->setReadOnly(true);
    countEdit = new FilteredEdit(382, sources);
    countEdit->SetFilterMode(FilterMode::kHex);  // a count may be typed with its "0x"
    data->addRow(Text(text::kFirstIndex), firstEdit);
    data->addRow(Text(text::kLastIndex), lastEdit);
    data->addRow(Text(text::kSampleCount), countEdit);
    right->addLayout(data);
    right->addStretch();
    sourcesLayout->addLayout(right);
    settingsLayout->addWidget(sources, 1);

    // "Dynamic" and "Data" sit in two boxes yet choose one thing.
    auto* modes = new QButtonGroup(this);
    modes->addButton(dynamicRadio);
    modes->addButton(dataRadio);

    auto* display = new QGroupBox(Text(text::kDisplayConfiguration), settings);
    auto* displayLayout = new QFormLayout(display);
    persistBox = new QCheckBox(Text(text::kPersist), display);
    autoTitleBox = new QCheckBox(Text(text::kAutoTitle), display);
    displayLayout->addRow(persistBox);
    displayLayout->addRow(autoTitleBox);
    titleEdit = new QLineEdit(display);
    xLabelEdit = new QLineEdit(display);
    yLabelEdit = new QLineEdit(display);
    for (QLineEdit* edit : {titleEdit, xLabelEdit, yLabelEdit}) {
        edit->setMaxLength(static_cast<int>(graphs::kTextSize - 1));  // 259, as OK keeps
    }
    displayLayout->addRow(Text(text::kTitle), titleEdit);
    displayLayout->addRow(Text(text::kXLabel), xLabelEdit);
    displayLayout->addRow(Text(text::kYLabel), yLabelEdit);
    settingsLayout->addWidget(display);

    // Sends the edit's events through eventFilter(), which is how the page learns that the focus
    // has left it and the address is due for a check.
    addressEdit->installEventFilter(this);
}

// Wires the widgets to the model. The signals used for boxes, combos and texts (clicked,
// activated, textEdited) come from user actions and not from setChecked(), setCurrentIndex() or
// setText(), so the writes in ShowModel() do not run these handlers again. Switching to toggled,
// currentIndexChanged or textChanged would lose that.
void GraphPropertyPage::Connect() {
    const auto streamingBox = [this](QCheckBox* box, graphs::StreamingKind kind) {
        // The inner lambda copies kind, as the parameters of streamingBox are gone by the time a
        // click arrives. The checked argument is the state after the click.
        connect(box, &QCheckBox::clicked, this, [this, kind](bool checked) {
            model_.ChooseStreamingKind(kind, checked);
            // Wherever a handler calls both, Forget() comes before ShowModel(), because
            // ShowModel() is what hands the model's tree to the view again.
            tree->Forget();
            ShowModel();
        });
    };
    streamingBox(captureBox, graphs::StreamingKind::DataCapture);
    streamingBox(watchBox, graphs::StreamingKind::RuntimeWatch);
    streamingBox(simulatorBox, graphs::StreamingKind::SimulatorRealtimeUpdate);
    // Typing only stores the text. There is no ShowModel() here, so nothing else on the page is
    // redrawn for each character.
    connect(historyEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetHistoryText(typed.toStdString()); });
    // The model is told only whether the key was Enter, and it answers where the focus should go.
    // The view scale combo is the fixed next stop after the history edit.
    connect(historyEdit, &FilteredEdit::KeyReported, this, [this](int, int key) {
        FollowFocusMove(model_.HistoryKey(IsEnter(key)), historyEdit, viewScaleCombo);
    });
    connect(viewScaleCombo, &QComboBox::activated, this, [this](int index) {
        // The model gets the code that ComboCode() finds for the chosen row, not the row number,
        // and the other combos do the same. The handlers thus do not depend on the order of the
        // rows.
        model_.ChooseViewScale(ComboCode(*viewScaleCombo, index));
        ShowModel();
    });

    for (QRadioButton* radio : {standardRadio, circularRadio}) {
        // The loop variable is captured by value, so each handler keeps its own radio; a reference
        // would dangle once the loop has ended.
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            const bool circular = radio == circularRadio;
            // A click on the radio that is already chosen normally changes nothing. While a
            // streaming mode is on it still goes to the model: with "Circular" shown and streaming
            // active, clicking "Circular" again calls ChooseCircular(true).
            if (circular != model_.CircularChecked() || model_.Settings().Streaming()) {
                model_.ChooseCircular(circular);
                tree->Forget();
            }
            ShowModel();
        });
    }
    connect(resourceCombo, &QComboBox::activated, this, [this](int index) {
        const target::PageField wrong = model_.ChooseResource(ComboCode(*resourceCombo, index));
        tree->Forget();
        ShowModel();
        // Comes after ShowModel() because Qt ignores setFocus() on a disabled widget, and
        // ShowModel() may just have enabled the field. If no field is wrong, Focus() does nothing.
        Focus(wrong);
    });

    for (QRadioButton* radio : {dynamicRadio, dataRadio}) {
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            const bool symbols = radio == dynamicRadio;
            // clicked also arrives for a radio that was already checked. Without this test such a
            // click would choose the same address mode again and make the tree view forget its
            // state.
            if (symbols != model_.SymbolMode()) {
                model_.ChooseAddressMode(symbols ? graphs::kAddressBySymbol
                                                 : graphs::kAddressAbsolute);
                tree->Forget();
            }
            ShowModel();
        });
    }
    connect(filterCombo, &QComboBox::activated, this, [this](int index) {
        model_.ChooseFilter(ComboCode(*filterCombo, index));
        tree->Forget();
        ShowModel();
    });
    connect(tree, &SymbolTreeView::SymbolChosen, this,
            [this](target::SymbolTreeItem* item) { ChooseSymbol(item); });
    connect(addressEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetAddressText(typed.toStdString()); });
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
    // Unlike the address, a typed count is followed by a full redraw, so the index fields show
    // what the model derives from it after each character. ShowModel() also writes the model's
    // count text back into this edit while the user is typing.
    connect(countEdit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        model_.SetCountText(typed.toStdString());
        ShowModel();
    });
    // The four edits share one key rule, IndexKey(). The two read-only index edits are included,
    // so a key pressed there is also put to the model.
    for (FilteredEdit* edit : {firstEdit, lastEdit, countEdit, addressEdit}) {
        connect(edit, &FilteredEdit::KeyReported, this, [this, edit](int, int key) {
            const target::FocusMove move = model_.IndexKey(IsEnter(key));
            ShowModel();
            // NextFocusable() is asked after the redraw, so it sees which widgets the key has left
            // enabled.
            FollowFocusMove(move, edit, NextFocusable(edit));
        });
    }

    connect(persistBox, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetPersist(on);
        ShowModel();
    });
    // The redraw matters here: the title edit takes whatever TitleText() returns once the setting
    // has changed.
    connect(autoTitleBox, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetAutoTitle(on);
        ShowModel();
    });
    connect(titleEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetTitleText(typed.toStdString()); });
    connect(xLabelEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetXLabelText(typed.toStdString()); });
    connect(yLabelEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetYLabelText(typed.toStdString()); });
}

// Tries the item as the new selection and takes it back if the model refuses. The model gives no
// direct answer, so the outcome is read from its selected name. With "a" selected and "b" clicked,
// a refusal leaves SelectedName() at "a", which differs from "b", and "a" is selected again in the
// tree.
void GraphPropertyPage::ChooseSymbol(target::SymbolTreeItem* item) {
    if (item == nullptr) {
        return;
    }
    target::SymbolTree& symbols = model_.Tree();
    // Must be read before Select() replaces it. It is null if nothing was selected yet.
    target::SymbolTreeItem* before = symbols.Selected();
    symbols.Select(item);
    model_.SelectSymbol(item);
    if (model_.SelectedName() != target::FullNameOf(*item)) {
        // The "not an array" question was answered No: the old selection stands.
        symbols.Select(before);
    }
    ShowModel();
}

// Carries out the model's answer to a reported key: on to next, back to edit, or, for other
// values, no change. A null next leaves the focus where it is.
void GraphPropertyPage::FollowFocusMove(target::FocusMove move, QWidget* edit, QWidget* next) {
    if (move == target::FocusMove::kNext && next != nullptr) {
        // With the Tab reason a line edit selects its whole text on arrival, as it does after a
        // real Tab key.
        next->setFocus(Qt::TabFocusReason);
    } else if (move == target::FocusMove::kBack) {
        // Tab moves the focus on after its report: it comes back once that is done.
        returning_ = edit;
        // With edit as the timer's context, the call is dropped if the edit is destroyed first.
        // returning_ is cleared only after the focus is back, so the FocusOut caused by the Tab in
        // between still finds it set.
        QTimer::singleShot(0, edit, [this, edit] {
            edit->setFocus(Qt::OtherFocusReason);
            returning_ = nullptr;
        });
    }
}

// Watches for the focus leaving the address edit and schedules the address check. It never
// swallows the event: the base class decides the result, and the edit still handles its own
// FocusOut.
bool GraphPropertyPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == addressEdit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or menu over the page takes the focus for a while; "Dynamic" needs no address;
        // an edit the page is putting the focus back into has been checked already.
        const bool away = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // focusWidget() already names the widget receiving the focus when FocusOut is delivered,
        // which is why it can be compared with dynamicRadio here.
        if (away && QApplication::focusWidget() != dynamicRadio && returning_ != addressEdit) {
            // Runs from the event loop, after the focus change has finished. Moving the focus back
            // from inside the FocusOut event would interfere with the change in progress.
            QTimer::singleShot(0, this, [this] { LeaveAddressEdit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GraphPropertyPage::LeaveAddressEdit() {
    // Not once the sheet has closed or the edit no longer takes an address.
    if (!isVisible() || !addressEdit->isEnabled()) {
        return;
    }
    // True means the address edit has to get the focus back. ShowModel() runs in either case, as
    // the check may have changed what the model shows.
    if (model_.LeaveAddressEdit()) {
        addressEdit->setFocus(Qt::OtherFocusReason);
    }
    ShowModel();
}

// Brings the model level with the edits before OK or Apply. Typing has already been passed on by
// textEdited, but a text set by code raises no such signal and would be missed.
void GraphPropertyPage::CommitTexts() {
    const auto changed = [](const QLineEdit& edit, const std::string& shown) {
        return edit.text().toStdString() != shown;
    };
    // Address, count and history go to their setters only if they differ from the model's text, so
    // an untouched value is not entered a second time. The three titles below are stored without
    // that test.
    if (changed(*addressEdit, model_.AddressText())) {
        model_.SetAddressText(addressEdit->text().toStdString());
    }
    if (changed(*countEdit, model_.CountText())) {
        model_.SetCountText(countEdit->text().toStdString());
    }
    if (changed(*historyEdit, model_.HistoryText())) {
        model_.SetHistoryText(historyEdit->text().toStdString());
    }
    model_.SetTitleText(titleEdit->text().toStdString());
    model_.SetXLabelText(xLabelEdit->text().toStdString());
    model_.SetYLabelText(yLabelEdit->text().toStdString());
}

// Collects the texts, applies the model and redraws. On kStay the field named in the result gets
// the focus, after the redraw so that its enabled state is current. The result goes back to the
// caller unchanged.
target::PageApplyResult GraphPropertyPage::Apply() {
    CommitTexts();
    const target::PageApplyResult result = model_.Apply();
    ShowModel();
    if (result.outcome == target::PageOutcome::kStay) {
        Focus(result.focus);
    }
    return result;
}

// Lets the model react to a message from the pane, then redraws everything, symbol tree included,
// since the message may have changed any of it.
void GraphPropertyPage::OnPaneMessage(std::uint32_t message) {
    model_.OnPaneMessage(message);
    tree->Forget();
    ShowModel();
}

// Maps a field named by the model to its widget. A field this page does not have leaves the focus
// alone, so callers can pass on a result without testing it first.
void GraphPropertyPage::Focus(target::PageField field) {
    switch (field) {
        case target::PageField::kAddress:
            addressEdit->setFocus(Qt::OtherFocusReason);
            break;
        case target::PageField::kSymbolTree:
            tree->setFocus(Qt::OtherFocusReason);
            break;
        // The edit is read-only but can take the focus, which points the user to the field in
        // question.
        case target::PageField::kFirstIndex:
            firstEdit->setFocus(Qt::OtherFocusReason);
            break;
        case target::PageField::kSampleCount:
            countEdit->setFocus(Qt::OtherFocusReason);
            break;
        case target::PageField::kHistoryLength:
            historyEdit->setFocus(Qt::OtherFocusReason);
            break;
        default:  // the control pages' fields and none
            break;
    }
}

// Writes the model's whole state into the widgets and never changes the model's choices itself. It
// can be called after any change, without working out which widgets are affected.
void GraphPropertyPage::ShowModel() {
    // Silences the check boxes and radios until the function returns, so that setting them here
    // sends no signals to listeners.
    const QSignalBlocker b1(captureBox), b2(watchBox), b3(simulatorBox), b4(standardRadio),
        b5(circularRadio), b6(dynamicRadio), b7(dataRadio), b8(persistBox), b9(autoTitleBox);
    const auto showBox = [](QCheckBox& box, const graphs::PageCheck& check) {
        box.setChecked(check.checked);
        box.setEnabled(check.enabled);
    };
    showBox(*captureBox, model_.DataCaptureBox());
    showBox(*watchBox, model_.RuntimeWatchBox());
    showBox(*simulatorBox, model_.SimulatorBox());
    ShowText(*historyEdit, model_.HistoryText());
    historyEdit->setEnabled(model_.HistoryEnabled());
    historyLabel->setEnabled(model_.HistoryEnabled());
    ShowCombo(*viewScaleCombo, model_.ViewScaleCombo());
    viewScaleLabel->setEnabled(model_.ViewScaleCombo().enabled);

    // One radio of an exclusive pair cannot be unchecked directly; it loses its mark when the
    // other is checked. Setting both covers either direction, whichever call takes effect. The
    // same goes for dynamicRadio and dataRadio below.
    standardRadio->setChecked(!model_.CircularChecked());
    circularRadio->setChecked(model_.CircularChecked());
    ShowCombo(*resourceCombo, model_.ResourceCombo());

    dynamicRadio->setChecked(model_.SymbolMode());
    dataRadio->setChecked(!model_.SymbolMode());
    ShowCombo(*filterCombo, model_.FilterCombo());
    tree->setEnabled(model_.TreeEnabled());
    tree->ShowTree(model_.Tree());
    // The view may still have a current row after the model has dropped its selection. It is
    // cleared with the tree's signals blocked, so that clearing is not taken for a choice by the
    // user.
    if (model_.Tree().Selected() == nullptr) {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(nullptr);
    }
    selectionCaption->setText(Q(model_.SelectionCaption()));
    selectedName->setText(Q(model_.SelectedName()));
    selectedAddress->setText(Q(model_.SelectedAddress()));
    rangeText->setText(Q(model_.RangeText()));
    addressEdit->setEnabled(model_.AddressEditEnabled());
    ShowText(*addressEdit, model_.AddressText());
    ShowCombo(*sizeCombo, model_.SizeCombo());
    ShowCombo(*rangeCombo, model_.RangeCombo());
    ShowCombo(*formatCombo, model_.FormatCombo());
    ShowText(*firstEdit, model_.FirstIndexText());
    ShowText(*lastEdit, model_.LastIndexText());
    ShowText(*countEdit, model_.CountText());
    // The count is disabled separately from its text, so a count the user may not edit is still
    // shown.
    countEdit->setEnabled(model_.CountEnabled());

    persistBox->setChecked(model_.PersistChecked());
    autoTitleBox->setChecked(model_.AutoTitleChecked());
    ShowText(*titleEdit, model_.TitleText());
    ShowText(*xLabelEdit, model_.XLabelText());
    ShowText(*yLabelEdit, model_.YLabelText());
}

}  // namespace vimo::ui
