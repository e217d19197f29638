/*
 * Builds the grid of input groups and ties it to an InputPane in both directions. User actions (a
 * click, a combo choice, a reported key, a spin step, a field losing focus, a right click) go to
 * the pane with a 1-based group and position. The pane's answers come back as an InputChange, from
 * which Show repaints just the parts its bits name. Edits return an EditCommit that FinishCommit
 * turns into focus handling, with committing_ keeping one edit from being committed twice. The
 * property sheet and the reset menu run their own event loops, so their results are applied after
 * they close.
 */
#include "vimo/ui/input_pane_widget.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <optional>
#include <utility>

#include "vimo/controls/control_texts.h"
#include "vimo/inputs/group_page_model.h"
#include "vimo/inputs/input_ids.h"
#include "vimo/inputs/input_page_model.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"
#include "vimo/ui/dialog_units.h"
#include "vimo/ui/group_property_page.h"
#include "vimo/ui/input_property_page.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::ui {
namespace {

// r (relative to its parent's corner) within the parent at `parent` (relative to the pane): the
// pane's edges are rounded, so that neighbours keep their gaps at every depth.
UnitRect Inside(const UnitRect& parent, const UnitRect& r) {
    // Only the corner moves, the size stays: the first input's frame at (4, 10) in the first
    // group's box at (4, 4) gives (8, 14).
    return {parent.x + r.x, parent.y + r.y, r.width, r.height};
}

// setGeometry wants coordinates relative to the parent widget, so the rectangle is rounded in pane
// coordinates first and then moved back by the parent's own rounded corner. The widget must be a
// child of the one placed at `parent`, or the offset is wrong.
void PlaceIn(QWidget* widget, const UnitRect& parent, const UnitRect& r) {
    widget->setGeometry(ToPixels(Inside(parent, r)).translated(-ToPixels(parent).topLeft()));
}

// The group boxes, side by side; the inputs' tops within a group; the parts of one input within
// its frame.
constexpr std::array<double, inputs::kGroupCount> kGroupLeft{4, 92, 180, 268, 358, 446, 534};
constexpr double kGroupTop = 4;
// The groups start 88 units apart, which leaves a gap of 4 between boxes. The last one ends at 534
// + 84 = 618, so the pane's width of 622 keeps the same margin on the right; below, 4 + 302 = 306
// leaves 4 of 310. Change these numbers together.
constexpr double kGroupWidth = 84;
constexpr double kGroupHeight = 302;
constexpr std::array<double, inputs::kInputsPerGroup> kInputTop{10, 68, 126, 183, 240};
// The y of 0 is filled in per input from kInputTop. The last frame ends at 240 + 59 = 299, inside
// the group's height of 302.
constexpr UnitRect kFrame{4, 0, 76, 59};
constexpr UnitRect kCheck{4, 4, 68, 10};
constexpr UnitRect kLabel{3, 16, 70, 16};
constexpr UnitRect kField{4, 36, 60, 14};
// Starts where the field ends (4 + 60 = 64), so the arrows touch it. The combo box takes the same
// row in place of both.
constexpr UnitRect kSpin{64, 36, 10, 14};
constexpr UnitRect kCombo{4, 36, 69, 14};
constexpr UnitRect kPane{0, 0, 622, 310};

// The edit field's frame: red while it holds a rejected text.
constexpr QRgb kNormalFrame = qRgb(180, 180, 180);
constexpr QRgb kErrorFrame = qRgb(255, 0, 0);

// A format without a case of its own, the decimal ones included, is filtered as decimal.
FilterMode FilterModeOf(std::uint32_t displayFormat) {
    switch (displayFormat) {
        case inputs::input_code::kHex:
            return FilterMode::kHex;
        case inputs::input_code::kFractional:
            return FilterMode::kFractional;
        case inputs::input_code::kEnumList:
            return FilterMode::kEnumList;
        default:
            return FilterMode::kDecimal;
    }
}

QString ToolTipOr(const std::string& tip) {
    return tip.empty() ? Text(inputs::kTextConfigureHint) : Q(tip);
}

// The field's tool tip: how to configure the input until it is, then its step.
QString StepToolTip(const inputs::InputView& view) {
    // A configured input with an empty tip still shows the configure hint, through ToolTipOr.
    return view.config.configured != 0 ? ToolTipOr(view.fieldToolTip)
                                       : Text(inputs::kTextConfigureHint);
}

// Compares with the thread the object lives in, which for a widget is the GUI thread.
bool OnGuiThread(const QObject* object) {
    return QThread::currentThread() == object->thread();
}

}  // namespace

