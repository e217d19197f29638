/*
 * Builds the tool's window and keeps it in step with a tool object it does not own. User input
 * goes to the tool through Press, the tab, splitter and scroll signals and the remote menu; the
 * tool's state comes back through a change callback into ShowState, which writes it to the
 * widgets. While that happens showing_ is set, so the signals those writes cause are not sent back
 * as user input. Each of the three panes sits in a tab or in a tiled container, and the two layout
 * methods move it across. Before Attach and after Detach, tool_ is null and the handlers do
 * nothing.
 */
#include "vimo/ui/tool_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "vimo/support/message_service.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/toolbar_icons.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kRun = 1027;
constexpr int kHalt = 1028;
constexpr int kSave = 1029;
constexpr int kLoad = 1030;
constexpr int kRefresh = 1031;
constexpr int kHelp = 1032;
constexpr int kExit = 1033;
constexpr int kToTiled = 1046;
constexpr int kToTabbed = 1047;
constexpr int kRemoteTransmit = 1096;
constexpr int kRemoteReceive = 1097;
constexpr int kRealtimeWrite = 1119;
constexpr int kRealtimeRead = 1120;
constexpr int kAutomation = 1155;
constexpr int kUndefinedTab = 69050;
constexpr int kConfigFile = 69051;
constexpr int kPopupMenu = 69052;
constexpr int kReconnect = 69053;
constexpr int kRemoteCommunication = 69054;
}  // namespace text

// One toolbar button: id is both the command given to Press and the key in buttons_, and tooltip
// is a message number for Text. For the run and view buttons, tooltip and icon are only starting
// values that ShowState replaces.
struct ButtonEntry {
    int id;
    int tooltip;
    ToolbarIcon icon;
    bool checkable;
};

// The toolbar in its order from the left.
constexpr ButtonEntry kButtons[] = {
    {core::kButtonRunHalt, text::kRun, ToolbarIcon::kRun, false},
    {core::kButtonSaveProfile, text::kSave, ToolbarIcon::kSave, false},
    {core::kButtonLoadProfile, text::kLoad, ToolbarIcon::kLoad, false},
    {core::kButtonViewToggle, text::kToTiled, ToolbarIcon::kTiled, true},
    {core::kButtonRefresh, text::kRefresh, ToolbarIcon::kRefresh, false},
    {core::kButtonRemoteTransmit, text::kRemoteTransmit, ToolbarIcon::kRemoteTransmit, true},
    {core::kButtonRemoteReceive, text::kRemoteReceive, ToolbarIcon::kRemoteReceive, true},
    {core::kButtonRealtimeWrite, text::kRealtimeWrite, ToolbarIcon::kRealtimeWrite, true},
    {core::kButtonRealtimeRead, text::kRealtimeRead, ToolbarIcon::kRealtimeRead, true},
    {core::kButtonAutomation, text::kAutomation, ToolbarIcon::kAutomation, true},
    {core::kButtonExit, text::kExit, ToolbarIcon::kExit, false},
    {core::kButtonHelp, text::kHelp, ToolbarIcon::kHelp, false},
};

// The caption bar of a tiled pane, filled with a gradient.
class CaptionBar : public QWidget {
  public:
    CaptionBar(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
        // The eight extra pixels leave about four above and four below the vertically centred
        // caption.
        setFixedHeight(fontMetrics().height() + 8);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0x2F, 0x4F, 0x7F));
        g.setColorAt(1, QColor(0xA8, 0xBE, 0xDA));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
    }

  private:
    QString caption_;
};

bool IsRemoteButton(int id) {
    return id == core::kButtonRemoteTransmit || id == core::kButtonRemoteReceive;
}

QScrollArea* NewArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    // The pane grows with the area; scroll bars appear only when the pane cannot shrink far enough
    // to fit.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

}  // namespace

QString TabCaption(int index) {
    static constexpr int kTabs[] = {2105, 2196, 2114};
    // Out-of-range indexes get the undefined-tab text: 2 gives message 2114, 3 gives 69050.
    return Text(index >= 0 && index < 3 ? kTabs[index] : text::kUndefinedTab);
}

PaneContainer::PaneContainer(const QString& caption, QWidget* parent)
    : QWidget(parent), area_(NewArea(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CaptionBar(caption, this));
    // The stretch factor gives the scroll area all the height that the fixed caption bar leaves.
    layout->addWidget(area_, 1);
}

