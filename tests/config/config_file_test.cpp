/*
 * Exercises saving and loading of panel file sections, mostly on in-memory files whose bytes are
 * compared at fixed offsets. A file here is a 416-byte header, a directory of 160-byte entries and
 * the records those entries point to; a complete one has 71 entries and 337761 bytes. Tests get
 * their input from FreshPanel, which saves every section into an empty file, or from HandMadeFile,
 * which builds a header and directory byte by byte. They then damage or replace some bytes, run
 * ConfigFile with a RecordStore or Probe, and check the result, the file bytes and the messages
 * asked for. The fixture holds the registry, the scripted messages and one ConfigFile, so messages
 * add up within a test, and cases that need their own answers make their own service.
 */
#include "vimo/config/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "published_template.h"
#include "vimo/config/record_store.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/records/record_codec.h"
#include "vimo/support/message_service.h"

namespace vimo::config {
namespace {

using fakes::ScriptedMessageService;

// A stand-in record of a kind and size: a u32 that tells kind and key apart, then bytes.
template <std::uint32_t Kind, std::size_t Size, std::size_t FirstPiece = Size>
struct Blob {
    static constexpr std::uint32_t kKind = Kind;
    // The stored size, which can differ from sizeof: the event blob has 4 + 4453 = 4457 bytes of
    // fields, while its u32 makes the struct itself a multiple of four.
    static constexpr std::size_t kSize = Size;
    static constexpr const char* kName = "Blob";
    // The sizes in which a record is written, adding up to Size. A record written whole has {Size,
    // 0}; the link blob, with FirstPiece 72, has {72, 2048}.
    static constexpr auto kPieces = FirstPiece == Size
                                        ? std::array<std::size_t, 2>{Size, 0}
                                        : std::array<std::size_t, 2>{FirstPiece, Size - FirstPiece};

    std::uint32_t value = 0;
    // Fills the record up to Size after the four bytes of value, so Size must be more than 4.
    std::array<std::uint8_t, Size - 4> rest{};

    static Blob Defaults(std::uint32_t key) {
        Blob b;
        // Shifts bind tighter than |, so kind 8 with key 1 gives 0xB0080001, and input 101 (kind
        // 5) gives 0xB0050065. No default record is all zeros, so it can't be mistaken for an
        // empty area of the file.
        b.value = 0xB0000000u | Kind << 16 | key;
        return b;
    }
    // The two fields must cover the record without a gap: value takes bytes 0 to 3 and rest the
    // bytes from 4 to Size.
    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("value", 0, r.value);
        layout.Field("rest", 4, r.rest);
    }
};

using InputBlob = Blob<5, 5868>;
using LayoutBlob = Blob<6, 972>;
using LinkBlob = Blob<8, 2120, 72>;
using EventBlob = Blob<9, 4457>;

// Registers four kinds only and leaves the others of the template out on purpose, so that tests
// can see how records without a registered type are treated. EXPECT is used because ASSERT can't
// return from a function that yields a value.
records::RecordRegistry MakeRegistry() {
    records::RecordRegistry registry;
    EXPECT_TRUE(registry.Register<InputBlob>().ok());
    EXPECT_TRUE(registry.Register<LayoutBlob>().ok());
    EXPECT_TRUE(registry.Register<LinkBlob>().ok());
    EXPECT_TRUE(registry.Register<EventBlob>().ok());
    return registry;
}

constexpr const char* kVersion = "V1.10.0.5";
// The three offsets hold only for the template layout. The link and event records are neighbours
// at its end: 331184 + 2120 = 333304, and 333304 + 4457 = 337761, the file size.
constexpr std::uint64_t kLinkOffset = 331184;       // kind 8, from the template table
constexpr std::uint64_t kEventOffset = 333304;      // kind 9
constexpr std::uint64_t kLayoutOffset = 259188;     // kind 6
// Entry n, counted from 0, starts at 416 + n * 160, so this one is at byte 11456 and the event
// entry, the last of 71, at 11616.
constexpr std::size_t kLinkEntry = 416 + 69 * 160;  // the 70th directory entry
constexpr std::size_t kEventEntry = 416 + 70 * 160;

// Reads an unsigned number of width bytes, lowest byte first, whatever the byte order of the
// machine: 78 56 34 12 gives 0x12345678. The width can be 8 at most, and at() throws if the range
// leaves the file, which fails the test.
std::uint64_t Le(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint64_t{bytes.at(offset + i)} << (8 * i);
    }
    return value;
}

