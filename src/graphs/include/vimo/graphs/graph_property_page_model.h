#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/graphs/graph_settings.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/host_site.h"
#include "vimo/host/tool_id.h"
#include "vimo/support/message_service.h"
#include "vimo/support/scheduler.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::graphs {

// The timers of the page's delayed warnings. The tool window's scheduler runs Halt (253) and Run
// (255) under two of these ids, so the page has a scheduler of its own: on a shared one a
// warning would replace the tool's timer or the tool's timer the warning.
constexpr support::TimerId kTimerRuntimeWatchWarning = 253;
constexpr support::TimerId kTimerCaptureWarning = 254;
constexpr support::TimerId kTimerToolWarning = 255;
// The delay of those warnings after the page opened or the kind changed.
constexpr std::uint32_t kPageWarningDelayMs = 1000;

// Codes of the "Required Resources" and symbol filter lists.
constexpr std::uint32_t kResourceArray = 0;
constexpr std::uint32_t kResourceTailPointer = 1;
constexpr std::uint32_t kFilterAllSymbols = 0;
constexpr std::uint32_t kFilterArraysOnly = 1;
// The history a page shows for a stored length of 0.
constexpr std::uint16_t kDefaultHistoryShown = 1024;

// What the active debug tool is and offers, as the page asks for it.
struct DebugToolCapabilities {
    host::ToolId id = host::kNullToolId;  // null when there is no tool or it cannot be read
    bool dataCapture = false;             // a component with flag 0x40
    bool runtimeWatch = false;            // a component with flag 0x200 giving IRealtimeMemory
};

// Asks debugger (may be null: no tool) for the tool's identity and components.
DebugToolCapabilities AskDebugTool(host::IDebuggerServices* debugger);

// A check box of the page as data.
struct PageCheck {
    bool checked = false;
    bool enabled = true;
};

// What the graph property page receives. The objects behind the pointers must outlive the page;
// site and symbols may be null (no tool, no tree).
struct GraphPageContext {
    // The debug tool's identity and components (through its debugger services).
    std::shared_ptr<host::IHostSite> site;
    target::PageSymbolSource* symbols = nullptr;
    support::MessageService* messages = nullptr;  // required
    // The data memory's start, end and first two memory properties (FetchDataMemory).
    target::MemoryLimits dataMemory;
    // The page's own scheduler for its delayed warnings, never the tool window's (see the timer
    // ids above); null: the warnings are not shown.
    support::Scheduler* scheduler = nullptr;
};

// The "Dynamic Data View" page of one graph without its widgets: the working copy of the graph's
// settings, the slot it edits (the standard array; for a circular graph the circular array or
// the tail pointer), the state of every control as data, and every rule of the page with its
// messages. The Qt page shows this state after each call and forwards the user's actions.
// Single thread (the user-interface thread), the scheduler's callbacks included. The page's
// timers are stopped when it is destroyed.
class GraphPropertyPageModel {
  public:
    // settings: the graph's scratch copy; caption: "Graph 1" .. "Graph 4". Opening: the lists
    // filled and selected, the slots given the data memory's limits (so an address is never
    // outside the valid range for want of them), the streaming controls set up and, when a
    // warning is due, its timer started.
    GraphPropertyPageModel(GraphSettings settings, std::string caption, GraphPageContext context);
    ~GraphPropertyPageModel();
    GraphPropertyPageModel(const GraphPropertyPageModel&) = delete;
    GraphPropertyPageModel& operator=(const GraphPropertyPageModel&) = delete;