ToolWindow::ToolWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(Text(support::kCaptionToolName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    stack_ = new QStackedWidget(this);
    tabs_ = new QTabWidget(stack_);
    for (int i = 0; i < 3; ++i) {
        tabs_->addTab(NewArea(tabs_), TabCaption(i));
    }
    // The tabbed view is page 0 of the stack and the tiled view, added below, is page 1.
    // LayOutTabbed and LayOutTiled select them by these numbers, so the order must stay.
    stack_->addWidget(tabs_);
    outer_ = new QSplitter(Qt::Vertical, stack_);
    inner_ = new QSplitter(Qt::Horizontal, outer_);
    for (int i = 0; i < 3; ++i) {
        // No parent is given here; adding the container to a splitter below passes its ownership
        // to that splitter.
        containers_[static_cast<std::size_t>(i)] = new PaneContainer(TabCaption(i));
    }
    // Panes 0 and 2 stand side by side in the upper part, and pane 1 takes the full width below
    // them.
    inner_->addWidget(containers_[0]);
    inner_->addWidget(containers_[2]);
    outer_->addWidget(inner_);
    outer_->addWidget(containers_[1]);
    stack_->addWidget(outer_);
    layout->addWidget(stack_, 1);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(4);
    for (const ButtonEntry& entry : kButtons) {
        if (entry.id == core::kButtonExit) {
            toolbar->addSpacing(14);
        }
        auto* button = new QToolButton(this);
        button->setIcon(DrawToolbarIcon(entry.icon));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(Text(entry.tooltip));
        button->setCheckable(entry.checkable);
        button->setAutoRaise(false);
        button->setFixedSize(44, 32);
        button->setObjectName(QString("button%1").arg(entry.id));
        // It has to be clicked rather than toggled: setChecked in ShowState emits toggled but not
        // clicked, so showing a state cannot send a command.
        connect(button, &QToolButton::clicked, this, [this, id = entry.id] { Press(id); });
        if (IsRemoteButton(entry.id)) {
            // Also while disabled, which is when the pop-up matters most: a disabled widget's
            // filters still see its mouse events.
            button->installEventFilter(this);
        }
        buttons_[entry.id] = button;
        toolbar->addWidget(button);
    }
    toolbar->addStretch();
    layout->addLayout(toolbar);

    auto* configRow = new QHBoxLayout;
    configRow->addWidget(new QLabel(Text(text::kConfigFile), this));
    configField_ = new QLineEdit(this);
    configField_->setReadOnly(true);
    configField_->setText(" ");
    configField_->setToolTip(" ");
    configRow->addWidget(configField_, 1);
    layout->addLayout(configRow);

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when the tab widget has no current page; the unsigned cast would turn
        // that into 4294967295.
        if (!showing_ && tool_ != nullptr && index >= 0) {
            tool_->SelectTab(static_cast<std::uint32_t>(index));
        }
    });
    connect(inner_, &QSplitter::splitterMoved, this, [this](int position, int) {
        if (!showing_ && tool_ != nullptr) {
            // The tool knows the inner, horizontal splitter as 1 and the outer, vertical one as 2.
            // RestoreSplitters uses the same numbers and takes the stored position as the size of
            // the first part.
            tool_->MoveSplitter(1, position);
        }
    });
    connect(outer_, &QSplitter::splitterMoved, this, [this](int position, int) {
        if (!showing_ && tool_ != nullptr) {
            tool_->MoveSplitter(2, position);
        }
    });
    for (int i = 0; i < 3; ++i) {
        QScrollArea* area = TabArea(i);
        // Either bar reports both values, because the tool takes the scroll position as a pair.
        // The area is captured as a pointer, which holds because the area is a child of this
        // window's tab widget.
        auto onScroll = [this, area](int) {
            if (!showing_ && tool_ != nullptr) {
                tool_->Window().SetScrollPosition(area->horizontalScrollBar()->value(),
                                                  area->verticalScrollBar()->value());
            }
        };
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, onScroll);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, onScroll);
    }
}

// The callback held by the tool captures this window, so it must be removed before the window
// goes. The tool must therefore outlive the window or be detached earlier.
ToolWindow::~ToolWindow() {
    Detach();
}

QScrollArea* ToolWindow::TabArea(int index) const {
    // The cast holds because the constructor fills the tabs with scroll areas only; index must be
    // 0 to 2.
    return static_cast<QScrollArea*>(tabs_->widget(index));
}

