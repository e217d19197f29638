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
#include "vimo/controls/boolean_control.h"
#include "vimo/controls/control_ids.h"
#include "vimo/controls/pane_symbols.h"
#include "vimo/controls/slider.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/remote/pane_remote_link.h"
#include "vimo/support/message_service.h"
#include "vimo/support/observer_link.h"
#include "vimo/target/memory_watch.h"

namespace vimo::controls {

// Messages the pane answers besides its widgets' notifications (slider_ex.h).
constexpr std::uint32_t kBooleanConfigure = 0x5400;  // right button on an ON/OFF button
constexpr std::uint32_t kPaneRepaint = 0x34FC;
constexpr std::uint32_t kPaneSymbolsLoaded = 0x34FD;
constexpr std::uint32_t kPaneTargetReset = 0x34FF;

// WriteControlsHost(0): some control could not be written (the user has been told which).
constexpr int kControlsNotWritten = -2;

// Commands of BooleanCommand.
constexpr int kCommandOn = 5;
constexpr int kCommandOff = 6;

enum class ColumnKind { Slider, Boolean };

// The displayed parts of a column, as bits of ColumnChange::fields.
namespace shown {
constexpr std::uint32_t kValueText = 1u << 0;     // the edit above
constexpr std::uint32_t kVariableText = 1u << 1;  // the edit below
constexpr std::uint32_t kEnabled = 1u << 2;       // the check box and the column's enable state
constexpr std::uint32_t kTrackbar = 1u << 3;      // range, ticks, line and page size, position,
                                                  // colour ranges
constexpr std::uint32_t kThumb = 1u << 4;         // the thumb's colour and the widget's mode
constexpr std::uint32_t kButton = 1u << 5;        // pressed state and caption
constexpr std::uint32_t kToolTips = 1u << 6;
}  // namespace shown

struct ColumnChange {
    ColumnKind kind = ColumnKind::Slider;
    std::uint32_t number = 0;  // 1..9
    std::uint32_t fields = 0;  // bits of shown::

    friend bool operator==(const ColumnChange&, const ColumnChange&) = default;
};

// Told what the pane wants shown. ColumnChanged comes on the thread of the operation that made
// the change (the user-interface thread, or the real-time worker for ApplyRealtimeBlocks), never
// with the pane's lock held; it must not wait for another thread (the Qt pane marshals it to its
// own without waiting). The others come on the user-interface thread.
class ControlPaneObserver {
  public:
    virtual ~ControlPaneObserver() = default;
    virtual void ColumnChanged(const ColumnChange& change) = 0;
    // 0x34FC: repaint every trackbar and the pane.
    virtual void Repaint() = 0;
    // Open the slider or boolean property sheet on the page of column `number` (the working
    // copies come from SliderSheetCopies / BooleanSheetCopies).
    virtual void OpenPropertySheet(ColumnKind kind, std::uint32_t number) = 0;
    // Pass a host message on to the open property pages.
    virtual void ForwardToPages(std::uint32_t message) = 0;
    // Show the reset menu ("Reset &All Controls", ...).
    virtual void ShowResetMenu() = 0;
};

// The pane's hold on its observer (ControlPane::ObserverLink): ColumnChanged goes through Notify
// from any thread, the other notices through OnUiThread.
using ControlPaneObserverLink = support::ObserverLink<ControlPaneObserver>;

// What the pane receives at creation. The site and the objects behind the pointers must outlive
// the pane, except the observer, which may instead cut the pane's ObserverLink before it dies;
// symbols, remote, observer and the callbacks may be absent.
struct ControlPaneContext {
    std::shared_ptr<host::IHostSite> site;
    support::MessageService* messages = nullptr;
    // The symbol look-ups; without them every symbol-bound control counts as vanished.
    PaneSymbols* symbols = nullptr;
    // The serial link; null when the program has none.
    remote::PaneRemoteLink* remote = nullptr;
    // The pane's event sink for watch items and the items handed to the host.
    std::shared_ptr<host::IEventSink> sink;
    ControlPaneObserver* observer = nullptr;
    // Sets the process-wide "configuration modified" flag.
    std::function<void()> setConfigModified;
    // The plug-in object's run-time change sequence (254 "Halt, Reset, Write, Run", 255 "Halt,
    // Write, Run").
    std::function<bool(int)> runtimeChangeStep;
};

// A configured control as the automated event list offers it.
struct ConfiguredControl {
    std::string symbolName;  // at most 31 bytes
    std::string caption;     // "Slider 3"
    int captionTextId = 0;
    std::uint32_t type = 0;  // 1 slider, 2 boolean
    std::uint32_t controlId = 0;
    std::uint32_t number = 0;
};

enum class ResetWhich { All, EnabledOnly, DisabledOnly };

// The "Dynamic Data Control" pane without widgets: nine sliders and nine ON/OFF buttons bound
// to target variables, their batch writes and reads over the host debugger or the remote
// monitor, the symbol checks, resets, panel-file sections and the property sheets' copies. It
// owns every state its widgets show and tells the observer what changed.
//
// Thread affinity: every operation runs on the user-interface thread, except RealtimeReadList
// and ApplyRealtimeBlocks, which the real-time worker calls while the user-interface thread uses
// the pane. One lock (mutex_) guards all column state; it is held for the whole of an operation
// (host transfers included) but never while a message box is shown, the observer is called, a
// callback runs or the panel file is read or written. Nothing throws.
class ControlPane {
  public:
    explicit ControlPane(ControlPaneContext context);
    ControlPane(const ControlPane&) = delete;
    ControlPane& operator=(const ControlPane&) = delete;

