/*
 * Checks the stored form of graph records, from single bytes up to a panel file on disk. Settings
 * and plot header are encoded together as kind 3, the circular extension and its subset parts as
 * kind 7. The first tests compare encoded bytes with fixed offsets, the next ones feed records
 * with extra or missing bytes to the readers through an index built by hand, and the last saves
 * and loads a whole section. Both readers fill the same GraphSettings, so each must leave alone
 * what the other one owns.
 */
#include "vimo/graphs/graph_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/config/panel_format.h"
#include "vimo/fakes/record_bytes.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/test_folder.h"

namespace vimo::graphs {
namespace {

// Reads up to the first zero byte, so the offset must lie inside the record and a terminator must
// follow before its end.
std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

// Field rows hold integers, so a double is compared by its bit pattern. That makes the check
// exact, with no rounding tolerance.
std::uint64_t DoubleBits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Written from the graph settings record table and the plot data table (graph 3, chart 10002).
TEST(GraphSettingsRecord, DefaultsLieAtTheirPublishedOffsets) {
    const auto bytes = records::EncodeRecord(GraphSettingsRecord::Defaults(3));
    // The settings part takes 0xAE4 = 2788 bytes and the plot header 496, which makes 3284.
    ASSERT_EQ(bytes.size(), 3284u);
    constexpr std::size_t h = 0xAE4;  // the plot header
    // Each row is offset, width in bytes and value. Fields are packed without padding: the
    // two-byte history length sits at the odd offset 0x081, and the next field follows at 0x083.
    const fakes::RecordField fields[] = {
        {0x000, 4, 3},
        {0x004, 4, 10002},
        {0x008, 4, 0},
        {0x00C, 4, 0},
        {0x010, 4, 0},
        {0x014, 4, 1},
        {0x018, 1, 0xFF},
        {0x019, 1, 0},
        {0x01A, 1, 0},
        {0x058, 4, 0},
        {0x05C, 4, 0},
        {0x060, 4, 1},
        {0x064, 4, 0},
        {0x068, 4, 0},
        {0x06C, 4, 0},
        {0x078, 4, 1},
        {0x07C, 4, 0},
        {0x080, 1, 0},
        {0x081, 2, 256},
        {0x083, 1, 100},
        {0x084, 1, 0},
        {0x085, 1, 0},
        {0x086, 1, 0},
        {h + 0, 8, DoubleBits(-9999.0)},
        {h + 8, 8, DoubleBits(-9999.0)},
        {h + 16, 4, 0xFFFFFFFF},
        {h + 20, 4, 0},
        {h + 24, 4, 0},
        {h + 28, 4, 3},
        {h + 32, 4, 12},
        {h + 36, 4, 0xFF0000},
        {h + 40, 4, 0xFFFFFFFF},
        {h + 64, 4, 0xFFFFFFFF},
        {h + 68, 4, 3},
        {h + 72, 4, 0},
        {h + 76, 4, 1},
        {h + 80, 4, 0},
        {h + 100, 4, 0},
        {h + 364, 4, 0},
    };
    fakes::ExpectRecordFields(bytes, fields);
    // The text slots start 0x104 = 260 bytes apart, as from 0x0BC to 0x1C0, so a slot of another
    // length would move every text after it.
    EXPECT_EQ(TextAt(bytes, 0x0BC), "No Data Source");
    EXPECT_EQ(TextAt(bytes, 0x1C0), "");
    EXPECT_EQ(TextAt(bytes, 0x2C4), "X Axis");
    EXPECT_EQ(TextAt(bytes, 0x3C8), "Y Axis");
    EXPECT_EQ(TextAt(bytes, h + 104), "");
    // These two ranges have no row in the table above. They must be written as zeros, so that
    // equal settings give equal bytes.
    for (std::size_t i = 0x01B; i < 0x058; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    for (std::size_t i = 0x087; i < 0x0BC; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(GraphSettingsRecord, FieldsLieAtTheirOffsets) {
    GraphSettingsRecord r = GraphSettingsRecord::Defaults(1);
    GraphSettings& s = r.settings;
    // Most values differ from the defaults and from their neighbours, so a field that is skipped
    // or written to another's place shows up.
    s.enabled = 1;
    s.modified = 1;
    s.captureChannel = 2;
    s.viewMode = kViewHalfPage;
    s.circularMode = 1;
    s.absoluteAddress = 0x1234;
    s.addressMode = 1;
    s.sampleCount = 8000;
    s.firstIndex = 5;
    s.lastIndex = 9;
    s.streamingKind = StreamingKind::RuntimeWatch;
    s.historyLength = 0x1F40;
    s.viewScale = 25;
    s.mergeMask = 0x0A;
    s.separateAxes = 1;
    s.symbolName = "wave";
    s.addressText = "0x1234";
    s.reservedText = "r";
    r.plot.pointLimit = 8000;
    r.plot.yMinimum = 1.5;
    r.plot.importPath = "/tmp/a.vimoplot";
    const auto bytes = records::EncodeRecord(r);
    // Enumerations are checked by their stored numbers: the half page view and the runtime watch
    // kind are both written as 3. Renumbering either would change the meaning of files already
    // saved.
    const fakes::RecordField fields[] = {
        {0x008, 4, 1},
        {0x010, 4, 1},
        {0x018, 1, 2},
        {0x019, 1, 3},
        {0x01A, 1, 1},
        {0x058, 4, 0x1234},
        {0x05C, 4, 1},
        {0x06C, 4, 8000},
        {0x070, 4, 5},
        {0x074, 4, 9},
        {0x080, 1, 3},
        {0x081, 2, 0x1F40},
        {0x083, 1, 25},
        {0x085, 1, 0x0A},
        {0x086, 1, 1},
        {0xAE4 + 24, 4, 8000},
        {0xAE4, 8, DoubleBits(1.5)},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 0x7D8), "wave");
    EXPECT_EQ(TextAt(bytes, 0x8DC), "0x1234");
    EXPECT_EQ(TextAt(bytes, 0x9E0), "r");
    EXPECT_EQ(TextAt(bytes, 0xAE4 + 104), "/tmp/a.vimoplot");
}

// Written from the extension table: the circular extension's defaults, and those of the four
// subset parts from 0x74C on (1 at 0x00C, 0x758 and 0x774, 5 at 0x338, 3 at 0x33C of each).
TEST(GraphExtensionRecord, DefaultsLieAtTheirPublishedOffsets) {
    const auto bytes = records::EncodeRecord(GraphExtensionRecord::Defaults(2));
    // The circular extension takes 0x74C = 1868 bytes, followed by four parts of 3972: 1868 +
    // 15888 = 17756.
    ASSERT_EQ(bytes.size(), 17756u);
    std::vector<fakes::RecordField> fields = {{0x00C, 4, 1}, {0x338, 4, 5}, {0x33C, 4, 3}};
    // The parts start at 1868, 5840, 9812 and 13784, and the next step reaches 17756 and ends the
    // loop. With five fields each and the three above, that gives 23 rows.
    for (std::size_t part = 0x74C; part < 17756; part += 3972) {
        for (const auto& [at, value] : {std::pair<std::size_t, std::uint64_t>{0x00C, 1},
                                        {0x338, 5},
                                        {0x33C, 3},
                                        {0x758, 1},
                                        {0x774, 1}}) {
            fields.push_back({part + at, 4, value});
        }
    }
    fakes::ExpectRecordFields(bytes, fields);
    // Nothing else is set: one non-zero byte per field above.
    EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }),
              static_cast<long>(fields.size()));
}

TEST(GraphExtensionRecord, FieldsLieAtTheirOffsets) {
    GraphExtensionRecord r = GraphExtensionRecord::Defaults(1);
    r.circular.selectedResource = 1;
    r.circular.sampleCount = 64;
    r.circular.configured = 1;
    r.circular.symbolName = "ring";
    r.circular.tailAbsoluteAddress = 0x320;
    r.circular.tailConfigured = 1;
    r.circular.tailSymbolName = "head";
    // Each subset part has a circular block laid out like the main one. The name of the second
    // part is therefore found one part length further on, at the same inner offset 0x02C.
    r.subsets[1].circular.symbolName = "kept";
    const auto bytes = records::EncodeRecord(r);
    const fakes::RecordField fields[] = {
        {0x000, 4, 1}, {0x018, 4, 64}, {0x028, 4, 1}, {0x334, 4, 0x320}, {0x340, 4, 1}};
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_EQ(TextAt(bytes, 0x02C), "ring");
    EXPECT_EQ(TextAt(bytes, 0x344), "head");
    EXPECT_EQ(TextAt(bytes, 0x74C + 3972 + 0x02C), "kept");
}

TEST(GraphRecords, RegisteredRecordsCoverEveryByte) {
    records::RecordRegistry registry;
    // Registration must yield exactly the kinds 3 and 7. The lookups below dereference Find's
    // result without a check, so the ASSERT on the kinds has to come first.
    ASSERT_TRUE(RegisterGraphRecords(registry).ok());
    ASSERT_EQ(registry.Kinds(), (std::vector<std::uint32_t>{3, 7}));
    fakes::ExpectFieldsCoverRecord(*registry.Find(3), 3284);
    fakes::ExpectFieldsCoverRecord(*registry.Find(7), 17756);
    // The registry's own defaults must equal the encoded struct defaults, graph number included,
    // or a record created through the registry would differ from one a pane writes.
    EXPECT_EQ(registry.Find(3)->Defaults(4),
              records::EncodeRecord(GraphSettingsRecord::Defaults(4)));
    // The JSON view is one object per record: a name used twice would hide a field.
    for (const std::uint32_t kind : registry.Kinds()) {
        std::set<std::string> names;
        for (const records::FieldInfo& f : registry.Find(kind)->Fields()) {
            EXPECT_TRUE(names.insert(f.name).second) << "kind " << kind << ": " << f.name;
        }
    }
}

// One file's records in memory, reached through config's own index and record access.
struct HandMadeFile {
    config::MemoryFile file;
    config::PanelIndex index;
    // Built from file and index, so it must be declared after both; members are initialised in the
    // order of their declaration.
    config::RecordAccess access{file, index, config::SectionKinds(config::kSectionGraphs), false};

