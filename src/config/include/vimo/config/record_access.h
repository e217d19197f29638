#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vimo/config/file_access.h"
#include "vimo/config/panel_index.h"
#include "vimo/records/record_layout.h"

namespace vimo::config {

// What a section's record routines see of the open file during one SaveSection or LoadSection:
// the directory entries of the section's kinds and bounded transfers within them. Lives only for
// that call; on the caller's thread.
class RecordAccess {
  public:
    RecordAccess(FileAccess& file, const PanelIndex& index, std::span<const std::uint32_t> kinds,
                 bool writable)
        : file_(file), index_(index), kinds_(kinds), writable_(writable) {}

    // The file's version number, for records whose layout changed between versions.
    unsigned FileVersion() const { return index_.versionNumber; }

    // The first directory entry of the kind and key; null when the file has none or the kind does
    // not belong to this section.
    const DirectoryEntry* Find(std::uint32_t kind, std::uint32_t key) const;

    // Reads bytes.size() bytes starting `within` bytes into the entry's record. Returns how many
    // were read: never past the entry's size nor the end of the file, so fewer than asked means
    // the record is short.
    std::size_t Read(const DirectoryEntry& entry, std::uint64_t within,
                     std::span<std::uint8_t> bytes);

    // Writes bytes starting `within` bytes into the entry's record; never past the entry's size.
    // Returns how many were written.
    std::size_t Write(const DirectoryEntry& entry, std::uint64_t within,
                      std::span<const std::uint8_t> bytes);

    // The record of the first entry of kind and key, exactly record.size() bytes from its start.
    // False for a missing entry or a short read.
    bool ReadRecord(std::uint32_t kind, std::uint32_t key, std::span<std::uint8_t> record);

    // Writes a record at the first entry of kind and key in the given pieces (all of it at once
    // when pieces is empty). False for a missing entry or a short write.
    bool WriteRecord(std::uint32_t kind, std::uint32_t key, std::span<const std::uint8_t> record,
                     std::span<const std::size_t> pieces = {});

    // Whether any write to the file failed (a missing entry is not a write failure).
    bool WriteFailed() const { return writeFailed_; }

  private:
    FileAccess& file_;
    const PanelIndex& index_;
    std::span<const std::uint32_t> kinds_;
    bool writable_;
    bool writeFailed_ = false;
};

// The owner of a section's records (a pane, the plug-in object, a RecordStore): its record
// routines, called by ConfigFile with the open file. The return value is the routine's own
// result (for a load: whether its records were read completely, summed over kinds where the
// owner says so); ConfigFile hands it back unchanged.
class SectionRecords {
  public:
    virtual ~SectionRecords() = default;
    virtual int SaveSectionRecords(int sectionCode, RecordAccess& file) = 0;
    virtual int LoadSectionRecords(int sectionCode, RecordAccess& file) = 0;
};

// The record of kind and key as this program lays it out (record.size() bytes, the template's
// size of the kind): the bytes the file's entry holds, without the extra bytes a graph settings
// record of a file older than version 1206 carries, and zeros for what the entry or the file
// does not hold. Returns how many bytes came from the file (0 for a missing entry), so
// record.size() means the record was read completely.
std::size_t ReadRecordAsTemplate(RecordAccess& file, std::uint32_t kind, std::uint32_t key,
                                 std::span<std::uint8_t> record);

// Reads the record of a data class at its kind and the given key: true and record replaced when
// all R::kSize bytes were read, false and record untouched otherwise.
template <records::LayoutRecord R>
bool ReadTypedRecord(RecordAccess& file, std::uint32_t key, R& record) {
    std::vector<std::uint8_t> bytes(R::kSize);
    return file.ReadRecord(R::kKind, key, bytes) && records::DecodeRecord(bytes, record);
}

// Writes the record of a data class at its kind and the given key, in its pieces.
template <records::LayoutRecord R>
bool WriteTypedRecord(RecordAccess& file, std::uint32_t key, const R& record) {
    return file.WriteRecord(R::kKind, key, records::EncodeRecord(record), R::kPieces);
}

}  // namespace vimo::config
