/*
 * Shows a control pane's slider and boolean columns as Qt widgets and hands the user's clicks,
 * trackbar events and menu choices to the pane. Nothing is shown or forwarded until SetPane
 * supplies a pane. In the other direction, ColumnChanged leads to ShowColumn, which reads the
 * column from the pane and refills its widgets, on the GUI thread even when the notice came from a
 * worker. Property sheets start from the event loop, one at a time, and edit copies of the
 * settings that reach the pane after the sheet has closed.
 */
#include "vimo/ui/control_pane_widget.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "vimo/controls/boolean_property_page_model.h"
#include "vimo/controls/control_texts.h"
#include "vimo/ui/boolean_property_page.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kSheetCaption = 64080;  // "Dynamic Data Control"
constexpr int kResetAll = 64070;
constexpr int kResetEnabled = 64071;
constexpr int kResetDisabled = 64072;
}  // namespace text

// Edits take the column's width instead of asking for their own.
void Narrow(QWidget* widget) {
    // The Ignored policy drops the size hint, so the text in an edit cannot widen its column; the
    // minimum of 48 pixels keeps it from collapsing.
    widget->setMinimumWidth(48);
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QLineEdit* ValueEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    Narrow(edit);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(FilteredEdit::ValueFont());
    // Without focus the display-only edit stays out of the Tab order, and a click on it takes no
    // focus from another widget.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLineEdit* VariableEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    Narrow(edit);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setToolTip(Text(controls::kTextVariableOrAddress));
    return edit;
}

// A QObject belongs to the thread it lives in; for a widget that is the GUI thread.
bool OnGuiThread(const QObject* object) {
    return QThread::currentThread() == object->thread();
}

}  // namespace

// The events of one trackbar go to the pane with the slider's number.
class PaneSliderEvents : public SliderEvents {
  public:
    // Refers to the widget's own pane pointer instead of copying it: the columns are built before
    // SetPane runs, and a later change of pane is seen here at once. The pointer referred to must
    // outlive this object.
    PaneSliderEvents(controls::ControlPane*& pane, std::uint32_t number)
        : pane_(pane), number_(number) {}
    void MouseMove(bool inside, bool down) override {
        if (pane_ != nullptr) {
            pane_->SliderMouseMove(number_, inside, down);
        }
    }
    void Moved(std::int32_t position) override {
        if (pane_ != nullptr) {
            pane_->SliderMoved(number_, position);
        }
    }
    void LeftButtonUp(bool inside) override {
        if (pane_ != nullptr) {
            pane_->SliderLeftButtonUp(number_, inside);
        }
    }
    void KeyUp(controls::SliderKey key) override {
        if (pane_ != nullptr) {
            pane_->SliderKeyUp(number_, key);
        }
    }
    void RightButtonUp() override {
        if (pane_ != nullptr) {
            pane_->SliderRightButtonUp(number_);
        }
    }

  private:
    controls::ControlPane*& pane_;
    std::uint32_t number_;
};

// The widgets belong to their Qt parents; only the events object is owned by the column.
struct ControlPaneWidget::SliderColumn {
    QGroupBox* box;
    QCheckBox* check;
    QLineEdit* value;
    SliderWidget* trackbar;
    QLineEdit* variable;
    std::unique_ptr<PaneSliderEvents> events;
};

// Needs no events object: the check box and the button report through Qt signals connected in the
// constructor.
struct ControlPaneWidget::BooleanColumn {
    QGroupBox* box;
    QCheckBox* check;
    QLineEdit* value;
    QPushButton* button;
    QLineEdit* variable;
};