    // Presents one record as graph 1 of the given kind. The entry's size is the length of the
    // bytes passed in, so a test makes a record too short or too long just by resizing its vector.
    HandMadeFile(unsigned version, std::uint32_t kind, std::vector<std::uint8_t> record)
        : file(Place(record)) {
        index.fileSize = file.Size();
        index.hasHeader = true;
        index.versionNumber = version;
        config::DirectoryEntry entry;
        entry.kind = kind;
        entry.key = 1;
        entry.size = static_cast<std::uint32_t>(record.size());
        entry.offset = kAt;
        index.entries.push_back(entry);
    }

    // The record starts at 64 behind filler bytes of 0x11. A reader that ignored the entry's
    // offset would get these and not zeros, which could pass for defaults.
    static constexpr std::size_t kAt = 64;
    // Static, because it runs in the initialiser list to build the file before any other member
    // exists.
    static std::vector<std::uint8_t> Place(const std::vector<std::uint8_t>& record) {
        std::vector<std::uint8_t> bytes(kAt + record.size(), 0x11);
        std::copy(record.begin(), record.end(), bytes.begin() + kAt);
        return bytes;
    }
};

// Graph 1's record with its own title and a header of its own.
std::vector<std::uint8_t> StoredSettings(std::uint32_t colour) {
    // The title, history length, lower Y limit and path differ from their defaults, so finding
    // them after a read proves that they came from the record.
    GraphSettingsRecord r = GraphSettingsRecord::Defaults(1);
    r.settings.title = "Stored";
    r.settings.historyLength = 1000;
    r.plot.yMinimum = 12.5;
    r.plot.colour = colour;
    r.plot.importPath = "old.vimoplot";
    return records::EncodeRecord(r);
}

TEST(GraphRecords, AFileOlderThan1206SkipsTheExtraBytesBeforeTheHeader) {
    // Version 1205, an entry of 3300 bytes: 2788, 16 extra bytes, then the header.
    std::vector<std::uint8_t> record = StoredSettings(0x123456);
    // The settings part ends at 2788, so the insertion moves the header to 2804 and leaves the
    // settings where they were. The filler 0xEE makes a header read from the wrong place easy to
    // notice.
    record.insert(record.begin() + 2788, 16, 0xEE);
    ASSERT_EQ(record.size(), 3300u);
    HandMadeFile old(1205, 3, record);
    GraphSettings settings = GraphSettings::Defaults(1);
    PlotDataHeader header;
    ASSERT_TRUE(ReadGraphSettingsRecord(old.access, 1, settings, header));
    EXPECT_EQ(settings.title, "Stored");
    EXPECT_EQ(settings.historyLength, 1000);
    EXPECT_EQ(header.yMinimum, 12.5);
    EXPECT_EQ(header.colour, 0x123456u);
    EXPECT_EQ(header.importPath, "old.vimoplot");

    // The same bytes in a file of 1206 are this version's record followed by 16 bytes more.
    HandMadeFile current(1206, 3, record);
    PlotDataHeader unskipped;
    ASSERT_TRUE(ReadGraphSettingsRecord(current.access, 1, settings, unskipped));
    // Here the header is read straight from 2788, where the 0xEE bytes lie, so the stored 12.5 is
    // not found. The read still succeeds, because a record longer than needed is accepted.
    EXPECT_NE(unskipped.yMinimum, 12.5);
}

TEST(GraphRecords, AShortRecordLeavesTheSettingsAndTheUnreadHeaderAlone) {
    // 16 bytes of the header: the two Y limits, not the scale mode behind them.
    std::vector<std::uint8_t> record = StoredSettings(0x123456);
    // All 2788 bytes of the settings are present, and still none are taken over, because the
    // record as a whole is too short. The header is treated differently: the fields that fit are
    // filled in.
    record.resize(2788 + 16);
    HandMadeFile file(1206, 3, record);
    GraphSettings settings = GraphSettings::Defaults(1);
    settings.title = "Mine";
    PlotDataHeader header;
    header.yScaleMode = 2;
    header.colour = 0x00FF00;
    // A false result does not mean that nothing changed. Title and history keep the caller's
    // values, but the header already holds the stored Y limits.
    EXPECT_FALSE(ReadGraphSettingsRecord(file.access, 1, settings, header));
    EXPECT_EQ(settings.title, "Mine");
    EXPECT_EQ(settings.historyLength, 256);
    EXPECT_EQ(header.yMinimum, 12.5);
    EXPECT_EQ(header.yMaximum, -9999.0);
    // This field and the colour lie behind the cut, so they keep what the caller set before the
    // read.
    EXPECT_EQ(header.yScaleMode, 2);
    EXPECT_EQ(header.colour, 0x00FF00u);

    // A missing record changes nothing.
    EXPECT_FALSE(ReadGraphSettingsRecord(file.access, 2, settings, header));
    EXPECT_EQ(header.yMinimum, 12.5);

    GraphExtensionRecord extension = GraphExtensionRecord::Defaults(1);
    extension.circular.symbolName = "ring";
    std::vector<std::uint8_t> shortExtension = records::EncodeRecord(extension);
    // One missing byte is enough to refuse the extension. The name "ring" lies well before the cut
    // but is not taken over, so this record is read whole or not at all.
    shortExtension.pop_back();
    HandMadeFile file7(1206, 7, shortExtension);
    EXPECT_FALSE(ReadGraphExtensionRecord(file7.access, 1, settings));
    EXPECT_EQ(settings.circular.symbolName, "");
}

TEST(GraphRecords, ReadingTheFrontKeepsTheSlotsAndTheExtension) {
    HandMadeFile file(1206, 3, StoredSettings(0));
    GraphSettings settings = GraphSettings::Defaults(1);
    // Binding and circular data are not part of the kind 3 record. Reading that record must not
    // reset them, or a load would lose the live binding and depend on the order in which the two
    // kinds are read.
    settings.sources[kStandardSlot].binding.watchHandle = 9;
    settings.sources[kStandardSlot].binding.startAddress = 0x200;
    settings.circular.symbolName = "ring";
    PlotDataHeader header;
    ASSERT_TRUE(ReadGraphSettingsRecord(file.access, 1, settings, header));
    EXPECT_EQ(settings.title, "Stored");
    EXPECT_EQ(settings.sources[kStandardSlot].binding.watchHandle, 9u);
    EXPECT_EQ(settings.sources[kStandardSlot].binding.startAddress, 0x200u);
    EXPECT_EQ(settings.circular.symbolName, "ring");
}

// The four graphs' records as a pane saves and loads them: kind 3 of every graph, then kind 7.
class GraphSection final : public config::SectionRecords {
  public:
    // Graph numbers start at 1 and array indexes at 0, so graph n is kept at n - 1 here and in the
    // headers.
    std::array<GraphSettings, kGraphCount> settings{
        GraphSettings::Defaults(1), GraphSettings::Defaults(2), GraphSettings::Defaults(3),
        GraphSettings::Defaults(4)};
    std::array<PlotDataHeader, kGraphCount> headers;

