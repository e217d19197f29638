/*
 * Reads the header and directory of a panel file into memory and checks whether the directory is
 * usable. ReadPanelIndex has two ways to report trouble: an error when reading fails or the prefix
 * is wrong, and a directoryProblem text inside a successful result for a short file or an unusable
 * directory. CheckWritableDirectory turns that text into an error and then tests where the entries
 * lie, while CheckSectionEntries compares the entries of chosen kinds with the template. Both work
 * on an index filled beforehand and do not touch the file.
 */
#include "vimo/config/panel_index.h"

#include <algorithm>
#include <numeric>

#include "vimo/records/record_layout.h"
#include "vimo/support/version.h"

namespace vimo::config {
namespace {

std::string EntryName(std::size_t index, const DirectoryEntry& e) {
    return "directory entry " + std::to_string(index) + " (kind " + std::to_string(e.kind) +
           ", key " + std::to_string(e.key) + ")";
}

}  // namespace

// Searches in directory order, so the first of several entries with the same kind and key wins.
// The pointer refers into entries and is valid only until that vector changes.
const DirectoryEntry* PanelIndex::Find(std::uint32_t kind, std::uint32_t key) const {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const DirectoryEntry& e) {
        return e.kind == kind && e.key == key;
    });
    return it == entries.end() ? nullptr : &*it;
}

records::Result<PanelIndex> ReadPanelIndex(FileAccess& file) {
    PanelIndex index;
    index.fileSize = file.Size();
    // hasHeader stays false on this path, so a successful result alone does not mean that the
    // header was read.
    if (index.fileSize < kHeaderSize) {
        index.directoryProblem =
            "the file is shorter than the " + std::to_string(kHeaderSize) + "-byte header";
        return index;
    }
    std::vector<std::uint8_t> front(kHeaderSize);
    if (file.ReadAt(0, front) != front.size()) {
        return records::Error{records::ErrorCode::kIoError, "cannot read the header"};
    }
    // The prefix is checked on the raw bytes: a header text without its terminating zero must
    // not pass by being cut.
    if (!std::equal(kHeaderPrefix.begin(), kHeaderPrefix.end(), front.begin())) {
        return records::Error{records::ErrorCode::kNotPanelFile,
                              "not a VIMO panel file: the header does not begin with \"" +
                                  std::string(kHeaderPrefix) + "\""};
    }
    index.hasHeader = true;
    records::DecodeLayout(std::span<const std::uint8_t>(front), index.header);
    index.versionNumber = support::VersionNumber(FileVersionText(index.header.versionText));

    const std::uint64_t count = index.header.entryCount;
    const std::uint64_t room = index.fileSize - kHeaderSize;
    if (index.header.entrySize != kEntrySize) {
        index.directoryProblem = "the header gives directory entries of " +
                                 std::to_string(index.header.entrySize) + " bytes, not " +
                                 std::to_string(kEntrySize);
        return index;
    }
    // Dividing avoids a product that could wrap, and the check bounds the allocation below by the
    // file's size. With room for ten and a half entries, a count of 10 passes and 11 is refused.
    if (count > room / kEntrySize) {
        index.directoryProblem = "the header gives " + std::to_string(count) +
                                 " directory entries, more than the file holds";
        return index;
    }
    std::vector<std::uint8_t> directory(count * kEntrySize);
    if (file.ReadAt(kHeaderSize, directory) != directory.size()) {
        return records::Error{records::ErrorCode::kIoError, "cannot read the directory"};
    }
    const std::span<const std::uint8_t> all(directory);
    index.entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        records::DecodeLayout(all.subspan(i * kEntrySize, kEntrySize), index.entries[i]);
    }
    return index;
}

records::Status CheckWritableDirectory(const PanelIndex& index) {
    if (!index.hasHeader || !index.directoryProblem.empty()) {
        return records::Error{records::ErrorCode::kBadDirectory, index.directoryProblem};
    }
    const std::uint64_t directoryEnd = DirectoryEnd(index.entries.size());
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        const DirectoryEntry& e = index.entries[i];
        if (e.offset < directoryEnd) {
            return records::Error{records::ErrorCode::kBadDirectory,
                                  EntryName(i, e) + " at offset " + std::to_string(e.offset) +
                                      " lies inside the header or the directory"};
        }
        // The first test guards the subtraction, which would wrap for an offset beyond the end. In
        // a 1000-byte file, offset 900 with size 200 fails because only 100 bytes remain; size 100
        // passes.
        if (e.offset > index.fileSize || e.size > index.fileSize - e.offset) {
            return records::Error{records::ErrorCode::kBadDirectory,
                                  EntryName(i, e) + " at offset " + std::to_string(e.offset) +
                                      " reaches past the end of the file (" +
                                      std::to_string(index.fileSize) + " bytes)"};
        }
    }
    std::vector<std::size_t> order(index.entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indexes are sorted instead of the entries, so messages can still name the position in the
    // directory.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return index.entries[a].offset < index.entries[b].offset;
    });
    // Sorted by offset, a record overlaps an earlier one exactly when it starts before the
    // furthest end reached so far.
    std::uint64_t furthestEnd = 0;
    std::size_t furthest = 0;
    for (const std::size_t i : order) {
        const DirectoryEntry& e = index.entries[i];
        // An empty record covers no bytes, so it may share its offset with another record or lie
        // inside one.
        if (e.size == 0) {
            continue;
        }
        // After a record that ends at 1500, a start at 1500 passes and a start at 1499 is an
        // overlap.
        if (e.offset < furthestEnd) {
            return records::Error{
                records::ErrorCode::kBadDirectory,
                EntryName(i, e) + " overlaps " + EntryName(furthest, index.entries[furthest])};
        }
        // Cannot wrap: the first loop has shown that this sum is at most fileSize.
        furthestEnd = e.offset + e.size;
        furthest = i;
    }
    return {};
}

// Covers the header and directory only; the contents of the records are not read.
records::Status CheckPanelIntact(FileAccess& file) {
    auto index = ReadPanelIndex(file);
    return index.ok() ? CheckWritableDirectory(index.value()) : records::Status(index.error());
}

// Find returns the first match, so later duplicates of a kind and key are not compared. A kind
// outside the template has no keys and passes.
records::Status CheckSectionEntries(const PanelIndex& index, std::span<const std::uint32_t> kinds) {
    for (const std::uint32_t kind : kinds) {
        const std::uint32_t size = TemplateRecordSize(kind);
        for (const std::uint32_t key : TemplateKeys(kind)) {
            const DirectoryEntry* entry = index.Find(kind, key);
            const std::string name =
                "kind " + std::to_string(kind) + ", key " + std::to_string(key);
            if (entry == nullptr) {
                return records::Error{records::ErrorCode::kBadDirectory,
                                      "the directory has no entry for " + name};
            }
            if (entry->size != size) {
                return records::Error{records::ErrorCode::kBadDirectory,
                                      "the directory entry for " + name + " has " +
                                          std::to_string(entry->size) + " bytes, not " +
                                          std::to_string(size)};
            }
        }
    }
    return {};
}

}  // namespace vimo::config