// Releases any earlier tool, takes the new one and shows its state at once. The panes get their
// place, and with it a parent, in the layout that ShowState starts.
void ToolWindow::Attach(core::CQUORIXUI* tool, std::array<QWidget*, 3> panes) {
    Detach();
    tool_ = tool;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        // The input and view panes come later: their places stay empty pages.
        panes_[i] = panes[i] != nullptr ? panes[i] : new QWidget;
    }
    // Zero means that no layout has been shown yet: ShowState compares it with the tool's view
    // mode and places the panes when the two differ.
    shownMode_ = 0;
    if (tool_ != nullptr) {
        tool_->Window().SetChangeCallback([this] { ShowState(); });
    }
    ShowState();
}

// Must run while the tool still exists, since it calls into it to clear the callback. A second
// call does nothing.
void ToolWindow::Detach() {
    if (tool_ != nullptr) {
        tool_->Window().SetChangeCallback({});
    }
    tool_ = nullptr;
}

// An unknown id gives null, where the buttons_.at calls elsewhere would throw.
QAbstractButton* ToolWindow::ToolButton(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void ToolWindow::Press(int id) {
    if (tool_ == nullptr) {
        return;
    }
    tool_->OnCommand(id);
    // Read again because a command that leads to Detach leaves tool_ null.
    if (tool_ == nullptr) {
        return;
    }
    ShowState();  // a check button shows the tool's state, not its own toggle
    if (id == core::kButtonExit && !tool_->TargetRunning()) {
        // Exit closed the window when the save question allowed it; the host no longer knows
        // the window then.
        vimo::host::WindowPlacement placement;
        // The call only probes whether the host still knows the window; the placement it fills in
        // is not used. A failure means the window is closed.
        if (!vimo::support::Succeeded(tool_->GetPlacement(placement))) {
            emit Closed();
        }
    }
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Press(core::kButtonHelp);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Opens the remote menu when the right button is released over either remote button. The loop
// turns the watched object back into its id, and returning true keeps the event from the button.
bool ToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        for (const auto& [id, button] : buttons_) {
            if (button == watched && IsRemoteButton(id)) {
                ShowRemoteMenu(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the same menu as a right click, but at the button's centre because the message brings no
// position. True means the message was recognised, even if ShowRemoteMenu then shows nothing for
// lack of a remote link.
bool ToolWindow::OnWindowMessage(std::uint32_t message, int buttonId) {
    if (message != kButtonMenuMessage || !IsRemoteButton(buttonId)) {
        return false;
    }
    QAbstractButton* button = buttons_.at(buttonId);
    ShowRemoteMenu(button->mapToGlobal(button->rect().center()));
    return true;
}

void ToolWindow::ShowRemoteMenu(QPoint at) {
    if (tool_ == nullptr || !tool_->HasRemoteLink()) {
        return;
    }
    QMenu menu(Text(text::kPopupMenu), this);
    // The menu handlers only note the choice, and the tool acts on it after exec has returned and
    // the menu is closed. Zero means the menu was dismissed.
    std::uint32_t chosen = 0;
    QAction* reconnect = menu.addAction(Text(text::kReconnect));
    reconnect->setEnabled(tool_->RemoteReconnectAvailable());
    connect(reconnect, &QAction::triggered, &menu,
            [&chosen] { chosen = core::kRemoteMenuReconnect; });
    connect(menu.addAction(Text(text::kRemoteCommunication)), &QAction::triggered, &menu,
            [&chosen] { chosen = core::kRemoteMenuCommunication; });
    // Emitted before exec, which blocks until the menu closes. The menu is a local object, so
    // receivers must not keep the pointer beyond this call of ShowRemoteMenu.
    emit RemoteMenuOpened(&menu);
    menu.exec(at);
    // exec runs its own event loop, in which the tool can be detached, so tool_ is tested again.
    if (tool_ == nullptr || chosen == 0) {
        return;
    }
    tool_->OnRemoteMenu(chosen);
    ShowState();
}

// Copies the tool's whole window state to the widgets. It runs on attaching, on each change
// callback and after a command, so it must give the same result when nothing has changed.
void ToolWindow::ShowState() {
    if (tool_ == nullptr) {
        return;
    }
    showing_ = true;
    const core::ToolWindowState& state = tool_->Window();
    for (const auto& [id, button] : buttons_) {
        const core::ButtonState b = state.Button(id);
        button->setEnabled(b.enabled);
        if (button->isCheckable()) {
            // The view button takes its check mark from the view mode; the other check buttons
            // take theirs from the pressed flag.
            button->setChecked(id == core::kButtonViewToggle ? state.ViewMode() == core::kViewTiled
                                                             : b.pressed);
        }
    }
    QAbstractButton* run = buttons_.at(core::kButtonRunHalt);
    const bool halt = state.RunButtonText() == core::kRunButtonHalt;
    run->setToolTip(Text(halt ? text::kHalt : text::kRun));
    run->setIcon(DrawToolbarIcon(halt ? ToolbarIcon::kHalt : ToolbarIcon::kRun));
    QAbstractButton* view = buttons_.at(core::kButtonViewToggle);
    const bool tiled = state.ViewMode() == core::kViewTiled;
    // Icon and tooltip name the view a press leads to, not the current one: the tiled view shows
    // the tabbed icon.
    view->setToolTip(Text(tiled ? text::kToTabbed : text::kToTiled));
    view->setIcon(DrawToolbarIcon(tiled ? ToolbarIcon::kTabbed : ToolbarIcon::kTiled));
    configField_->setText(QString::fromStdString(state.ConfigField()));
    configField_->setToolTip(QString::fromStdString(state.ConfigTooltip()));
    // Panes move only on a change of mode; otherwise each refresh would take them out of their
    // areas and set the scroll bars back.
    if (state.ViewMode() != shownMode_) {
        shownMode_ = state.ViewMode();
        if (tiled) {
            LayOutTiled();
        } else {
            LayOutTabbed();
        }
    }
    if (!tiled && tabs_->currentIndex() != static_cast<int>(state.SelectedTab())) {
        tabs_->setCurrentIndex(static_cast<int>(state.SelectedTab()));
    }
    showing_ = false;
}

void ToolWindow::LayOutTabbed() {
    for (int i = 0; i < 3; ++i) {
        // takeWidget releases the pane from its tiled container so that the tab can own it. Null
        // means it was not there, as on the first layout, and then the pane stored by Attach is
        // used.
        QWidget* pane = containers_[static_cast<std::size_t>(i)]->Area()->takeWidget();
        if (pane == nullptr) {
            pane = panes_[static_cast<std::size_t>(i)];
        }
        if (pane != nullptr) {
            TabArea(i)->setWidget(pane);
        }
    }
    stack_->setCurrentIndex(0);
    const core::WorkspaceBlock& workspace = tool_->Workspace();
    QScrollArea* area = TabArea(static_cast<int>(tool_->Window().SelectedTab()));
    // Relies on showing_ being set by ShowState: otherwise this first setValue would report the
    // new horizontal position together with the old vertical one.
    area->horizontalScrollBar()->setValue(workspace.scrollHorizontal);
    area->verticalScrollBar()->setValue(workspace.scrollVertical);
}

// Mirror of LayOutTabbed, taking the panes out of the tabs.
void ToolWindow::LayOutTiled() {
    for (int i = 0; i < 3; ++i) {
        QWidget* pane = TabArea(i)->takeWidget();
        if (pane == nullptr) {
            pane = panes_[static_cast<std::size_t>(i)];
        }
        if (pane != nullptr) {
            containers_[static_cast<std::size_t>(i)]->Area()->setWidget(pane);
        }
    }
    stack_->setCurrentIndex(1);
    // The stored positions need the frame's final size.
    QTimer::singleShot(0, this, [this] { RestoreSplitters(); });
}

// Runs from a zero timer, after LayOutTiled has returned, so the tool may be gone or the view
// switched back by then.
void ToolWindow::RestoreSplitters() {
    if (tool_ == nullptr || !Tiled()) {
        return;
    }
    // ShowState has already cleared the flag by the time the timer fires, so it is set again here.
    showing_ = true;
    for (int which = 1; which <= 2; ++which) {
        QSplitter* splitter = Splitter(which);
        const int total =
            splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        const std::int32_t stored = tool_->Window().SplitterPosition(which);
        // -1 leaves the default places: the control pane takes the larger share, and most of
        // the height, which its sliders need.
        const int first = stored >= 0 ? stored : total * (which == 1 ? 3 : 4) / 5;
        // With nothing stored, an inner splitter 1000 pixels wide with a 5 pixel handle gets 1000
        // * 3 / 5 = 600 and 395. A stored position larger than the present size would make the
        // second part negative, hence the floor of 0.
        splitter->setSizes({first, std::max(0, total - first - splitter->handleWidth())});
    }
    showing_ = false;
}

}  // namespace vimo::ui