    // ---- user actions ----
    // "Data Capture", "Simulator Realtime Update", "Runtime Watch": checked sets the kind,
    // unchecking the checked box goes back to None.
    void ChooseStreamingKind(StreamingKind kind, bool checked);
    // "Standard" (false) or "Circular" (true).
    void ChooseCircular(bool circular);
    // "Required Resources": choosing "Tail Pointer" first validates the array; when it does not,
    // the message is shown, the list returns to "Array" and kFirstIndex is returned.
    target::PageField ChooseResource(std::uint32_t code);
    void ChooseFilter(std::uint32_t code);
    // "Dynamic" (kAddressBySymbol) or "Data" (kAddressAbsolute).
    void ChooseAddressMode(std::uint32_t mode);
    // A tree selection; nullptr does nothing. The "not an array" question may cancel it.
    void SelectSymbol(const target::SymbolTreeItem* item);
    void SetAddressText(const std::string& text);
    // The focus left the address edit (not towards "Dynamic"): the address check with its
    // OK/Cancel question; true when OK asked for the focus back into the edit.
    bool LeaveAddressEdit();
    void ChooseDataSize(std::uint32_t code);
    void ChooseDataRange(std::uint32_t code);
    void ChooseDisplayFormat(std::uint32_t code);
    void ChooseViewScale(std::uint32_t percent);
    // The count typed: the last index follows (see the index rule).
    void SetCountText(const std::string& text);
    // Enter (true) or Tab in the first index, last index, count or address edit: the source
    // validated, with its message.
    target::FocusMove IndexKey(bool enter);
    void SetHistoryText(const std::string& text);
    // Enter or Tab in the history edit: the history length check with its message.
    target::FocusMove HistoryKey(bool enter);
    void SetPersist(bool on);
    void SetAutoTitle(bool on);
    void SetTitleText(const std::string& text) { titleText_ = text; }
    void SetXLabelText(const std::string& text) { xLabelText_ = text; }
    void SetYLabelText(const std::string& text) { yLabelText_ = text; }
    // OK: the steps in order, with their questions. On kAccepted Settings() is what the pane
    // applies.
    target::PageApplyResult Apply();
    // 0x34FD, 0x34FF: the streaming and history controls refreshed (a warning may be due) and a
    // symbol-bound page's tree filled again from the program now loaded. Others are ignored.
    void OnPaneMessage(std::uint32_t message);

    // ---- state shown ----
    const GraphSettings& Settings() const { return settings_; }
    const std::string& Caption() const { return caption_; }
    // kStandardSlot, kCircularSlot or kTailSlot.
    std::size_t CurrentSlot() const;
    const PageCheck& DataCaptureBox() const { return captureBox_; }
    const PageCheck& SimulatorBox() const { return simulatorBox_; }
    const PageCheck& RuntimeWatchBox() const { return watchBox_; }
    const std::string& HistoryText() const { return historyText_; }
    bool HistoryEnabled() const { return historyEnabled_; }
    const target::PageCombo& ViewScaleCombo() const { return viewScale_; }
    bool CircularChecked() const { return settings_.Circular(); }
    const target::PageCombo& ResourceCombo() const { return resource_; }
    const target::PageCombo& FilterCombo() const { return filter_; }
    target::SymbolTree& Tree() { return symbolTree_.Tree(); }
    bool TreeEnabled() const { return SymbolMode(); }
    std::string SelectionCaption() const;
    const std::string& SelectedName() const { return symbolTree_.SelectedName(); }
    const std::string& SelectedAddress() const { return symbolTree_.SelectedAddress(); }
    // "Dynamic" checked; "Data" otherwise.
    bool SymbolMode() const;
    bool AddressEditEnabled() const { return !SymbolMode(); }
    const std::string& RangeText() const { return rangeText_; }
    const std::string& AddressText() const { return addressText_; }
    const target::PageCombo& SizeCombo() const { return size_; }
    const target::PageCombo& RangeCombo() const { return range_; }
    const target::PageCombo& FormatCombo() const { return format_; }
    const std::string& FirstIndexText() const { return firstText_; }
    const std::string& LastIndexText() const { return lastText_; }
    const std::string& CountText() const { return countText_; }
    bool CountEnabled() const { return countEnabled_; }
    bool PersistChecked() const { return settings_.persistPreviousRun != 0; }
    bool AutoTitleChecked() const { return settings_.autoAssignTitle != 0; }
    const std::string& TitleText() const { return titleText_; }
    const std::string& XLabelText() const { return xLabelText_; }
    const std::string& YLabelText() const { return yLabelText_; }