// The counterpart of Le. Bits of value above the width are dropped, and the bytes around the field
// stay as they are, so a test can damage a single field.
void PutLe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width,
           std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> Defaults(const records::RecordRegistry& registry, std::uint32_t kind,
                                   std::uint32_t key = 1) {
    // The result of Find is used without a check, so kind must be one that MakeRegistry registers:
    // 5, 6, 8 or 9.
    return registry.Find(kind)->Defaults(key);
}

bool HoldsAt(const std::vector<std::uint8_t>& file, std::uint64_t offset,
             const std::vector<std::uint8_t>& record) {
    // The size test has to come first, because std::equal reads as many bytes from the file as the
    // record has. A file that ends inside the record counts as not holding it.
    return file.size() >= offset + record.size() &&
           std::equal(record.begin(), record.end(), file.begin() + static_cast<long>(offset));
}

// A header of the given text and a directory of the given (kind, key, size, offset) entries.
std::vector<std::uint8_t> HandMadeFile(const std::string& headerText,
                                       const std::vector<std::array<std::uint64_t, 4>>& entries,
                                       std::size_t size, std::uint8_t fill) {
    // The fill value stays only behind the directory, so size must be at least 416 + 160 *
    // entries. Whoever calls this picks the record offsets and the total size; they are not
    // checked against each other here.
    std::vector<std::uint8_t> bytes(size, fill);
    std::fill(bytes.begin(), bytes.begin() + 416 + 160 * static_cast<long>(entries.size()), 0);
    std::copy(headerText.begin(), headerText.end(), bytes.begin());
    // Number of entries at byte 260 and size of one entry at 264. Both are needed to walk the
    // directory, and the damage cases further down change exactly these fields.
    PutLe(bytes, 260, 4, entries.size());
    PutLe(bytes, 264, 4, 160);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry has kind, key and size as u32 at 0, 4 and 8, then the record's offset and its
        // end as u64 at 16 and 24. For a link record at 736 the end is 736 + 2120 = 2856.
        const std::size_t e = 416 + i * 160;
        PutLe(bytes, e, 4, entries[i][0]);
        PutLe(bytes, e + 4, 4, entries[i][1]);
        PutLe(bytes, e + 8, 4, entries[i][2]);
        PutLe(bytes, e + 16, 8, entries[i][3]);
        PutLe(bytes, e + 24, 8, entries[i][3] + entries[i][2]);
    }
    return bytes;
}

class ConfigFileTest : public ::testing::Test {
  protected:
    // Starts from an empty file: the first save creates the whole layout, and the following ones
    // write their section into it. Each call gives a new copy, which a test may damage freely.
    std::vector<std::uint8_t> FreshPanel() {
        MemoryFile file;
        RecordStore store(registry);
        for (const int section : AllSectionCodes()) {
            EXPECT_TRUE(config.SaveSectionTo(file, "panel.vimo", store, section));
        }
        return file.Bytes();
    }

    // Members are built in the order they are declared, so messages has to stay above config,
    // which is constructed with it.
    records::RecordRegistry registry = MakeRegistry();
    ScriptedMessageService messages;
    ConfigFile config{messages, kVersion};
};

TEST_F(ConfigFileTest, ANewFileHasTheTemplateLayoutAndTheRegisteredRecordsAtTheirDefaults) {
    const auto bytes = FreshPanel();
    ASSERT_EQ(bytes.size(), 337761u);
    EXPECT_TRUE(messages.Messages().empty());
    const std::string text = "ZENDA VIMO Version = V1.10.0.5";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + text.size()), text);
    EXPECT_EQ(Le(bytes, 260, 4), 71u);
    EXPECT_EQ(Le(bytes, 280, 8), 337761u);

    // Marks the bytes covered by the expected records, so that the scan at the end can demand
    // zeros in all the rest.
    std::vector<bool> registered(bytes.size());
    const auto expect = [&](std::uint64_t offset, std::uint32_t kind, std::uint32_t key) {
        const auto record = Defaults(registry, kind, key);
        EXPECT_TRUE(HoldsAt(bytes, offset, record)) << "kind " << kind << " key " << key;
        std::fill_n(registered.begin() + static_cast<long>(offset), record.size(), true);
    };
    expect(kLayoutOffset, 6, 1);
    expect(kLinkOffset, 8, 1);
    expect(kEventOffset, 9, 1);
    // Keys go up in groups of five: i = 6 gives (6 / 5 + 1) * 100 + 6 % 5 + 1 = 202, at 53808 + 6
    // * 5868 = 89016. The last one, 705, ends at 259188, just where the layout record begins.
    for (std::uint32_t i = 0; i < 35; ++i) {  // inputs 101..105, ..., 701..705
        expect(53808 + i * 5868, 5, (i / 5 + 1) * 100 + i % 5 + 1);
    }
    // Records nobody registered (sliders, booleans, graphs, groups) are zero bytes.
    for (std::size_t i = 11776; i < bytes.size(); ++i) {
        if (!registered[i]) {
            ASSERT_EQ(bytes[i], 0) << "at offset " << i;
        }
    }
}

