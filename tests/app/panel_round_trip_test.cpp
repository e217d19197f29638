/*
 * Loads the example panel into a running host window, saves it under a new name and compares the
 * two files byte for byte. The panel directory, decoded to JSON, supplies the offset and size of
 * the layout block, and bytes inside it are left out of the comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_rig.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_json.h"
#include "vimo/core/panel_records.h"

namespace vimo::app {
namespace {

// Decodes through a registry of its own, so the result does not depend on what the window under
// test has registered.
records::Json Dump(const std::filesystem::path& path) {
    records::RecordRegistry registry;
    EXPECT_TRUE(core::RegisterPanelRecords(registry).ok());
    auto file = config::OpenPanelFile(path.string(), config::OpenMode::kRead);
    EXPECT_TRUE(file.ok());
    auto dump = config::DumpPanel(*file.value(), registry);
    EXPECT_TRUE(dump.ok());
    return dump.value();
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PanelRoundTrip, SavingTheLoadedExampleKeepsEveryRecordButTheLayout) {
    const std::filesystem::path example = std::filesystem::path(VIMO_EXAMPLES_DIR) / "session.vimo";
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ASSERT_TRUE(window.Tool()->LoadConfiguration(example.string(), false));
    rig.Settle();
    const std::filesystem::path saved =
        std::filesystem::path(rig.dir_.path().toStdString()) / "saved.vimo";
    ASSERT_TRUE(window.Tool()->SaveConfiguration(saved.string()));

    // Byte for byte, outside the layout blocks (kind 6), which the save writes from the window.
    const std::vector<std::uint8_t> original = Bytes(example);
    const std::vector<std::uint8_t> again = Bytes(saved);
    // Equal sizes are needed before the byte loop below, which indexes both files with one
    // counter.
    ASSERT_EQ(again.size(), original.size());
    const records::Json directory = Dump(example)["directory"];
    // With equal directories, offsets taken from the example also mark the layout in the saved
    // file.
    ASSERT_EQ(Dump(saved)["directory"], directory);
    std::vector<bool> layout(original.size(), false);
    int layoutBlocks = 0;
    for (const records::Json& entry : directory) {
        if (entry["kind"] == 6) {
            ++layoutBlocks;
            const std::size_t offset = entry["offset"];
            const std::size_t size = entry["size"];
            for (std::size_t i = offset; i < offset + size && i < layout.size(); ++i) {
                layout[i] = true;
            }
        }
    }
    EXPECT_EQ(layoutBlocks, 1);
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        // The count goes up only for a differing byte outside the layout, and its old value 0
        // picks the first one: differences at 40 and 90 give first 40 and differing 2.
        if (!layout[i] && original[i] != again[i] && differing++ == 0) {
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at offset " << first;
}

}  // namespace
}  // namespace vimo::app