  private:
    // The fields of the settings that hold the current slot as the page edits it.
    struct SlotFields {
        std::uint32_t& addressMode;
        std::uint32_t& absoluteAddress;
        std::uint32_t& dataSize;
        std::uint32_t& dataRange;
        std::uint32_t& displayFormat;
        std::uint32_t& sampleCount;
        std::uint32_t& firstIndex;
        std::uint32_t& lastIndex;
        std::uint32_t& scalarSource;
        std::string& symbolName;
        std::string& addressText;
    };
    // A failed source check: its message and the field it concerns.
    struct SourceFault {
        int textId = 0;
        target::PageField field = target::PageField::kNone;
    };

    SlotFields Slot();
    GraphSource& Source() { return settings_.sources[CurrentSlot()]; }
    bool Streaming() const { return settings_.Streaming(); }
    // The slot's fields into the controls, and back.
    void LoadSlot();
    void SaveSlot();
    void ShowAddressMode();
    void FillTree();
    void FillFormats();
    void ApplyFractionScale();
    void ReassignTitle();
    // The streaming controls; startTimer false for the radio buttons.
    void RefreshStreaming(bool startTimer);
    void StartWarning(support::TimerId id);
    void ShowWarning(support::TimerId id);
    // The index fields from the slot's binding (cleared where the slot shows none).
    void ComputeIndexFields();
    void ClearIndexFields();
    bool ShowsIndexFields() const;
    std::optional<SourceFault> ValidateSource();
    std::uint32_t ElementSize();
    std::string MessageCaption() const;  // "Graph Properties - Graph 1"
    support::MessageAnswer Show(int textId, const std::string& caption,
                                support::MessageStyle style);

    GraphSettings settings_;
    std::string caption_;
    GraphPageContext context_;
    target::PageSymbolTree symbolTree_;
    PageCheck captureBox_;
    PageCheck simulatorBox_;
    PageCheck watchBox_;
    std::string historyText_;
    bool historyEnabled_ = false;
    target::PageCombo viewScale_;
    target::PageCombo resource_;
    target::PageCombo filter_;
    target::PageCombo size_;
    target::PageCombo range_;
    target::PageCombo format_;
    std::string rangeText_;
    std::string addressText_;
    // The address last typed in the edit, shown again when "Data" is chosen.
    std::optional<std::string> typedAddress_;
    std::string firstText_;
    std::string lastText_;
    std::string countText_;
    bool countEnabled_ = true;
    std::string titleText_;
    std::string xLabelText_;
    std::string yLabelText_;
    // The tail pointer has no display format of its own; its list shows this one.
    std::uint32_t tailFormat_ = display_format::kDecimal;
    std::uint32_t tailUnused_ = 0;
    std::vector<support::TimerId> started_;
};

// String-table ids of the page's texts (resources/strings/graphs.inc).
namespace graph_page_text {
constexpr int kCaption = 65100;                // "Graph Properties"
constexpr int kWarningCaption = 65101;         // "Graph Control Properties"
constexpr int kNotAnArray = 65102;             // Yes/No question
constexpr int kNoAbsoluteAddress = 65103;      // OK: absolute mode without an address
constexpr int kSampleSizeInvalid = 65104;      // OK: count <= 0
constexpr int kExceedsMemory = 65105;          // OK: count beyond the data memory
constexpr int kSelectArray = 65106;            // OK: symbol mode without an array
constexpr int kExceedsArray = 65107;           // OK: count beyond the symbol's array
constexpr int kHistoryInvalid = 65108;         // history length check
constexpr int kTailIncomplete = 65109;         // OK: circular tail pointer not set
constexpr int kArrayIncomplete = 65110;        // OK: circular array not set
constexpr int kNoCaptureEntries = 65111;       // timer 254
constexpr int kNoRuntimeWatchEntries = 65112;  // timer 253
constexpr int kSelectedCircularArray = 65120;  // selection captions
constexpr int kSelectedTailPointer = 65121;
constexpr int kSelectedDataCapture = 65122;
constexpr int kSelectedSimulatorUpdate = 65123;
constexpr int kSelectedStandardArray = 65124;
constexpr int kArray = 65130;  // "Required Resources" and the symbol filter
constexpr int kTailPointer = 65131;
constexpr int kAllSymbols = 65132;
constexpr int kArraysOnly = 65133;
// The captions and tool tips of the page's controls, 65200.. (graphs.inc), for the Qt page.
}  // namespace graph_page_text

}  // namespace vimo::graphs