TEST_F(ConfigFileTest, SavingAgainWritesOnlyTheRecordsAtTheFilesOwnOffsets) {
    // The current version with its own directory: the link record first, then the layout.
    auto original = HandMadeFile(CurrentHeaderText(kVersion),
                                 {{8, 1, 2120, 736}, {6, 1, 972, 2856}}, 3828, 0xCD);
    // The directory ends at 416 + 2 * 160 = 736, where the link record starts; the layout record
    // follows at 2856 and ends at 3828. The offsets differ from those of the template, so a save
    // that used the template's would show.
    MemoryFile file(original);
    RecordStore store(registry);
    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote));
    // Only the 2120 link bytes may differ from the original. The 0xCD bytes of the layout record
    // prove that a record of another section isn't touched, although the store has defaults for
    // it.
    auto expected = original;
    const auto link = Defaults(registry, 8);
    std::copy(link.begin(), link.end(), expected.begin() + 736);
    EXPECT_EQ(file.Bytes(), expected);
}

// A byte of record (kind, key) at position i, different for every record.
std::uint8_t Pattern(std::uint32_t kind, std::uint32_t key, std::size_t i) {
    // The sum is cut to one byte: kind 8, key 1, position 0 gives 248 + 7 + 0 + 1 = 256, hence 0.
    // As the bytes repeat after 251 positions, a record carried over with a shift of 100 bytes
    // would mismatch everywhere.
    return static_cast<std::uint8_t>(kind * 31 + key * 7 + i % 251 + 1);
}

// A file of version V1.2.0.5 as the tables lay it out, its records in reverse order behind the
// directory, each full of its own pattern. Its graph settings records are 100 bytes longer, as
// files older than 1206 have them: 2788 bytes, 100 extra bytes (0xEE), then the 496-byte header.
std::vector<std::uint8_t> OlderVersionFile() {
    std::vector<std::array<std::uint64_t, 4>> entries;
    std::vector<std::vector<std::uint8_t>> records;
    for (const published::TemplateRow& row : published::PublishedTemplate()) {
        for (std::uint32_t i = 0; i < row.entries; ++i) {
            const std::uint32_t key = row.keys[i];
            std::vector<std::uint8_t> record(row.size);
            for (std::size_t b = 0; b < record.size(); ++b) {
                record[b] = Pattern(row.kind, key, b);
            }
            if (row.kind == 3) {
                // Inserting moves the tail of the record back by 100 bytes. The save has to drop
                // these bytes again, otherwise the tail would no longer match its pattern.
                record.insert(record.begin() + 2788, 100, 0xEE);
            }
            // The offset stays 0 until all sizes are known, because the first record's place
            // depends on the number of entries.
            entries.push_back({row.kind, key, record.size(), 0});
            records.push_back(std::move(record));
        }
    }
    std::uint64_t offset = 416 + 160 * entries.size();
    // Going backwards gives the last entry the first place behind the directory. No record can
    // then be found by its template position; only the entry tells where it is. The test i-- > 0
    // ends the loop without letting the unsigned index wrap inside it.
    for (std::size_t i = entries.size(); i-- > 0;) {
        entries[i][3] = offset;
        offset += entries[i][2];
    }
    // After the loop, offset is the end of the last placed record and so the file size.
    auto bytes = HandMadeFile("ZENDA VIMO Version = V1.2.0.5", entries, offset, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::copy(records[i].begin(), records[i].end(),
                  bytes.begin() + static_cast<long>(entries[i][3]));
    }
    return bytes;
}

// Every record of the template layout except those of the skipped kinds holds its pattern.
void ExpectPatternsInTemplateLayout(const std::vector<std::uint8_t>& bytes,
                                    std::initializer_list<std::uint32_t> skipped) {
    // A failed ASSERT leaves only this helper, and the test that called it goes on. It still has
    // to come first, since the loop below indexes the bytes without a range check.
    ASSERT_EQ(bytes.size(), 337761u);
    EXPECT_EQ(Le(bytes, 260, 4), 71u);
    for (const published::TemplateRow& row : published::PublishedTemplate()) {
        if (std::find(skipped.begin(), skipped.end(), row.kind) != skipped.end()) {
            continue;
        }
        for (std::uint32_t i = 0; i < row.entries; ++i) {
            const std::uint32_t key = row.keys[i];
            // Records of one row lie back to back in key order, so record i is i sizes behind the
            // first.
            const std::uint64_t at = row.firstOffset + std::uint64_t{i} * row.size;
            // Counting the wrong bytes gives one failure per record rather than one for each byte.
            std::size_t wrong = 0;
            for (std::size_t b = 0; b < row.size; ++b) {
                wrong += bytes[at + b] != Pattern(row.kind, key, b) ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u) << "kind " << row.kind << " key " << key;
        }
    }
}

