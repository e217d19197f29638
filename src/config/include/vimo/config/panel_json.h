#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vimo/config/file_access.h"
#include "vimo/records/record_codec.h"
#include "vimo/records/record_json.h"
#include "vimo/records/result.h"

namespace vimo::config {

// The JSON view of a whole panel file, for inspecting, comparing (diff two dumps) and building
// files:
//
//   { "header":    { "versionText": ..., "entryCount": 71, ... },
//     "directory": [ { "kind": 1, "key": 1, "size": 1492, "offset": 11776, ... }, ... ],
//     "records":   [ { "kind": 6, "key": 1, "offset": ..., "size": 972,
//                      "record": "WorkspaceBlock", "fields": { "marker": 4096, ... } },
//                    { "kind": 1, "key": 1, "offset": 11776, "size": 1492, "hex": [...] }, ... ] }
//
// Field names are the records' own; numbers are numbers; texts are strings (or {"hex": [...]}
// when a field does not hold a clean zero-terminated text); bytes are hex lines, 32 bytes a
// line, trailing zeros left out. A record whose kind has no codec, or whose entry has another
// size than the codec's, is shown as hex.

// The dump of the panel file, read through ReadPanelIndex. Fails for a file without a header
// or the panel prefix. A directory that cannot be used is shown empty, with "directoryProblem".
// A record reaching past the end of the file shows the bytes that are there and "bytesInFile";
// a record overlapping an earlier one shows "overlaps" (that entry's index) and no bytes, so
// the dump never holds more record bytes than the file.
records::Result<records::Json> DumpPanel(FileAccess& file, const records::RecordRegistry& registry);

// How deeply the JSON text of a panel may nest: a dump needs seven levels. Deeper nesting is
// refused before it is built, because copying and printing a value recurse once per level
// and a deep enough text would overflow the stack.
inline constexpr int kMaxPanelJsonDepth = 64;

// Reads the JSON text of a panel (what `vimo-cli pack` reads). Fails with kBadJson for text
// that is not JSON or nests deeper than kMaxPanelJsonDepth. Throws nothing.
records::Result<records::Json> ParsePanelJson(std::string_view text);

// Builds panel file bytes from such JSON. Everything is optional: without "directory" the
// template directory is used; without "header" (or any of its fields) the header this program
// writes; a record absent from "records" (or a field absent from its "fields") keeps its
// defaults, or zeros for kinds without a codec. A record is placed at the first entry of its
// kind and key (at its "offset" when given) that no earlier record took, one of its "size"
// first. Fails, naming the record, entry and field, on anything that cannot be built exactly:
// unknown names, values that do not fit, overlapping or misplaced entries, an entry size other
// than 160, a file larger than 64 MiB.
// Dumping a file and packing the dump gives the file back byte for byte, for any file whose
// bytes all belong to header, directory and records.
records::Result<std::vector<std::uint8_t>> PackPanel(const records::Json& panel,
                                                     const records::RecordRegistry& registry,
                                                     const std::string& programVersionText);

}  // namespace vimo::config
