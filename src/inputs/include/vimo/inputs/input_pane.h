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
constexpr std::uint32_t kSpin = 1u << 4;       // the combo box's items and selection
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
    std::string fieldToolTip;                           // the step, empty: the configuration hint
    std::vector<SequenceItem> comboItems;               // combo inputs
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
    // The symbol notices (kPaneSymbolsChanged, kPaneSymbolsReloaded) the pane received, after its
    // own symbol check: for the pages of a property sheet open now.
    virtual void ForwardToPages(std::uint32_t message) = 0;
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

// What the user's commit of a typed text came to (CommitEdit, SpinStep).
enum class EditCommit {
    kIgnored,   // nothing checked (empty text, Enum List, combo box, unconfigured input)
    kAccepted,  // taken (and written to the target when asked)
    kRestore,   // rejected; the user chose to restore: fieldText holds the last accepted text
                // again and the error state is gone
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
// observer is called, a callback runs or the panel file is read or written. No message or
// question is shown from a worker: what a worker's operation would show goes through the
// context's post (and is dropped without one). Nothing throws.
//
// Eligible inputs: every operation that touches the target or is driven by automation takes
// only inputs that are both enabled and configured.
class InputPane {
  public:
    explicit InputPane(InputPaneContext context);
    InputPane(const InputPane&) = delete;
    InputPane& operator=(const InputPane&) = delete;

    // ---- Batches (controlId 0: every eligible input) ----
    // Over the host debugger: CheckSymbolChanges first, then each eligible input's binding (a
    // float or double variable takes the integer converted to its type); the written ranges
    // are handed to the host's views. The number written; -1 without the host's device or data
    // memory (nothing touched).
    int WriteInputs(std::uint32_t controlId);
    // Over the remote monitor, one request under the monitor's lock per input: 0 when the link
    // is missing, "Enable Communication" is off, or the monitor does not answer after one
    // connection attempt; -1 without the host's device or data memory. The number handled.
    int WriteInputsRemote(std::uint32_t controlId);
    // Reads every eligible input that allows refresh and shows what was read (sign-extended from
    // 32 bits; a float or double variable converted to the integer): the number read, -1
    // without host access.
    int ReadInputs();
    // The same over the remote monitor; 0 as for WriteInputsRemote.
    int ReadInputsRemote();
    // Looks the symbols of the eligible inputs (or the one with controlId) up again by name: a
    // symbol that moved with the same size and type is followed (value kept, `changed` set); one
    // whose size or type changed, or that is gone, unticks its input, with #1011 and #1012 each
    // shown once per check. The number of inputs still valid.
    int CheckSymbolChanges(std::uint32_t controlId);
    // The #1013 question for each enabled, unconfigured input of the group with that box id
    // (inputId: one input's id, or kAllOfGroup). Yes resets the input. Asking stops at Cancel
    // (withCancel), and at a question that was not shown (kNotShown) then. The last answer
    // (IDNO when nothing was asked).
    int CheckIncomplete(std::uint32_t boxId, bool withCancel, std::uint32_t inputId);

    // ---- Commands ----
    // Reset every input (or those whose enable state is `enabled`) to its defaults and show the
    // groups again: the number reset.
    int ResetAll();
    int ResetEnabled(bool enabled);
    void Reset(ResetWhich which);
    // Appends the eligible inputs, group by group, while list has fewer than 32.
    void ListConfiguredInputs(std::vector<ConfiguredInput>& list) const;
    // kCommandStepUp / kCommandStepDown on the eligible input with that controlId: a combo box
    // selects the previous / next item (not beyond the ends), an edit field steps by its
    // increment; the value is written at once. 1 when such an input exists, else 0.
    int AutomatedStep(std::uint32_t controlId, int command);
    bool IsModified() const;

    // ---- Panel files ----
    // The #1013 questions of every group (with Cancel), then the section (0xDD). False when the
    // user cancelled (or a question was not shown) or the section was refused; on success the
    // modified marks are cleared.
    bool SaveInputs(config::ConfigFile& file, const std::string& path);
    // Resets every input, loads the section (records of 1764 bytes too), rebuilds the bindings,
    // shows every group and writes the eligible inputs (over the link as well when
    // communication is enabled). False when the file was refused.
    bool LoadInputs(config::ConfigFile& file, const std::string& path);

    // ---- Real time (any thread) ----
    // One block (translated address, size in bytes) per eligible input that allows refresh,
    // group by group. Addresses are translated as the last host batch found them (the worker
    // never calls the host).
    std::vector<host::MemoryItem> CollectRealtimeAddresses();
    // Applies the blocks to the eligible inputs (controlId -1: all) whose translated address
    // equals a block's, as a read does, and shows their groups again: the number updated. An
    // input the user changed since the last CollectRealtimeAddresses is passed over, since the
    // block holds what the program had before.
    int ApplyRealtimeValues(std::int32_t controlId, std::span<const host::RealtimeBlock> blocks);

