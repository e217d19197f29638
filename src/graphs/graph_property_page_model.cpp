/*
 * Holds the state behind a graph's property page: user choices come in as method calls, change the
 * settings and refresh the controls' contents. The settings carry three slots (standard array,
 * circular array, tail pointer), and Slot() picks the one being edited from the streaming kind,
 * circular mode and selected resource. A change to any of these therefore runs as SaveSlot,
 * change, LoadSlot, or the text of one slot would land in another. RefreshStreaming then asks the
 * connected debug tool which streaming kinds it serves, sets the check boxes and may start a
 * delayed warning.
 */
#include "vimo/graphs/graph_property_page_model.h"

#include <algorithm>
#include <array>

#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/strings.h"
#include "vimo/target/control_codes.h"
#include "vimo/target/type_decoding.h"

namespace vimo::graphs {

namespace {

using target::PageField;

// Percentages in the order the list shows them. Each doubles as its entry's code, so
// ChooseViewScale can store the code directly as the scale.
constexpr std::array<std::uint8_t, 21> kViewScales{100, 90, 80, 75, 70, 60, 50, 40, 30, 25, 20,
                                                   10,  9,  8,  7,  6,  5,  4,  3,  2,  1};

std::string Text(int id) {
    return support::LoadText(id);
}

std::string Decimal(std::uint64_t value) {
    return std::to_string(value);
}

// The tool's data-capture part has active entries.
bool HasCaptureEntries(host::IToolComponents* components) {
    // The first object that offers IDataCapture decides: if its entries cannot be read, the answer
    // is false and later objects are not asked.
    for (const auto& object : host::ComponentInterfaces(components, host::kComponentDataCapture)) {
        if (const auto capture = host::QueryInterface<host::IDataCapture>(object)) {
            std::vector<host::DataCaptureEntry> entries;
            return support::Succeeded(capture->GetEntries(entries)) && !entries.empty();
        }
    }
    return false;
}

// Unlike the capture check, this goes on to the next object when reading the entries fails, and
// stops at the first one that succeeds, even with an empty list.
std::vector<host::RuntimeWatchEntry> RuntimeWatchEntries(host::IToolComponents* components) {
    std::vector<host::RuntimeWatchEntry> entries;
    for (const auto& object :
         host::ComponentInterfaces(components, host::kComponentRealtimeMemory)) {
        if (const auto watch = host::QueryInterface<host::IRuntimeWatch>(object)) {
            if (support::Succeeded(watch->GetEntries(entries))) {
                break;
            }
        }
    }
    return entries;
}

// The result may be null; callers pass it on to ComponentInterfaces as it is.
std::shared_ptr<host::IToolComponents> ComponentsOf(host::IDebuggerServices* debugger) {
    std::shared_ptr<host::IToolComponents> components;
    if (debugger != nullptr) {
        (void)debugger->GetToolComponents(components);  // none: no capability
    }
    return components;
}

// The number after the "0x" of a file-register name ("File reg. address = 0x0100").
std::optional<std::uint32_t> FileRegisterAddress(const std::string& name) {
    // The text from the first "0x" to the end of the name is parsed, so the address has to come
    // last in the name.
    const std::size_t prefix = name.find("0x");
    if (prefix == std::string::npos) {
        return std::nullopt;
    }
    return target::ParseAbsoluteAddress(name.substr(prefix));
}

}  // namespace

// Works from the top down, and a missing step leaves the defaults in place: without a debugger or
// a tool the caller gets an untouched DebugToolCapabilities. RefreshStreaming reads a null id as
// no usable tool.
DebugToolCapabilities AskDebugTool(host::IDebuggerServices* debugger) {
    DebugToolCapabilities caps;
    std::shared_ptr<host::IDebugTool> tool;
    if (debugger == nullptr || support::Failed(debugger->GetDebugTool(tool)) || tool == nullptr) {
        return caps;
    }
    if (const auto info = tool->GetDebugToolInfo()) {
        (void)info->Refresh();  // a failed refresh leaves the null identity below
        // The id is reset on failure because the call may have left something in it.
        if (support::Failed(info->GetToolId(caps.id))) {
            caps.id = host::kNullToolId;
        }
    }
    const auto components = ComponentsOf(debugger);
    caps.dataCapture =
        !host::ComponentInterfaces(components.get(), host::kComponentDataCapture).empty();
    // One object with a real-time memory interface is enough, whichever place it has in the list.
    for (const auto& object :
         host::ComponentInterfaces(components.get(), host::kComponentRealtimeMemory)) {
        caps.runtimeWatch =
            caps.runtimeWatch || host::QueryInterface<host::IRealtimeMemory>(object) != nullptr;
    }
    return caps;
}

// ---- Opening -----------------------------------------------------------------------------

GraphPropertyPageModel::GraphPropertyPageModel(GraphSettings settings, std::string caption,
                                               GraphPageContext context)
    : settings_(std::move(settings)),
      caption_(std::move(caption)),
      context_(std::move(context)),
      symbolTree_(context_.symbols) {
    // Each source starts with the memory limits of the page's context; the address range text and
    // the address check read them from there.
    for (GraphSource& source : settings_.sources) {
        source.memory = context_.dataMemory;
    }
    for (const std::uint8_t percent : kViewScales) {
        viewScale_.Add(Decimal(percent) + "%", percent);
    }
    viewScale_.Select(settings_.viewScale);
    resource_.Add(Text(graph_page_text::kArray), kResourceArray);
    resource_.Add(Text(graph_page_text::kTailPointer), kResourceTailPointer);
    // The page opens on the array, whatever resource was stored. This has to come before LoadSlot,
    // which finds its slot through selectedResource.
    resource_.Select(kResourceArray);
    settings_.circular.selectedResource = kResourceArray;
    filter_.Add(Text(graph_page_text::kAllSymbols), kFilterAllSymbols);
    filter_.Add(Text(graph_page_text::kArraysOnly), kFilterArraysOnly);
    filter_.Select(kFilterAllSymbols);
    // The size and range lists need their entries before LoadSlot selects the stored codes in
    // them; a code that is not listed shows as "not set".
    const target::ControlCodeTable& table = target::CodeTable(target::ControlKind::Graph);
    for (const auto& e : table.dataSizes) {
        size_.Add(target::Caption(e.value), e.code);
    }
    for (const auto& e : table.dataRanges) {
        range_.Add(target::Caption(e.value), e.code);
    }
    titleText_ = settings_.title;
    xLabelText_ = settings_.xAxisLabel;
    yLabelText_ = settings_.yAxisLabel;
    // A stored length of 0 appears as the default number, while the setting itself stays 0 here.
    historyText_ =
        Decimal(settings_.historyLength == 0 ? kDefaultHistoryShown : settings_.historyLength);
    // The order matters: LoadSlot fills the symbol tree from the filter, and for a runtime watch
    // graph RefreshStreaming then replaces those items with the tool's watch entries.
    LoadSlot();
    RefreshStreaming(true);
}

// The timer callbacks capture this, so a warning still pending must be killed before the object
// goes away.
GraphPropertyPageModel::~GraphPropertyPageModel() {
    if (context_.scheduler != nullptr) {
        for (const support::TimerId id : started_) {
            context_.scheduler->Kill(id);
        }
    }
}

// Streaming wins over circular: a streaming graph edits the standard slot even if circular mode is
// set.
std::size_t GraphPropertyPageModel::CurrentSlot() const {
    if (!settings_.Circular() || Streaming()) {
        return kStandardSlot;
    }
    return settings_.circular.selectedResource == kResourceTailPointer ? kTailSlot : kCircularSlot;
}

// The fields are references into settings_, so assigning to one changes the stored setting at
// once. They are bound when Slot() is called: after a change of kind or resource an earlier result
// still refers to the old slot, and Slot() must be called again.
GraphPropertyPageModel::SlotFields GraphPropertyPageModel::Slot() {
    GraphSettings& s = settings_;
    CircularExtension& c = s.circular;
    switch (CurrentSlot()) {
        case kCircularSlot:
            return {c.addressMode,   c.absoluteAddress, c.dataSize,   c.dataRange,
                    c.displayFormat, c.sampleCount,     c.firstIndex, c.lastIndex,
                    c.scalarSource,  c.symbolName,      c.addressText};
        case kTailSlot:
            // A tail pointer has no stored format, index window or array answer. Its format goes
            // to tailFormat_, and the other four fields share tailUnused_, so a value written to
            // one of them reads back from all four. The address mode is the same field the
            // circular array uses.
            return {c.addressMode, c.tailAbsoluteAddress, c.tailDataSize,   c.tailDataRange,
                    tailFormat_,   tailUnused_,           tailUnused_,      tailUnused_,
                    tailUnused_,   c.tailSymbolName,      c.tailAddressText};
        default:
            return {s.addressMode,   s.absoluteAddress, s.dataSize,   s.dataRange,
                    s.displayFormat, s.sampleCount,     s.firstIndex, s.lastIndex,
                    s.scalarSource,  s.symbolName,      s.addressText};
    }
}

// Any mode other than kAddressAbsolute counts as symbol mode, unknown stored values included.
bool GraphPropertyPageModel::SymbolMode() const {
    const std::uint32_t mode = settings_.Circular() && !Streaming() ? settings_.circular.addressMode
                                                                    : settings_.addressMode;
    return mode != kAddressAbsolute;
}

// Copies the current slot into the controls. Call it after each change that moves CurrentSlot(),
// and before ReassignTitle, which may save the controls back into the slot.
void GraphPropertyPageModel::LoadSlot() {
    SlotFields f = Slot();
    if (!size_.Select(f.dataSize)) {
        size_.selected = -1;  // "not set"
    }
    if (!range_.Select(f.dataRange)) {
        range_.selected = -1;
    }
    FillFormats();
    addressText_ = f.addressText;
    // A typed address belongs to the slot it was typed in and must not reappear in the next one.
    typedAddress_.reset();
    ShowAddressMode();
    // ShowAddressMode has just filled the tree, so the stored symbol can now be shown in it.
    if (SymbolMode()) {
        symbolTree_.ShowStored(f.symbolName, Source().binding);
    }
    if (!ShowsIndexFields()) {
        ClearIndexFields();
    } else if (f.sampleCount != 0) {
        // A configured slot shows its stored window; a new one its variable's row.
        firstText_ = Decimal(f.firstIndex);
        lastText_ = Decimal(f.lastIndex);
        countText_ = Decimal(f.sampleCount);
        countEnabled_ = true;
    } else {
        ComputeIndexFields();
    }
}

// Copies the controls back into the current slot, so it must run before the kind, mode or resource
// changes. A list without a selection leaves the stored code as it was.
void GraphPropertyPageModel::SaveSlot() {
    SlotFields f = Slot();
    if (const auto code = size_.SelectedCode()) {
        f.dataSize = *code;
    }
    if (const auto code = range_.SelectedCode()) {
        f.dataRange = *code;
    }
    if (const auto code = format_.SelectedCode()) {
        f.displayFormat = *code;
    }
    f.addressText = addressText_;
    // The tail pointer has no index fields; without this return their text would go into the
    // shared placeholder.
    if (CurrentSlot() == kTailSlot) {
        return;
    }
    f.firstIndex = static_cast<std::uint32_t>(target::ParseInteger(firstText_));
    f.lastIndex = static_cast<std::uint32_t>(target::ParseInteger(lastText_));
    f.sampleCount = static_cast<std::uint32_t>(target::ParseInteger(countText_));
    // The standard slot also keeps the index texts as typed, next to the parsed numbers.
    if (CurrentSlot() == kStandardSlot) {
        settings_.firstIndexText = firstText_;
        settings_.lastIndexText = lastText_;
        settings_.sampleCountText = countText_;
    }
}

// A symbol brings its own size and range, so those lists are open only for an absolute address.
// The address range text, in turn, appears only in that mode.
void GraphPropertyPageModel::ShowAddressMode() {
    const bool symbols = SymbolMode();
    size_.enabled = !symbols;
    range_.enabled = !symbols;
    if (symbols) {
        FillTree();
        rangeText_.clear();
    } else {
        rangeText_ = target::AddressRangeText(Source().memory);
    }
}

void GraphPropertyPageModel::FillTree() {
    const auto kind = filter_.SelectedCode() == kFilterArraysOnly ? target::SymbolTreeKind::Arrays
                                                                  : target::SymbolTreeKind::Globals;
    symbolTree_.Fill(kind, Slot().symbolName);
}

// Fractional is offered for Signed only: an unsigned or float value has no fraction of a
// signed full scale (a Fractional format then becomes Decimal).
void GraphPropertyPageModel::FillFormats() {
    // Rebuilds the list from the slot's stored range, so the range must be stored first. It can
    // also change the slot: unsigned data with Fractional stored comes out as Decimal.
    SlotFields f = Slot();
    format_.items.clear();
    const target::ControlCodeTable& table = target::CodeTable(target::ControlKind::Graph);
    for (const auto& e : table.displayFormats) {
        if (e.code != display_format::kFractional || f.dataRange == data_range::kSigned) {
            format_.Add(target::Caption(e.value), e.code);
        }
    }
    if (f.displayFormat == display_format::kFractional && f.dataRange != data_range::kSigned) {
        f.displayFormat = display_format::kDecimal;
    }
    // Cleared first, since an index into the old list could point at a different format in the
    // rebuilt one.
    format_.selected = -1;
    format_.Select(f.displayFormat);
}

// The scale depends on both format and data size, so a change of either has to end here. With
// another format the previous scale stays in the source.
void GraphPropertyPageModel::ApplyFractionScale() {
    SlotFields f = Slot();
    if (f.displayFormat == display_format::kFractional) {
        Source().fractionScale = FractionScaleOf(f.dataSize);
    }
}

// With automatic titles on, this also saves the controls, because AutoTitle reads the settings and
// not the page. The controls must therefore already show the current slot. With automatic titles
// off it does nothing, and the user's title stays.
void GraphPropertyPageModel::ReassignTitle() {
    if (settings_.autoAssignTitle == 0) {
        return;
    }
    SaveSlot();
    settings_.title = AutoTitle(settings_);
    titleText_ = settings_.title;
}

std::string GraphPropertyPageModel::MessageCaption() const {
    return Text(graph_page_text::kCaption) + " - " + caption_;
}

// Message boxes go through here and need context_.messages to be set; unlike the scheduler, site
// and symbols, it is not tested for null.
support::MessageAnswer GraphPropertyPageModel::Show(int textId, const std::string& caption,
                                                    support::MessageStyle style) {
    return context_.messages->Show(Text(textId), caption, style);
}

std::string GraphPropertyPageModel::SelectionCaption() const {
    // The same test as in CurrentSlot(): a circular graph that does not stream is named by its
    // selected resource, anything else by its streaming kind.
    if (settings_.Circular() && !Streaming()) {
        return Text(settings_.circular.selectedResource == kResourceTailPointer
                        ? graph_page_text::kSelectedTailPointer
                        : graph_page_text::kSelectedCircularArray);
    }
    switch (settings_.streamingKind) {
        case StreamingKind::DataCapture:
            return Text(graph_page_text::kSelectedDataCapture);
        case StreamingKind::SimulatorRealtimeUpdate:
            return Text(graph_page_text::kSelectedSimulatorUpdate);
        default:
            return Text(graph_page_text::kSelectedStandardArray);
    }
}

// ---- Streaming controls --------------------------------------------------------------------

void GraphPropertyPageModel::RefreshStreaming(bool startTimer) {
    // Matches the streaming controls to the connected tool in three cases: the simulator, a tool
    // with capture or runtime watch, and everything else. With startTimer false the controls are
    // refreshed but no warning is started.
    GraphSettings& s = settings_;
    host::IDebuggerServices* debugger = nullptr;
    std::shared_ptr<host::IDebuggerServices> held;
    if (context_.site != nullptr) {
        // The shared pointer keeps the debugger services alive while the raw pointer is in use
        // below.
        held = context_.site->GetDebuggerServices();
        debugger = held.get();
    }
    const DebugToolCapabilities caps = AskDebugTool(debugger);
    std::optional<support::TimerId> warning;
    bool streamingControls = false;
    // The identity comes before the capabilities: the simulator's components offer a real-time
    // memory too, yet it serves only Simulator Realtime Update graphs.
    if (caps.id == host::kSimulatorToolId) {
        // The simulator takes no data capture graph, so the kind is dropped here and the graph
        // goes on as a plain array.
        if (s.streamingKind == StreamingKind::DataCapture) {
            s.streamingKind = StreamingKind::None;
            // Shown as the standard array it now is, its index fields with it.
            LoadSlot();
        }
        captureBox_.enabled = false;
        watchBox_.enabled = false;
        simulatorBox_.enabled = true;
        streamingControls = s.streamingKind == StreamingKind::SimulatorRealtimeUpdate;
    } else if (!caps.id.IsNull() && (caps.dataCapture || caps.runtimeWatch)) {
        simulatorBox_.enabled = false;
        captureBox_.enabled = caps.dataCapture;
        watchBox_.enabled = caps.runtimeWatch;
        streamingControls = s.streamingKind == StreamingKind::DataCapture ||
                            s.streamingKind == StreamingKind::RuntimeWatch;
        const auto components = ComponentsOf(debugger);
        // A capture graph without active entries, or a watch graph without watch entries, is still
        // allowed but warns that nothing is set up to be plotted.
        if (s.streamingKind == StreamingKind::DataCapture && caps.dataCapture &&
            !HasCaptureEntries(components.get())) {
            warning = kTimerCaptureWarning;
        } else if (s.streamingKind == StreamingKind::RuntimeWatch && caps.runtimeWatch &&
                   SymbolMode()) {
            const auto entries = RuntimeWatchEntries(components.get());
            target::SymbolTree& tree = symbolTree_.Tree();
            // In symbol mode a watch graph offers the tool's watch entries instead of the
            // program's symbols, and the stored name is selected again among them.
            tree.DeleteAllItems();
            for (const host::RuntimeWatchEntry& entry : entries) {
                tree.AddItem(nullptr, entry.name, 0);
            }
            if (!s.symbolName.empty()) {
                target::SelectByName(tree, s.symbolName);
            }
            if (entries.empty()) {
                warning = kTimerRuntimeWatchWarning;
            }
        }
    } else {
        // No tool, or one that serves no streaming graph.
        const bool none = s.streamingKind == StreamingKind::None;
        // With a streaming kind stored, the boxes stay enabled so that the kind can still be
        // unchecked; with none stored there is nothing to undo and all three are disabled.
        captureBox_.enabled = !none;
        simulatorBox_.enabled = !none;
        watchBox_.enabled = !none;
        if (!none) {
            warning = kTimerToolWarning;
        }
    }
    if (streamingControls) {
        // Marks the streamed variable as a single value rather than an array. ChooseCircular
        // clears the mark again when it leaves streaming.
        s.scalarSource = 1;
    }
    historyEnabled_ = streamingControls;
    viewScale_.enabled = streamingControls;
    captureBox_.checked = s.streamingKind == StreamingKind::DataCapture;
    simulatorBox_.checked = s.streamingKind == StreamingKind::SimulatorRealtimeUpdate;
    watchBox_.checked = s.streamingKind == StreamingKind::RuntimeWatch;
    resource_.enabled = s.Circular() && !Streaming();
    if (startTimer && warning) {
        StartWarning(*warning);
    }
}

void GraphPropertyPageModel::StartWarning(support::TimerId id) {
    if (context_.scheduler == nullptr) {
        return;
    }
    // Each id is noted once, however often its timer is started, so the destructor kills it once.
    if (std::find(started_.begin(), started_.end(), id) == started_.end()) {
        started_.push_back(id);
    }
    context_.scheduler->Start(id, std::chrono::milliseconds(kPageWarningDelayMs),
                              [this, id] { ShowWarning(id); });
}

void GraphPropertyPageModel::ShowWarning(support::TimerId id) {
    // The default text serves the tool warning; the two cases below replace it where the tool
    // works but has no entries.
    int textId = kTextStreamingNotSupported;
    if (id == kTimerCaptureWarning) {
        textId = graph_page_text::kNoCaptureEntries;
    } else if (id == kTimerRuntimeWatchWarning) {
        textId = graph_page_text::kNoRuntimeWatchEntries;
    }
    (void)Show(textId, Text(graph_page_text::kWarningCaption), support::MB_OK);
}

// ---- Source kind and slot ----------------------------------------------------------------

void GraphPropertyPageModel::ChooseStreamingKind(StreamingKind kind, bool checked) {
    // Saved first, because the new kind may move the page to the standard slot.
    SaveSlot();
    GraphSettings& s = settings_;
    if (!checked) {
        // Unchecking a box whose kind is not the current one leaves the streaming kind alone.
        if (s.streamingKind == kind) {
            s.streamingKind = StreamingKind::None;
        }
    } else {
        s.streamingKind = kind;
        // A streaming graph plots the standard slot: it is never circular.
        s.circularMode = 0;
        // The symbol and address that SaveSlot has just stored belong to the former source, so a
        // capture graph starts without them.
        if (kind == StreamingKind::DataCapture) {
            s.symbolName.clear();
            s.addressText.clear();
        }
    }
    s.modified = 1;
    // LoadSlot comes before ReassignTitle: the latter saves the controls, and the old slot's texts
    // would otherwise overwrite the new slot.
    LoadSlot();
    RefreshStreaming(true);
    ReassignTitle();
}

void GraphPropertyPageModel::ChooseCircular(bool circular) {
    // Leaves streaming in either direction, and saves before the change for the same reason as
    // ChooseStreamingKind.
    SaveSlot();
    GraphSettings& s = settings_;
    if (s.Streaming()) {
        // The "not an array" answer belonged to the streaming variable.
        s.scalarSource = 0;
    }
    s.streamingKind = StreamingKind::None;
    s.circularMode = circular ? 1 : 0;
    if (!circular) {
        s.addressText.clear();
    }
    // Switching opens on the array; the tail pointer is reached through ChooseResource, which
    // checks the array first.
    s.circular.selectedResource = kResourceArray;
    resource_.Select(kResourceArray);
    s.modified = 1;
    LoadSlot();
    RefreshStreaming(false);
    ReassignTitle();
}

PageField GraphPropertyPageModel::ChooseResource(std::uint32_t code) {
    // Outside circular mode, or when the resource is already selected, nothing is saved or marked
    // as modified.
    if (!settings_.Circular() || code == settings_.circular.selectedResource) {
        return PageField::kNone;
    }
    SaveSlot();
    settings_.modified = 1;
    // The array has to pass ValidateSource before the tail pointer can be edited; going back to
    // the array is not checked. On a fault the resource stays unchanged and kFirstIndex is
    // returned.
    if (code == kResourceTailPointer) {
        if (const std::optional<SourceFault> fault = ValidateSource()) {
            // The list never left "Array": the page shows it again.
            (void)Show(fault->textId, MessageCaption(), support::MB_OK);
            return PageField::kFirstIndex;
        }
        SaveSlot();
    }
    settings_.circular.selectedResource = code;
    resource_.Select(code);
    LoadSlot();
    return PageField::kNone;
}

void GraphPropertyPageModel::ChooseFilter(std::uint32_t code) {
    filter_.Select(code);
    // With an absolute address the choice is just remembered; ShowAddressMode fills the tree with
    // it once symbols are shown again.
    if (SymbolMode()) {
        FillTree();
    }
}

void GraphPropertyPageModel::ChooseAddressMode(std::uint32_t mode) {
    SlotFields f = Slot();
    // In circular mode the array and the tail pointer share this field, so a change made for one
    // applies to both.
    f.addressMode = mode == kAddressAbsolute ? kAddressAbsolute : kAddressBySymbol;
    settings_.modified = 1;
    ClearIndexFields();
    countEnabled_ = ShowsIndexFields();
    if (f.addressMode == kAddressAbsolute) {
        // Text typed since the slot was loaded wins over the stored address, so switching to
        // symbols and back does not lose it.
        addressText_ = typedAddress_.value_or(f.addressText);
        target::VariableBinding& b = Source().binding;
        // The binding is rebuilt from the address, as no symbol describes it here. Text that
        // cannot be parsed gives address 0.
        b.startAddress = target::ParseAbsoluteAddress(addressText_).value_or(0);
        b.baseAddress = b.startAddress;
        b.totalSize = 2;
        b.arrayInfo = {1, 1, 1, 1};
    }
    // Has to follow the assignment of the mode, which SymbolMode() reads.
    ShowAddressMode();
    RefreshStreaming(false);
}

// ---- The variable ------------------------------------------------------------------------

void GraphPropertyPageModel::SelectSymbol(const target::SymbolTreeItem* item) {
    if (item == nullptr) {
        return;
    }
    SlotFields f = Slot();
    const std::string name = target::FullNameOf(*item);
    // Resolved into a copy: if the user answers no below, or the type turns out unsupported, the
    // source keeps its earlier binding.
    target::VariableBinding binding = Source().binding;
    const bool resolved = context_.symbols != nullptr && context_.symbols->Resolve(name, binding);
    // A tail pointer is a scalar by nature: only an array slot asks.
    if (!Streaming() && CurrentSlot() != kTailSlot && f.scalarSource == 0 &&
        !target::IsArrayType(binding.typeCode)) {
        // Any answer but yes leaves before a setting has changed. A yes is stored in scalarSource,
        // so the question does not come up again for this slot.
        if (Show(graph_page_text::kNotAnArray, Text(graph_page_text::kCaption),
                 support::MB_YESNO) != support::IDYES) {
            return;
        }
        f.scalarSource = 1;
    }
    settings_.modified = 1;
    f.symbolName = symbolTree_.Choose(*item, binding);
    // For "File reg. address = 0x0100" the slot gets the address 0x100 and the text "0x0100".
    if (settings_.streamingKind == StreamingKind::DataCapture && IsFileRegisterName(name)) {
        if (const auto address = FileRegisterAddress(name)) {
            f.absoluteAddress = *address;
            f.addressText = name.substr(name.find("0x"));
            addressText_ = f.addressText;
        }
    }
    bool valid = resolved;
    std::uint32_t sizeCode = f.dataSize;
    std::uint32_t rangeCode = f.dataRange;
    (void)DeriveCodes(binding, sizeCode, rangeCode);  // the element size is judged below
    size_.enabled = false;
    range_.enabled = false;
    if (binding.elementSize == 0) {
        // Without a size: the memory's element width; the user may say otherwise, except for a
        // captured value, which the tool sends at the data memory's width.
        const bool capture = settings_.streamingKind == StreamingKind::DataCapture;
        const target::MemoryLimits& memory = Source().memory;
        binding.elementSize = capture ? memory.memoryProperty1 : memory.memoryProperty2;
        size_.enabled = !capture;
        valid = valid && DeriveCodes(binding, sizeCode, rangeCode);
    } else if (sizeCode == data_size::kNotSet) {
        valid = false;
    }
    const target::ControlCodeTable& table = target::CodeTable(target::ControlKind::Graph);
    if (!valid) {
        // Both codes change together, so the slot does not keep one derived code next to an
        // unsupported one.
        sizeCode = table.dataSizeUnsupported;
        rangeCode = table.dataRangeUnsupported;
    }
    f.dataSize = sizeCode;
    f.dataRange = rangeCode;
    // Entries left by an earlier unsupported symbol go first; otherwise they would pile up, or
    // stay listed for a symbol that is supported.
    for (target::PageCombo* combo : {&size_, &range_}) {
        combo->Remove(combo == &size_ ? table.dataSizeUnsupported : table.dataRangeUnsupported);
    }
    if (!valid) {
        size_.Add(target::UnsupportedCaption(), table.dataSizeUnsupported);
        range_.Add(target::UnsupportedCaption(), table.dataRangeUnsupported);
    }
    size_.Select(sizeCode);
    range_.Select(rangeCode);
    FillFormats();
    // The slot keeps the chosen name and codes either way, but the source's binding and fraction
    // scale change only for a supported variable. The scale is computed from the data size stored
    // above.
    if (valid) {
        Source().binding = binding;
        ApplyFractionScale();
    }
    ReassignTitle();
    ComputeIndexFields();
}

// Nothing is parsed or stored in the slot yet. The second copy lets ChooseAddressMode bring the
// text back after a visit to symbol mode.
void GraphPropertyPageModel::SetAddressText(const std::string& text) {
    addressText_ = text;
    typedAddress_ = text;
}

bool GraphPropertyPageModel::LeaveAddressEdit() {
    const target::AddressValidation check =
        target::ValidateAbsoluteAddress(addressText_, Source().memory.memoryEnd, *context_.messages,
                                        Text(graph_page_text::kCaption), caption_);
    settings_.modified = 1;
    ReassignTitle();
    // True only if the address is invalid and the user answered the message with OK; a valid
    // address or any other answer gives false. The title has been reassigned in both cases.
    return !check.valid && check.answer == support::IDOK;
}

void GraphPropertyPageModel::ChooseDataSize(std::uint32_t code) {
    // The slot is written before ApplyFractionScale, which reads the size from it.
    Slot().dataSize = code;
    size_.Select(code);
    ApplyFractionScale();
    settings_.modified = 1;
}

void GraphPropertyPageModel::ChooseDataRange(std::uint32_t code) {
    Slot().dataRange = code;
    range_.Select(code);
    // The range decides whether Fractional is offered, so the format list is rebuilt and the
    // stored format may become Decimal.
    FillFormats();
    settings_.modified = 1;
}

void GraphPropertyPageModel::ChooseDisplayFormat(std::uint32_t code) {
    Slot().displayFormat = code;
    format_.Select(code);
    ApplyFractionScale();
    settings_.modified = 1;
}

void GraphPropertyPageModel::ChooseViewScale(std::uint32_t percent) {
    // A percentage that is not in the list is ignored, which also keeps the stored value within
    // the 8-bit field.
    if (viewScale_.Select(percent)) {
        settings_.viewScale = static_cast<std::uint8_t>(percent);
        settings_.modified = 1;
    }
}

void GraphPropertyPageModel::SetHistoryText(const std::string& text) {
    // Only the text is kept here; settings_.historyLength is not touched.
    historyText_ = text;
}

void GraphPropertyPageModel::SetPersist(bool on) {
    settings_.persistPreviousRun = on ? 1 : 0;
    settings_.modified = 1;
}

void GraphPropertyPageModel::SetAutoTitle(bool on) {
    settings_.autoAssignTitle = on ? 1 : 0;
    settings_.modified = 1;
    // Turning the option on replaces the current title at once; turning it off leaves the last
    // title in place.
    ReassignTitle();
}

void GraphPropertyPageModel::OnPaneMessage(std::uint32_t message) {
    // Loaded symbols and a target reset can both outdate what the page shows; other pane messages
    // are ignored.
    if (message != kPaneSymbolsLoaded && message != kPaneTargetReset) {
        return;
    }
    if (SymbolMode()) {
        const auto kind = filter_.SelectedCode() == kFilterArraysOnly
                              ? target::SymbolTreeKind::Arrays
                              : target::SymbolTreeKind::Globals;
        symbolTree_.Refresh(kind, Slot().symbolName, Source().binding);
    }
    // Runs after the tree refresh, since a watch graph then swaps the symbols for its watch
    // entries. A warning may start again if the tool still does not serve the graph.
    RefreshStreaming(true);
}

}  // namespace vimo::graphs
