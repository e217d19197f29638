#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "vimo/graphs/graph_codes.h"
#include "vimo/target/binding.h"
#include "vimo/target/binding_settings.h"

namespace vimo::graphs {

constexpr std::size_t kTextSize = 260;

// A slot that binds one target variable of a graph. Never stored: rebuilt from the stored names
// and addresses (RebuildBindings). A plain value; copying copies the binding by its copy rule.
struct GraphSource {
    std::uint32_t fractionScale = 0x8000;  // divisor of Fractional values
    target::VariableBinding binding;
    // The data memory's start, end and first two memory properties.
    target::MemoryLimits memory;
};

// The circular array and its tail pointer: 1868 bytes, stored in the graph's extension record.
struct CircularExtension {
    static constexpr std::size_t kSize = 1868;

    std::uint32_t selectedResource = 0;  // "Required Resources": 0 "Array", 1 "Tail Pointer"
    std::uint32_t addressMode = kAddressBySymbol;
    std::uint32_t absoluteAddress = 0;
    std::uint32_t dataSize = data_size::kBits16;
    std::uint32_t dataRange = data_range::kSigned;
    std::uint32_t displayFormat = display_format::kDecimal;
    std::uint32_t sampleCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t lastIndex = 0;
    std::uint32_t scalarSource = 0;
    std::uint32_t configured = 0;
    std::string symbolName;
    std::string addressText;
    std::array<std::uint8_t, 256> reserved564{};
    std::uint32_t tailAbsoluteAddress = 0;
    std::uint32_t tailDataSize = data_size::kNotSet;
    std::uint32_t tailDataRange = data_range::kNotSet;
    std::uint32_t tailConfigured = 0;
    std::string tailSymbolName;
    std::string tailAddressText;
    std::array<std::uint8_t, 512> reserved1356{};

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& c, std::size_t base = 0) {
        layout.Field("selectedResource", base + 0x000, c.selectedResource);
        layout.Field("addressMode", base + 0x004, c.addressMode);
        layout.Field("absoluteAddress", base + 0x008, c.absoluteAddress);
        layout.Field("dataSize", base + 0x00C, c.dataSize);
        layout.Field("dataRange", base + 0x010, c.dataRange);
        layout.Field("displayFormat", base + 0x014, c.displayFormat);
        layout.Field("sampleCount", base + 0x018, c.sampleCount);
        layout.Field("firstIndex", base + 0x01C, c.firstIndex);
        layout.Field("lastIndex", base + 0x020, c.lastIndex);
        layout.Field("scalarSource", base + 0x024, c.scalarSource);
        layout.Field("configured", base + 0x028, c.configured);
        layout.Text("symbolName", base + 0x02C, kTextSize, c.symbolName);
        layout.Text("addressText", base + 0x130, kTextSize, c.addressText);
        layout.Field("reserved564", base + 0x234, c.reserved564);
        layout.Field("tailAbsoluteAddress", base + 0x334, c.tailAbsoluteAddress);
        layout.Field("tailDataSize", base + 0x338, c.tailDataSize);
        layout.Field("tailDataRange", base + 0x33C, c.tailDataRange);
        layout.Field("tailConfigured", base + 0x340, c.tailConfigured);
        layout.Text("tailSymbolName", base + 0x344, kTextSize, c.tailSymbolName);
        layout.Text("tailAddressText", base + 0x448, kTextSize, c.tailAddressText);
        layout.Field("reserved1356", base + 0x54C, c.reserved1356);
    }
};

// The 3972-byte parameter part of a subset block: kept, copied, saved and loaded, with no other
// effect. Laid out like the circular extension, then 2104 further bytes.
struct SubsetParameters {
    static constexpr std::size_t kSize = 3972;

    CircularExtension circular;
    std::array<std::uint8_t, 2104> further = DefaultFurther();

    static constexpr std::array<std::uint8_t, 2104> DefaultFurther() {
        std::array<std::uint8_t, 2104> bytes{};
        bytes[12] = 1;  // 0x758 of the part
        bytes[40] = 1;  // 0x774 of the part
        return bytes;
    }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& p) {
        CircularExtension::DescribeLayout(layout, p.circular);
        layout.Field("further", CircularExtension::kSize, p.further);
    }
};

struct SubsetBlock {
    std::array<GraphSource, 3> sources;  // not "slots": a keyword of Qt's headers
    SubsetParameters parameters;
};

// Which GraphSettings::sources slot.
constexpr std::size_t kStandardSlot = 0;  // also the variable of the streaming kinds
constexpr std::size_t kCircularSlot = 1;
constexpr std::size_t kTailSlot = 2;

// What one graph plots and how: owned by its GraphControl, stored as the front of record kind 3
// (DescribeFront, 2788 bytes) and the circular extension of record kind 7. The slots and the
// subsets' slots are held in memory only. A plain value without locking of its own.
struct GraphSettings {
    static constexpr std::size_t kFrontSize = 2788;

