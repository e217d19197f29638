/*
 * Locates records by kind and key in a directory index and moves their bytes to and from the file.
 * Find yields a DirectoryEntry, and Read and Write take positions relative to it and clip the
 * transfer to its size. ReadRecord and WriteRecord succeed only for a whole record, while
 * ReadRecordAsTemplate accepts a short one and leaves the remainder zero.
 */
#include "vimo/config/record_access.h"

#include <algorithm>

#include "vimo/config/panel_format.h"

namespace vimo::config {

// A kind that is not listed in kinds_ is reported as absent even when the index holds an entry for
// it.
const DirectoryEntry* RecordAccess::Find(std::uint32_t kind, std::uint32_t key) const {
    if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) {
        return nullptr;
    }
    return index_.Find(kind, key);
}

std::size_t RecordAccess::Read(const DirectoryEntry& entry, std::uint64_t within,
                               std::span<std::uint8_t> bytes) {
    if (within >= entry.size || entry.offset >= index_.fileSize) {
        return 0;
    }
    const std::uint64_t inEntry = entry.size - within;
    const std::uint64_t inFile = index_.fileSize - entry.offset;
    // Checked before the subtraction below, which is unsigned. With offset 950, file size 1000 and
    // within 20, inFile is 50 and at most 30 bytes are read.
    if (within >= inFile) {
        return 0;
    }
    const std::uint64_t n = std::min<std::uint64_t>({bytes.size(), inEntry, inFile - within});
    return file_.ReadAt(entry.offset + within, bytes.first(static_cast<std::size_t>(n)));
}

std::size_t RecordAccess::Write(const DirectoryEntry& entry, std::uint64_t within,
                                std::span<const std::uint8_t> bytes) {
    if (!writable_ || within >= entry.size) {
        return 0;
    }
    const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), entry.size - within);
    const std::size_t written =
        file_.WriteAt(entry.offset + within, bytes.first(static_cast<std::size_t>(n)));
    // Sticky: one short write keeps the flag set. Clipping to the entry does not count, because
    // the result is compared with the clipped n.
    writeFailed_ = writeFailed_ || written != n;
    return written;
}

bool RecordAccess::ReadRecord(std::uint32_t kind, std::uint32_t key,
                              std::span<std::uint8_t> record) {
    const DirectoryEntry* entry = Find(kind, key);
    return entry && Read(*entry, 0, record) == record.size();
}

bool RecordAccess::WriteRecord(std::uint32_t kind, std::uint32_t key,
                               std::span<const std::uint8_t> record,
                               std::span<const std::size_t> pieces) {
    const DirectoryEntry* entry = Find(kind, key);
    if (!entry || !writable_) {
        return false;
    }
    // Without a piece list the record goes out in one write. Pieces that add up to less than the
    // record make the result false, and pieces written before a failure stay in the file.
    const std::size_t whole[] = {record.size()};
    std::size_t done = 0;
    for (const std::size_t piece : pieces.empty() ? std::span<const std::size_t>(whole) : pieces) {
        const std::size_t n = std::min(piece, record.size() - done);
        if (Write(*entry, done, record.subspan(done, n)) != n) {
            return false;
        }
        done += n;
    }
    return done == record.size();
}

std::size_t ReadRecordAsTemplate(RecordAccess& file, std::uint32_t kind, std::uint32_t key,
                                 std::span<std::uint8_t> record) {
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    const DirectoryEntry* entry = file.Find(kind, key);
    if (entry == nullptr) {
        return 0;
    }
    const bool longGraph =
        kind == kGraphSettingsKind && file.FileVersion() < kGraphExtraBytesBefore &&
        entry->size > record.size() && record.size() == kGraphSettingsFront + kGraphPlotHeaderSize;
    if (!longGraph) {
        return file.Read(*entry, 0, record);
    }
    const std::size_t front = file.Read(*entry, 0, record.first(kGraphSettingsFront));
    if (front != kGraphSettingsFront) {
        return front;
    }
    // The plot header is taken from the end of the longer entry, skipping the bytes between. The
    // size test in longGraph keeps this subtraction from wrapping.
    return front + file.Read(*entry, entry->size - kGraphPlotHeaderSize,
                             record.subspan(kGraphSettingsFront));
}

}  // namespace vimo::config
