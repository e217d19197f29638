/*
 * Checks how the tool remembers the host window's placement for its tabbed and tiled layouts. A
 * placement is encoded as a 60-byte record that starts with a marker, and the workspace block
 * holds one such record for each layout. The tests change the fake host's placement, switch views
 * or save, and then read the records from the tool's workspace or from the saved stream. The last
 * tests check that the selected tab returns with a workspace or a panel file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tool_fixture.h"
#include "vimo/core/tool_menu.h"
#include "vimo/core/workspace_block.h"
#include "vimo/fakes/record_bytes.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

// Covers the half-open range from up to but not including to; both must lie within the vector.
bool AllZero(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to),
                       [](std::uint8_t b) { return b == 0; });
}

TEST(WindowInfo, ThePlacementLiesAtItsDocumentedOffsets) {
    host::WindowPlacement placement;
    placement.showState = host::kShowMaximised;
    placement.flags = host::kPlacementFloating;
    placement.minPosition = {-3, 4};
    placement.maxPosition = {5, -6};
    placement.normalPosition = {10, 20, 810, -620};
    const auto encoded = WindowInfo::FromPlacement(placement).Encode();
    const std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
    ASSERT_EQ(bytes.size(), 60u);

    // Negative coordinates are stored in two's complement: the bottom edge of -620 becomes
    // 0xFFFFFD94 and -3 becomes 0xFFFFFFFD. The last field starts at 40 and takes four bytes, so
    // the zero check below begins at 44.
    const fakes::RecordField fields[] = {
        {0, 4, 0x4C505756}, {4, 4, 3},    {8, 4, 1},           {12, 4, 10},
        {16, 4, 20},        {20, 4, 810}, {24, 4, 0xFFFFFD94}, {28, 4, 0xFFFFFFFD},
        {32, 4, 4},         {36, 4, 5},   {40, 4, 0xFFFFFFFA},
    };
    fakes::ExpectRecordFields(bytes, fields);
    EXPECT_TRUE(AllZero(bytes, 44, 60)) << "the rest is zero";
    // The marker 0x4C505756 is stored low byte first, so the record begins with 0x56, 'V', and its
    // fourth byte is 0x4C, 'L'.
    EXPECT_EQ(bytes[0], 'V');
    EXPECT_EQ(bytes[3], 'L');

    EXPECT_TRUE(WindowInfo::Decode(encoded).Valid());
    EXPECT_EQ(WindowInfo::Decode(encoded), WindowInfo::FromPlacement(placement));
    placement.flags = 0;
    EXPECT_EQ(WindowInfo::FromPlacement(placement).flags, 0u) << "docked";
    EXPECT_FALSE(WindowInfo::Decode({}).Valid()) << "a field never written";
}

using WindowInformationTest = ToolFixture;

TEST_F(WindowInformationTest, SwitchingTheViewKeepsThePlacementOfTheLayoutLeft) {
    // The placement has to be set before the switch, because leaving a layout is what records it.
    host.windows->placement.normalPosition = {10, 20, 810, 620};
    host.windows->placement.flags = host::kPlacementFloating;
    Start();
    tool->OnMenuCommand(host.menu, kMenuTiledView);
    const WindowInfo tabbed = WindowInfo::Decode(tool->Workspace().tabbedWindowInfo);
    EXPECT_TRUE(tabbed.Valid());
    EXPECT_EQ(tabbed.showState, host::kShowNormal);
    EXPECT_EQ(tabbed.flags, WindowInfo::kFloating);
    EXPECT_EQ(tabbed.normalRight, 810);
    EXPECT_FALSE(WindowInfo::Decode(tool->Workspace().tiledWindowInfo).Valid())
        << "the tiled layout was not left yet";

    // From here the host reports a docked window 400 wide. Toggling back records that for the
    // tiled layout, while the tabbed record must keep its 810.
    host.windows->placement.normalPosition = {0, 0, 400, 300};
    host.windows->placement.flags = 0;
    tool->OnCommand(kButtonViewToggle);
    ASSERT_EQ(tool->Window().ViewMode(), kViewTabbed);
    const WindowInfo tiled = WindowInfo::Decode(tool->Workspace().tiledWindowInfo);
    EXPECT_TRUE(tiled.Valid());
    EXPECT_EQ(tiled.flags, 0u) << "docked";
    EXPECT_EQ(tiled.normalRight, 400);
    EXPECT_EQ(WindowInfo::Decode(tool->Workspace().tabbedWindowInfo).normalRight, 810);

    // Saved in the tiled view: the tabbed layout's information from the switch is in the stream.
    tool->OnMenuCommand(host.menu, kMenuTiledView);
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    ASSERT_EQ(tool->Save(storage, true), support::S_OK);
    const std::vector<std::uint8_t>& stream = *storage->streams.at("ZENDA_VIMOPLUGIN");
    // The block starts at offset 0 of the stream, with the tabbed record at 12 and the tiled one
    // at 88.
    EXPECT_EQ(fakes::LittleEndianAt(stream, 12, 4), WindowInfo::kMarker);
    // The right edge lies 20 bytes into the record. The last switch to the tiled view recorded the
    // tabbed layout again, so the host's current 400 has replaced the earlier 810.
    EXPECT_EQ(fakes::LittleEndianAt(stream, 12 + 20, 4), 400u) << "left for the tiled view";
    EXPECT_EQ(fakes::LittleEndianAt(stream, 88, 4), WindowInfo::kMarker);
    EXPECT_EQ(fakes::LittleEndianAt(stream, 84, 4), 1u);
    EXPECT_EQ(fakes::LittleEndianAt(stream, 4, 4), kViewTiled);
}

// One save to try: the view, what the host reports, and which of the two records the stream must
// then hold.
struct SaveRow {
    const char* name;
    std::uint32_t view;
    std::uint32_t showState;
    bool hostAnswers;
    bool tabbedWritten;  // at offset 12 by the save
    bool tiledWritten;   // at offset 88
    // The value expected at offset 180. Without an answer from the host it stays 1, even though
    // the row's placement says maximised.
    std::uint32_t storedShowState;
};

class WindowInformationAtSave : public ToolFixture, public testing::WithParamInterface<SaveRow> {};

// The save writes the window information of the current view only: tabbed always, tiled only
// while the window is shown normal; a host that does not answer leaves both as they were.
TEST_P(WindowInformationAtSave, FollowsTheViewAndTheShowState) {
    const SaveRow& row = GetParam();
    Start();
    if (row.view == kViewTiled) {
        // Leaving the tabbed view without a placement keeps its field empty.
        host.debugger->windows = nullptr;
        tool->OnMenuCommand(host.menu, kMenuTiledView);
        ASSERT_FALSE(WindowInfo::Decode(tool->Workspace().tabbedWindowInfo).Valid());
    }
    // The debugger's pointer decides whether the tool can reach the window host; host.windows
    // itself stays alive, so the placement can still be set on the next line. Both are set after
    // the switch, so they affect only the save.
    host.debugger->windows = row.hostAnswers ? host.windows : nullptr;
    host.windows->placement.showState = row.showState;
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    ASSERT_EQ(tool->Save(storage, true), support::S_OK);
    const std::vector<std::uint8_t>& stream = *storage->streams.at("ZENDA_VIMOPLUGIN");

    EXPECT_EQ(fakes::LittleEndianAt(stream, 12, 4) == WindowInfo::kMarker, row.tabbedWritten);
    // A record that was not written must be zero over all its 60 bytes, 12 to 71 here and 88 to
    // 147 for the tiled one, not just lack its marker.
    EXPECT_EQ(AllZero(stream, 12, 72), !row.tabbedWritten);
    EXPECT_EQ(fakes::LittleEndianAt(stream, 88, 4) == WindowInfo::kMarker, row.tiledWritten);
    EXPECT_EQ(AllZero(stream, 88, 148), !row.tiledWritten);
    // This holds for the tabbed row without an answer too: the value at 84 is set although no
    // record is written.
    if (row.view == kViewTabbed) {
        EXPECT_EQ(fakes::LittleEndianAt(stream, 84, 4), 1u);
    }
    EXPECT_EQ(fakes::LittleEndianAt(stream, 180, 4), row.storedShowState);
}

INSTANTIATE_TEST_SUITE_P(
    Views, WindowInformationAtSave,
    testing::Values(
        SaveRow{"TabbedNormal", kViewTabbed, host::kShowNormal, true, true, false, 1},
        SaveRow{"TabbedMaximised", kViewTabbed, host::kShowMaximised, true, true, false, 3},
        SaveRow{"TiledNormal", kViewTiled, host::kShowNormal, true, false, true, 1},
        SaveRow{"TiledMinimised", kViewTiled, host::kShowMinimised, true, false, false, 2},
        SaveRow{"TiledMaximised", kViewTiled, host::kShowMaximised, true, false, false, 3},
        SaveRow{"TabbedNoAnswer", kViewTabbed, host::kShowMaximised, false, false, false, 1}),
    [](const testing::TestParamInfo<SaveRow>& info) { return info.param.name; });

// The second half damages the saved block to show that restoring the tab depends on a valid window
// record, not just on the stored tab number.
TEST_F(WindowInformationTest, ATabSelectedAndSavedComesBackAfterAWorkspaceRoundTrip) {
    Start();
    tool->SelectTab(2);
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    ASSERT_EQ(tool->Save(storage, true), support::S_OK);
    tool->Terminate();
    // A copy, because the loop below replaces the stream in the storage and each round must start
    // from the undamaged bytes.
    const std::vector<std::uint8_t> saved = *storage->streams.at("ZENDA_VIMOPLUGIN");

    // A fresh object reads the storage through Initialize, so the tab can only come from the
    // stream and not from the old object's memory.
    tool = CQUORIXUI::Create(Services());
    Start(storage);
    EXPECT_EQ(tool->Window().ViewMode(), kViewTabbed);
    EXPECT_EQ(tool->Window().SelectedTab(), 2u);

    // The same block without the window information (or with another marker in it) is not
    // trusted with its tab.
    for (const std::uint8_t damage : {std::uint8_t{0}, std::uint8_t{0x57}}) {
        SCOPED_TRACE(int{damage});
        tool->Terminate();
        std::vector<std::uint8_t> bytes = saved;
        // Clears the whole tabbed record and then sets its first byte, so the marker reads as 0 in
        // one round and as 0x00000057 in the other. Neither equals the expected marker.
        std::fill(bytes.begin() + 12, bytes.begin() + 72, std::uint8_t{0});
        bytes[12] = damage;
        storage->streams["ZENDA_VIMOPLUGIN"] = std::make_shared<std::vector<std::uint8_t>>(bytes);
        tool = CQUORIXUI::Create(Services());
        Start(storage);
        // The block still carries the saved tab 2; the window ignores it and shows the first tab.
        EXPECT_EQ(tool->Workspace().selectedTab, 2u);
        EXPECT_EQ(tool->Window().SelectedTab(), 0u);
    }
}

TEST_F(WindowInformationTest, ATabSavedInAPanelFileComesBackWhenTheUserLoadsIt) {
    char pattern[] = "/tmp/vimo-window-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern then holds the name of the new
    // folder and must be a writable array.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path panel = fs::path(pattern) / "tabs.vimo";
    Start();
    tool->SelectTab(1);
    ASSERT_TRUE(tool->SaveConfiguration(panel.string()));
    // Moves away from the saved tab, so that the 1 expected below can only come from loading the
    // file.
    tool->SelectTab(0);

    // LoadProfile asks the file dialog for a path, so the answer must be queued first.
    dialogs.QueueAnswer(panel.string());
    EXPECT_TRUE(tool->LoadProfile());
    EXPECT_EQ(tool->Window().SelectedTab(), 1u);
    EXPECT_TRUE(WindowInfo::Decode(tool->Workspace().tabbedWindowInfo).Valid());
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace vimo::core
