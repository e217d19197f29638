/*
 * Checks the byte layout of the 972-byte workspace block and its registration as a record kind.
 * The tests encode a block and compare bytes at fixed offsets, or decode raw bytes and encode them
 * again. Saved workspaces depend on these offsets, so a field that moves must fail here.
 */
#include "vimo/core/workspace_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "vimo/fakes/record_bytes.h"

namespace vimo::core {
namespace {

TEST(WorkspaceBlock, FieldsLieAtTheirPublishedOffsets) {
    WorkspaceBlock b;
    b.marker = 0x1000;
    b.viewMode = 2;
    b.inConfigFile = 1;
    // Marking the first and last byte of each record proves both its start and its length: 12 to
    // 71 and 88 to 147 are 60 bytes each.
    b.tabbedWindowInfo[0] = 0x3C;
    b.tabbedWindowInfo[59] = 0x3D;
    b.selectedTab = 2;
    b.scrollHorizontal = -5;
    b.scrollVertical = 17;
    b.tabbedSaved = 1;
    b.tiledWindowInfo[0] = 0x4C;
    b.tiledWindowInfo[59] = 0x4D;
    b.splitterPosition1 = 300;
    b.splitterPosition2 = -1;
    b.showState = 3;
    b.configPath = "/home/user/panel.vimo";
    b.scaleGraphs = 1;
    b.forceTopWindowOff = 1;
    const auto bytes = records::EncodeRecord(b);
    ASSERT_EQ(bytes.size(), 972u);

    const fakes::RecordField fields[] = {
        {0, 4, 0x1000},       {4, 4, 2},     {8, 4, 1},           {12, 1, 0x3C},
        {71, 1, 0x3D},        {72, 4, 2},    {76, 4, 0xFFFFFFFB}, {80, 4, 17},
        {84, 4, 1},           {88, 1, 0x4C}, {147, 1, 0x4D},      {148, 4, 300},
        {164, 4, 0xFFFFFFFF}, {180, 4, 3},   {460, 1, 1},         {461, 1, 1},
    };
    fakes::ExpectRecordFields(bytes, fields);
    // The path has 21 characters and fills offsets 184 to 204, so byte 205 must be its terminating
    // zero.
    const std::string path(bytes.begin() + 184, bytes.begin() + 184 + 21);
    EXPECT_EQ(path, "/home/user/panel.vimo");
    EXPECT_EQ(bytes[184 + 21], 0);
    // "The rest is zero": between the fields and after byte 461.
    for (std::size_t i = 462; i < 972; ++i) {
        ASSERT_EQ(bytes[i], 0) << "at offset " << i;
    }
    for (std::size_t i = 152; i < 164; ++i) {
        ASSERT_EQ(bytes[i], 0) << "at offset " << i;
    }
}

TEST(WorkspaceBlock, ANewPanelHoldsDefaultSplittersAndTheFileMark) {
    const auto bytes = records::EncodeRecord(WorkspaceBlock::Defaults(1));
    EXPECT_EQ(fakes::LittleEndianAt(bytes, 8, 4), 1u);
    EXPECT_EQ(fakes::LittleEndianAt(bytes, 148, 4), 0xFFFFFFFFu);
    EXPECT_EQ(fakes::LittleEndianAt(bytes, 164, 4), 0xFFFFFFFFu);
    // Nine bytes are not zero: four 0xFF bytes for each of the two splitters at -1, and the single
    // 1 at offset 8.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 972 - 9);
    // The block the tool starts with (zeroed, splitters at their defaults) is not marked valid.
    EXPECT_EQ(WorkspaceBlock{}.marker, 0u);
    EXPECT_EQ(WorkspaceBlock{}.inConfigFile, 0u);
}

TEST(WorkspaceBlock, BytesRoundTripExactly) {
    std::vector<std::uint8_t> bytes(WorkspaceBlock::kSize);
    // Byte i gets the value i + 1, wrapping to 0 after 255, so neighbouring bytes differ and a
    // shifted or dropped byte shows up. Bytes between the named fields, such as 152 to 163, must
    // survive as well.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    // The path is decoded as text, so arbitrary bytes would not do here: 100 letters are followed
    // by zeros up to 443.
    for (std::size_t i = 184; i < 444; ++i) {  // the path: a clean text of 100 bytes
        bytes[i] = i < 284 ? static_cast<std::uint8_t>('a' + i % 26) : 0;
    }
    WorkspaceBlock b;
    ASSERT_TRUE(records::DecodeRecord(bytes, b));
    EXPECT_EQ(b.configPath.size(), 100u);
    EXPECT_EQ(records::EncodeRecord(b), bytes);
}

TEST(WorkspaceBlock, RegistersAsKindSixAndEveryByteIsAField) {
    records::RecordRegistry registry;
    ASSERT_TRUE(RegisterWorkspaceRecords(registry).ok());
    const records::RecordCodec* codec = registry.Find(6);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->Size(), 972u);
    fakes::ExpectFieldsCoverRecord(*codec, 972u);
}

}  // namespace
}  // namespace vimo::core
