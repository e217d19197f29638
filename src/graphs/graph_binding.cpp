/*
 * Ties graph settings to target memory and derives what the plot and its labels need. A stored
 * symbol name or absolute address becomes a binding with an element size, an address and a
 * fraction scale; the sample buffer is then sized from the settings, and the title and source
 * texts are composed from the same fields. Memory limits are kept in the standard slot and survive
 * a failed query, so later steps can work from the last known values.
 */
#include "vimo/graphs/graph_binding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

#include "vimo/graphs/graph_texts.h"
#include "vimo/host/project_services.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/hex_digit.h"
#include "vimo/support/strings.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/type_decoding.h"

namespace vimo::graphs {
namespace {

namespace tc = host::type_code;

// The catalogue's text in front of a bare file-register address ("File reg. address = 0x0100").
constexpr int kTextFileRegisterAddress = 61050;
constexpr std::string_view kHexPrefix = "0x";
// Float kinds besides float and double: the host's further floating-point base types.
constexpr std::uint32_t kBaseTypeFloat16 = 16;
constexpr std::uint32_t kBaseTypeFloat19 = 19;
constexpr std::uint32_t kBaseTypeFloat20 = 20;
constexpr std::uint32_t kBaseTypeFloat21 = 21;
constexpr std::size_t kMaxSubtitleBytes = kTextSize - 1;

bool IsFloatBaseType(std::uint32_t typeCode) {
    switch (tc::Base(typeCode)) {
        case tc::kFloat:
        case tc::kDouble:
        case kBaseTypeFloat16:
        case kBaseTypeFloat19:
        case kBaseTypeFloat20:
        case kBaseTypeFloat21:
            return true;
        default:
            return false;
    }
}

// Works byte for byte, so a position found in the lowered copy is also valid in the original;
// AddressInName relies on this. The lambda takes unsigned char because std::tolower is undefined
// for negative values.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The hexadecimal number that begins at the first "0x" of name; none when it has no digit or
// does not fit 32 bits (no register lies there).
std::optional<std::uint32_t> AddressInName(const std::string& name) {
    const std::size_t prefix = Lower(name).find(kHexPrefix);
    if (prefix == std::string::npos) {
        return std::nullopt;
    }
    // Held in 64 bits so that the range test can follow the multiplication: 0xFFFFFFFF * 16 + 15
    // still fits. For "0x0100)" the value runs 0, 1, 16, 256 and the bracket ends the number.
    std::uint64_t address = 0;
    bool digits = false;
    for (std::size_t i = prefix + kHexPrefix.size(); i < name.size(); ++i) {
        const int digit = support::HexDigitValue(name[i]);
        if (digit < 0) {
            break;
        }
        address = address * 16 + static_cast<std::uint64_t>(digit);
        if (address > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        digits = true;
    }
    if (!digits) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(address);
}

// Pads to at least four digits, so 0x80 gives "0x0080"; larger values keep up to eight digits,
// which the buffer holds together with the prefix and terminator.
std::string Hex4(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string Labelled(int labelId, const std::string& value) {
    return support::LoadText(labelId) + " " + value;
}

// Tries the requested count first. A Runtime Watch graph that gets it then allocates again for the
// block, while a simulator graph does so only after a failure. A data capture graph simply reports
// the first result.
bool AllocateStreaming(const GraphHost& host, GraphControl& graph, std::uint32_t count,
                       std::uint32_t elementSize) {
    GraphSettings& s = graph.settings;
    const bool allocated = graph.plot.Allocate(count, elementSize);
    // Runtime Watch always reads one block of the data memory's width; a simulator update
    // falls back to it only when the sample count cannot be held.
    const bool wholeBlock =
        s.streamingKind == StreamingKind::RuntimeWatch
            ? allocated
            : s.streamingKind == StreamingKind::SimulatorRealtimeUpdate && !allocated;
    if (!wholeBlock) {
        return allocated;
    }
    target::MemoryLimits& memory = s.sources[kStandardSlot].memory;
    // Without a description the previous values give the block's size.
    (void)FetchDataMemory(host, memory);
    // The block is allocated as one large element: a memoryProperty1 of 512 asks for 1 element of
    // 2048 bytes.
    return graph.plot.Allocate(1, memory.memoryProperty1 * 4);
}

}  // namespace

// The signed flag takes precedence over a float base type. dataRange is written even when the
// result is false, but an element size of 0 leaves dataSize as the caller had it, whereas a size
// such as 3 sets it to kNotSet.
bool DeriveCodes(const target::VariableBinding& binding, std::uint32_t& dataSize,
                 std::uint32_t& dataRange) {
    if ((binding.flags & target::kBindingSigned) != 0) {
        dataRange = data_range::kSigned;
    } else if (IsFloatBaseType(binding.typeCode)) {
        dataRange = data_range::kFloat;
    } else {
        dataRange = data_range::kUnsigned;
    }
    switch (binding.elementSize) {
        case 0:
            return false;
        case 1:
            dataSize = data_size::kBits8;
            return true;
        case 2:
            dataSize = data_size::kBits16;
            return true;
        case 4:
            dataSize = data_size::kBits32;
            return true;
        case 8:
            dataSize = data_size::kBits64;
            return true;
        default:
            dataSize = data_size::kNotSet;
            return false;
    }
}

// Both the catalogue text and the hex prefix must occur, in either letter case; their order and
// position are not checked.
bool IsFileRegisterName(const std::string& name) {
    const std::string lower = Lower(name);
    return lower.find(Lower(support::LoadText(kTextFileRegisterAddress))) != std::string::npos &&
           lower.find(kHexPrefix) != std::string::npos;
}

// Tries the catalogue by name first and falls back to the address written in a file-register name.
// The result is true even if no register is found at that address; flags and value then stay as
// they were on entry.
bool ResolveStoredName(const GraphHost& host, const std::string& name,
                       target::VariableBinding& binding) {
    if (host.catalogue == nullptr) {
        return false;
    }
    // A failed look-up marks the binding; a file-register name keeps it as it was.
    const std::uint32_t flags = binding.flags;
    const std::uint64_t value = binding.value;
    if (host.catalogue->Resolve(name, binding)) {
        return true;
    }
    if (!IsFileRegisterName(name)) {
        return false;
    }
    // Undo the marks of the failed look-up before the registers are loaded, so that the early
    // return below also leaves flags and value as they came in.
    binding.flags = flags;
    binding.value = value;
    if (support::Failed(host.catalogue->LoadRegisters())) {
        return false;  // no symbol service: nothing resolves
    }
    const std::optional<std::uint32_t> address = AddressInName(name);
    if (address) {
        if (const target::VariableBinding* reg = host.catalogue->FindRegisterAt(*address)) {
            // Replaces the whole binding, not just its address, so type and size come from the
            // register too.
            binding = *reg;
        }
    }
    return true;
}

// Writes to memory only after a successful open; on false the caller's previous limits are intact,
// which RebuildBindings and AllocateStreaming depend on.
bool FetchDataMemory(const GraphHost& host, target::MemoryLimits& memory) {
    if (host.debugger == nullptr || host.project == nullptr) {
        return false;
    }
    target::MemorySpaceInfo info;
    const bool opened =
        target::OpenMemorySpace(info, host.debugger, host.project, host::kDataMemorySpace).ok();
    if (opened) {
        memory.memoryStart = info.memoryStart;
        memory.memoryEnd = info.memoryEnd;
        memory.memoryProperty1 = info.memoryProperties[0];
        memory.memoryProperty2 = info.memoryProperties[1];
    }
    // Runs after a failed open as well, and after the values needed from info have been copied
    // out.
    target::CloseMemorySpace(info);
    return opened;
}

// In absolute mode the element size and start address come straight from the settings; in symbol
// mode they come from the catalogue. The fraction scale follows the stored data size code in both
// modes, not the resolved symbol.
void RebuildBindings(const GraphHost& host, GraphSettings& settings) {
    if (settings.Circular()) {
        CircularExtension& c = settings.circular;
        GraphSource& array = settings.sources[kCircularSlot];
        GraphSource& tail = settings.sources[kTailSlot];
        if (c.addressMode == kAddressAbsolute) {
            array.binding.elementSize = ElementSizeOf(c.dataSize);
            array.binding.startAddress = c.absoluteAddress;
            tail.binding.elementSize = ElementSizeOf(c.tailDataSize);
            tail.binding.startAddress = c.tailAbsoluteAddress;
        } else {
            // A name that no longer resolves is found by the pane's symbol check.
            (void)ResolveStoredName(host, c.symbolName, array.binding);
            (void)ResolveStoredName(host, c.tailSymbolName, tail.binding);
        }
        // Has to follow the branches above, since resolving a name can change startAddress. With
        // base and start equal, the window begins at index 0.
        array.binding.baseAddress = array.binding.startAddress;
        array.fractionScale = FractionScaleOf(c.dataSize);
        tail.fractionScale = FractionScaleOf(c.tailDataSize);
    } else {
        GraphSource& source = settings.sources[kStandardSlot];
        if (settings.addressMode == kAddressAbsolute) {
            source.binding.elementSize = ElementSizeOf(settings.dataSize);
            source.binding.startAddress = settings.absoluteAddress;
        } else {
            (void)ResolveStoredName(host, settings.symbolName, source.binding);
        }
        source.binding.baseAddress = source.binding.startAddress;
        source.fractionScale = FractionScaleOf(settings.dataSize);
    }
    // Kept as they were when the memory cannot be described.
    (void)FetchDataMemory(host, settings.sources[kStandardSlot].memory);
}

// Settings that are not configured return false before the plot is touched. Otherwise the point
// limit and the count depend on whether the graph streams, and the result is that of the final
// allocation.
bool AllocateSampleBuffers(const GraphHost& host, GraphControl& graph) {
    const GraphSettings& s = graph.settings;
    if (!IsConfigured(s)) {
        return false;
    }
    const std::uint32_t elementSize = PlottedElementSize(s);
    if (!s.Streaming()) {
        graph.plot.header.pointLimit = kArrayPointLimit;
        const std::uint32_t count = s.Circular() ? s.circular.sampleCount : s.sampleCount;
        return graph.plot.Allocate(count, elementSize);
    }
    graph.plot.header.pointLimit = kStreamingPointLimit;
    return AllocateStreaming(host, graph, s.sampleCount, elementSize);
}

// Runtime Watch graphs get an empty title. A circular graph shows its numeric address through
// Hex4, while the standard address title repeats the text stored in addressText.
std::string AutoTitle(const GraphSettings& settings) {
    std::string title;
    switch (settings.streamingKind) {
        case StreamingKind::RuntimeWatch:
            return {};
        case StreamingKind::DataCapture:
            title = Labelled(kTextTitleDataCapture, settings.symbolName);
            break;
        case StreamingKind::None:
            if (settings.Circular()) {
                const CircularExtension& c = settings.circular;
                title = c.addressMode == kAddressAbsolute
                            ? Labelled(kTextTitleAbsoluteAddress, Hex4(c.absoluteAddress))
                            : Labelled(kTextTitleSymbol, c.symbolName);
                break;
            }
            // A plain array graph is titled from the same standard fields as a simulator graph.
            [[fallthrough]];
        case StreamingKind::SimulatorRealtimeUpdate:
            title = settings.addressMode == kAddressAbsolute
                        ? Labelled(kTextTitleAbsoluteAddress, settings.addressText)
                        : Labelled(kTextTitleSymbol, settings.symbolName);
            break;
    }
    return support::CutUtf8Bytes(std::move(title), kMaxSubtitleBytes);
}

// The two-part array and tail text is used only when the graph does not stream; a streaming graph
// is described by its standard fields. Addresses are formatted from the number, so 0x800 reads
// "0x0800".
std::string SourceDescription(const GraphSettings& settings) {
    std::string text;
    if (!IsConfigured(settings)) {
        text = support::LoadText(kTextConfigureHint);
    } else if (settings.Circular() && !settings.Streaming()) {
        const CircularExtension& c = settings.circular;
        text = c.addressMode == kAddressAbsolute
                   ? Labelled(kTextCircularArrayAddress, Hex4(c.absoluteAddress)) + " " +
                         Labelled(kTextTailAddress, Hex4(c.tailAbsoluteAddress))
                   : Labelled(kTextCircularArray, c.symbolName) + " " +
                         Labelled(kTextTail, c.tailSymbolName);
    } else {
        text = settings.addressMode == kAddressAbsolute
                   ? Labelled(kTextSourceAddress, Hex4(settings.absoluteAddress))
                   : Labelled(kTextSourceSymbol, settings.symbolName);
    }
    return support::CutUtf8Bytes(std::move(text), kMaxSubtitleBytes);
}

}  // namespace vimo::graphs