ControlPaneWidget::ControlPaneWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* sliderRow = new QWidget(this);
    auto* sliderLayout = new QHBoxLayout(sliderRow);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    auto* booleanRow = new QWidget(this);
    auto* booleanLayout = new QHBoxLayout(booleanRow);
    booleanLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 3 and 1 give the sliders about three quarters of the height and the
    // booleans the rest.
    layout->addWidget(sliderRow, 3);
    layout->addWidget(booleanRow, 1);

    for (std::uint32_t i = 0; i < controls::kColumnCount; ++i) {
        // The pane counts columns from 1, the arrays from 0: i = 0 fills sliders_[0] and
        // booleans_[0], both known to the pane as number 1.
        const std::uint32_t number = i + 1;
        auto column = std::make_unique<SliderColumn>();
        column->box = new QGroupBox(sliderRow);
        auto* v = new QVBoxLayout(column->box);
        v->setContentsMargins(4, 4, 4, 4);
        column->check = new QCheckBox(column->box);
        column->value = ValueEdit(column->box);
        column->trackbar = new SliderWidget(column->box);
        column->trackbar->setMinimumHeight(160);
        column->variable = VariableEdit(column->box);
        column->events = std::make_unique<PaneSliderEvents>(pane_, number);
        // The trackbar gets a plain pointer, so the column has to keep the events object alive.
        column->trackbar->SetEvents(column->events.get());
        v->addWidget(column->check);
        v->addWidget(column->value);
        v->addWidget(column->trackbar, 1, Qt::AlignHCenter);
        v->addWidget(column->variable);
        sliderLayout->addWidget(column->box);
        // Connected to clicked, not toggled: setChecked in ShowColumn emits toggled but never
        // clicked, so showing the pane's state is not reported back to it as a user action.
        connect(column->check, &QCheckBox::clicked, this, [this, number](bool checked) {
            if (pane_ != nullptr) {
                pane_->EnableCheckClicked(controls::ColumnKind::Slider, number, checked);
            }
        });
        sliders_[i] = std::move(column);

        auto boolean = std::make_unique<BooleanColumn>();
        boolean->box = new QGroupBox(booleanRow);
        auto* b = new QVBoxLayout(boolean->box);
        b->setContentsMargins(4, 4, 4, 4);
        boolean->check = new QCheckBox(boolean->box);
        boolean->value = ValueEdit(boolean->box);
        boolean->button = new QPushButton(boolean->box);
        boolean->button->setCheckable(true);
        Narrow(boolean->button);
        // Lets eventFilter take the button's context menu request before the button itself sees
        // it.
        boolean->button->installEventFilter(this);
        boolean->variable = VariableEdit(boolean->box);
        b->addWidget(boolean->check);
        b->addWidget(boolean->value);
        b->addWidget(boolean->button);
        b->addWidget(boolean->variable);
        booleanLayout->addWidget(boolean->box);
        connect(boolean->check, &QCheckBox::clicked, this, [this, number](bool checked) {
            if (pane_ != nullptr) {
                pane_->EnableCheckClicked(controls::ColumnKind::Boolean, number, checked);
            }
        });
        // The button is checkable, so pressed is its state after the click.
        connect(boolean->button, &QPushButton::clicked, this, [this, number](bool pressed) {
            if (pane_ != nullptr) {
                pane_->BooleanClicked(number, pressed);
            }
        });
        booleans_[i] = std::move(boolean);
    }
}

ControlPaneWidget::~ControlPaneWidget() {
    // Before any member goes: a worker's ColumnChanged running now is waited for, none follows.
    if (link_ != nullptr) {
        link_->Cut();
    }
}

// The link is kept for the destructor to cut. With a null pane ShowColumn returns early, so the
// widgets keep what they showed last.
void ControlPaneWidget::SetPane(controls::ControlPane* pane, Services services) {
    pane_ = pane;
    link_ = pane != nullptr ? pane->ObserverLink() : nullptr;
    services_ = std::move(services);
    ShowAll();
}

void ControlPaneWidget::ShowAll() {
    for (std::uint32_t number = 1; number <= controls::kColumnCount; ++number) {
        ShowColumn(controls::ColumnKind::Slider, number);
        ShowColumn(controls::ColumnKind::Boolean, number);
    }
}

void ControlPaneWidget::ShowColumn(controls::ColumnKind kind, std::uint32_t number) {
    // Numbers outside 1 to kColumnCount are ignored, which keeps the index number - 1 inside the
    // arrays.
    if (pane_ == nullptr || number < 1 || number > controls::kColumnCount) {
        return;
    }
    if (kind == controls::ColumnKind::Slider) {
        const controls::Slider view = pane_->SliderView(number);
        SliderColumn& c = *sliders_[number - 1];
        const bool enabled = view.settings.enabled != 0;
        c.check->setText(Q(view.caption));
        // The check box is the one widget never disabled with its column; otherwise a disabled
        // column could not be switched on again.
        c.check->setChecked(enabled);
        // A slider bound to no variable has no value to show; its stored position stays.
        c.value->setText(view.settings.configured != 0 ? Q(view.valueText) : QString());
        c.value->setToolTip(Q(view.valueToolTip));
        c.value->setEnabled(enabled);
        c.variable->setText(Q(view.variableText));
        c.variable->setEnabled(enabled);
        c.trackbar->Show(view.trackbar);
        c.trackbar->setToolTip(Q(view.trackbarToolTip));
        c.trackbar->setEnabled(enabled);
        return;
    }
    const controls::BooleanControl view = pane_->BooleanView(number);
    BooleanColumn& c = *booleans_[number - 1];
    const bool enabled = view.settings.enabled != 0;
    c.check->setText(Q(view.caption));
    c.check->setChecked(enabled);
    c.value->setText(Q(view.valueText));
    c.value->setToolTip(Q(view.valueToolTip));
    c.value->setEnabled(enabled);
    c.button->setText(Q(view.buttonText));
    c.button->setChecked(view.pressed);
    c.button->setToolTip(Q(view.buttonToolTip));
    c.button->setEnabled(enabled);
    c.variable->setText(Q(view.variableText));
    c.variable->setEnabled(enabled);
}

