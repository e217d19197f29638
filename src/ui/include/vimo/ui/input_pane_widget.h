#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vimo/inputs/input_pane.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/target/binding_settings.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/ui/filtered_edit.h"
#include "vimo/ui/spin_arrows.h"

namespace vimo::ui {

class InputPropertyPage;
class PropertySheet;

// The "Dynamic Data Input" pane on screen: seven group boxes of five inputs, each a frame with
// its enable check box, two-line description label and either an edit field with its up/down
// arrows (groups 1 to 6) or a combo box (group 7), laid out in dialog units. It shows the
// InputPane's state and forwards the user's actions to it; it is the pane's observer, and notices
// that come from a worker are shown on the GUI thread. A right click over a group asks the pane
// for the group's sheet ("Dynamic Data Input": "General", then a page per enabled input), outside
// every group for the reset menu.
//
// Create on the GUI thread; SetPane before it is shown. The pane and the services outlive it, or
// the pane's notices may: the widget keeps the pane's observer link and cuts it first thing in
// its destructor, so a worker's notice never reaches a dead widget.
class InputPaneWidget : public QWidget, public inputs::InputPaneObserver {
    Q_OBJECT

  public:
    // Where a point of the pane lies: group 1..7 (0 outside every group), position 1..5 (0 off
    // every input of the group).
    struct Place {
        std::uint32_t group = 0;
        std::uint32_t position = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // What the property sheet needs besides the pane; without messages no sheet opens.
    struct Services {
        support::MessageService* messages = nullptr;
        target::PageSymbolSource* symbols = nullptr;
        // The data memory's limits for the pages' address checks.
        std::function<target::MemoryLimits()> memoryLimits;
        // Opens the sheet's help topic; null: its Help does nothing.
        support::HelpService* help = nullptr;
    };

    // The point size of the font the pane's dialog units are of (the input pages' too).
    static constexpr int kFontPoints = 8;

    explicit InputPaneWidget(QWidget* parent = nullptr);
    ~InputPaneWidget() override;

    // pane must have been made with this widget as its observer.
    void SetPane(inputs::InputPane* pane, Services services);
    // Shows every group and input again.
    void ShowAll();

    // InputPaneObserver
    void InputChanged(const inputs::InputChange& change) override;
    void Repaint() override;
    void OpenPropertySheet(std::uint32_t group, std::uint32_t position) override;
    void ShowResetMenu() override;
    void ForwardToPages(std::uint32_t message) override;

    // Gives label the look of an input's description label in the pane: its font, size and
    // wrapping (the pages' "Label Preview:").
    static void StyleAsInputLabel(QLabel& label);

    // The widgets, by group 1..7 and position 1..5. Field and Spin are null in group 7, Combo is
    // null in groups 1 to 6.
    QGroupBox* GroupBox(std::uint32_t group) const;
    QFrame* Frame(std::uint32_t group, std::uint32_t position) const;
    QCheckBox* Check(std::uint32_t group, std::uint32_t position) const;
    QLabel* Label(std::uint32_t group, std::uint32_t position) const;
    FilteredEdit* Field(std::uint32_t group, std::uint32_t position) const;
    SpinArrows* Spin(std::uint32_t group, std::uint32_t position) const;
    QComboBox* Combo(std::uint32_t group, std::uint32_t position) const;
    // The group and input under point (in the pane's coordinates).
    Place PlaceAt(QPoint point) const;

  signals:
    // The pane asked for the group's property sheet, input position's page first (0: "General");
    // the sheet runs once the event loop comes back.
    void SheetRequested(std::uint32_t group, std::uint32_t position);
    // The property sheet is about to run (modal); tests press its buttons from here.
    void SheetOpened(vimo::ui::PropertySheet* sheet);
    // The reset menu is about to show (modal); tests choose or close from here.
    void ResetMenuOpened(QMenu* menu);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Input {
        QFrame* frame = nullptr;
        QCheckBox* check = nullptr;
        QLabel* label = nullptr;
        FilteredEdit* field = nullptr;
        SpinArrows* spin = nullptr;
        QComboBox* combo = nullptr;
    };
    struct Group {
        QGroupBox* box = nullptr;
        std::array<Input, inputs::kInputsPerGroup> inputs;
    };

    void BuildGroup(std::uint32_t group);
    void Show(const inputs::InputChange& change);
    void ShowInput(std::uint32_t group, std::uint32_t position, std::uint32_t fields);
    void ShowFrameColour(FilteredEdit* field, bool error);
    // What the pane answered to a commit of the field's text: a rejected text keeps the focus
    // in the field (which shows the text the pane says: the rejected one, or after a restore the
    // last accepted one).
    void FinishCommit(FilteredEdit* field, inputs::EditCommit commit);
    void OnKeyReported(std::uint32_t group, std::uint32_t position, int key);
    void OnStepped(std::uint32_t group, std::uint32_t position, int delta);
    // The group's sheet from the pane's copies; after OK (or a close after a failed check, the
    // pages up to that one) the name and the copies go back to the pane.
    void RunSheet(std::uint32_t group, std::uint32_t position);
    const Input& At(std::uint32_t group, std::uint32_t position) const;

    inputs::InputPane* pane_ = nullptr;
    // The pane's link to this widget, cut by the destructor.
    std::shared_ptr<inputs::InputPaneObserverLink> link_;
    std::array<Group, inputs::kGroupCount> groups_;
    // A commit is under way: the focus the message it shows takes is no commit of its own.
    bool committing_ = false;
    Services services_;
    bool sheetOpen_ = false;
    // The input pages of the sheet while it runs, for the notices the pane passes on.
    std::vector<QPointer<InputPropertyPage>> openPages_;
};

}  // namespace vimo::ui