// The widgets are built before there is a pane, so each handler connected here tests pane_ first
// and does nothing until SetPane has supplied one.
InputPaneWidget::InputPaneWidget(QWidget* parent) : QWidget(parent) {
    setWindowTitle(Text(inputs::kTextDynamicDataInput));
    // The layout's units are of a font this size: the group names and two-line descriptions
    // fit their boxes in it.
    QFont small = font();
    small.setPointSize(InputPaneWidget::kFontPoints);
    setFont(small);
    setMinimumSize(ToPixels(kPane).size());
    for (std::uint32_t group = 1; group <= inputs::kGroupCount; ++group) {
        BuildGroup(group);
    }
}

InputPaneWidget::~InputPaneWidget() {
    // Before any member goes: a worker's InputChanged running now is waited for, none follows.
    if (link_ != nullptr) {
        link_->Cut();
    }
}

// Group and position count from 1 in the ids, signals and pane calls, and from 0 in the arrays.
// The lambdas capture both by value because the loop variables are gone when a signal arrives.
void InputPaneWidget::BuildGroup(std::uint32_t group) {
    Group& g = groups_[group - 1];
    const UnitRect box{kGroupLeft[group - 1], kGroupTop, kGroupWidth, kGroupHeight};
    g.box = new QGroupBox(this);
    g.box->setObjectName(QString("inputGroup%1").arg(group));
    PlaceIn(g.box, kPane, box);
    const QString hint = Text(inputs::kTextConfigureHint);
    for (std::uint32_t position = 1; position <= inputs::kInputsPerGroup; ++position) {
        Input& in = g.inputs[position - 1];
        const QString name = QString("%1_%2").arg(group).arg(position);
        in.frame = new QFrame(g.box);
        in.frame->setObjectName("inputFrame" + name);
        in.frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        UnitRect frame = kFrame;
        frame.y = kInputTop[position - 1];
        PlaceIn(in.frame, box, frame);
        // From here on frame is relative to the pane, as PlaceIn needs it for the parts inside.
        // For group 2, position 3, the box at (92, 4) and the frame at (4, 126) give (96, 130),
        // and the check box lands at (100, 134).
        frame = Inside(box, frame);

        in.check = new QCheckBox(in.frame);
        in.check->setObjectName("inputCheck" + name);
        PlaceIn(in.check, frame, kCheck);
        // Relies on the five input texts having consecutive ids: position 3 loads kTextInput1 + 2.
        // The descriptions below and the page captions in RunSheet count the same way.
        in.check->setText(Text(inputs::kTextInput1 + static_cast<int>(position) - 1));
        in.check->setToolTip(hint);
        // clicked is emitted for the user's clicks but not for setChecked, so ShowInput can set
        // the box without calling back into the pane.
        connect(in.check, &QCheckBox::clicked, this, [this, group, position](bool checked) {
            if (pane_ != nullptr) {
                pane_->EnableCheckClicked(group, position, checked);
            }
        });

        // Until an input is configured (or keeps its caption) it shows these.
        in.label = new QLabel(in.frame);
        in.label->setObjectName("inputLabel" + name);
        PlaceIn(in.label, frame, kLabel);
        in.label->setWordWrap(true);
        in.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        in.label->setText(Text(inputs::kTextUserDescription1 + static_cast<int>(position) - 1));
        in.label->setToolTip(hint);
        in.label->setEnabled(false);

        if (group == inputs::kComboGroup) {
            in.combo = new QComboBox(in.frame);
            in.combo->setObjectName("inputCombo" + name);
            PlaceIn(in.combo, frame, kCombo);
            in.combo->setToolTip(hint);
            in.combo->setEnabled(false);
            // activated reports the user's choice only. With currentIndexChanged, refilling the
            // list in ShowInput would come back as a selection.
            connect(in.combo, &QComboBox::activated, this, [this, group, position](int index) {
                if (pane_ != nullptr) {
                    pane_->ComboSelected(group, position, index);
                }
            });
            // An input of the combo group has neither field nor arrows; code that handles all
            // groups must allow for those pointers being null.
            continue;
        }
        in.field = new FilteredEdit(
            static_cast<int>(inputs::kInputWindowIds[group - 1][position - 1].field), in.frame);
        in.field->setObjectName("inputField" + name);
        PlaceIn(in.field, frame, kField);
        in.field->setText("0");
        in.field->setToolTip(hint);
        in.field->setEnabled(false);
        // Leaving a field is seen in eventFilter, which commits its text.
        in.field->installEventFilter(this);
        ShowFrameColour(in.field, false);
        connect(in.field, &FilteredEdit::KeyReported, this,
                [this, group, position](int, int key) { OnKeyReported(group, position, key); });
        in.spin = new SpinArrows(in.frame);
        in.spin->setObjectName("inputSpin" + name);
        PlaceIn(in.spin, frame, kSpin);
        in.spin->setEnabled(false);
        connect(in.spin, &SpinArrows::Stepped, this,
                [this, group, position](int delta) { OnStepped(group, position, delta); });
    }
}

