#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/inputs/input_ids.h"
#include "vimo/inputs/user_input_config.h"
#include "vimo/remote/pane_remote_link.h"
#include "vimo/support/message_service.h"
#include "vimo/support/observer_link.h"
#include "vimo/target/memory_watch.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::inputs {

// Messages the pane answers.
constexpr std::uint32_t kPaneRepaint = 13564;
constexpr std::uint32_t kPaneSymbolsChanged = 13565;
constexpr std::uint32_t kPaneSymbolsReloaded = 13567;

// The displayed parts of an input, as bits of InputChange::fields.
namespace shown {
constexpr std::uint32_t kCaption = 1u << 0;    // check box caption, its tool tip and state
constexpr std::uint32_t kLabel = 1u << 1;      // description label
constexpr std::uint32_t kEnabled = 1u << 2;    // the field's and the label's enable state
constexpr std::uint32_t kValue = 1u << 3;      // the field's text, read-only state and filter
constexpr std::uint32_t kSpin = 1u << 4;       // range, base, step, position; combo items
constexpr std::uint32_t kToolTips = 1u << 5;   // the field's step tool tip
constexpr std::uint32_t kError = 1u << 6;      // the field's error frame
constexpr std::uint32_t kGroupName = 1u << 7;  // InputChange with position 0: the box title
}  // namespace shown

struct InputChange {
    std::uint32_t group = 0;     // 1..7
    std::uint32_t position = 0;  // 1..5; 0 for the group box itself
    std::uint32_t fields = 0;    // bits of shown::

    friend bool operator==(const InputChange&, const InputChange&) = default;
};

// What the widgets of one input show (a copy, taken under the pane's lock).
struct InputView {
    UserInputConfig config;
    std::string caption;         // the check box's caption
    std::string captionToolTip;  // empty: the configuration hint
    bool checked = false;        // the check box (config.enabled)
    bool fieldEnabled = false;   // the field and the label
    bool shownInFull = false;    // configured or keepCaption: value and label are shown
    std::string fieldText;       // the edit field's text (edit inputs)
    bool readOnly = false;       // Enum List
    std::uint32_t filterFormat = input_code::kDecimal;  // the filtered edit's character set
    std::int64_t spinMinimum = -32768;
    std::int64_t spinMaximum = 32767;
    int spinBase = 10;
    std::int64_t spinStep = 1;
    std::int64_t spinPosition = 0;
    std::string fieldToolTip;              // the step, empty: the configuration hint
    std::vector<SequenceItem> comboItems;  // combo inputs
    int comboSelection = -1;
    bool error = false;  // the red frame of a rejected text
};

// Told what the pane wants shown. InputChanged comes on the thread of the operation that made
// the change (the user-interface thread, the real-time worker for ApplyRealtimeValues, the
// automation worker for AutomatedStep), never with the pane's lock held; it must not wait for
// another thread. The others come on the user-interface thread.
class InputPaneObserver {
  public:
    virtual ~InputPaneObserver() = default;
    virtual void InputChanged(const InputChange& change) = 0;
    // 13564: redraw the pane.
    virtual void Repaint() = 0;
    // Open the group's property sheet ("General" and one page per enabled input), showing the
    // page of input `position` (0: "General"); the working copies come from SheetCopies.
    virtual void OpenPropertySheet(std::uint32_t group, std::uint32_t position) = 0;
    // Show the reset menu ("Reset &All Controls", ...).
    virtual void ShowResetMenu() = 0;
};

using InputPaneObserverLink = support::ObserverLink<InputPaneObserver>;

// What the pane receives at creation. The site and the objects behind the pointers must outlive
// the pane, except the observer, which may instead cut the pane's ObserverLink before it dies;
// catalogue, remote, observer and the callbacks may be absent.
struct InputPaneContext {
    std::shared_ptr<host::IHostSite> site;
    support::MessageService* messages = nullptr;
    // The symbol look-ups; without it every symbol-bound input counts as vanished.
    target::SymbolCatalogue* catalogue = nullptr;
    remote::PaneRemoteLink* remote = nullptr;
    std::shared_ptr<host::IEventSink> sink;
    InputPaneObserver* observer = nullptr;
    std::function<void()> setConfigModified;
    // Runs a task on the user-interface thread later (a question a worker may not ask); null:
    // such questions are not asked.
    std::function<void(std::function<void()>)> post;
};

// A configured input as the automated event list offers it.
struct ConfiguredInput {
    std::string symbolName;  // at most 31 bytes
    int groupTextId = 0;     // "User Defined Group n"
    int captionTextId = 0;   // "Input k"
    std::uint32_t type = 3;
    std::uint32_t controlId = 0;
    std::uint32_t inputId = 0;
};

