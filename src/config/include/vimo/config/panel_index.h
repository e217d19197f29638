#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vimo/config/file_access.h"
#include "vimo/config/panel_format.h"
#include "vimo/records/result.h"

namespace vimo::config {

// The front of a panel file as read: header and directory. This is the one reading path for
// everything that takes a panel file apart (section loads, the JSON dump, the fuzzer). A panel
// file is outside input, so every size it states is checked against the file before use and
// nothing is allocated beyond the file's own size.
struct PanelIndex {
    std::uint64_t fileSize = 0;
    bool hasHeader = false;  // false for a file shorter than the header: every record fails
    PanelHeader header;
    unsigned versionNumber = 0;  // of the file's version text, 0 without a header
    // Empty when the file has no header or its directory cannot be used (directoryProblem says
    // why); a record looked up in it then fails.
    std::vector<DirectoryEntry> entries;
    std::string directoryProblem;

    // The first entry of the kind and key, or null.
    const DirectoryEntry* Find(std::uint32_t kind, std::uint32_t key) const;
};

// Reads header and directory. A file shorter than the header gives an index without one.
// Fails with kNotPanelFile when the header lacks the panel prefix, kIoError when reading fails.
// A directory whose entry size is not 160 or that does not fit in the file is left empty, with
// the reason in directoryProblem.
records::Result<PanelIndex> ReadPanelIndex(FileAccess& file);

// Whether records may be written at the offsets of this directory: the file has a header and a
// usable directory, every record lies after the directory and inside the file, and no two
// overlap. Otherwise a save would overwrite the header, the directory or another record, and the
// file is laid out anew instead. It is also what makes a file whole for loading: a file that
// fails it is damaged (cut short, or its directory broken), and the error's message says how,
// for the user. A missing entry is no damage: that record alone fails.
records::Status CheckWritableDirectory(const PanelIndex& index);

// Whether the file can be loaded whole: it has the panel prefix (else kNotPanelFile), can be read
// (else kIoError) and passes CheckWritableDirectory. The one check of every reader that refuses a
// damaged file (the load, the dump).
records::Status CheckPanelIntact(FileAccess& file);

// Whether the directory has an entry of the template's record size for every key of the given
// kinds; a save that found none would leave that record out of the file.
records::Status CheckSectionEntries(const PanelIndex& index, std::span<const std::uint32_t> kinds);

}  // namespace vimo::config
