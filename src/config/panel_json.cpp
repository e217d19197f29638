/*
 * Turns a panel file into editable JSON and builds the bytes of a panel file from such JSON.
 * DumpPanel reads the index, writes out header and directory, and lets DumpRecord show a record as
 * named fields when a codec fits and as hex otherwise. PackPanel goes the other way in a fixed
 * order: directory, position checks, header, default records, then the given records over those
 * defaults. The image is allocated only after the position checks, and PackRecord relies on them
 * when it writes into it. The registry supplies the codecs for both directions.
 */
#include "vimo/config/panel_json.h"

#include <algorithm>
#include <numeric>

#include "vimo/config/panel_format.h"
#include "vimo/config/panel_index.h"
#include "vimo/records/record_layout.h"

namespace vimo::config {
namespace {

using records::Error;
using records::ErrorCode;
using records::Json;

// Together with the size limit below, this bounds what a small JSON text can make PackPanel
// allocate. A record may end at 67108864 bytes at the latest.
constexpr std::size_t kMaxPackedEntries = 65536;
constexpr std::uint64_t kMaxPackedSize = 64u << 20;

std::string RecordPlace(std::uint32_t kind, std::uint32_t key, std::uint64_t offset) {
    return "(kind " + std::to_string(kind) + ", key " + std::to_string(key) + " at offset " +
           std::to_string(offset) + ")";
}

// Keeps the error code, so a caller can still tell the kinds of failure apart.
Error Prefixed(const std::string& where, const Error& error) {
    return {error.code, where + ": " + error.message};
}

// Rejects names outside the list, so that a misspelt name is reported instead of silently having
// no effect. Missing names pass; callers test for the ones they need.
records::Status CheckNames(const Json& object, std::initializer_list<const char*> names,
                           const std::string& where) {
    if (!object.is_object()) {
        return Error{ErrorCode::kWrongType, where + ": expected an object"};
    }
    for (const auto& item : object.items()) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const char* name) { return item.key() == name; })) {
            return Error{ErrorCode::kUnknownField, where + ": unknown name \"" + item.key() + "\""};
        }
    }
    return {};
}

// For each entry, the index of an earlier entry whose bytes (within the file) it overlaps, or
// npos. Entries are taken in file order, so the dump shows each byte of the file at most once.
std::vector<std::size_t> FindOverlaps(const std::vector<DirectoryEntry>& entries,
                                      std::uint64_t fileSize) {
    // Clips a record to the file: offset 900 and size 200 in a 1000-byte file give 100. An offset
    // at or past the end gives 0 before the subtraction could wrap.
    const auto inFile = [&](const DirectoryEntry& e) -> std::uint64_t {
        return e.offset >= fileSize ? 0 : std::min<std::uint64_t>(e.size, fileSize - e.offset);
    };
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability decides between equal offsets: the entry listed first in the directory keeps the
    // bytes, and the later one is marked.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].offset < entries[b].offset;
    });
    std::vector<std::size_t> overlaps(entries.size(), std::string::npos);
    std::uint64_t furthestEnd = 0;
    std::size_t furthest = 0;
    for (const std::size_t i : order) {
        const std::uint64_t length = inFile(entries[i]);
        if (length == 0) {
            continue;
        }
        // An overlapping entry does not move furthestEnd, because its own bytes will not be shown.
        // With records from 100 to 200, 150 to 300 and 250 to 350, the second is marked as
        // overlapping the first, and the third is still dumped since 250 lies past 200.
        if (entries[i].offset < furthestEnd) {
            overlaps[i] = furthest;
            continue;
        }
        furthestEnd = entries[i].offset + length;
        furthest = i;
    }
    return overlaps;
}

