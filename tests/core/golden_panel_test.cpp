// A frozen panel file with non-default values in the layout block, the remote settings, the
// event sequence, and the graph and user-input records that no pane owns yet. The expected values
// are written out from the published record tables, so a change of any record's layout fails here
// even when its own round trip still passes, and a save that loses a carried record fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/record_store.h"
#include "vimo/core/carried_records.h"
#include "vimo/core/panel_records.h"
#include "vimo/fakes/scripted_message_service.h"

namespace vimo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes GoldenPanel() {
    const char* data = std::getenv("VIMO_TEST_DATA");
    std::ifstream in(std::string(data ? data : "tests/data") + "/panels/golden.vimo",
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t{b.at(at + 3)} << 24;
}
std::int32_t I32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(U32(b, at));
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::int64_t I64(const Bytes& b, std::size_t at) {
    return static_cast<std::int64_t>(U32(b, at) | std::uint64_t{U32(b, at + 4)} << 32);
}
double F64(const Bytes& b, std::size_t at) {
    const auto bits = static_cast<std::uint64_t>(I64(b, at));
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
std::string Text(const Bytes& b, std::size_t at, std::size_t width) {
    std::string text(reinterpret_cast<const char*>(&b.at(at)), width);
    return text.substr(0, text.find('\0'));
}

// The offset of the first byte in which a differs from b (a's size when it has none).
std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

// The record offset of the directory entry of kind and key: entries of 160 bytes from byte 416,
// each with kind, key and size as u32 at 0, 4, 8 and the record's offset at 16.
std::size_t RecordOffset(const Bytes& b, std::uint32_t kind, std::uint32_t key,
                         std::uint32_t size) {
    for (std::size_t entry = 416; entry + 160 <= 11776; entry += 160) {
        if (U32(b, entry) == kind && U32(b, entry + 4) == key) {
            EXPECT_EQ(U32(b, entry + 8), size);
            return U32(b, entry + 16);
        }
    }
    ADD_FAILURE() << "no directory entry for kind " << kind;
    return 0;
}

TEST(GoldenPanel, HeaderAndRecordsHoldThePublishedBytes) {
    const Bytes b = GoldenPanel();
    ASSERT_EQ(b.size(), 337761u);
    EXPECT_EQ(Text(b, 0, 256), "ZENDA VIMO Version = V1.10.0.5");

    const std::size_t layout = RecordOffset(b, 6, 1, 972);
    EXPECT_EQ(layout, 259188u);
    EXPECT_EQ(U32(b, layout + 0), 0x1000u);
    EXPECT_EQ(U32(b, layout + 4), 2u);
    EXPECT_EQ(U32(b, layout + 8), 1u);
    EXPECT_EQ(U32(b, layout + 72), 1u);
    EXPECT_EQ(I32(b, layout + 76), 10);
    EXPECT_EQ(I32(b, layout + 80), -20);
    EXPECT_EQ(U32(b, layout + 84), 1u);
    EXPECT_EQ(I32(b, layout + 148), 120);
    EXPECT_EQ(I32(b, layout + 164), -1);
    EXPECT_EQ(U32(b, layout + 180), 1u);
    EXPECT_EQ(Text(b, layout + 184, 276), "/home/user/panels/loop.vimo");
    EXPECT_EQ(b.at(layout + 460), 1);
    EXPECT_EQ(b.at(layout + 461), 1);

    const std::size_t remote = RecordOffset(b, 8, 1, 2120);
    EXPECT_EQ(b.at(remote + 0), 3);
    EXPECT_EQ(U32(b, remote + 1), 57600u);  // unaligned
    EXPECT_EQ(b.at(remote + 5), 0);
    EXPECT_EQ(b.at(remote + 6), 0);
    EXPECT_EQ(b.at(remote + 7), 1);

    const std::size_t events = RecordOffset(b, 9, 1, 4457);
    EXPECT_EQ(U32(b, events + 0), 1u);
    EXPECT_EQ(U32(b, events + 12), 1u);
    EXPECT_EQ(U32(b, events + 84), 1u);
    EXPECT_EQ(U32(b, events + 96), 500u);
    EXPECT_EQ(b.at(events + 100), 1);
    EXPECT_EQ(U32(b, events + 101), 7u);  // unaligned

    struct Entry {
        const char* symbolName;
        std::uint32_t enabled, inUse;
        std::int32_t groupTextId, captionTextId;
        std::uint32_t controlType, controlId, command, delay;
        std::int32_t rowIndex, controlNumber;
    };
    const Entry expected[] = {
        {"setPoint", 1, 1, 1147, -1, 1, 1234, 3, 250, 0, 2},
        {"pwmEnable", 0, 1, 1147, -1, 2, 1301, 5, 0, 1, 1},
        {"", 0, 0, -1, -1, 0, 0, 0, 0, -1, -1},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Entry& e = expected[i];
        const std::size_t at = events + 105 + 136 * i;
        EXPECT_EQ(Text(b, at, 32), e.symbolName);
        EXPECT_EQ(U32(b, at + 32), e.enabled);
        EXPECT_EQ(U32(b, at + 36), e.inUse);
        EXPECT_EQ(I32(b, at + 40), e.groupTextId);
        EXPECT_EQ(I32(b, at + 44), e.captionTextId);
        EXPECT_EQ(U32(b, at + 48), e.controlType);
        EXPECT_EQ(U32(b, at + 52), e.controlId);
        EXPECT_EQ(U32(b, at + 56), e.command);
        EXPECT_EQ(U32(b, at + 60), e.delay);
        EXPECT_EQ(I32(b, at + 64), e.rowIndex);
        EXPECT_EQ(I32(b, at + 68), e.controlNumber);
    }
}

// One field of a record: its offset, its width in bytes (0 for a text of 260 bytes) and what it
// holds.
struct Field {
    std::size_t offset;
    std::size_t width;
    std::int64_t value;
    const char* text = nullptr;
};

void ExpectFields(const Bytes& b, std::size_t record, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << f.offset);
        switch (f.width) {
            case 0:
                EXPECT_EQ(Text(b, record + f.offset, 260), f.text);
                break;
            case 1:
                EXPECT_EQ(b.at(record + f.offset), f.value);
                break;
            case 2:
                EXPECT_EQ(U16(b, record + f.offset), f.value);
                break;
            case 4:
                EXPECT_EQ(I32(b, record + f.offset), static_cast<std::int32_t>(f.value));
                break;
            default:
                EXPECT_EQ(I64(b, record + f.offset), f.value);
        }
    }
}