// A file of an older version is laid out anew on save, and every record keeps what it held:
// only the section saved changes.
TEST_F(ConfigFileTest, AnOlderVersionIsLaidOutAnewOnSaveWithEveryRecordCarriedOver) {
    MemoryFile file(OlderVersionFile());
    RecordStore store(registry);
    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote));
    const auto& bytes = file.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 30), CurrentHeaderText(kVersion));
    for (std::size_t i = 0; i < 71; ++i) {  // the template directory
        EXPECT_EQ(Le(bytes, 416 + i * 160 + 16, 8), TemplateDirectory()[i].offset) << i;
    }
    EXPECT_TRUE(HoldsAt(bytes, kLinkOffset, Defaults(registry, 8)));
    // Kind 8 is left out because the saved section replaced its pattern with the store's defaults.
    ExpectPatternsInTemplateLayout(bytes, {8});
    EXPECT_TRUE(messages.Messages().empty());
}

// A file of this version whose directory lacks a record's entry is laid out anew when that
// record is saved, instead of leaving it out; the other records are carried over.
TEST_F(ConfigFileTest, ADirectoryWithoutTheSectionsEntryIsLaidOutAnew) {
    auto original = FreshPanel();
    const std::vector<std::uint8_t> layout(972, 0x4A);
    std::copy(layout.begin(), layout.end(), original.begin() + kLayoutOffset);
    // The event entry is the 71st, so lowering the count hides it while its bytes and its record
    // stay in the file.
    PutLe(original, 260, 4, 70);  // no entry for the event list
    MemoryFile file(original);
    RecordStore store(registry);
    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote));
    // The link record already held its defaults, so writing it in place changes nothing, and the
    // count of 70 must survive.
    EXPECT_EQ(file.Bytes(), original);  // the remote section has its entry: written in place

    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionEvents));
    const auto& bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), 337761u);
    EXPECT_EQ(Le(bytes, 260, 4), 71u);
    EXPECT_EQ(Le(bytes, kEventEntry, 4), 9u);
    EXPECT_TRUE(HoldsAt(bytes, kEventOffset, Defaults(registry, 9)));
    EXPECT_TRUE(HoldsAt(bytes, kLinkOffset, Defaults(registry, 8)));
    EXPECT_TRUE(HoldsAt(bytes, kLayoutOffset, layout));

    // An entry of another size than the record's is no place for it either.
    auto shortEntry = FreshPanel();
    // 4000 is less than the 4457 bytes of the event record. The save has to rebuild the directory,
    // after which the entry shows the full size again.
    PutLe(shortEntry, kEventEntry + 8, 4, 4000);
    MemoryFile cut(shortEntry);
    ASSERT_TRUE(config.SaveSectionTo(cut, "p", store, kSectionEvents));
    EXPECT_EQ(Le(cut.Bytes(), kEventEntry + 8, 4), 4457u);
    EXPECT_TRUE(HoldsAt(cut.Bytes(), kEventOffset, Defaults(registry, 9)));
}

TEST_F(ConfigFileTest, AnotherVersionLoadsThroughItsOwnDirectory) {
    // The record is at 736 although the one-entry directory ends at 576, so the load has to follow
    // the offset in the entry.
    auto original = HandMadeFile("ZENDA VIMO Version = V1.2.0.6", {{8, 1, 2120, 736}}, 2856, 0);
    PutLe(original, 736, 4, 0x12345678);
    MemoryFile file(original);
    RecordStore store(registry);
    int result = -1;
    ASSERT_TRUE(config.LoadSectionFrom(file, "p", store, kSectionRemote, result));
    // The result starts at -1, which shows that the call sets it; 1 stands for the one record of
    // this section that was read.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Le(store.Get(8, 1), 0, 4), 0x12345678u);
    EXPECT_EQ(config.FileVersionNumber(), 1206u);
    EXPECT_EQ(config.FileVersionText(), "V1.2.0.6");
    EXPECT_TRUE(messages.Messages().empty());  // versionConfirmed starts set
}