    std::uint32_t graphNumber = 0;  // 1..4
    std::uint32_t chartId = 0;      // 10000..10003
    std::uint32_t enabled = 0;      // the graph's check box
    std::uint32_t standardConfigured = 0;
    std::uint32_t modified = 0;
    std::uint32_t reserved20 = 1;
    std::uint8_t captureChannel = 0xFF;  // the data-capture entry feeding it; 0xFF none
    std::uint8_t viewMode = kViewTiled;
    std::uint8_t circularMode = 0;
    std::uint8_t reserved27 = 0;
    std::array<std::uint8_t, 60> reserved28{};
    std::uint32_t absoluteAddress = 0;
    std::uint32_t addressMode = kAddressBySymbol;
    std::uint32_t dataSize = data_size::kBits16;
    std::uint32_t dataRange = data_range::kSigned;
    std::uint32_t displayFormat = display_format::kDecimal;
    std::uint32_t sampleCount = 0;  // elements per read; 8000 for streaming graphs
    std::uint32_t firstIndex = 0;
    std::uint32_t lastIndex = 0;
    std::uint32_t autoAssignTitle = 1;
    std::uint32_t scalarSource = 0;  // plotted although not an array
    StreamingKind streamingKind = StreamingKind::None;
    std::uint16_t historyLength = 256;  // points kept by a streaming graph, 1..8000
    std::uint8_t viewScale = 100;       // percent of the history visible without scrolling
    std::uint8_t persistPreviousRun = 0;
    std::uint8_t mergeMask = 0;  // bit 0 graph 1 .. bit 3 graph 4
    std::uint8_t separateAxes = 0;
    std::array<std::uint8_t, 53> reserved135{};
    std::string title = "No Data Source";
    std::string subtitle;
    std::string xAxisLabel = "X Axis";
    std::string yAxisLabel = "Y Axis";
    std::string sampleCountText;
    std::string firstIndexText;
    std::string lastIndexText;
    std::string symbolName;
    std::string addressText;  // "0x%04X"
    std::string reservedText;

    // In memory only: standard array, circular array, tail pointer.
    std::array<GraphSource, 3> sources;
    CircularExtension circular;
    std::array<SubsetBlock, 4> subsets;

    // The settings of graph number at their defaults (chart identifier from the number; 0 for a
    // number outside 1..4).
    static GraphSettings Defaults(std::uint32_t number);
    // Every field to its default; the chart identifier and number given.
    void Reset(std::uint32_t chartIdentifier, std::uint32_t number);

    bool Circular() const { return circularMode != 0; }
    bool Streaming() const { return streamingKind != StreamingKind::None; }

    // The stored front (record kind 3 up to its plot header).
    template <class Layout, class Self>
    static void DescribeFront(Layout& layout, Self& s) {
        layout.Field("graphNumber", 0x000, s.graphNumber);
        layout.Field("chartId", 0x004, s.chartId);
        layout.Field("enabled", 0x008, s.enabled);
        layout.Field("standardConfigured", 0x00C, s.standardConfigured);
        layout.Field("modified", 0x010, s.modified);
        layout.Field("reserved20", 0x014, s.reserved20);
        layout.Field("captureChannel", 0x018, s.captureChannel);
        layout.Field("viewMode", 0x019, s.viewMode);
        layout.Field("circularMode", 0x01A, s.circularMode);
        layout.Field("reserved27", 0x01B, s.reserved27);
        layout.Field("reserved28", 0x01C, s.reserved28);
        layout.Field("absoluteAddress", 0x058, s.absoluteAddress);
        layout.Field("addressMode", 0x05C, s.addressMode);
        layout.Field("dataSize", 0x060, s.dataSize);
        layout.Field("dataRange", 0x064, s.dataRange);
        layout.Field("displayFormat", 0x068, s.displayFormat);
        layout.Field("sampleCount", 0x06C, s.sampleCount);
        layout.Field("firstIndex", 0x070, s.firstIndex);
        layout.Field("lastIndex", 0x074, s.lastIndex);
        layout.Field("autoAssignTitle", 0x078, s.autoAssignTitle);
        layout.Field("scalarSource", 0x07C, s.scalarSource);
        StreamingKindField(layout, 0x080, s.streamingKind);
        layout.Field("historyLength", 0x081, s.historyLength);
        layout.Field("viewScale", 0x083, s.viewScale);
        layout.Field("persistPreviousRun", 0x084, s.persistPreviousRun);
        layout.Field("mergeMask", 0x085, s.mergeMask);
        layout.Field("separateAxes", 0x086, s.separateAxes);
        layout.Field("reserved135", 0x087, s.reserved135);
        layout.Text("title", 0x0BC, kTextSize, s.title);
        layout.Text("subtitle", 0x1C0, kTextSize, s.subtitle);
        layout.Text("xAxisLabel", 0x2C4, kTextSize, s.xAxisLabel);
        layout.Text("yAxisLabel", 0x3C8, kTextSize, s.yAxisLabel);
        layout.Text("sampleCountText", 0x4CC, kTextSize, s.sampleCountText);
        layout.Text("firstIndexText", 0x5D0, kTextSize, s.firstIndexText);
        layout.Text("lastIndexText", 0x6D4, kTextSize, s.lastIndexText);
        layout.Text("symbolName", 0x7D8, kTextSize, s.symbolName);
        layout.Text("addressText", 0x8DC, kTextSize, s.addressText);
        layout.Text("reservedText", 0x9E0, kTextSize, s.reservedText);
    }

  private:
    // The kind is one byte in the record; the layout vocabulary knows integers.
    template <class Layout, class Kind>
    static void StreamingKindField(Layout& layout, std::size_t offset, Kind& kind) {
        if constexpr (std::is_const_v<Kind>) {
            const auto code = static_cast<std::uint8_t>(kind);
            layout.Field("streamingKind", offset, code);
        } else {
            auto code = static_cast<std::uint8_t>(kind);
            layout.Field("streamingKind", offset, code);
            kind = static_cast<StreamingKind>(code);
        }
    }
};

}  // namespace vimo::graphs
