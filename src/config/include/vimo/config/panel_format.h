#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vimo::config {

// The layout of a panel file: a 416-byte header, a directory of 160-byte entries, then one record
// per entry. All numbers little-endian.
constexpr std::size_t kHeaderSize = 416;
constexpr std::size_t kVersionTextSize = 260;
constexpr std::uint32_t kEntrySize = 160;
constexpr std::uint32_t kTemplateEntryCount = 71;
// Where a directory of entryCount entries ends: no record may start before it.
constexpr std::uint64_t DirectoryEnd(std::size_t entryCount) {
    return kHeaderSize + static_cast<std::uint64_t>(entryCount) * kEntrySize;
}
constexpr std::uint64_t kFirstRecordOffset = DirectoryEnd(kTemplateEntryCount);
constexpr std::string_view kHeaderPrefix = "ZENDA VIMO Version = ";

// The user-input record (kind 5) counts its directory end offset without its enumeration block.
constexpr std::uint32_t kUserInputKind = 5;
constexpr std::uint64_t kUserInputEndSize = 1764;

// A graph settings record (kind 3) of a file older than version 1206 is longer than 3284 bytes:
// after its first 2788 bytes come (entry size - 3284) extra bytes, then its 496-byte plot header.
constexpr std::uint32_t kGraphSettingsKind = 3;
constexpr unsigned kGraphExtraBytesBefore = 1206;
constexpr std::size_t kGraphSettingsFront = 2788;
constexpr std::size_t kGraphPlotHeaderSize = 496;

// Section codes: the records that one owner saves and loads together.
constexpr int kSectionWorkspace = 1;    // kind 6
constexpr int kSectionRemote = 2;       // kind 8
constexpr int kSectionEvents = 3;       // kind 9
constexpr int kSectionSliders = 0xAA;   // kind 1
constexpr int kSectionBooleans = 0xBB;  // kind 2
constexpr int kSectionInputs = 0xDD;    // kinds 4 and 5
constexpr int kSectionGraphs = 0xEE;    // kind 3, then kind 7

// The record kinds of a section code, in order; empty for any other code.
std::span<const std::uint32_t> SectionKinds(int sectionCode);

// Every section code that has records, in the order a whole panel is saved.
std::span<const int> AllSectionCodes();

struct PanelHeader {
    std::string versionText;  // kHeaderPrefix followed by the program's version text
    std::uint32_t entryCount = 0;
    std::uint32_t entrySize = 0;
    std::uint32_t reserved268 = 0;
    std::uint64_t firstRecordOffset = 0;
    std::uint64_t endOffset = 0;  // just past the last record
    std::array<std::uint8_t, 128> reserved288{};

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& h) {
        layout.Text("versionText", 0, kVersionTextSize, h.versionText);
        layout.Field("entryCount", 260, h.entryCount);
        layout.Field("entrySize", 264, h.entrySize);
        layout.Field("reserved268", 268, h.reserved268);
        layout.Field("firstRecordOffset", 272, h.firstRecordOffset);
        layout.Field("endOffset", 280, h.endOffset);
        layout.Field("reserved288", 288, h.reserved288);
    }

    bool operator==(const PanelHeader&) const = default;
};

struct DirectoryEntry {
    std::uint32_t kind = 0;  // 1..9
    std::uint32_t key = 0;   // which control, graph, group or input
    std::uint32_t size = 0;  // of the record, bytes
    std::uint32_t reserved12 = 0;
    std::uint64_t offset = 0;                    // of the record in the file
    std::uint64_t endOffset = 0;                 // see EntryEndOffset
    std::array<std::uint8_t, 128> reserved32{};  // content not defined; readers ignore it

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& e) {
        layout.Field("kind", 0, e.kind);
        layout.Field("key", 4, e.key);
        layout.Field("size", 8, e.size);
        layout.Field("reserved12", 12, e.reserved12);
        layout.Field("offset", 16, e.offset);
        layout.Field("endOffset", 24, e.endOffset);
        layout.Field("reserved32", 32, e.reserved32);
    }

    bool operator==(const DirectoryEntry&) const = default;
};

// offset + size, except for kind 5: offset + 1764.
std::uint64_t EntryEndOffset(std::uint32_t kind, std::uint64_t offset, std::uint32_t size);

// The header text this program writes: kHeaderPrefix + programVersionText.
std::string CurrentHeaderText(std::string_view programVersionText);

// The version text of a header text: what follows the prefix (empty without the prefix).
std::string_view FileVersionText(std::string_view headerText);

// The record size of a kind in the template directory (0 for an unknown kind).
std::uint32_t TemplateRecordSize(std::uint32_t kind);

// Every record kind of the template, in directory order.
std::span<const std::uint32_t> AllRecordKinds();

// The keys of a kind in the template directory, in order (empty for an unknown kind).
std::vector<std::uint32_t> TemplateKeys(std::uint32_t kind);

// The fixed template directory of a new file: 71 entries, offsets from kFirstRecordOffset, each
// record following the previous one without gaps.
std::vector<DirectoryEntry> TemplateDirectory();

// The header of a new file for the given header text and template directory.
PanelHeader TemplateHeader(std::string headerText);

// Header and directory of a layout as bytes: kHeaderSize + entries * kEntrySize of them.
std::vector<std::uint8_t> EncodeLayoutFront(const PanelHeader& header,
                                            std::span<const DirectoryEntry> entries);

}  // namespace vimo::config