Json DumpRecord(FileAccess& file, const PanelIndex& index, std::size_t i, std::size_t overlaps,
                const records::RecordRegistry& registry) {
    const DirectoryEntry& e = index.entries[i];
    Json record = Json::object();
    record["kind"] = e.kind;
    record["key"] = e.key;
    record["offset"] = e.offset;
    record["size"] = e.size;
    // PackRecord does not accept this name, so it has to be removed once the directory has been
    // mended.
    if (overlaps != std::string::npos) {
        record["overlaps"] = overlaps;
        return record;
    }
    // The allocation follows what the file holds, not the size the directory claims, which may be
    // far larger in a damaged file.
    const std::uint64_t available =
        e.offset >= index.fileSize ? 0 : std::min<std::uint64_t>(e.size, index.fileSize - e.offset);
    std::vector<std::uint8_t> bytes(available);
    // A read may deliver fewer bytes than asked for; cutting the vector keeps the unfilled zeros
    // out of the dump.
    bytes.resize(file.ReadAt(e.offset, bytes));
    const records::RecordCodec* codec = registry.Find(e.kind);
    // Fields are shown only when the codec, the entry and the bytes read agree on the size. A
    // 1504-byte entry with 1000 bytes left in the file becomes hex with bytesInFile 1000, so the
    // lost part does not appear as zero values.
    if (codec && codec->Size() == e.size && bytes.size() == e.size) {
        record["record"] = std::string(codec->Name());
        record["fields"] = codec->ToJson(bytes);
        return record;
    }
    record["hex"] = records::HexLines(bytes);
    if (bytes.size() < e.size) {
        record["bytesInFile"] = bytes.size();
    }
    return record;
}

records::Result<std::vector<DirectoryEntry>> PackDirectory(const Json& panel) {
    // Without a directory the layout of a new file is used, so such JSON can name its records by
    // kind and key alone.
    if (!panel.contains("directory")) {
        return TemplateDirectory();
    }
    const Json& list = panel["directory"];
    if (!list.is_array() || list.size() > kMaxPackedEntries) {
        return Error{ErrorCode::kWrongType, "directory: expected an array of at most " +
                                                std::to_string(kMaxPackedEntries) + " entries"};
    }
    std::vector<DirectoryEntry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = "directory[" + std::to_string(i) + "]";
        const Json& item = list[i];
        for (const char* name : {"kind", "key", "size", "offset"}) {
            if (!item.is_object() || !item.contains(name)) {
                return Error{ErrorCode::kWrongType,
                             where + ": \"" + std::string(name) + "\" is missing"};
            }
        }
        std::vector<std::uint8_t> bytes(kEntrySize);
        const DirectoryEntry sample;
        if (auto status = records::LayoutFromJsonObject(item, bytes, sample, where); !status.ok()) {
            return status.error();
        }
        DirectoryEntry entry;
        records::DecodeLayout(std::span<const std::uint8_t>(bytes), entry);
        // An end given in the JSON is kept even where it differs from the computed one, so a
        // dumped directory keeps its stored ends.
        if (!item.contains("endOffset")) {
            entry.endOffset = EntryEndOffset(entry.kind, entry.offset, entry.size);
        }
        entries.push_back(entry);
    }
    return entries;
}

