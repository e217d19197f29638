/*
 * Keeps the layout of a newly made panel file in one table and derives the keys, the directory
 * with its running offsets and the header from it. TemplateDirectory walks the table and asks
 * TemplateKeys for the keys of each kind; TemplateHeader then takes its count and end from the
 * resulting list. Separate constant lists say which kinds a section covers. EncodeLayoutFront
 * turns a header and its entries into the bytes that precede the records.
 */
#include "vimo/config/panel_format.h"

#include <algorithm>

#include "vimo/records/record_layout.h"

namespace vimo::config {
namespace {

struct TemplateGroup {
    std::uint32_t kind;
    std::uint32_t count;
    std::uint32_t size;
};

// Directory order of a new file; the records follow in the same order.
constexpr TemplateGroup kTemplate[] = {
    {1, 9, 1492}, {2, 9, 1504},  {3, 4, 3284}, {4, 7, 276},  {5, 35, 5868},
    {6, 1, 972},  {7, 4, 17756}, {8, 1, 2120}, {9, 1, 4457},
};

constexpr std::uint32_t kWorkspaceKinds[] = {6};
constexpr std::uint32_t kRemoteKinds[] = {8};
constexpr std::uint32_t kEventKinds[] = {9};
constexpr std::uint32_t kSliderKinds[] = {1};
constexpr std::uint32_t kBooleanKinds[] = {2};
constexpr std::uint32_t kInputKinds[] = {4, 5};
constexpr std::uint32_t kGraphKinds[] = {3, 7};

// Nothing derives this list from kTemplate, so a kind added there has to be added here as well.
constexpr std::uint32_t kAllKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

constexpr int kAllSections[] = {kSectionSliders,   kSectionBooleans, kSectionInputs, kSectionGraphs,
                                kSectionWorkspace, kSectionRemote,   kSectionEvents};

}  // namespace

// The spans point at constants and stay valid for the whole run. An unknown code gives an empty
// span, so a loop over its kinds does nothing.
std::span<const std::uint32_t> SectionKinds(int sectionCode) {
    switch (sectionCode) {
        case kSectionWorkspace:
            return kWorkspaceKinds;
        case kSectionRemote:
            return kRemoteKinds;
        case kSectionEvents:
            return kEventKinds;
        case kSectionSliders:
            return kSliderKinds;
        case kSectionBooleans:
            return kBooleanKinds;
        case kSectionInputs:
            return kInputKinds;
        case kSectionGraphs:
            return kGraphKinds;
        default:
            return {};
    }
}

std::span<const int> AllSectionCodes() {
    return kAllSections;
}

// The stored end is not simply offset + size: kUserInputKind uses kUserInputEndSize in place of
// the size. Code that needs a record's extent therefore adds the size itself.
std::uint64_t EntryEndOffset(std::uint32_t kind, std::uint64_t offset, std::uint32_t size) {
    return offset + (kind == kUserInputKind ? kUserInputEndSize : size);
}

std::string CurrentHeaderText(std::string_view programVersionText) {
    return std::string(kHeaderPrefix) + std::string(programVersionText);
}

// The result is a view into headerText and must not outlive it.
std::string_view FileVersionText(std::string_view headerText) {
    return headerText.starts_with(kHeaderPrefix) ? headerText.substr(kHeaderPrefix.size())
                                                 : std::string_view();
}

std::uint32_t TemplateRecordSize(std::uint32_t kind) {
    for (const TemplateGroup& group : kTemplate) {
        if (group.kind == kind) {
            return group.size;
        }
    }
    return 0;
}

std::span<const std::uint32_t> AllRecordKinds() {
    return kAllKinds;
}

std::vector<std::uint32_t> TemplateKeys(std::uint32_t kind) {
    std::vector<std::uint32_t> keys;
    for (const TemplateGroup& group : kTemplate) {
        if (group.kind != kind) {
            continue;
        }
        // Index 7 gives (7 / 5 + 1) * 100 + 7 % 5 + 1 = 203 for kUserInputKind and 8 for other
        // kinds.
        for (std::uint32_t i = 0; i < group.count; ++i) {
            // Inputs are keyed group * 100 + position, five positions per group.
            keys.push_back(kind == kUserInputKind ? (i / 5 + 1) * 100 + i % 5 + 1 : i + 1);
        }
    }
    return keys;
}

std::vector<DirectoryEntry> TemplateDirectory() {
    std::vector<DirectoryEntry> entries;
    std::uint64_t offset = kFirstRecordOffset;
    for (const TemplateGroup& group : kTemplate) {
        for (const std::uint32_t key : TemplateKeys(group.kind)) {
            DirectoryEntry entry;
            entry.kind = group.kind;
            entry.key = key;
            entry.size = group.size;
            entry.offset = offset;
            entry.endOffset = EntryEndOffset(group.kind, offset, group.size);
            entries.push_back(entry);
            // Advances by the size, not to endOffset, so records follow each other without gaps:
            // the second record of kind 1 starts 1492 bytes after the first.
            offset += group.size;
        }
    }
    return entries;
}

PanelHeader TemplateHeader(std::string headerText) {
    const auto entries = TemplateDirectory();
    PanelHeader header;
    header.versionText = std::move(headerText);
    header.entryCount = static_cast<std::uint32_t>(entries.size());
    header.entrySize = kEntrySize;
    header.firstRecordOffset = kFirstRecordOffset;
    // back() needs a non-empty list, which the constant table guarantees.
    header.endOffset = entries.back().offset + entries.back().size;
    return header;
}

std::vector<std::uint8_t> EncodeLayoutFront(const PanelHeader& header,
                                            std::span<const DirectoryEntry> entries) {
    std::vector<std::uint8_t> bytes(kHeaderSize + entries.size() * kEntrySize);
    const std::span<std::uint8_t> all(bytes);
    records::EncodeLayout(header, all.first(kHeaderSize));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        records::EncodeLayout(entries[i], all.subspan(kHeaderSize + i * kEntrySize, kEntrySize));
    }
    return bytes;
}

}  // namespace vimo::config