TEST(GoldenPanel, GraphRecordsHoldThePublishedBytes) {
    const Bytes b = GoldenPanel();
    // Graph 1: a fractional standard array by symbol, merged with graph 2 on axes of its own.
    const std::size_t one = RecordOffset(b, 3, 1, 3284);
    EXPECT_EQ(one, 38740u);
    ExpectFields(b, one,
                 {{0x000, 4, 1},
                  {0x004, 4, 10000},
                  {0x008, 4, 1},
                  {0x00C, 4, 1},
                  {0x014, 4, 1},
                  {0x018, 1, 0xFF},
                  {0x060, 4, 1},
                  {0x068, 4, 2},
                  {0x06C, 4, 64},
                  {0x074, 4, 63},
                  {0x078, 4, 1},
                  {0x081, 2, 256},
                  {0x083, 1, 100},
                  {0x085, 1, 0b10},
                  {0x086, 1, 1},
                  {0x0BC, 0, 0, "Symbol: speedLog"},
                  {0x2C4, 0, 0, "X Axis"},
                  {0x3C8, 0, 0, "rpm"},
                  {0x4CC, 0, 0, "64"},
                  {0x6D4, 0, 0, "63"},
                  {0x7D8, 0, 0, "speedLog"}});
    // Its plot data header, from 0xAE4.
    EXPECT_EQ(F64(b, one + 0xAE4), -9999.0);
    EXPECT_EQ(F64(b, one + 0xAE4 + 8), -9999.0);
    ExpectFields(b, one + 0xAE4,
                 {{16, 4, -1},
                  {24, 4, 2048},
                  {28, 4, 3},
                  {32, 4, 12},
                  {36, 4, 0x0000FF},
                  {40, 4, -1},
                  {64, 4, -1},
                  {68, 4, 3},
                  {76, 4, 1},
                  {104, 0, 0, ""}});

    // Graph 2: data capture from channel 0 of a 32-bit absolute address, left enlarged.
    const std::size_t two = RecordOffset(b, 3, 2, 3284);
    ExpectFields(b, two,
                 {{0x004, 4, 10001},
                  {0x018, 1, 0},
                  {0x019, 1, 2},
                  {0x058, 4, 0x0800},
                  {0x05C, 4, 1},
                  {0x060, 4, 2},
                  {0x06C, 4, 8000},
                  {0x07C, 4, 1},
                  {0x080, 1, 1},
                  {0x081, 2, 4000},
                  {0x083, 1, 25},
                  {0x084, 1, 1},
                  {0x0BC, 0, 0, "Data Capture: current"},
                  {0x8DC, 0, 0, "0x0800"},
                  {0xAE4 + 24, 4, 8000},
                  {0xAE4 + 36, 4, 0x00FF00}});
    // Graph 4: imported plot data.
    const std::size_t four = RecordOffset(b, 3, 4, 3284);
    EXPECT_EQ(F64(b, four + 0xAE4), -1.5);
    EXPECT_EQ(F64(b, four + 0xAE4 + 8), 2.25);
    ExpectFields(b, four,
                 {{0x0BC, 0, 0, "No Data Source"},
                  {0x3C8, 0, 0, "Y Axis"},
                  {0xAE4 + 16, 4, 2},
                  {0xAE4 + 36, 4, 0x00FFFF},
                  {0xAE4 + 104, 0, 0, "/home/user/panels/trace.csv"}});

    // Graph 3 is circular: the array and its tail pointer are in the extension record.
    EXPECT_EQ(b.at(RecordOffset(b, 3, 3, 3284) + 0x01A), 1);
    const std::size_t circular = RecordOffset(b, 7, 3, 17756);
    ExpectFields(b, circular,
                 {{0x000, 4, 1},
                  {0x00C, 4, 1},
                  {0x018, 4, 32},
                  {0x020, 4, 31},
                  {0x028, 4, 1},
                  {0x02C, 0, 0, "ringBuf"},
                  {0x338, 4, 1},
                  {0x33C, 4, 1},
                  {0x340, 4, 1},
                  {0x344, 0, 0, "ringHead"}});
    // A graph without a circular array: the tail pointer's size and range are not set; each of
    // the four subset parts holds its defaults.
    const std::size_t extension = RecordOffset(b, 7, 1, 17756);
    EXPECT_EQ(extension, 260160u);
    ExpectFields(b, extension, {{0x00C, 4, 1}, {0x028, 4, 0}, {0x338, 4, 5}, {0x33C, 4, 3}});
    for (std::size_t subset = 0; subset < 4; ++subset) {
        SCOPED_TRACE(subset);
        ExpectFields(b, extension + 0x74C + 3972 * subset,
                     {{0x00C, 4, 1}, {0x338, 4, 5}, {0x33C, 4, 3}, {0x758, 4, 1}, {0x774, 4, 1}});
    }
    EXPECT_EQ(U32(b, circular + 0x74C + 3972 + 0x018), 16u);
}