TEST_F(ConfigFileTest, AnotherVersionAsksBeforeLoadingWhenNotConfirmed) {
    struct Case {
        support::MessageAnswer answer;
        bool visible;
        bool accepted;
    };
    // Only a Yes that was really asked for lets the load go on. The hidden case also has a Yes in
    // the queue, so its refusal shows that the queued answer isn't used when nothing is displayed.
    const Case cases[] = {
        {support::IDYES, true, true},
        {support::IDNO, true, false},
        {support::IDCANCEL, true, false},
        {support::IDYES, false, false},  // hidden window: nothing shown, taken as Cancel
    };
    const auto bytes = HandMadeFile("ZENDA VIMO Version = V1.2.0.6", {{8, 1, 2120, 736}}, 2856, 0);
    for (const Case& c : cases) {
        ScriptedMessageService asked;
        asked.SetOwnerVisible(c.visible);
        asked.QueueAnswer(c.answer);
        ConfigFile panel(asked, kVersion);
        panel.SetVersionConfirmed(false);
        MemoryFile file(bytes);
        RecordStore store(registry);
        int result = -1;
        EXPECT_EQ(panel.LoadSectionFrom(file, "p", store, kSectionRemote, result), c.accepted);
        // A Yes is remembered in the object, while a refusal leaves the flag unset and sets the
        // result to 0.
        EXPECT_EQ(panel.VersionConfirmed(), c.accepted);
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        if (c.visible) {
            ASSERT_EQ(asked.Messages().size(), 1u);
            EXPECT_EQ(asked.Messages()[0].text,
                      "Warning! Configuration file version differs from the current plugin "
                      "version. \nControl settings may fail to load.  Do you still want to load "
                      "the file?");
            EXPECT_EQ(asked.Messages()[0].caption, "VIMO - Vimolux");
            EXPECT_EQ(asked.Messages()[0].style & support::kButtonMask, support::MB_YESNOCANCEL);
        }
    }
    // The program's own version loads without the question.
    ConfigFile panel(messages, kVersion);
    panel.SetVersionConfirmed(false);
    MemoryFile file(FreshPanel());
    RecordStore store(registry);
    int result = 0;
    EXPECT_TRUE(panel.LoadSectionFrom(file, "p", store, kSectionRemote, result));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ConfigFileTest, SavingOverAnotherKindOfFileAsksFirst) {
    // The 1000 bytes are more than a header, so the wrong prefix is what marks the file as
    // foreign. A file shorter than 416 bytes is treated differently, as the test on short files
    // shows.
    const std::vector<std::uint8_t> foreign(1000, 'x');
    const std::string question =
        "Warning! The selected file does not appear to be a valid VIMO configuration file! "
        "Overwrite with current settings?";
    struct Case {
        support::MessageAnswer answer;
        bool visible;
        bool saved;
    };
    // For a hidden window the question counts as refused, even with a Yes queued, and the file
    // must keep its bytes. After a real Yes nothing of the old content limits the size: the result
    // is a complete new layout.
    for (const Case& c : {Case{support::IDNO, true, false}, Case{support::IDYES, false, false},
                          Case{support::IDYES, true, true}}) {
        ScriptedMessageService asked;
        asked.SetOwnerVisible(c.visible);
        asked.QueueAnswer(c.answer);
        ConfigFile panel(asked, kVersion);
        MemoryFile file(foreign);
        RecordStore store(registry);
        EXPECT_EQ(panel.SaveSectionTo(file, "p", store, kSectionRemote), c.saved);
        if (c.saved) {
            EXPECT_EQ(file.Bytes().size(), 337761u);
            EXPECT_TRUE(HoldsAt(file.Bytes(), kLinkOffset, Defaults(registry, 8)));
        } else {
            EXPECT_EQ(file.Bytes(), foreign);
        }
        if (c.visible) {
            ASSERT_EQ(asked.Messages().size(), 1u);
            EXPECT_EQ(asked.Messages()[0].text, question);
            EXPECT_EQ(asked.Messages()[0].style & support::kButtonMask, support::MB_YESNO);
        }
    }
}

TEST_F(ConfigFileTest, LoadingAnotherKindOfFileIsRefused) {
    MemoryFile file(std::vector<std::uint8_t>(1000, 'x'));
    RecordStore store(registry);
    int result = -1;
    EXPECT_FALSE(config.LoadSectionFrom(file, "p", store, kSectionRemote, result));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Warning: The selected file does not appear to be a valid VIMO configuration file! "
              "Operation will be aborted.");
    EXPECT_EQ(messages.Messages()[0].caption, "VIMO - Vimolux");
    EXPECT_EQ(messages.Messages()[0].style & support::kButtonMask, support::MB_OK);
}