void ControlPaneWidget::ColumnChanged(const controls::ColumnChange& change) {
    // On the GUI thread the column is up to date when this returns; no event loop is needed.
    if (OnGuiThread(this)) {
        ShowColumn(change.kind, change.number);
        return;
    }
    // A worker applied values: show them on the GUI thread, never waiting for it.
    QPointer<ControlPaneWidget> self(this);
    // The lambda holds its own copy of the change, as the caller's reference may be gone when it
    // runs. The column is read at that later moment, so several queued notices for one column each
    // show its latest state.
    QMetaObject::invokeMethod(
        this,
        [self, change] {
            if (self != nullptr) {
                self->ShowColumn(change.kind, change.number);
            }
        },
        Qt::QueuedConnection);
}

void ControlPaneWidget::Repaint() {
    for (const auto& c : sliders_) {
        // update() only schedules a paint, so repeated calls before the event loop runs are
        // merged.
        c->trackbar->update();
    }
    update();
}

// Returns before the sheet appears. Having this as its context, the timer does nothing once the
// widget is destroyed, and RunSheet checks the pane again when it fires.
void ControlPaneWidget::OpenPropertySheet(controls::ColumnKind kind, std::uint32_t number) {
    // Not from inside the widget's own mouse or key handler: the sheet runs modally.
    QTimer::singleShot(0, this, [this, kind, number] { RunSheet(kind, number); });
}

// The list is filled only while RunPages has a sheet running; at other times the message goes
// nowhere. Entries are null for a page that has been destroyed or a tab that is no
// ControlPropertyPage.
void ControlPaneWidget::ForwardToPages(std::uint32_t message) {
    // Copied: a page may close the sheet from inside its handler.
    const std::vector<QPointer<ControlPropertyPage>> pages = openPages_;
    for (const QPointer<ControlPropertyPage>& page : pages) {
        if (page != nullptr) {
            page->OnPaneMessage(message);
        }
    }
}

void ControlPaneWidget::ShowResetMenu() {
    QMenu menu(this);
    QAction* all = menu.addAction(Text(text::kResetAll));
    QAction* enabled = menu.addAction(Text(text::kResetEnabled));
    QAction* disabled = menu.addAction(Text(text::kResetDisabled));
    emit ResetMenuOpened(&menu);
    // exec runs its own event loop and returns null when the menu is dismissed. The pane is tested
    // after it, since it may have changed meanwhile.
    QAction* chosen = menu.exec(QCursor::pos());
    if (pane_ == nullptr || chosen == nullptr) {
        return;
    }
    if (chosen == all) {
        pane_->ResetControls(controls::ResetWhich::All);
    } else if (chosen == enabled) {
        pane_->ResetControls(controls::ResetWhich::EnabledOnly);
    } else if (chosen == disabled) {
        pane_->ResetControls(controls::ResetWhich::DisabledOnly);
    }
}

void ControlPaneWidget::RunSheet(controls::ColumnKind kind, std::uint32_t number) {
    // Timers still fire while a modal sheet runs, so a second request can arrive here; it is
    // dropped, not queued. The message service is required because RunPages dereferences it for
    // each model.
    if (pane_ == nullptr || sheetOpen_ || services_.messages == nullptr) {
        return;
    }
    sheetOpen_ = true;
    if (kind == controls::ColumnKind::Slider) {
        RunPages<SliderPropertyPage, controls::SliderPropertyPageModel>(
            number, support::kHelpSliderProperties, &controls::ControlPane::SliderSheetCopies,
            &controls::ControlPane::SliderView, &controls::ControlPane::ApplySliderSheet);
    } else {
        RunPages<BooleanPropertyPage, controls::BooleanPropertyPageModel>(
            number, support::kHelpBooleanProperties, &controls::ControlPane::BooleanSheetCopies,
            &controls::ControlPane::BooleanView, &controls::ControlPane::ApplyBooleanSheet);
    }
    sheetOpen_ = false;
}