// Writes one item of the records array into the image and marks its entry in used, which is shared
// by the calls for one panel. The entries must have passed CheckWritableDirectory. After a failure
// the image may be partly written, and PackPanel returns the error in its place.
records::Status PackRecord(const Json& item, std::size_t i,
                           const std::vector<DirectoryEntry>& entries, std::vector<bool>& used,
                           std::span<std::uint8_t> image, const records::RecordRegistry& registry) {
    std::string where = "records[" + std::to_string(i) + "]";
    if (auto status = CheckNames(
            item, {"kind", "key", "offset", "size", "record", "fields", "hex", "bytesInFile"},
            where);
        !status.ok()) {
        return status;
    }
    std::uint32_t kind = 0;
    std::uint32_t key = 0;
    std::uint64_t offset = 0;
    for (const char* name : {"kind", "key"}) {
        if (!item.contains(name)) {
            return Error{ErrorCode::kWrongType,
                         where + ": \"" + std::string(name) + "\" is missing"};
        }
    }
    if (auto s = records::IntegerFromJson(item["kind"], kind, where + ".kind"); !s.ok()) {
        return s;
    }
    if (auto s = records::IntegerFromJson(item["key"], key, where + ".key"); !s.ok()) {
        return s;
    }
    const bool atOffset = item.contains("offset");
    if (atOffset) {
        if (auto s = records::IntegerFromJson(item["offset"], offset, where + ".offset"); !s.ok()) {
            return s;
        }
    }
    const auto matches = [&](const DirectoryEntry& e) {
        return e.kind == kind && e.key == key && (!atOffset || e.offset == offset);
    };
    // Holds the first match whether taken or not. If it stays at end(), the directory has no such
    // entry; if it stays on a used entry, the record was given twice.
    auto it = std::find_if(entries.begin(), entries.end(), matches);
    // Entries alike in kind, key and offset (an empty one may share its offset) take their
    // records in turn, as the dump lists them, an entry of the record's size first; only when
    // all are taken is a record given twice. The size is checked below as given.
    std::uint32_t wanted = 0;
    // A size that cannot be read only switches the preference off here; its error is reported when
    // the size is read again below.
    const bool bySize =
        item.contains("size") && records::IntegerFromJson(item["size"], wanted, where).ok();
    // Take two free entries alike in kind, key and offset with sizes 0 and 1492. A record of size
    // 1492 passes over the empty one in the first round; without that round it would be paired
    // with the empty entry and fail the size comparison. The second round accepts a free entry of
    // another size, so the message is then about the size.
    for (const bool sameSize : {true, false}) {
        const auto untaken = std::find_if(it, entries.end(), [&](const DirectoryEntry& e) {
            return matches(e) && !used[static_cast<std::size_t>(&e - entries.data())] &&
                   (!sameSize || !bySize || e.size == wanted);
        });
        if (untaken != entries.end()) {
            it = untaken;
            break;
        }
    }
    if (it == entries.end()) {
        return Error{ErrorCode::kMissingRecord,
                     where + ": the directory has no entry of kind " + std::to_string(kind) +
                         ", key " + std::to_string(key) +
                         (atOffset ? " at offset " + std::to_string(offset) : std::string())};
    }
    const DirectoryEntry& entry = *it;
    const auto entryIndex = static_cast<std::size_t>(it - entries.begin());
    where += " " + RecordPlace(kind, key, entry.offset);
    if (used[entryIndex]) {
        return Error{ErrorCode::kWrongType, where + ": this record is given twice"};
    }
    used[entryIndex] = true;
    if (item.contains("size")) {
        std::uint32_t size = 0;
        if (auto s = records::IntegerFromJson(item["size"], size, where + ".size"); !s.ok()) {
            return s;
        }
        if (size != entry.size) {
            return Error{ErrorCode::kOutOfRange, where + ": size " + std::to_string(size) +
                                                     " differs from the directory's " +
                                                     std::to_string(entry.size)};
        }
    }
    // Within range because PackPanel makes the image reach the furthest record end. The span
    // refers to the image itself, so the parsers below write straight into the file's bytes.
    const auto bytes = image.subspan(entry.offset, entry.size);
    if (item.contains("fields") && item.contains("hex")) {
        return Error{ErrorCode::kWrongType, where + ": give either \"fields\" or \"hex\""};
    }
    if (item.contains("hex")) {
        return records::ParseHexLines(item["hex"], bytes, where + ".hex");
    }
    // An item without contents keeps what PackPanel put there: the defaults when a codec fits,
    // zeros otherwise. Its entry still counts as used.
    if (!item.contains("fields")) {
        return {};
    }
    // Hex has been handled by now, so it also serves unregistered kinds and unusual sizes; only
    // fields need a codec of exactly the entry's size.
    const records::RecordCodec* codec = registry.Find(kind);
    if (!codec) {
        return Error{ErrorCode::kUnknownKind,
                     where + ": kind " + std::to_string(kind) +
                         " is not a known record; give its bytes as \"hex\""};
    }
    if (codec->Size() != entry.size) {
        return Error{ErrorCode::kOutOfRange, where + ": a " + std::string(codec->Name()) +
                                                 " record is " + std::to_string(codec->Size()) +
                                                 " bytes, the entry " + std::to_string(entry.size) +
                                                 "; give its bytes as \"hex\""};
    }
    // The name is optional and plays no part in finding the codec. Comparing it keeps fields meant
    // for one kind from being written under another.
    if (item.contains("record") && item["record"] != std::string(codec->Name())) {
        return Error{ErrorCode::kWrongType, where + ": kind " + std::to_string(kind) + " is " +
                                                std::string(codec->Name()) + ", not " +
                                                item["record"].dump()};
    }
    // The bytes already hold the codec's defaults for this key, since PackPanel writes them
    // whenever the codec and entry sizes agree.
    if (auto status = codec->FromJson(item["fields"], bytes); !status.ok()) {
        return Prefixed(where, status.error());
    }
    return {};
}

}  // namespace