// With a null pane the widget is detached: ShowAll then changes nothing, because Show returns
// early, and the last shown state stays visible. The link is kept apart from the pane so that the
// destructor can cut it.
void InputPaneWidget::SetPane(inputs::InputPane* pane, Services services) {
    pane_ = pane;
    link_ = pane != nullptr ? pane->ObserverLink() : nullptr;
    services_ = std::move(services);
    ShowAll();
}

// Gives a label elsewhere the font, size, wrapping and alignment of the labels made in BuildGroup,
// so a description breaks into lines there as it does in the pane. Keep the two in step.
void InputPaneWidget::StyleAsInputLabel(QLabel& label) {
    QFont small = label.font();
    small.setPointSize(kFontPoints);
    label.setFont(small);
    label.setFixedSize(ToPixels(kLabel).size());
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void InputPaneWidget::ShowAll() {
    for (std::uint32_t group = 1; group <= inputs::kGroupCount; ++group) {
        // Position 0 stands for the group itself; its only shown part here is the name.
        Show({group, 0, inputs::shown::kGroupName});
        for (std::uint32_t position = 1; position <= inputs::kInputsPerGroup; ++position) {
            // All bits set: every part of the input is shown again.
            Show({group, position, ~0u});
        }
    }
}

// The range test comes before any indexing, since group 0 would wrap around in the unsigned group
// - 1. Position 0 is valid and means the group box.
void InputPaneWidget::Show(const inputs::InputChange& change) {
    if (pane_ == nullptr || change.group < 1 || change.group > inputs::kGroupCount ||
        change.position > inputs::kInputsPerGroup) {
        return;
    }
    if (change.position == 0) {
        if ((change.fields & inputs::shown::kGroupName) != 0) {
            groups_[change.group - 1].box->setTitle(Q(pane_->GroupName(change.group)));
        }
        return;
    }
    ShowInput(change.group, change.position, change.fields);
}

// Takes one view of the input and applies the parts named by the bits in fields. Callers must have
// checked pane_ and the ranges, as Show does.
void InputPaneWidget::ShowInput(std::uint32_t group, std::uint32_t position, std::uint32_t fields) {
    namespace shown = inputs::shown;
    const inputs::InputView view = pane_->View(group, position);
    const Input& in = At(group, position);
    if ((fields & shown::kCaption) != 0) {
        in.check->setText(Q(view.caption));
        in.check->setChecked(view.checked);
        in.check->setToolTip(ToolTipOr(view.captionToolTip));
    }
    if ((fields & shown::kEnabled) != 0) {
        in.label->setEnabled(view.fieldEnabled);
        // Covers both kinds of input: field and arrows, or the combo box. The ones an input lacks
        // are null and skipped.
        for (QWidget* w : {static_cast<QWidget*>(in.field), static_cast<QWidget*>(in.spin),
                           static_cast<QWidget*>(in.combo)}) {
            if (w != nullptr) {
                w->setEnabled(view.fieldEnabled);
            }
        }
    }
    // An input neither configured nor keeping its caption leaves its label and value as they are.
    if ((fields & shown::kLabel) != 0 && view.shownInFull) {
        in.label->setText(Q(view.config.label));
    }
    if (in.combo != nullptr) {
        // Either bit rebuilds the whole list, because items and selection are shown together.
        if ((fields & (shown::kSpin | shown::kValue)) != 0 && view.shownInFull) {
            in.combo->clear();
            for (const inputs::SequenceItem& item : view.comboItems) {
                in.combo->addItem(Q(item.text), QVariant::fromValue<qlonglong>(item.data));
            }
            // Must follow the filling: clear drops the selection, and adding the first item to an
            // empty combo box selects it. An index of -1 leaves nothing selected.
            in.combo->setCurrentIndex(view.comboSelection);
        }
        in.combo->setToolTip(StepToolTip(view));
        return;
    }
    FilteredEdit* field = in.field;
    if ((fields & shown::kValue) != 0) {
        // Filter and read-only state are set even for an input not shown in full; only its text is
        // held back.
        field->SetFilterMode(FilterModeOf(view.filterFormat));
        field->setReadOnly(view.readOnly);
        // The same text again leaves the caret and the undo history alone.
        if (view.shownInFull) {
            ShowText(*field, view.fieldText);
        }
    }
    // Whether the input counts as configured is no bit of its own: the tip follows every change.
    field->setToolTip(StepToolTip(view));
    if ((fields & shown::kError) != 0) {
        ShowFrameColour(field, view.error);
    }
}

void InputPaneWidget::ShowFrameColour(FilteredEdit* field, bool error) {
    const QColor colour(error ? kErrorFrame : kNormalFrame);
    // Replaces the field's whole style sheet, so any other style for the field belongs in this
    // string. The colours come out as #ff0000 for an error and #b4b4b4 (180 = 0xb4) otherwise.
    field->setStyleSheet(QString("QLineEdit { border: 1px solid %1; }").arg(colour.name()));
}

// May be called on any thread until the destructor has cut the link. The queued call carries its
// own copy of the change, as the reference need not outlive this call, and reads the pane's view
// only when it runs, so it shows the state of that moment.
void InputPaneWidget::InputChanged(const inputs::InputChange& change) {
    if (OnGuiThread(this)) {
        Show(change);
        return;
    }
    // A worker changed an input: show it on the GUI thread, never waiting for it.
    QPointer<InputPaneWidget> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, change] {
            if (self != nullptr) {
                self->Show(change);
            }
        },
        Qt::QueuedConnection);
}