// Runs one sheet for either kind of column: the member pointers say how to get the settings
// copies, read a caption and apply the result. Each copy gets its own model and page, in the order
// the pane lists them.
template <class Page, class Model, class Settings, class View>
void ControlPaneWidget::RunPages(
    std::uint32_t number, int helpTopic,
    std::vector<Settings> (controls::ControlPane::*copiesOf)() const,
    View (controls::ControlPane::*viewOf)(std::uint32_t) const,
    void (controls::ControlPane::*apply)(const std::vector<Settings>&)) {
    const target::MemoryLimits limits =
        services_.memoryLimits ? services_.memoryLimits() : target::MemoryLimits{};
    // Declared before the sheet so that the sheet and its pages are destroyed first, while the
    // models they refer to still exist. The unique_ptr keeps each model at a fixed address as the
    // vector grows.
    std::vector<std::unique_ptr<Model>> models;
    PropertySheet sheet(Text(text::kSheetCaption), helpTopic, services_.help, this);
    int shown = 0;
    for (Settings copy : (pane_->*copiesOf)()) {
        copy.memory = limits;
        const std::string caption = (pane_->*viewOf)(copy.number).caption;
        // Compared before the copy is moved into its model.
        const bool clicked = copy.number == number;
        models.push_back(std::make_unique<Model>(std::move(copy), caption, services_.symbols,
                                                 *services_.messages));
        auto* page = new Page(*models.back(), &sheet);
        sheet.AddPage(page, Q(caption), [page] { return page->Apply(); });
        if (clicked) {
            // The page's index is its place in the list, not its column number: with copies
            // numbered 2, 3 and 5 and a click on 5, shown becomes 2. Without a match the first
            // page is shown.
            shown = static_cast<int>(models.size()) - 1;
        }
    }
    if (models.empty()) {
        return;
    }
    sheet.ShowPage(shown);
    for (int i = 0; i < sheet.Tabs()->count(); ++i) {
        openPages_.emplace_back(qobject_cast<ControlPropertyPage*>(sheet.Tabs()->widget(i)));
    }
    emit SheetOpened(&sheet);
    sheet.exec();
    // Cleared as soon as the sheet closes, so ForwardToPages stops sending to its pages.
    openPages_.clear();
    const std::size_t taken = sheet.PagesTaken(models.size());
    if (taken == 0) {
        return;
    }
    std::vector<Settings> copies;
    // The leading pages count, in tab order: with four pages and taken = 2, models 0 and 1 go to
    // the pane in a single call and the other edits are dropped.
    for (std::size_t i = 0; i < taken; ++i) {
        copies.push_back(models[i]->Settings());
    }
    (pane_->*apply)(copies);
}

// Returns the column number from 1, or 0 when the position lies in no boolean box, for example
// over a slider.
std::uint32_t ControlPaneWidget::BooleanColumnAt(QPoint position) const {
    for (std::uint32_t i = 0; i < controls::kColumnCount; ++i) {
        const QGroupBox* box = booleans_[i]->box;
        // The box's own position is relative to its row, so it is mapped to this widget, whose
        // coordinates the position uses.
        if (QRect(box->mapTo(this, QPoint(0, 0)), box->size()).contains(position)) {
            return i + 1;
        }
    }
    return 0;
}

void ControlPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (pane_ != nullptr) {
        pane_->PaneRightClick(BooleanColumnAt(event->pos()));
    }
}

bool ControlPaneWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        for (const auto& c : booleans_) {
            if (watched == c->button) {
                if (pane_ != nullptr) {
                    // The distance from the first element gives the index: 2 for the third column,
                    // which selects kBooleanIds[2].
                    const int index = static_cast<int>(&c - &booleans_[0]);
                    pane_->OnControlNotification(controls::kBooleanConfigure,
                                                 controls::kBooleanIds[index].control);
                }
                // The event ends here even without a pane, so neither the button nor
                // contextMenuEvent handles it as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// For this and the accessors below, n runs from 1 to kColumnCount and is not checked.
QCheckBox* ControlPaneWidget::SliderCheck(std::uint32_t n) const {
    return sliders_[n - 1]->check;
}
QLineEdit* ControlPaneWidget::SliderValue(std::uint32_t n) const {
    return sliders_[n - 1]->value;
}
SliderWidget* ControlPaneWidget::Trackbar(std::uint32_t n) const {
    return sliders_[n - 1]->trackbar;
}
QLineEdit* ControlPaneWidget::SliderVariable(std::uint32_t n) const {
    return sliders_[n - 1]->variable;
}
QCheckBox* ControlPaneWidget::BooleanCheck(std::uint32_t n) const {
    return booleans_[n - 1]->check;
}
QLineEdit* ControlPaneWidget::BooleanValue(std::uint32_t n) const {
    return booleans_[n - 1]->value;
}
QPushButton* ControlPaneWidget::Button(std::uint32_t n) const {
    return booleans_[n - 1]->button;
}
QLineEdit* ControlPaneWidget::BooleanVariable(std::uint32_t n) const {
    return booleans_[n - 1]->variable;
}

}  // namespace vimo::ui