    // ---- Batches ----
    // A control marked `unread` (bound on the property sheet without a value read from its
    // variable) is never written and not counted.
    //
    // Every enabled, configured control (identifier 0) or the one with that trackbar or button
    // identifier, over the host debugger: the number written, -1 without the host's device or
    // memory service (nothing touched). With identifier 0 a control whose transfer failed makes
    // it kControlsNotWritten, after every other control was written and the failed ones were
    // named in one message under "VIMO - Vimolux". A single control's failed write is not
    // reported (it is counted; the next batch tries it again and reports it).
    int WriteControlsHost(std::uint32_t identifier);
    // The same over the remote monitor, failures not reported: 0 at once without a connected
    // link, and when it does not answer; -1 without the host's device or memory service.
    int WriteControlsRemote(std::uint32_t identifier);
    // Reads every enabled, configured, refresh-allowing control and shows the values: the
    // number handled, -1 without the host's services.
    int ReadControlsHost();
    int ReadControlsRemote();
    // Checks the stored symbols of the selected controls; disables those that changed or
    // vanished, with each warning at most once. The number of usable controls.
    int CheckSymbols(std::uint32_t identifier);

    // ---- Commands ----
    void ResetControls(ResetWhich which);
    bool SliderCommand(std::uint32_t number, std::uint32_t identifier, int command);
    bool BooleanCommand(std::uint32_t number, std::uint32_t identifier, int command);
    // The run-state notice: the sliders' modes and tool tips for the run state. The pane keeps
    // the state to know whether a newly bound control can be read (ApplySliderSheet).
    void UpdateRunTimeIndication(bool running, bool realtimeAvailable);
    bool IsModified() const;
    bool AnyRunTimeChanges() const;
    int ClearRunTimeChanges();
    // Appends the enabled, configured sliders, then booleans, while list has fewer than 32.
    void ListConfiguredControls(std::vector<ConfiguredControl>& list) const;
    // Shows every control's settings again.
    void ApplyAllSettings();

    // ---- Panel files ----
    // Loads the slider (0xAA) and boolean (0xBB) sections, rebuilds the bindings, shows the
    // controls and writes them to the target (and over the link when communication is enabled).
    // False when either section was refused (when only the booleans fail, the sliders are
    // already applied).
    bool LoadControls(config::ConfigFile& file, const std::string& path);
    // Saves both sections; false when either failed. Clears the modified marks on success.
    bool SaveControls(config::ConfigFile& file, const std::string& path);

    // ---- Real time (any thread) ----
    // One block (translated start address, element size) per enabled, configured,
    // refresh-allowing control, sliders first. Addresses are translated as the last host batch
    // found them (the worker never calls the host).
    std::vector<host::MemoryItem> RealtimeReadList();
    // Applies received blocks to the controls (all, identifier -1, or the one with that
    // identifier) whose translated start address equals a block's: the number applied. Only
    // shows the values, never writes them. The value under the user's hand stays: a slider the
    // user holds (moved and not yet released) and a control the user changed after the last
    // RealtimeReadList are passed over, since the block holds what the program had before.
    int ApplyRealtimeBlocks(std::int32_t identifier, std::span<const host::RealtimeBlock> blocks);

    // ---- Messages and user actions (user-interface thread) ----
    // 0x34FC, 0x34FD, 0x34FF; others are ignored.
    void OnPaneMessage(std::uint32_t message);
    // The widget's notifications 0x24FB, 0x24FC, 0x24FD and the buttons' 0x5400.
    void OnControlNotification(std::uint32_t message, std::uint32_t identifier);
    // Forwarded events of slider `number`'s widget.
    void SliderMouseMove(std::uint32_t number, bool insideChannel, bool leftButtonDown);
    // The user drags: the trackbar is at position (the value text and tool tip follow).
    void SliderMoved(std::uint32_t number, std::int32_t position);
    void SliderLeftButtonUp(std::uint32_t number, bool insideChannel);
    void SliderKeyUp(std::uint32_t number, SliderKey key);
    void SliderRightButtonUp(std::uint32_t number);
    // The ON/OFF button of boolean `number` was clicked and is now pressed or not.
    void BooleanClicked(std::uint32_t number, bool nowPressed);
    // A column's enable check box was clicked.
    void EnableCheckClicked(ColumnKind kind, std::uint32_t number, bool checked);
    // A right click on the pane itself: over boolean column 1..9 it opens the boolean sheet on
    // that column's page (when its column is enabled), elsewhere (0) the reset menu.
    void PaneRightClick(std::uint32_t booleanColumn);
    // While clear, right clicks open no property sheet.
    void SetConfigurationAllowed(bool allowed);