void InputPaneWidget::Repaint() {
    update();
}

void InputPaneWidget::OpenPropertySheet(std::uint32_t group, std::uint32_t position) {
    // Emitted at once, before the sheet exists and even if RunSheet then declines to open it.
    emit SheetRequested(group, position);
    // Not from inside the widget's own mouse handler: the sheet runs modally.
    QTimer::singleShot(0, this, [this, group, position] { RunSheet(group, position); });
}

// Edits copies only: the page models hold the group's and the inputs' settings, and nothing
// reaches the pane before ApplySheet at the end. The models are declared before the sheet so that
// they outlive the pages that refer to them.
void InputPaneWidget::RunSheet(std::uint32_t group, std::uint32_t position) {
    if (pane_ == nullptr || sheetOpen_ || services_.messages == nullptr) {
        // The modal sheet runs an event loop in which another request can arrive; sheetOpen_ drops
        // it. Without a message service no sheet opens, since the models need one.
        return;
    }
    sheetOpen_ = true;
    const target::MemoryLimits limits =
        services_.memoryLimits ? services_.memoryLimits() : target::MemoryLimits{};
    inputs::GroupPageModel general(pane_->GroupCopy(group), *services_.messages);
    // Held by pointer because each page keeps a reference to its model, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<inputs::InputPageModel>> models;
    PropertySheet sheet(Text(inputs::kTextDynamicDataInput), support::kHelpInputProperties,
                        services_.help, this);
    auto* generalPage = new GroupPropertyPage(general, &sheet);
    sheet.AddPage(generalPage, Q(inputs::GroupPageModel::PageTitle()),
                  [generalPage] { return generalPage->Apply(); });
    // Page 0 is "General"; it stays in front when position is 0 or matches no input.
    int shown = 0;
    for (inputs::UserInputConfig copy : pane_->SheetCopies(group)) {
        copy.memory = limits;
        // The last two decimal digits of the id are the position: an id ending in 03 is the third
        // input.
        const std::uint32_t at = copy.inputId % 100;
        const std::string caption =
            support::LoadText(inputs::kTextInput1 + static_cast<int>(at) - 1);
        models.push_back(std::make_unique<inputs::InputPageModel>(
            std::move(copy), caption, services_.symbols, *services_.messages));
        auto* page = new InputPropertyPage(*models.back(), &sheet);
        sheet.AddPage(page, Q(caption), [page] { return page->Apply(); });
        // Lets ForwardToPages reach the page while the sheet runs.
        openPages_.emplace_back(page);
        if (at == position) {
            // The page index equals the number of models so far, as "General" comes before them:
            // the first input's page is 1.
            shown = static_cast<int>(models.size());
        }
    }
    sheet.ShowPage(shown);
    emit SheetOpened(&sheet);
    sheet.exec();
    // Cleared while the pages still exist, so that messages sent while the results are applied no
    // longer go to a closed sheet.
    openPages_.clear();
    sheetOpen_ = false;
    // The "General" page is the first one taken.
    const std::size_t taken = sheet.PagesTaken(models.size() + 1);
    // Not even the "General" page was taken, so the pane keeps its settings.
    if (taken == 0) {
        return;
    }
    std::vector<inputs::UserInputConfig> copies;
    // Page i belongs to models[i - 1]. With taken at 3, that is "General" and the first two
    // inputs; later pages are left out.
    for (std::size_t i = 1; i < taken; ++i) {
        copies.push_back(models[i - 1]->Config());
    }
    pane_->ApplySheet(general.Group(), copies);
}

