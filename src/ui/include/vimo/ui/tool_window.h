#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <map>

#include "vimo/core/quorix_ui.h"

namespace vimo::ui {

// A pane in the tiled view: a caption bar over a scrolling area.
class PaneContainer : public QWidget {
    Q_OBJECT

  public:
    PaneContainer(const QString& caption, QWidget* parent = nullptr);
    QScrollArea* Area() { return area_; }

  private:
    QScrollArea* area_;
};

// The tab caption of tab index: "Dynamic Data Control", "Dynamic Data Input", "Dynamic Data
// View"; "New Undefined TAB" for any other index.
QString TabCaption(int index);

// The tool window "VIMO - Vimolux": the pane area (three tabs, or the tiled view with two
// movable splitters) above the twelve toolbar buttons and the read-only "Configuration file:"
// field. It shows the plug-in object's ToolWindowState and hands every button, tab change,
// splitter move and F1 to the object.
//
// GUI thread only. The tool must outlive the window or be detached first.
class ToolWindow : public QWidget {
    Q_OBJECT

  public:
    // The message a toolbar button sends for its pop-up (with the button's id).
    static constexpr std::uint32_t kButtonMenuMessage = 0x5400;

    explicit ToolWindow(QWidget* parent = nullptr);
    ~ToolWindow() override;

    // Shows the tool's state and takes its panes (control, input, view; a missing pane shows an
    // empty page). The window keeps the pane widgets.
    void Attach(core::CQUORIXUI* tool, std::array<QWidget*, 3> panes);
    // Lets go of the tool (before it is released).
    void Detach();
    core::CQUORIXUI* Tool() const { return tool_; }

    // Follows the tool's state: buttons, Run text, configuration field, view, tab, splitters.
    void ShowState();

    QAbstractButton* ToolButton(int id) const;
    QLineEdit* ConfigField() const { return configField_; }
    QTabWidget* Tabs() const { return tabs_; }
    QSplitter* Splitter(int which) const { return which == 1 ? inner_ : outer_; }
    bool Tiled() const { return stack_->currentIndex() == 1; }
    QWidget* Pane(int index) const { return panes_[static_cast<std::size_t>(index)]; }

    // A message to the window: kButtonMenuMessage with a remote button (207 or 579) opens the
    // remote pop-up at that button's centre. False for a message the window does not handle.
    bool OnWindowMessage(std::uint32_t message, int buttonId);

  signals:
    // The tool closed its window (Exit): the host ends the instance.
    void Closed();
    // The remote pop-up ("Re-Connect", "Remote Communication") is about to run (tests pick an
    // item from here).
    void RemoteMenuOpened(QMenu* menu);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A right button released over a remote button opens the remote pop-up at the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Press(int id);
    // The remote pop-up at global position at; only while the tool has a remote link.
    void ShowRemoteMenu(QPoint at);
    void LayOutTabbed();
    void LayOutTiled();
    void RestoreSplitters();
    QScrollArea* TabArea(int index) const;

    core::CQUORIXUI* tool_ = nullptr;
    std::array<QWidget*, 3> panes_{};
    std::map<int, QAbstractButton*> buttons_;
    QStackedWidget* stack_;
    QTabWidget* tabs_;
    QSplitter* outer_;
    QSplitter* inner_;
    std::array<PaneContainer*, 3> containers_{};
    QLineEdit* configField_;
    std::uint32_t shownMode_ = 0;
    bool showing_ = false;
};

}  // namespace vimo::ui