    // ---- Messages and user actions (user-interface thread) ----
    // kPaneRepaint, kPaneSymbolsChanged, kPaneSymbolsReloaded; others are ignored.
    void OnPaneMessage(std::uint32_t message);
    void EnableCheckClicked(std::uint32_t group, std::uint32_t position, bool checked);
    // Focus lost (write false), Enter or Tab (write true): commits the field's text; accepted
    // with write, the group is refreshed and the input written (over the link too when
    // communication is enabled). A rejected text asks #2218 (once, until the field leaves its
    // error state); an unshown question counts as No.
    EditCommit CommitEdit(std::uint32_t group, std::uint32_t position, const std::string& text,
                          bool write);
    // A spin click of delta steps (each the input's increment; an Enum List moves one enabled
    // entry per step's direction) from the field's current text, committed and written as Enter.
    EditCommit SpinStep(std::uint32_t group, std::uint32_t position, const std::string& text,
                        int delta);
    // A new combo-box selection: its item's data becomes the value, which is written.
    void ComboSelected(std::uint32_t group, std::uint32_t position, int index);
    // A right click: over group 1..7 (position 1..5 over an input, 0 elsewhere in the group), or
    // outside every group (group 0): the reset menu.
    void RightClick(std::uint32_t group, std::uint32_t position);
    // While clear, right clicks over a group open no property sheet.
    void SetConfigurationAllowed(bool allowed);

    // ---- Property sheets ----
    UserInputGroup GroupCopy(std::uint32_t group) const;
    // Working copies of the group's enabled inputs.
    std::vector<UserInputConfig> SheetCopies(std::uint32_t group) const;
    // After OK: stores the group's name and the copies (matched by inputId within the group),
    // marks them changed and shows the group.
    void ApplySheet(const UserInputGroup& group, const std::vector<UserInputConfig>& copies);

    // ---- What the widgets show (copies, taken under the lock; group and position clamped) ----
    InputView View(std::uint32_t group, std::uint32_t position) const;
    std::string GroupName(std::uint32_t group) const;

    // The link through which the observer of the context is told; never null.
    std::shared_ptr<InputPaneObserverLink> ObserverLink() const { return observer_; }

  private:
    struct Input {
        std::uint32_t group = 0;
        std::uint32_t position = 0;
        InputView view;  // view.config is the input's configuration
        // The address as the last host batch translated it.
        std::uint32_t translated = 0;
        // Changed by the user since the last CollectRealtimeAddresses.
        bool changedSinceListed = false;
    };
    struct Group {
        UserInputGroup record;
        std::array<Input, kInputsPerGroup> inputs;
    };
    struct Pending;
    struct Snapshot;
    class Staging;

    // Whoever runs an operation: the user-interface thread or a worker, which shows nothing.
    enum class Caller { kUi, kWorker };

    Input* Find(std::uint32_t group, std::uint32_t position);
    const Input* Find(std::uint32_t group, std::uint32_t position) const;
    Input* FindByControl(std::uint32_t controlId);
    Snapshot Take() const;
    // Tells the observer what changed since before and unlocks lock (taken on mutex_), then
    // shows the messages, asks the questions and runs the callbacks of pending (a worker's go
    // through the context's post).
    void Flush(std::unique_lock<std::mutex>& lock, Pending& pending, const Snapshot& before);
    // Runs operation(Pending&) under the lock, then Flush. Returns what operation returns.
    template <typename Operation>
    auto Operate(Caller caller, Operation operation);

    // ShowGroup and the refresh of its edit fields: one input (position 1..5) or all (0).
    void ShowGroup(Group& group, std::uint32_t position, Pending& pending);
    void ShowInput(Input& input, Pending& pending);
    void RefreshInput(Input& input);
    void ResetOne(Input& input);
    void RebuildBinding(UserInputConfig& config);
    bool TransmitsSingleChanges() const;

    int WriteHostLocked(std::uint32_t controlId, Pending& pending);
    int WriteRemoteLocked(std::uint32_t controlId, Pending& pending);
    int ReadLocked(bool remote, Pending& pending);
    int CheckSymbolsLocked(std::uint32_t controlId, Pending& pending);
    // A value read from the variable (raw bytes as the binding holds them) taken as a read takes
    // it: the input's value and its combo selection or text. The caller shows the group again,
    // once for all the inputs of it that it read.
    void TakeReadValue(Input& input, std::uint64_t raw);
    // The host write of one input (controlId 0: every eligible one), then the link's when
    // communication is enabled: after a user's change, and after a load.
    void WriteOne(std::uint32_t controlId, Pending& pending);
    // CommitText and its aftermath under the lock; whether the #2218 question must be asked.
    EditCommit CommitLocked(Input& input, const std::string& text, bool write, Pending& pending,
                            bool& ask);
    EditCommit AskRestore(std::uint32_t group, std::uint32_t position);
    int ResetWhere(ResetWhich which);

    InputPaneContext context_;
    std::shared_ptr<InputPaneObserverLink> observer_;
    // Lives as long as the pane: a posted task that finds it gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    // Guards groups_, configurationAllowed_, posted_, declined_ and collector_.
    mutable std::mutex mutex_;
    std::array<Group, kGroupCount> groups_;
    bool configurationAllowed_ = true;
    // Inputs (by id) whose #1013 question a worker posted and that has not run yet.
    std::vector<std::uint32_t> posted_;
    // Inputs whose incomplete-settings question the user last declined: a worker's refresh does
    // not ask again (it would ask at every real-time update); the user's own actions still do.
    std::vector<std::uint32_t> declined_;
    target::MemoryBatchCollector collector_;
};

}  // namespace vimo::inputs