TEST_F(ConfigFileTest, AFileShorterThanTheHeaderIsAcceptedWithEveryRecordFailing) {
    // Covers an empty file, one byte, and one byte less than the header. None of them is reported
    // as a foreign file, so an empty file can be loaded without a message.
    for (const std::size_t size : {0, 1, 415}) {
        MemoryFile file(std::vector<std::uint8_t>(size, 'Z'));
        RecordStore store(registry);
        // Puts other data into the store first, so that the check for defaults shows they were set
        // by the failed load and weren't simply there from the start.
        store.Set(8, 1, std::vector<std::uint8_t>(2120, 0x77));
        int result = -1;
        EXPECT_TRUE(config.LoadSectionFrom(file, "p", store, kSectionRemote, result)) << size;
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(store.WasLoaded(8, 1));
        EXPECT_EQ(store.Get(8, 1), Defaults(registry, 8));  // a failed record takes its defaults
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// Damage a panel file can carry, and what loading the remote and event sections then gives:
// the file accepted or refused, and which of the two records was read.
TEST_F(ConfigFileTest, DamagedFilesTakeTheFailurePathAndNeverReadOutOfBounds) {
    // damage is a plain function pointer, so the lambdas in the table can't capture anything; they
    // use only the constants above and the bytes they get.
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
        bool accepted;
        bool linkRead;
        bool eventsRead;
    };
    // A load needs the whole directory: cut at 11775, one byte short, it gives neither record. An
    // entry may be larger than its record, even 0xFFFFFFFF, but not smaller. The wrapping offset,
    // 2^64 - 11, plus 2120 gives 2109, so a plain test of the sum against the file size would let
    // it pass. Overlapping records and one at byte 4 can be read, though a save doesn't write
    // through such entries. The digits run from behind the 21-character prefix up to the entry
    // count at 260.
    const Case cases[] = {
        {"intact", [](auto&) {}, true, true, true},
        {"cut inside the directory", [](auto& b) { b.resize(11775); }, true, false, false},
        {"cut inside the link record", [](auto& b) { b.resize(kLinkOffset + 100); }, true, false,
         false},
        {"last byte missing", [](auto& b) { b.resize(b.size() - 1); }, true, true, false},
        {"entry size 159", [](auto& b) { PutLe(b, 264, 4, 159); }, true, false, false},
        {"entry size 0", [](auto& b) { PutLe(b, 264, 4, 0); }, true, false, false},
        {"entry size huge", [](auto& b) { PutLe(b, 264, 4, 0xFFFFFFFF); }, true, false, false},
        {"entry count huge", [](auto& b) { PutLe(b, 260, 4, 0xFFFFFFFF); }, true, false, false},
        {"entry count 0", [](auto& b) { PutLe(b, 260, 4, 0); }, true, false, false},
        {"entry count 70", [](auto& b) { PutLe(b, 260, 4, 70); }, true, true, false},
        {"offset past the end", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, 1ull << 40); }, true,
         false, true},
        {"offset wraps", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, ~0ull - 10); }, true, false,
         true},
        {"record size short", [](auto& b) { PutLe(b, kLinkEntry + 8, 4, 100); }, true, false, true},
        {"record size huge", [](auto& b) { PutLe(b, kLinkEntry + 8, 4, 0xFFFFFFFF); }, true, true,
         true},
        {"last record past the end", [](auto& b) { PutLe(b, kEventEntry + 16, 8, b.size() - 10); },
         true, true, false},
        {"records overlap", [](auto& b) { PutLe(b, kEventEntry + 16, 8, kLinkOffset + 8); }, true,
         true, true},
        {"record inside the header", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, 4); }, true, true,
         true},
        // The link record is then read from the event record's bytes; the event entry is short.
        {"kinds swapped",
         [](auto& b) {
             PutLe(b, kLinkEntry, 4, 9);
             PutLe(b, kEventEntry, 4, 8);
         },
         true, true, false},
        {"header text without its zero",
         [](auto& b) { std::fill(b.begin() + 21, b.begin() + 260, '9'); }, true, true, true},
        {"prefix broken", [](auto& b) { b[0] = 'z'; }, false, false, false},
    };
    const auto intact = FreshPanel();
    for (const Case& c : cases) {
        auto bytes = intact;
        c.damage(bytes);
        // The second argument makes the file refuse writes, as the last check of
        // AFailedWriteFailsTheSave also relies on.
        MemoryFile file(bytes, true);
        RecordStore store(registry);
        int link = -1;
        int events = -1;
        EXPECT_EQ(config.LoadSectionFrom(file, "p", store, kSectionRemote, link), c.accepted)
            << c.what;
        EXPECT_EQ(config.LoadSectionFrom(file, "p", store, kSectionEvents, events), c.accepted)
            << c.what;
        // Each section has its own result, so damage to one record must not keep the other from
        // being read.
        EXPECT_EQ(link, c.linkRead ? 1 : 0) << c.what;
        EXPECT_EQ(events, c.eventsRead ? 1 : 0) << c.what;
        if (!c.linkRead) {
            EXPECT_EQ(store.Get(8, 1), Defaults(registry, 8)) << c.what;
        }
        EXPECT_EQ(file.Bytes(), bytes) << c.what;  // loading never writes
    }
}

