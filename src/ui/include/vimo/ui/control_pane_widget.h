#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "vimo/controls/control_pane.h"
#include "vimo/controls/slider_property_page_model.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/target/binding_settings.h"
#include "vimo/ui/slider_widget.h"

namespace vimo::ui {

class ControlPropertyPage;
class PropertySheet;

// The "Dynamic Data Control" pane on screen: nine slider columns above nine ON/OFF columns,
// each with its enable check box (the caption), value edit, trackbar or button and variable
// edit, showing the ControlPane's state and forwarding the user's actions to it. It is the
// pane's observer: column changes that come from a worker are shown on the GUI thread. Right
// clicks open the property sheets (one page per enabled column) and the reset menu.
//
// Create on the GUI thread; SetPane before it is shown. The pane and the services outlive it.
// The pane's notices may outlive it instead: it keeps the pane's observer link and cuts it first
// thing in its destructor, so a worker's notice never reaches a dead widget.
class ControlPaneWidget : public QWidget, public controls::ControlPaneObserver {
    Q_OBJECT

  public:
    struct Services {
        support::MessageService* messages = nullptr;
        target::PageSymbolSource* symbols = nullptr;
        // The data memory's limits for the property pages' address checks.
        std::function<target::MemoryLimits()> memoryLimits;
        // Opens the sheets' help topics; null: their Help does nothing.
        support::HelpService* help = nullptr;
    };

    explicit ControlPaneWidget(QWidget* parent = nullptr);
    ~ControlPaneWidget() override;

    // pane must have been made with this widget as its observer.
    void SetPane(controls::ControlPane* pane, Services services);
    // Shows every column again.
    void ShowAll();

    // ControlPaneObserver
    void ColumnChanged(const controls::ColumnChange& change) override;
    void Repaint() override;
    void OpenPropertySheet(controls::ColumnKind kind, std::uint32_t number) override;
    void ForwardToPages(std::uint32_t message) override;
    void ShowResetMenu() override;

    // The column widgets, numbered 1..9.
    QCheckBox* SliderCheck(std::uint32_t number) const;
    QLineEdit* SliderValue(std::uint32_t number) const;
    SliderWidget* Trackbar(std::uint32_t number) const;
    QLineEdit* SliderVariable(std::uint32_t number) const;
    QCheckBox* BooleanCheck(std::uint32_t number) const;
    QLineEdit* BooleanValue(std::uint32_t number) const;
    QPushButton* Button(std::uint32_t number) const;
    QLineEdit* BooleanVariable(std::uint32_t number) const;
    // The boolean column 1..9 whose box holds position (in the pane's coordinates), 0 when none.
    std::uint32_t BooleanColumnAt(QPoint position) const;

  signals:
    // A property sheet is about to run (modal); tests press its buttons from here.
    void SheetOpened(vimo::ui::PropertySheet* sheet);
    // The reset menu is about to show.
    void ResetMenuOpened(QMenu* menu);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct SliderColumn;
    struct BooleanColumn;

    void ShowColumn(controls::ColumnKind kind, std::uint32_t number);
    void RunSheet(controls::ColumnKind kind, std::uint32_t number);
    // The property sheet of one kind of column (its help topic): a page for each of the pane's
    // copies, the clicked column's shown first; the copies the sheet took (all after OK, those up
    // to the page that closed it after a failed check) go back to the pane.
    template <class Page, class Model, class Settings, class View>
    void RunPages(std::uint32_t number, int helpTopic,
                  std::vector<Settings> (controls::ControlPane::*copiesOf)() const,
                  View (controls::ControlPane::*viewOf)(std::uint32_t) const,
                  void (controls::ControlPane::*apply)(const std::vector<Settings>&));

    controls::ControlPane* pane_ = nullptr;
    // The pane's link to this widget, cut by the destructor.
    std::shared_ptr<controls::ControlPaneObserverLink> link_;
    Services services_;
    std::array<std::unique_ptr<SliderColumn>, controls::kColumnCount> sliders_;
    std::array<std::unique_ptr<BooleanColumn>, controls::kColumnCount> booleans_;
    bool sheetOpen_ = false;
    // The pages of the sheet while it runs, for the host messages the pane passes on.
    std::vector<QPointer<ControlPropertyPage>> openPages_;
};

}  // namespace vimo::ui