void InputPaneWidget::ForwardToPages(std::uint32_t message) {
    // Copied: a page may close the sheet from inside its handler.
    const std::vector<QPointer<InputPropertyPage>> pages = openPages_;
    for (const QPointer<InputPropertyPage>& page : pages) {
        // A page destroyed by an earlier page's handler has turned its pointer null.
        if (page != nullptr) {
            page->OnPaneMessage(message);
        }
    }
}

void InputPaneWidget::ShowResetMenu() {
    QMenu menu(this);
    // The chosen item as its own signal reports it, also when it is triggered while the menu runs.
    std::optional<inputs::ResetWhich> chosen;
    const std::array<std::pair<int, inputs::ResetWhich>, 3> items{{
        {controls::kTextResetAllControls, inputs::ResetWhich::All},
        {controls::kTextResetEnabledControls, inputs::ResetWhich::EnabledOnly},
        {controls::kTextResetDisabledControls, inputs::ResetWhich::DisabledOnly},
    }};
    for (const auto& [textId, which] : items) {
        connect(menu.addAction(Text(textId)), &QAction::triggered, &menu,
                [&chosen, which] { chosen = which; });
    }
    emit ResetMenuOpened(&menu);
    menu.exec(QCursor::pos());
    // Tested after the menu closed, because its event loop may have let the pane be detached. A
    // dismissed menu leaves chosen empty and resets nothing.
    if (pane_ != nullptr && chosen.has_value()) {
        pane_->Reset(*chosen);
    }
}