// A directory of the program's own version that a save cannot use without overwriting the
// header, the directory or another record: the file is laid out anew instead, and the records
// the directory can still tell come along (the first slider's record here).
TEST_F(ConfigFileTest, ADirectoryUnfitForWritingIsLaidOutAnew) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
        bool sliderCarried;
    };
    // Unlike loading, saving checks the entries against the header, the directory, each other and
    // the file's end. The cut at 20000 leaves the slider whole, since it ends at 11776 + 1492 =
    // 13268. With an entry size of 200 no entry can be located, so the slider is lost and its
    // place doesn't hold the old bytes.
    const Case cases[] = {
        {"record over the header", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, 0); }, true},
        {"record over the directory", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, 1000); }, true},
        {"records overlap", [](auto& b) { PutLe(b, kEventEntry + 16, 8, kLinkOffset + 8); }, true},
        {"record past the end", [](auto& b) { PutLe(b, kLinkEntry + 16, 8, 1ull << 40); }, true},
        {"file cut", [](auto& b) { b.resize(20000); }, true},
        {"entry size 200", [](auto& b) { PutLe(b, 264, 4, 200); }, false},
    };
    auto intact = FreshPanel();
    const std::vector<std::uint8_t> slider(1492, 0x3C);
    // The slider is the first record behind the directory. Its kind isn't registered, so its bytes
    // must be carried over without a type that describes them.
    std::copy(slider.begin(), slider.end(), intact.begin() + 11776);
    for (const Case& c : cases) {
        auto bytes = intact;
        c.damage(bytes);
        MemoryFile file(bytes);
        RecordStore store(registry);
        ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote)) << c.what;
        ASSERT_EQ(file.Bytes().size(), 337761u) << c.what;
        // The first 11776 bytes are the header and the directory, which must come out just as in
        // an undamaged file.
        EXPECT_TRUE(std::equal(intact.begin(), intact.begin() + 11776, file.Bytes().begin()))
            << c.what;
        EXPECT_TRUE(HoldsAt(file.Bytes(), kLinkOffset, Defaults(registry, 8))) << c.what;
        EXPECT_EQ(HoldsAt(file.Bytes(), 11776, slider), c.sliderCarried) << c.what;
    }
}

// Records the writes that reach a file, and fails those at or past failFrom.
class SpyFile final : public FileAccess {
  public:
    explicit SpyFile(std::uint64_t failFrom = ~0ull) : failFrom_(failFrom) {}
    std::uint64_t Size() override { return inner.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        return inner.ReadAt(offset, bytes);
    }
    std::size_t WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // Noted before the failure is decided, so refused writes are in the list too.
        writes.push_back({offset, bytes.size()});
        // Only the start of a write is compared with the limit: one that begins below it goes
        // through whole, even if it reaches past it. Returning 0 reports that no byte was written.
        return offset >= failFrom_ ? 0 : inner.WriteAt(offset, bytes);
    }
    bool Resize(std::uint64_t size) override { return inner.Resize(size); }

    MemoryFile inner;
    std::vector<std::pair<std::uint64_t, std::size_t>> writes;

  private:
    std::uint64_t failFrom_;
};

TEST_F(ConfigFileTest, RecordsAreWrittenInTheirPieces) {
    SpyFile file;
    RecordStore store(registry);
    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote));
    // The first save also wrote the layout. Clearing the list leaves just the second save, which
    // must write the two pieces of the link record, 72 + 2048 = 2120 bytes, and neither header nor
    // directory.
    file.writes.clear();
    ASSERT_TRUE(config.SaveSectionTo(file, "p", store, kSectionRemote));
    const std::vector<std::pair<std::uint64_t, std::size_t>> expected = {{kLinkOffset, 72},
                                                                         {kLinkOffset + 72, 2048}};
    EXPECT_EQ(file.writes, expected);
}