    // Returns how many records were written, 4 of each kind and so 8 when all succeed. A failed
    // write lowers the count but does not stop the others.
    int SaveSectionRecords(int, config::RecordAccess& file) override {
        int written = 0;
        for (std::size_t i = 0; i < kGraphCount; ++i) {
            written += WriteGraphSettingsRecord(file, settings[i], headers[i]) ? 1 : 0;
        }
        for (std::size_t i = 0; i < kGraphCount; ++i) {
            written += WriteGraphExtensionRecord(file, settings[i]) ? 1 : 0;
        }
        return written;
    }
    // Both loops fill the same settings objects: the first the front part and the header, the
    // second the circular and subset data. The count again reaches 8 only if every record was
    // read.
    int LoadSectionRecords(int, config::RecordAccess& file) override {
        int read = 0;
        for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
            read += ReadGraphSettingsRecord(file, n, settings[n - 1], headers[n - 1]) ? 1 : 0;
        }
        for (std::uint32_t n = 1; n <= kGraphCount; ++n) {
            read += ReadGraphExtensionRecord(file, n, settings[n - 1]) ? 1 : 0;
        }
        return read;
    }
};

TEST(GraphRecords, SettingsRoundTripThroughAPanelFileOnDisk) {
    fakes::TestFolder folder;
    const std::string path = folder.Path("graphs.vimo");
    fakes::ScriptedMessageService messages;
    config::ConfigFile config(messages);

    GraphSection saved;
    // The changes are spread over graphs 2, 3 and 4 and over both record kinds, so records stored
    // under the wrong graph or kind would be noticed.
    saved.settings[2].title = "Speed";
    saved.settings[2].streamingKind = StreamingKind::DataCapture;
    saved.settings[2].historyLength = 4000;
    saved.settings[2].circular.tailSymbolName = "head";
    saved.settings[3].subsets[2].parameters.further[100] = 0x42;
    saved.headers[1].importPath = "run.vimoplot";
    saved.headers[1].yMaximum = 3.25;
    ASSERT_TRUE(config.SaveSection(saved, config::kSectionGraphs, path));

    GraphSection loaded;
    int result = 0;
    ASSERT_TRUE(config.LoadSection(loaded, config::kSectionGraphs, path, result));
    // Four graphs with two records each; LoadSectionRecords passes this count out through result.
    EXPECT_EQ(result, 8);
    EXPECT_TRUE(messages.Messages().empty());
    for (std::size_t i = 0; i < kGraphCount; ++i) {
        SCOPED_TRACE(i);
        // Comparing encoded bytes covers every stored field of the settings and the header at
        // once, including those this test never set.
        EXPECT_EQ(records::EncodeRecord(GraphSettingsRecord{loaded.settings[i], loaded.headers[i]}),
                  records::EncodeRecord(GraphSettingsRecord{saved.settings[i], saved.headers[i]}));
    }
    EXPECT_EQ(loaded.settings[2].title, "Speed");
    EXPECT_EQ(loaded.settings[2].streamingKind, StreamingKind::DataCapture);
    // The tail symbol and the subset byte belong to the kind 7 record, which the byte comparison
    // above does not include, so they are checked on their own.
    EXPECT_EQ(loaded.settings[2].circular.tailSymbolName, "head");
    EXPECT_EQ(loaded.settings[3].subsets[2].parameters.further[100], 0x42);
    EXPECT_EQ(loaded.headers[1].importPath, "run.vimoplot");
    EXPECT_EQ(loaded.headers[1].yMaximum, 3.25);
}

}  // namespace
}  // namespace vimo::graphs