TEST(GoldenPanel, UserInputRecordsHoldThePublishedBytes) {
    const Bytes b = GoldenPanel();
    const std::uint32_t boxes[] = {388, 396, 409, 420, 431, 503, 442};
    for (std::uint32_t group = 1; group <= 7; ++group) {
        SCOPED_TRACE(group);
        const std::size_t at = RecordOffset(b, 4, group, 276);
        EXPECT_EQ(U32(b, at + 0), 0u);
        EXPECT_EQ(U32(b, at + 8), boxes[group - 1]);
        EXPECT_EQ(U32(b, at + 12), group);
        EXPECT_EQ(Text(b, at + 16, 260),
                  group == 1 ? "Motor" : "User Defined Group " + std::to_string(group));
    }

    // An input at its defaults: group 6's fourth edit field.
    const std::size_t plain = RecordOffset(b, 5, 604, 5868);
    ExpectFields(b, plain,
                 {{0, 4, 604},
                  {4, 4, 314},
                  {8, 4, 0},
                  {12, 4, 0},
                  {24, 4, 1},
                  {28, 1, 1},
                  {29, 1, 1},
                  {92, 4, -1},
                  {100, 4, 1},
                  {116, 4, 6},
                  {120, 4, 1},
                  {132, 8, 0},
                  {464, 0, 0, "User Description 4"},
                  {724, 0, 0, "Input 4"},
                  {1244, 0, 0, "0"},
                  {1764, 1, 1}});
    EXPECT_EQ(Text(b, plain + 1772 + 128 * 31, 32), "Enum31");

    // A signed symbol, an unsigned absolute address in hex, an enumerated list shown by value
    // and a combo box of powers of two.
    const std::size_t symbol = RecordOffset(b, 5, 101, 5868);
    EXPECT_EQ(symbol, 53808u);
    ExpectFields(b, symbol,
                 {{4, 4, 291},
                  {12, 4, 1},
                  {16, 4, 1},
                  {92, 4, 0x0120},
                  {112, 4, 4},
                  {132, 8, -5},
                  {204, 0, 0, "setPoint"},
                  {464, 0, 0, "Target speed"},
                  {1244, 0, 0, "-5"}});
    ExpectFields(b, RecordOffset(b, 5, 203, 5868),
                 {{4, 4, 293},
                  {92, 4, 0x0840},
                  {96, 4, 2},
                  {100, 4, 0},
                  {104, 4, 1},
                  {108, 4, 1},
                  {132, 8, 31},
                  {984, 0, 0, "0x840"},
                  {1244, 0, 0, "0x1F"}});
    const std::size_t list = RecordOffset(b, 5, 305, 5868);
    ExpectFields(b, list, {{4, 4, 302}, {108, 4, 3}, {132, 8, 16}, {1764, 1, 0}, {1765, 1, 2}});
    const struct {
        const char* label;
        const char* valueText;
        std::int64_t value;
    } entries[] = {{"Off", "0", 0}, {"On", "1", 1}, {"Boost", "0x10", 16}};
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        const std::size_t entry = list + 1772 + 128 * i;
        EXPECT_EQ(Text(b, entry, 32), entries[i].label);
        EXPECT_EQ(Text(b, entry + 32, 16), entries[i].valueText);
        EXPECT_EQ(I64(b, entry + 48), entries[i].value);
        EXPECT_EQ(b.at(entry + 56), 1);
    }
    EXPECT_EQ(b.at(list + 1772 + 128 * 3 + 56), 0);
    ExpectFields(b, RecordOffset(b, 5, 702, 5868),
                 {{4, 4, 454},
                  {8, 4, 1},
                  {116, 4, 4},
                  {120, 4, 7},
                  {124, 4, 3},
                  {132, 8, 8},
                  {204, 0, 0, "prescaler"}});
}