    // ---- Property sheets ----
    // Working copies of the enabled columns' settings; for sliders with the arrow increment set
    // to the trackbar's line size when 0 (1 when larger than the range) and the page increment
    // to the page size when 0 (half the range when larger than that half).
    std::vector<SliderSettings> SliderSheetCopies() const;
    std::vector<BooleanSettings> BooleanSheetCopies() const;
    // After OK: stores the copies (matched by number) and shows every control again; a configured
    // slider whose limits, size, range or format changed starts again from its defaults, the
    // others keep their value. A newly bound control (newly configured, or its symbol or
    // address, size or bit mask changed), and one still `unread`, takes its variable's current
    // value when the target can be read (halted over path 255; running with real-time memory
    // over path 253), so that the next write gives the program back what it held; when it
    // cannot be read (running without real-time memory, a failed read, a boolean value that is
    // neither TRUE nor FALSE) it is marked `unread`.
    void ApplySliderSheet(const std::vector<SliderSettings>& copies);
    void ApplyBooleanSheet(const std::vector<BooleanSettings>& copies);

    // ---- What the widgets show (copies, taken under the lock) ----
    Slider SliderView(std::uint32_t number) const;
    BooleanControl BooleanView(std::uint32_t number) const;

    // The link through which the observer of the context is told; never null (without an
    // observer it is a cut one). Its owner keeps it to cut it (ControlPaneObserverLink).
    std::shared_ptr<ControlPaneObserverLink> ObserverLink() const { return observer_; }

  private:
    struct Pending;
    struct Snapshot;

    Slider* FindSlider(std::uint32_t number);
    BooleanControl* FindBoolean(std::uint32_t number);
    Snapshot Take() const;
    // Tells the observer what changed since before and unlocks lock (taken on mutex_), then
    // shows the messages and runs the callbacks of pending.
    void Flush(std::unique_lock<std::mutex>& lock, Pending& pending, const Snapshot& before);
    // Runs operation(Pending&) under the lock, then Flush: the frame of every operation that may
    // change what the widgets show. Returns what operation returns.
    template <typename Operation>
    auto Operate(Operation operation);

    // reportFailures: name the controls whose transfer failed and return kControlsNotWritten.
    int WriteHostLocked(std::uint32_t identifier, Pending& pending, bool reportFailures);
    int WriteRemoteLocked(std::uint32_t identifier, Pending& pending);
    int ReadLocked(bool remote, Pending& pending);
    int CheckSymbolsLocked(std::uint32_t identifier, Pending& pending);
    void DisableColumn(Slider& slider);
    void DisableColumn(BooleanControl& boolean);
    void ShowSlider(Slider& slider, bool restorePosition);
    void RebuildBindings();
    void WriteOne(std::uint32_t identifier, Pending& pending);
    bool TransmitsSingleChanges() const;
    void NoteTranslations(target::MemorySpaceInfo& data, target::MemorySpaceInfo& program);
    // Marks the chosen columns `unread` and reads them when the target can be read.
    void TakeCurrentValues(const std::array<bool, kColumnCount>& sliders,
                           const std::array<bool, kColumnCount>& booleans);

    ControlPaneContext context_;
    // The observer of the context; notices go through it, never through context_.observer.
    std::shared_ptr<ControlPaneObserverLink> observer_;
    target::MemoryBatchCollector collector_;
    target::MemoryWatchItems watch_;
    bool configurationAllowed_ = true;
    // The last run-state notice (guarded by mutex_).
    bool running_ = false;
    bool realtimeAvailable_ = false;

    // Guards sliders_, booleans_, translated_, held_, changedSinceListed_ and the widgets.
    mutable std::mutex mutex_;
    std::vector<Slider> sliders_;
    std::vector<BooleanControl> booleans_;
    // Translated start addresses of the last host batch, sliders then booleans.
    std::array<std::uint32_t, 2 * kColumnCount> translated_{};
    // Sliders the user holds: moved by mouse or key and not yet released.
    std::array<bool, kColumnCount> held_{};
    // Controls the user changed since the last RealtimeReadList, sliders then booleans.
    std::array<bool, 2 * kColumnCount> changedSinceListed_{};
    // The widgets' notifications queued while the lock is held.
    std::vector<std::pair<std::uint32_t, std::int32_t>> notifications_;
};

}  // namespace vimo::controls