// CheckIncomplete's input id for all five inputs of the group.
constexpr std::uint32_t kAllOfGroup = 5;

// Automated commands of AutomatedStep.
constexpr int kCommandStepUp = 7;
constexpr int kCommandStepDown = 8;

enum class ResetWhich { All, EnabledOnly, DisabledOnly };

// What the user's commit of a typed text came to (CommitEdit).
enum class EditCommit {
    kIgnored,
    kAccepted,  // written to the target as well
    kRestore,   // rejected; the user chose to restore: undo the field's last edit
    kKeep,      // rejected; the user kept the text (the field stays in its error state)
};

// The "Dynamic Data Input" pane without widgets: 35 user inputs in seven groups of five, their
// batch writes and reads over the host debugger or the remote monitor, the symbol checks,
// resets, the panel-file section and the property sheets' copies. It owns every state its
// widgets show and tells the observer what changed.
//
// Thread affinity: every operation runs on the user-interface thread, except
// CollectRealtimeAddresses and ApplyRealtimeValues (the real-time worker) and AutomatedStep (the
// automation worker). One lock (mutex_) guards all group and input state; it is held for the
// whole of an operation (host transfers included) but never while a message box is shown, the
// observer is called, a callback runs or the panel file is read or written. No question is asked
// from a worker. Nothing throws.
class InputPane {
  public:
    explicit InputPane(InputPaneContext context);
    InputPane(const InputPane&) = delete;
    InputPane& operator=(const InputPane&) = delete;

    // ---- Batches (controlId 0: every enabled, configured input) ----
    int WriteInputs(std::uint32_t controlId);
    int WriteInputsRemote(std::uint32_t controlId);
    // -1 without host access.
    int ReadInputs();
    int ReadInputsRemote();
    int CheckSymbolChanges(std::uint32_t controlId);
    // The #1013 question for each enabled, unconfigured input of the group with that box id
    // (inputId: one input, or kAllOfGroup); the last answer (IDNO when nothing was asked).
    int CheckIncomplete(std::uint32_t boxId, bool withCancel, std::uint32_t inputId);

    // ---- Commands ----
    int ResetAll();
    int ResetEnabled(bool enabled);
    void Reset(ResetWhich which);
    void ListConfiguredInputs(std::vector<ConfiguredInput>& list) const;
    int AutomatedStep(std::uint32_t controlId, int command);
    bool IsModified() const;

    // ---- Panel files ----
    bool SaveInputs(config::ConfigFile& file, const std::string& path);
    bool LoadInputs(config::ConfigFile& file, const std::string& path);

    // ---- Real time (any thread) ----
    std::vector<host::MemoryItem> CollectRealtimeAddresses();
    int ApplyRealtimeValues(std::int32_t controlId, std::span<const host::RealtimeBlock> blocks);

    // ---- Messages and user actions (user-interface thread) ----
    void OnPaneMessage(std::uint32_t message);
    void EnableCheckClicked(std::uint32_t group, std::uint32_t position, bool checked);
    // Focus lost, Enter or Tab: commits the field's text (and on Enter/Tab or a spin step writes
    // the input when accepted).
    EditCommit CommitEdit(std::uint32_t group, std::uint32_t position, const std::string& text,
                          bool write);
    // A spin click of delta steps from the field's current text.
    EditCommit SpinStep(std::uint32_t group, std::uint32_t position, const std::string& text,
                        int delta);
    void ComboSelected(std::uint32_t group, std::uint32_t position, int index);
    // A right click: over group 1..7 (position 1..5 over an input, 0 elsewhere in the group), or
    // outside every group (group 0): the reset menu.
    void RightClick(std::uint32_t group, std::uint32_t position);
    void SetConfigurationAllowed(bool allowed);
    // The run cycle's keyboard hook: while removed (the target runs), typing into the fields is
    // refused.
    void SetTypingAllowed(bool allowed);
    bool TypingAllowed() const;

    // ---- Property sheets ----
    UserInputGroup GroupCopy(std::uint32_t group) const;
    // Working copies of the group's enabled inputs.
    std::vector<UserInputConfig> SheetCopies(std::uint32_t group) const;
    // After OK: stores the group's name and the copies (matched by inputId) and shows the group.
    void ApplySheet(const UserInputGroup& group, const std::vector<UserInputConfig>& copies);

    // ---- What the widgets show (copies, taken under the lock) ----
    InputView View(std::uint32_t group, std::uint32_t position) const;
    std::string GroupName(std::uint32_t group) const;

    std::shared_ptr<InputPaneObserverLink> ObserverLink() const { return observer_; }

  private:
    InputPaneContext context_;
    std::shared_ptr<InputPaneObserverLink> observer_;
    mutable std::mutex mutex_;
};

}  // namespace vimo::inputs