// Decides what becomes of the focus after a commit or a spin step. kRestore and kKeep are treated
// alike: both bring the user back to the field. The text is not touched here; the pane's changes
// arrive through Show.
void InputPaneWidget::FinishCommit(FilteredEdit* field, inputs::EditCommit commit) {
    switch (commit) {
        case inputs::EditCommit::kAccepted:
            field->setModified(false);
            return;
        case inputs::EditCommit::kIgnored:
            return;
        case inputs::EditCommit::kRestore:
        case inputs::EditCommit::kKeep:
            break;
    }
    // Later: Tab moves the focus on once its report returned, and a focus change made inside
    // a focus-out handler would be undone by the one under way.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

// Whichever key the field reports commits its text. The true tells the pane that a key caused the
// commit; eventFilter passes false.
void InputPaneWidget::OnKeyReported(std::uint32_t group, std::uint32_t position, int) {
    if (pane_ == nullptr) {
        return;
    }
    FilteredEdit* field = At(group, position).field;
    // The pane may show a message during the call, which takes the focus from the field. Without
    // the flag eventFilter would commit the same text again from inside this commit.
    committing_ = true;
    const inputs::EditCommit commit =
        pane_->CommitEdit(group, position, field->text().toStdString(), true);
    committing_ = false;
    FinishCommit(field, commit);
}

void InputPaneWidget::OnStepped(std::uint32_t group, std::uint32_t position, int delta) {
    if (pane_ == nullptr) {
        return;
    }
    FilteredEdit* field = At(group, position).field;
    committing_ = true;
    // The step gets the text as it stands in the field, so typing not yet committed is passed
    // along with it.
    const inputs::EditCommit commit =
        pane_->SpinStep(group, position, field->text().toStdString(), delta);
    committing_ = false;
    FinishCommit(field, commit);
}

// Takes a point in this widget's coordinates. Inside a group but outside its frames the position
// is 0; outside all groups a default Place is returned.
InputPaneWidget::Place InputPaneWidget::PlaceAt(QPoint point) const {
    for (std::uint32_t group = 1; group <= inputs::kGroupCount; ++group) {
        const Group& g = groups_[group - 1];
        if (!g.box->geometry().contains(point)) {
            continue;
        }
        for (std::uint32_t position = 1; position <= inputs::kInputsPerGroup; ++position) {
            const QFrame* frame = g.inputs[position - 1].frame;
            // The frame's own geometry is relative to its group box, so its corner is mapped to
            // this widget before the comparison.
            if (QRect(frame->mapTo(this, QPoint(0, 0)), frame->size()).contains(point)) {
                return {group, position};
            }
        }
        return {group, 0};
    }
    return {};
}

void InputPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the event from going on to the parent widget, also when no pane is set.
    event->accept();
    if (pane_ != nullptr) {
        const Place place = PlaceAt(event->pos());
        pane_->RightClick(place.group, place.position);
    }
}

bool InputPaneWidget::eventFilter(QObject* watched, QEvent* event) {
    // The fields' own context menus and the message a commit shows take the focus for a while;
    // neither is the user leaving the field.
    if (event->type() == QEvent::FocusOut && pane_ != nullptr && !committing_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Stops before the combo group, which has no edit fields to compare with.
        for (std::uint32_t group = 1; group < inputs::kComboGroup; ++group) {
            for (std::uint32_t position = 1; position <= inputs::kInputsPerGroup; ++position) {
                FilteredEdit* field = At(group, position).field;
                if (watched == field) {
                    committing_ = true;
                    const inputs::EditCommit commit =
                        pane_->CommitEdit(group, position, field->text().toStdString(), false);
                    committing_ = false;
                    FinishCommit(field, commit);
                }
            }
        }
    }
    // The event is passed on after a commit too: the field must still handle its own loss of
    // focus, such as hiding the caret.
    return QWidget::eventFilter(watched, event);
}

// Does not check its arguments: both count from 1, so (1, 1) is the first element, and 0 would
// index outside the arrays.
const InputPaneWidget::Input& InputPaneWidget::At(std::uint32_t group,
                                                  std::uint32_t position) const {
    return groups_[group - 1].inputs[position - 1];
}

QGroupBox* InputPaneWidget::GroupBox(std::uint32_t group) const {
    return groups_[group - 1].box;
}
QFrame* InputPaneWidget::Frame(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).frame;
}
QCheckBox* InputPaneWidget::Check(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).check;
}
QLabel* InputPaneWidget::Label(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).label;
}
// Null in the combo group, as are its arrows; Combo is the counterpart, set in that group alone.
FilteredEdit* InputPaneWidget::Field(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).field;
}
SpinArrows* InputPaneWidget::Spin(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).spin;
}
QComboBox* InputPaneWidget::Combo(std::uint32_t group, std::uint32_t position) const {
    return At(group, position).combo;
}

}  // namespace vimo::ui