TEST_F(ConfigFileTest, AFailedWriteFailsTheSave) {
    SpyFile failing(kLinkOffset + 72);  // the layout and the first piece pass, the second fails
    RecordStore store(registry);
    EXPECT_FALSE(config.SaveSectionTo(failing, "p", store, kSectionRemote));
    // The failed save leaves nothing behind that blocks the next one: a section that isn't hit by
    // the limit can still be saved to the same file.
    EXPECT_TRUE(config.SaveSectionTo(failing, "p", store, kSectionWorkspace));

    MemoryFile readOnly(std::vector<std::uint8_t>{}, true);
    EXPECT_FALSE(config.SaveSectionTo(readOnly, "p", store, kSectionRemote));
}

// A section owner that reports what its routines were shown.
class Probe final : public SectionRecords {
  public:
    // Nothing here saves through the probe; the base class needs the method.
    int SaveSectionRecords(int, RecordAccess&) override { return 1; }
    int LoadSectionRecords(int, RecordAccess& file) override {
        version = file.FileVersion();
        ownKind = file.Find(8, 1) != nullptr;
        otherKind = file.Find(9, 1) != nullptr;
        // An unusual number, so the test can tell that the routine's return value is passed on
        // unchanged as the result.
        return 7;
    }
    // The starting values are the opposite of what the test expects after a load, so a routine
    // that never ran can't pass.
    unsigned version = 0;
    bool ownKind = false;
    bool otherKind = true;
};

TEST_F(ConfigFileTest, RoutinesSeeTheFileVersionAndOnlyTheirSectionsKinds) {
    auto bytes = HandMadeFile("ZENDA VIMO Version = V1.2.0.5",
                              {{8, 1, 2120, 896}, {9, 1, 4457, 3016}}, 7473, 0);
    MemoryFile file(bytes);
    Probe probe;
    int result = 0;
    ASSERT_TRUE(config.LoadSectionFrom(file, "p", probe, kSectionRemote, result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(probe.version, 1205u);
    EXPECT_TRUE(probe.ownKind);
    EXPECT_FALSE(probe.otherKind);

    Probe untouched;
    // The load succeeds although no routine runs, and result, still 7 from the call before, must
    // be set back to 0.
    ASSERT_TRUE(config.LoadSectionFrom(file, "p", untouched, 0x42, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(untouched.version, 0u);  // a code without records runs no routine
}

class ConfigFileOnDiskTest : public ConfigFileTest {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side from sharing, and deleting,
        // one directory.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("vimo_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ConfigFileOnDiskTest, SavesAndLoadsAFile) {
    const std::string path = (dir / "panel.vimo").string();
    RecordStore saved(registry);
    saved.Set(8, 1, std::vector<std::uint8_t>(2120, 0x5A));
    // The file doesn't exist yet, so the first save has to create it and the later ones add their
    // sections to it.
    for (const int section : AllSectionCodes()) {
        ASSERT_TRUE(config.SaveSection(saved, section, path));
    }
    EXPECT_EQ(std::filesystem::file_size(path), 337761u);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // loading needs no write access
    RecordStore loaded(registry);
    int result = 0;
    ASSERT_TRUE(config.LoadSection(loaded, kSectionRemote, path, result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(loaded.Get(8, 1), std::vector<std::uint8_t>(2120, 0x5A));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ConfigFileOnDiskTest, AFileThatCannotBeOpenedIsReportedWithItsPath) {
    RecordStore store(registry);
    int result = -1;
    const std::string missing = (dir / "missing.vimo").string();
    // The three failures happen in this order, and the checks on shown below rely on it. A
    // directory is used as a path that exists but can't be read as a file.
    EXPECT_FALSE(config.LoadSection(store, kSectionRemote, missing, result));
    EXPECT_FALSE(std::filesystem::exists(missing));  // loading creates nothing
    EXPECT_FALSE(config.LoadSection(store, kSectionRemote, dir.string(), result));

    // The parent directories are missing, and a save doesn't create them, so it fails with its own
    // text and caption.
    const std::string unwritable = (dir / "no" / "such" / "dir.vimo").string();
    EXPECT_FALSE(config.SaveSection(store, kSectionRemote, unwritable));

    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Unable to import file:\n" + missing + ".");
    EXPECT_EQ(shown[0].caption, "File Import Error");
    EXPECT_EQ(shown[0].style, support::MB_OK | support::MB_ICONSTOP);
    EXPECT_EQ(shown[1].text, "Unable to import file:\n" + dir.string() + ".");
    EXPECT_EQ(shown[2].text, "Unable to create file:\n" + unwritable + ".");
    EXPECT_EQ(shown[2].caption, "File Creation Error");
}

}  // namespace
}  // namespace vimo::config
