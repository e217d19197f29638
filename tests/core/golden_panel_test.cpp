// A frozen panel file with non-default values in the layout block, the remote settings and the
// event sequence. The expected values are written out from the published record tables, so a
// change of any record's layout fails here even when its own round trip still passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/record_store.h"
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
std::string Text(const Bytes& b, std::size_t at, std::size_t width) {
    std::string text(reinterpret_cast<const char*>(&b.at(at)), width);
    return text.substr(0, text.find('\0'));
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

TEST(GoldenPanel, LoadingAndSavingAgainGivesTheSameBytes) {
    const Bytes golden = GoldenPanel();
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterPanelRecords(registry).ok());
    fakes::ScriptedMessageService messages;
    config::ConfigFile panel(messages);
    config::RecordStore store(registry);

    config::MemoryFile source(golden, true);
    for (const int section : config::AllSectionCodes()) {
        int result = 0;
        ASSERT_TRUE(panel.LoadSectionFrom(source, "golden.vimo", store, section, result));
    }
    config::MemoryFile copy(golden);
    for (const int section : config::AllSectionCodes()) {
        ASSERT_TRUE(panel.SaveSectionTo(copy, "copy.vimo", store, section));
    }
    EXPECT_EQ(copy.Bytes(), golden);
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
}  // namespace vimo::core
