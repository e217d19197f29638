// The graph property page's index fields, its source and history checks and OK.

#include <algorithm>

#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_control.h"
#include "vimo/graphs/graph_property_page_model.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"
#include "vimo/target/control_codes.h"

namespace vimo::graphs {

namespace {

using target::PageField;

constexpr std::size_t kMaxTextBytes = kTextSize - 1;

std::string Decimal(std::uint64_t value) {
    return std::to_string(value);
}

// The history edit takes digits only; anything else reads as no length.
std::uint32_t HistoryValue(const std::string& text) {
    // The empty string needs its own test because std::all_of is true for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(),
                                     [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    // Limited before the narrowing cast: 4294967296 becomes 4294967295 instead of wrapping to 0,
    // so the callers still see it as too long.
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(target::ParseInteger(text), 0xFFFFFFFFu));
}

// The row of the element a binding starts at: its index in the array and the index past the
// row's last element.
struct Row {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// The binding's elementSize must not be 0, as it divides twice below; both callers return early in
// that case. Besides computing the row, this fills in a missing total size or base address in the
// binding itself.
Row RowOf(target::VariableBinding& b) {
    if (b.totalSize == 0) {
        b.totalSize = 2 * b.elementSize;
    }
    if (b.baseAddress == 0) {
        b.baseAddress = b.startAddress;
    }
    Row row;
    // A start below the base counts as index 0; the unsigned subtraction would otherwise wrap to a
    // huge index.
    row.first =
        b.startAddress >= b.baseAddress ? (b.startAddress - b.baseAddress) / b.elementSize : 0;
    const auto dims = static_cast<std::size_t>(std::count_if(
        b.arrayInfo.begin(), b.arrayInfo.end(), [](std::uint32_t w) { return w > 1; }));
    // The length of the innermost dimension: words 4 and 10 followed by zeros give dims = 2 and
    // length 10. Without dimensions the whole binding is one row.
    std::uint32_t length = dims > 0 ? b.arrayInfo[dims - 1] : b.totalSize / b.elementSize;
    length = std::max<std::uint32_t>(length, 1);  // a binding smaller than its element
    // Rounds up to the next row boundary: first 13 with length 10 gives (1 + 1) * 10 = 20, and
    // first 20 gives 30.
    row.end = (row.first / length + 1) * length;
    return row;
}

}  // namespace

bool GraphPropertyPageModel::ShowsIndexFields() const {
    return settings_.streamingKind != StreamingKind::DataCapture &&
           settings_.streamingKind != StreamingKind::RuntimeWatch && CurrentSlot() != kTailSlot;
}

void GraphPropertyPageModel::ClearIndexFields() {
    firstText_.clear();
    lastText_.clear();
    countText_.clear();
    // The count edit can be used exactly when the index fields are shown, so this must be
    // refreshed whenever the slot or streaming kind changes.
    countEnabled_ = ShowsIndexFields();
}

// Clears the fields before anything else, so a binding without an element size leaves them empty
// instead of showing the previous source's window. For first 13 and end 20 they read 13, 19 and 7.
void GraphPropertyPageModel::ComputeIndexFields() {
    ClearIndexFields();
    target::VariableBinding& b = Source().binding;
    if (!ShowsIndexFields() || b.elementSize == 0) {
        return;
    }
    const Row row = RowOf(b);
    firstText_ = Decimal(row.first);
    lastText_ = Decimal(row.end - 1);
    countText_ = Decimal(row.end - row.first);
}

// Keeps the text as typed even when it is not a usable count; the first and last fields then stay
// unchanged.
void GraphPropertyPageModel::SetCountText(const std::string& text) {
    countText_ = text;
    target::VariableBinding& b = Source().binding;
    if (!ShowsIndexFields() || b.elementSize == 0) {
        return;
    }
    const Row row = RowOf(b);
    const std::int64_t count = target::ParseInteger(text);
    if (count <= 0) {
        return;  // the source check says what is wrong
    }
    // Within the rest of the row the window ends with it; beyond, the count is taken as typed.
    const auto rest = static_cast<std::int64_t>(row.end - row.first);
    lastText_ =
        count <= rest ? Decimal(row.end) : Decimal(row.first + static_cast<std::uint64_t>(count));
    firstText_ = Decimal(row.first);
}

// The resolved variable's own size wins over the size chosen on the page, which serves when the
// binding has none.
std::uint32_t GraphPropertyPageModel::ElementSize() {
    const std::uint32_t size = Source().binding.elementSize;
    return size != 0 ? size : ElementSizeOf(Slot().dataSize);
}

// Returns the first fault found, or none, and leaves showing the message to the caller. It is more
// than a test: it also updates the binding and the index texts, so IndexKey and Apply call
// SaveSlot after it.
std::optional<GraphPropertyPageModel::SourceFault> GraphPropertyPageModel::ValidateSource() {
    SlotFields f = Slot();
    target::VariableBinding& b = Source().binding;
    if (settings_.streamingKind == StreamingKind::DataCapture ||
        settings_.streamingKind == StreamingKind::RuntimeWatch) {
        ClearIndexFields();
        // These kinds have no sample window to check; the binding takes the slot's stored address.
        // Apply copies the binding's address into the slot beforehand in symbol mode.
        b.startAddress = f.absoluteAddress;
        b.totalSize = 2;
        return std::nullopt;
    }
    if (CurrentSlot() == kTailSlot) {
        ClearIndexFields();
        return std::nullopt;
    }
    std::int64_t count = target::ParseInteger(countText_);
    // An empty edit means the stored count, while a typed 0 stays 0 and is refused below.
    if (count == 0 && countText_.empty()) {
        count = f.sampleCount;
    }
    const std::uint32_t elementSize = ElementSize();
    std::optional<SourceFault> fault;
    if (!SymbolMode()) {
        const std::optional<std::uint32_t> address =
            addressText_.empty() ? std::nullopt : target::ParseAbsoluteAddress(addressText_);
        const std::uint32_t end = Source().memory.memoryEnd;
        if (!address) {
            fault = SourceFault{graph_page_text::kNoAbsoluteAddress, PageField::kAddress};
        } else if (count <= 0) {
            fault = SourceFault{graph_page_text::kSampleSizeInvalid, PageField::kSampleCount};
        } else if (static_cast<std::uint64_t>(count) * elementSize >
                   (end >= *address ? end - *address : 0)) {
            fault = SourceFault{graph_page_text::kExceedsMemory, PageField::kSampleCount};
        } else {
            // Reached only after the address, count and size have passed, so a refused entry does
            // not alter the slot or the binding in address mode.
            f.absoluteAddress = *address;
            b.startAddress = *address;
            b.baseAddress = *address;
            b.elementSize = elementSize;
            b.totalSize = static_cast<std::uint32_t>(count) * elementSize;
            f.sampleCount = static_cast<std::uint32_t>(count);
            firstText_ = Decimal(0);  // not a literal: GCC 12 warns wrongly of an overlapping copy
            lastText_ = Decimal(static_cast<std::uint64_t>(count));
            countText_ = Decimal(static_cast<std::uint64_t>(count));
        }
    } else {
        // Here the total size follows the count, and it must be set before the size comparison
        // below uses it: 10 elements of 2 bytes give 20.
        if (f.scalarSource != 0 && count > 0) {
            b.totalSize = static_cast<std::uint32_t>(count) * elementSize;
        }
        // The unresolved flag matters because a stored name can still be present after its look-up
        // has failed.
        const bool selected = !f.symbolName.empty() && b.elementSize != 0 &&
                              (b.flags & target::kBindingUnresolved) == 0;
        if (!selected) {
            fault = SourceFault{graph_page_text::kSelectArray, PageField::kSymbolTree};
        } else if (count <= 0) {
            fault = SourceFault{graph_page_text::kSampleSizeInvalid, PageField::kSampleCount};
        } else if (static_cast<std::uint64_t>(count) * elementSize > b.totalSize) {
            fault = SourceFault{graph_page_text::kExceedsArray, PageField::kSampleCount};
        } else if (count > target::ParseInteger(lastText_) - target::ParseInteger(firstText_)) {
            ComputeIndexFields();
        }
    }
    if (fault) {
        // Also empties the count text, so the next check falls back to the slot's stored count
        // unless a new one is entered.
        ClearIndexFields();
    }
    return fault;
}

// A fault shows its message and holds the focus: Enter stays on the field, and the other case
// moves back to it. The slot is saved whether or not a fault was found.
target::FocusMove GraphPropertyPageModel::IndexKey(bool enter) {
    const std::optional<SourceFault> fault = ValidateSource();
    if (fault) {
        (void)Show(fault->textId, MessageCaption(), support::MB_OK);
    }
    SaveSlot();
    if (enter) {
        return fault ? target::FocusMove::kStay : target::FocusMove::kNext;
    }
    return fault ? target::FocusMove::kBack : target::FocusMove::kStay;
}

// The lower bound is the count the user sees in the count edit, not the stored one: OK sets a
// streaming graph's stored count to 8000, which would refuse every history below it.
target::FocusMove GraphPropertyPageModel::HistoryKey(bool enter) {
    // Text that is not a number arrives as 0 and fails the first condition. With a count of 200, a
    // history of 200 passes and 199 is refused.
    const std::uint32_t history = HistoryValue(historyText_);
    const std::int64_t count = target::ParseInteger(countText_);
    const bool valid = history != 0 && history <= kStreamingPointLimit && history >= count;
    if (!valid) {
        (void)Show(graph_page_text::kHistoryInvalid, support::LoadText(graph_page_text::kCaption),
                   support::MB_OK);
    }
    if (enter) {
        return valid ? target::FocusMove::kNext : target::FocusMove::kStay;
    }
    return valid ? target::FocusMove::kStay : target::FocusMove::kBack;
}

// Runs the checks in sequence and stops at the first failure. Fields stored before that point keep
// their new values, so the configured flags, set at the very end, tell whether the settings are
// complete.
target::PageApplyResult GraphPropertyPageModel::Apply() {
    GraphSettings& s = settings_;
    SaveSlot();
    SlotFields f = Slot();
    if (!SymbolMode()) {
        // An empty address is left to the source check, whose message names it.
        if (!addressText_.empty() &&
            !target::ValidateAbsoluteAddress(addressText_, Source().memory.memoryEnd).valid) {
            return {target::PageOutcome::kStay, PageField::kAddress};
        }
        if (const auto address = target::ParseAbsoluteAddress(addressText_);
            address && !addressText_.empty()) {
            f.absoluteAddress = *address;
        }
    } else if (s.streamingKind == StreamingKind::DataCapture ||
               s.streamingKind == StreamingKind::RuntimeWatch) {
        // A captured or watched variable is found at run time by its address (the capture
        // channel by the entry at it), which the source check gives the binding.
        f.absoluteAddress = Source().binding.startAddress;
    }

    // Cleared ahead of the remaining checks, so each failing return below leaves these settings
    // unconfigured and AllocateSampleBuffers refuses them. The address refusal above comes earlier
    // and leaves the flags alone.
    if (s.Circular() && !s.Streaming()) {
        s.circular.configured = 0;
        s.circular.tailConfigured = 0;
    } else {
        s.standardConfigured = 0;
    }

    if (const std::optional<SourceFault> fault = ValidateSource()) {
        return target::AfterFailedCheck(Show(fault->textId, MessageCaption(), support::MB_OKCANCEL),
                                        fault->field);
    }
    SaveSlot();

    // Comes after the source check and the second SaveSlot, because AutoTitle reads the settings
    // rather than the edits. For Runtime Watch this empties the title.
    if (s.autoAssignTitle != 0) {
        titleText_ = AutoTitle(s);
    }
    s.title = support::CutUtf8Bytes(titleText_, kMaxTextBytes);
    s.xAxisLabel = support::CutUtf8Bytes(xLabelText_, kMaxTextBytes);
    s.yAxisLabel = support::CutUtf8Bytes(yLabelText_, kMaxTextBytes);

    if (s.Streaming()) {
        // A history above the limit is reduced here rather than refused as in HistoryKey: 9000
        // becomes 8000. Only a value of 0, which includes unreadable text, is rejected.
        const std::uint32_t history =
            std::min<std::uint32_t>(HistoryValue(historyText_), kStreamingPointLimit);
        s.sampleCount = kStreamingPointLimit;
        s.sampleCountText.clear();
        if (history < 1) {
            return target::AfterFailedCheck(
                Show(graph_page_text::kHistoryInvalid, MessageCaption(), support::MB_OKCANCEL),
                PageField::kHistoryLength);
        }
        // The limit applied above keeps the value within 16 bits.
        s.historyLength = static_cast<std::uint16_t>(history);
        historyText_ = Decimal(history);
        // Without a selection the stored view scale stays in force.
        if (const auto percent = viewScale_.SelectedCode()) {
            s.viewScale = static_cast<std::uint8_t>(*percent);
        }
        s.mergeMask = 0;
        s.separateAxes = 0;
    }

    const target::ControlCodeTable& table = target::CodeTable(target::ControlKind::Graph);
    const auto notSet = [&table](std::uint32_t size, std::uint32_t range) {
        return size == table.dataSizeUnsupported || range == table.dataRangeUnsupported;
    };
    int incomplete = 0;
    if (s.Circular() && !s.Streaming()) {
        const CircularExtension& c = s.circular;
        // The tail is tested before the array, so when both are incomplete the message names the
        // tail; once it is corrected, the next OK reports the array.
        if (notSet(c.tailDataSize, c.tailDataRange)) {
            incomplete = graph_page_text::kTailIncomplete;
        } else if (notSet(c.dataSize, c.dataRange)) {
            incomplete = graph_page_text::kArrayIncomplete;
        }
    } else if (notSet(s.dataSize, s.dataRange)) {
        incomplete = kTextSettingsIncomplete;
    }
    if (incomplete != 0) {
        return target::AfterFailedCheck(Show(incomplete, MessageCaption(), support::MB_OKCANCEL),
                                        PageField::kNone);
    }

    // The last step, taken only when no check has returned. It sets the same flags that were
    // cleared above, using the same condition, and these are what IsConfigured reads.
    if (s.Circular() && !s.Streaming()) {
        s.circular.configured = 1;
        s.circular.tailConfigured = 1;
    } else {
        s.standardConfigured = 1;
    }
    s.modified = 1;
    return {target::PageOutcome::kAccepted, PageField::kNone};
}

}  // namespace vimo::graphs