records::Result<Json> ParsePanelJson(std::string_view text) {
    // Thrown by the parser's callback to stop at the first container too deep; it never
    // leaves this function.
    struct TooDeep {};
    const auto limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // depth counts the containers around the one that opens.
        if (opens && depth >= kMaxPanelJsonDepth) {
            throw TooDeep{};
        }
        // Returning false would drop the element from the result without an error.
        return true;
    };
    try {
        return Json::parse(text, limitDepth);
    } catch (const Json::exception& error) {
        // Not only parse_error: a number too large for a double is out_of_range.
        return Error{ErrorCode::kBadJson, std::string("not valid JSON: ") + error.what()};
    } catch (const TooDeep&) {
        return Error{ErrorCode::kBadJson, "JSON nested deeper than " +
                                              std::to_string(kMaxPanelJsonDepth) +
                                              " levels; a panel needs no more than seven"};
    }
}

records::Result<Json> DumpPanel(FileAccess& file, const records::RecordRegistry& registry) {
    auto read = ReadPanelIndex(file);
    if (!read.ok()) {
        return read.error();
    }
    const PanelIndex& index = read.value();
    // Without a complete header there is nothing to show, so the problem that ReadPanelIndex
    // returned as text becomes an error here.
    if (!index.hasHeader) {
        return Error{ErrorCode::kNotPanelFile, "not a VIMO panel file: " + index.directoryProblem};
    }
    std::vector<std::uint8_t> front(kHeaderSize);
    if (file.ReadAt(0, front) != front.size()) {
        return Error{ErrorCode::kIoError, "cannot read the header"};
    }
    Json out = Json::object();
    out["header"] =
        records::LayoutToJsonObject(std::span<const std::uint8_t>(front), PanelHeader{});
    // The entries are empty in this case, so directory and records come out as empty arrays while
    // the header can still be inspected.
    if (!index.directoryProblem.empty()) {
        out["directoryProblem"] = index.directoryProblem;
    }
    Json directory = Json::array();
    for (const DirectoryEntry& e : index.entries) {
        std::vector<std::uint8_t> bytes(kEntrySize);
        records::EncodeLayout(e, bytes);
        directory.push_back(records::LayoutToJsonObject(std::span<const std::uint8_t>(bytes), e));
    }
    out["directory"] = std::move(directory);
    // Computed over the whole directory first, since a record may overlap one that is listed
    // later.
    const auto overlaps = FindOverlaps(index.entries, index.fileSize);
    Json list = Json::array();
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        list.push_back(DumpRecord(file, index, i, overlaps[i], registry));
    }
    out["records"] = std::move(list);
    return out;
}