TEST(GoldenPanel, LoadingAndSavingAgainGivesTheSameBytes) {
    const Bytes golden = GoldenPanel();
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterPanelRecords(registry).ok());
    fakes::ScriptedMessageService messages;
    config::ConfigFile panel(messages);
    config::RecordStore store(registry);

    // The graph and input records go through as the program carries them while no pane owns
    // them, the others through their codecs.
    CarriedRecords carried;
    const auto ownerOf = [&](int section) -> config::SectionRecords& {
        if (section == config::kSectionInputs || section == config::kSectionGraphs) {
            return carried;
        }
        return store;
    };

    config::MemoryFile source(golden, true);
    for (const int section : config::AllSectionCodes()) {
        int result = 0;
        ASSERT_TRUE(
            panel.LoadSectionFrom(source, "golden.vimo", ownerOf(section), section, result));
    }
    // Into the file's own bytes (each record rewritten where it is) and into an empty file (laid
    // out anew, so every byte must come from the save).
    for (const Bytes& before : {golden, Bytes{}}) {
        SCOPED_TRACE(before.empty() ? "empty file" : "copy");
        config::MemoryFile target(before);
        for (const int section : config::AllSectionCodes()) {
            ASSERT_TRUE(panel.SaveSectionTo(target, "copy.vimo", ownerOf(section), section));
        }
        EXPECT_EQ(target.Bytes().size(), golden.size());
        EXPECT_EQ(FirstDifference(target.Bytes(), golden), golden.size())
            << "the offset of the first byte that differs from the golden panel";
    }
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
}  // namespace vimo::core
