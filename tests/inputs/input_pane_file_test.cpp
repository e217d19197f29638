// A panel written before enumerated lists: its input records hold 1764 bytes and no enumerated
// block. Built here by hand from the template layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "input_pane_fixture.h"
#include "vimo/config/config_file.h"
#include "vimo/config/panel_format.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/records/record_layout.h"
#include "vimo/support/version.h"

namespace vimo::inputs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The lowest byte comes first, so the bytes 0x34 0x12 read with width 2 give 0x1234. at() throws
// on a file that is too short instead of reading past its end, and width may be at most 8.
std::uint64_t LittleEndian(const Bytes& b, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint64_t{b.at(at + i)} << (8 * i);
    }
    return value;
}

struct Entry {
    std::uint32_t kind, key, size;
    std::uint64_t offset;
};

// Reads the directory at fixed byte positions instead of calling the config decoder, so a decoding
// mistake there cannot hide itself here. Bytes 12 to 15 of an entry are skipped.
std::vector<Entry> DirectoryOf(const Bytes& file) {
    std::vector<Entry> entries;
    const auto count = LittleEndian(file, 260, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = config::kHeaderSize + i * config::kEntrySize;
        entries.push_back({static_cast<std::uint32_t>(LittleEndian(file, at, 4)),
                           static_cast<std::uint32_t>(LittleEndian(file, at + 4, 4)),
                           static_cast<std::uint32_t>(LittleEndian(file, at + 8, 4)),
                           LittleEndian(file, at + 16, 8)});
    }
    return entries;
}

// The template directory with 1764-byte input records, every record filled: the inputs with
// their old bytes (input 101 configured on setpoint), the others with a pattern of their own.
Bytes OldPanel(std::uint32_t setpointAddress) {
    std::vector<config::DirectoryEntry> entries = config::TemplateDirectory();
    // Shorter input records pull everything behind them forward, so each template offset is
    // replaced by a running sum and the records lie back to back.
    std::uint64_t offset = config::kFirstRecordOffset;
    for (config::DirectoryEntry& e : entries) {
        if (e.kind == UserInputConfig::kKind) {
            e.size = UserInputConfig::kEnumBlockOffset;
        }
        e.offset = offset;
        // Uses the offset and size set just above, so it has to come after both.
        e.endOffset = config::EntryEndOffset(e.kind, e.offset, e.size);
        offset += e.size;
    }
    config::PanelHeader header =
        config::TemplateHeader(config::CurrentHeaderText(support::ProgramVersionText()));
    header.endOffset = offset;
    // The header must already hold its end offset when it is encoded. The resize then extends the
    // front with zero bytes to the full length, which gives the copies below their room.
    Bytes file = config::EncodeLayoutFront(header, entries);
    file.resize(offset);
    for (const config::DirectoryEntry& e : entries) {
        Bytes record(e.size);
        if (e.kind == UserInputConfig::kKind) {
            UserInputConfig input = UserInputConfig::Defaults(e.key);
            if (e.key == 101) {
                input.enabled = 1;
                input.configured = 1;
                input.symbolName = "setpoint";
                input.address = setpointAddress;
                input.value = 42;
                input.valueText = "42";
            }
            record = records::EncodeRecord(input);
            // The record is encoded in the current layout and then cut where the enumerated block
            // starts.
            record.resize(e.size);
            record[29] = 0;  // no enumerated block
        } else {
            for (std::size_t i = 0; i < record.size(); ++i) {
                // The pattern depends on kind, key and position and wraps at 256: kind 2, key 3
                // starts at 2 * 31 + 3 * 7 = 83. A record saved under the wrong identity is
                // therefore likely to show.
                record[i] = static_cast<std::uint8_t>(e.kind * 31 + e.key * 7 + i);
            }
            if (e.kind == UserInputGroup::kKind) {
                // This replaces the pattern with a valid group record. The copy below goes by the
                // length of the record, so the encoded group must be exactly e.size bytes long or
                // it would spill into its neighbour.
                record = records::EncodeRecord(UserInputGroup::Defaults(e.key));
            }
        }
        std::copy(record.begin(), record.end(), file.begin() + static_cast<long>(e.offset));
    }
    return file;
}

// Keyed by kind and key, because offsets differ between the short and the full file. Two entries
// with the same pair would collapse into one.
std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> RecordsOf(const Bytes& file) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> records;
    for (const Entry& e : DirectoryOf(file)) {
        records[{e.kind, e.key}] = Bytes(file.begin() + static_cast<long>(e.offset),
                                         file.begin() + static_cast<long>(e.offset + e.size));
    }
    return records;
}

TEST(InputPaneFiles, AFileOfShortInputRecordsLoadsWithDefaultListsAndSavesFullRecords) {
    const fakes::TestFolder folder;
    const std::string path = folder.Path("old.vimo");
    testing::SimInputPane f;
    const Bytes old = OldPanel(f.AddressOf("setpoint"));
    {
        // The inner scope closes the stream, so all bytes are on disk before the pane opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), static_cast<long>(old.size()));
    }
    // Clears the variable first, so the 42 found after loading can only come from the file.
    f.Poke16("setpoint", 0);
    config::ConfigFile file(f.messages);
    ASSERT_TRUE(f.pane->LoadInputs(file, path));
    EXPECT_EQ(f.Signed16("setpoint"), 42);
    const UserInputConfig loaded = f.pane->View(1, 1).config;
    // Byte 29 was 0 in the file; the 1 here shows that loading supplied the default block.
    EXPECT_EQ(loaded.hasEnumBlock, 1);
    EXPECT_EQ(loaded.showLabels, 1);
    EXPECT_EQ(loaded.enumEntries[31].label, "Enum31");
    EXPECT_EQ(f.pane->View(1, 1).fieldText, "42");

    ASSERT_TRUE(f.pane->SaveInputs(file, path));
    std::ifstream in(path, std::ios::binary);
    const Bytes saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto before = RecordsOf(old);
    const auto after = RecordsOf(saved);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [id, bytes] : after) {
        SCOPED_TRACE(::testing::Message() << id.first << "/" << id.second);
        if (id.first == UserInputConfig::kKind) {
            ASSERT_EQ(bytes.size(), UserInputConfig::kSize);
            EXPECT_EQ(bytes[29], 1);
            UserInputConfig decoded;
            ASSERT_TRUE(records::DecodeRecord(bytes, decoded));
            EXPECT_EQ(decoded.enumEntries[0].label, "Enum0");
            EXPECT_EQ(decoded.value, id.second == 101 ? 42 : 0);
        } else if (id.first != UserInputGroup::kKind) {
            // Records that are neither inputs nor groups must survive byte for byte, although the
            // longer input records shift their offsets.
            EXPECT_EQ(bytes, before.at(id));
        }
    }
    EXPECT_TRUE(f.messages.Messages().empty());
}

}  // namespace
}  // namespace vimo::inputs