records::Result<std::vector<std::uint8_t>> PackPanel(const Json& panel,
                                                     const records::RecordRegistry& registry,
                                                     const std::string& programVersionText) {
    // Comes before CheckNames, which would report this only as an unknown name and not say what to
    // mend.
    if (panel.is_object() && panel.contains("directoryProblem")) {
        return Error{ErrorCode::kBadDirectory, "the dump shows a directory that cannot be used (" +
                                                   panel["directoryProblem"].dump() +
                                                   "); mend header and directory first"};
    }
    if (auto status = CheckNames(panel, {"header", "directory", "records"}, "panel");
        !status.ok()) {
        return status.error();
    }
    auto directory = PackDirectory(panel);
    if (!directory.ok()) {
        return directory.error();
    }
    const std::vector<DirectoryEntry>& entries = directory.value();
    const std::uint64_t directoryEnd = DirectoryEnd(entries.size());

    // Describes the file about to be built, so that CheckWritableDirectory can judge it before an
    // image exists. Its size starts at the end of the directory, which suits an empty one, and
    // grows to the furthest record end. The past-the-end test then holds by construction, which
    // leaves overlaps and records inside the header or directory to be found.
    PanelIndex index;
    index.hasHeader = true;
    index.entries = entries;
    index.fileSize = directoryEnd;
    std::uint64_t firstOffset = entries.empty() ? directoryEnd : entries.front().offset;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DirectoryEntry& e = entries[i];
        // Comes before the sum below, which then cannot wrap. At offset 67108000 a size of 864
        // passes and 865 is refused.
        if (e.offset > kMaxPackedSize || e.size > kMaxPackedSize - e.offset) {
            return Error{ErrorCode::kBadDirectory, "directory[" + std::to_string(i) + "] " +
                                                       RecordPlace(e.kind, e.key, e.offset) +
                                                       ": the record would end past " +
                                                       std::to_string(kMaxPackedSize) + " bytes"};
        }
        index.fileSize = std::max(index.fileSize, e.offset + e.size);
        firstOffset = std::min(firstOffset, e.offset);
    }
    if (auto status = CheckWritableDirectory(index); !status.ok()) {
        return status.error();
    }

    // TemplateHeader describes the full template, so the count and both offsets are replaced by
    // those of the directory in use.
    PanelHeader defaults = TemplateHeader(CurrentHeaderText(programVersionText));
    defaults.entryCount = static_cast<std::uint32_t>(entries.size());
    defaults.firstRecordOffset = firstOffset;
    defaults.endOffset = index.fileSize;
    // Starts as zeros, which remain in gaps between records and in records that have neither a
    // fitting codec nor given bytes.
    std::vector<std::uint8_t> image(index.fileSize);
    const std::span<std::uint8_t> all(image);
    // Must precede the JSON header, which is applied to the same bytes and would otherwise be
    // overwritten.
    records::EncodeLayout(defaults, all.first(kHeaderSize));
    if (panel.contains("header")) {
        if (auto status = records::LayoutFromJsonObject(panel["header"], all.first(kHeaderSize),
                                                        defaults, "header");
            !status.ok()) {
            return status.error();
        }
    }
    // Decoded from the image, so the tests below see the header as it will be written, whether or
    // not the JSON gave one.
    PanelHeader header;
    records::DecodeLayout(std::span<const std::uint8_t>(all.first(kHeaderSize)), header);
    if (header.entrySize != kEntrySize) {
        return Error{ErrorCode::kBadDirectory, "header.entrySize: only " +
                                                   std::to_string(kEntrySize) +
                                                   "-byte directory entries can be written"};
    }
    // With a larger count a reader would take record bytes for entries; with a smaller one it
    // would miss the last entries.
    if (header.entryCount != entries.size()) {
        return Error{ErrorCode::kBadDirectory,
                     "header.entryCount: " + std::to_string(header.entryCount) +
                         " differs from the directory's " + std::to_string(entries.size()) +
                         " entries"};
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DirectoryEntry& e = entries[i];
        records::EncodeLayout(e, all.subspan(kHeaderSize + i * kEntrySize, kEntrySize));
        const records::RecordCodec* codec = registry.Find(e.kind);
        // The sizes must agree, or the defaults could run into the next record or leave part of
        // this one unset.
        if (codec && codec->Size() == e.size) {
            const auto bytes = codec->Defaults(e.key);
            std::copy(bytes.begin(), bytes.end(),
                      all.begin() + static_cast<std::ptrdiff_t>(e.offset));
        }
    }
    if (panel.contains("records")) {
        const Json& list = panel["records"];
        if (!list.is_array()) {
            return Error{ErrorCode::kWrongType, "records: expected an array"};
        }
        // One flag per entry, kept across the items so that a second item for the same entry is
        // noticed.
        std::vector<bool> used(entries.size(), false);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (auto status = PackRecord(list[i], i, entries, used, all, registry); !status.ok()) {
                return status.error();
            }
        }
    }
    return image;
}

}  // namespace vimo::config
