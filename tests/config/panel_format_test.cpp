/*
 * Checks the layout of a new panel file at two levels. The decoded directory is first compared,
 * entry by entry, with a table written out by hand, and the section lookup is matched against the
 * same rows. The header and directory are then encoded, and single fields are read back at fixed
 * byte offsets, so a mistake shared by encoder and decoder cannot hide.
 */
#include "vimo/config/panel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "published_template.h"

namespace vimo::config {
namespace {

using published::PublishedTemplate;
using published::TemplateRow;

TEST(PanelFormat, TemplateDirectoryIsThePublishedTable) {
    const std::vector<DirectoryEntry> directory = TemplateDirectory();
    ASSERT_EQ(directory.size(), 71u);
    // Runs on across the rows, never restarting, because the directory is one flat list:
    // 9+9+4+7+35+1+4+1+1 = 71 entries.
    std::size_t i = 0;
    for (const TemplateRow& row : PublishedTemplate()) {
        ASSERT_EQ(row.keys.size(), row.entries);
        EXPECT_EQ(directory[i].offset, row.firstOffset) << "kind " << row.kind;
        for (std::uint32_t n = 0; n < row.entries; ++n, ++i) {
            const DirectoryEntry& e = directory[i];
            EXPECT_EQ(e.kind, row.kind) << "entry " << i;
            EXPECT_EQ(e.key, row.keys[n]) << "entry " << i;
            EXPECT_EQ(e.size, row.size) << "entry " << i;
            EXPECT_EQ(e.offset, row.firstOffset + n * row.size) << "entry " << i;
            // Kind 5 is the exception: its entries lie 5868 bytes apart, but the end offset covers
            // only the first 1764.
            EXPECT_EQ(e.endOffset, e.offset + (row.kind == 5 ? 1764 : row.size)) << "entry " << i;
        }
        EXPECT_EQ(TemplateKeys(row.kind), row.keys);
    }
    // The last entry closes the file: 333304 + 4457 = 337761.
    EXPECT_EQ(directory.back().offset + directory.back().size, 337761u);
}

TEST(PanelFormat, SectionCodesNameTheirKindsInOrder) {
    struct Row {
        int code;
        std::vector<std::uint32_t> kinds;
    };
    // Order within a section counts, so 0xDD must give 4 before 5. Codes without a section give an
    // empty list.
    const Row rows[] = {
        {1, {6}},       {2, {8}},       {3, {9}}, {0xAA, {1}}, {0xBB, {2}},
        {0xDD, {4, 5}}, {0xEE, {3, 7}}, {0, {}},  {4, {}},     {0xCC, {}},
    };
    for (const Row& row : rows) {
        const auto kinds = SectionKinds(row.code);
        EXPECT_EQ(std::vector<std::uint32_t>(kinds.begin(), kinds.end()), row.kinds)
            << "section " << row.code;
    }
    // Every kind of the template belongs to exactly one section.
    for (const TemplateRow& row : PublishedTemplate()) {
        const auto kinds = SectionKinds(row.sectionCode);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), row.kind), kinds.end());
    }
}

TEST(PanelFormat, HeaderAndDirectoryBytes) {
    const PanelHeader header = TemplateHeader(CurrentHeaderText("V1.10.0.5"));
    const auto directory = TemplateDirectory();
    const auto bytes = EncodeLayoutFront(header, directory);
    ASSERT_EQ(bytes.size(), 11776u);
    const auto le = [&](std::size_t offset, std::size_t width) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            v |= std::uint64_t{bytes[offset + i]} << (8 * i);
        }
        return v;
    };
    const std::string text = "ZENDA VIMO Version = V1.10.0.5";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + text.size()), text);
    for (std::size_t i = text.size(); i < 260; ++i) {
        ASSERT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(le(260, 4), 71u);
    EXPECT_EQ(le(264, 4), 160u);
    EXPECT_EQ(le(268, 4), 0u);
    // Records start right after the directory: 416 + 71 * 160 = 11776.
    EXPECT_EQ(le(272, 8), 11776u);
    EXPECT_EQ(le(280, 8), 337761u);
    // The entry of input 105 is the 34th: kind, key, size, reserved, offset, end offset.
    const std::size_t e = 416 + 33 * 160;
    EXPECT_EQ(le(e, 4), 5u);
    EXPECT_EQ(le(e + 4, 4), 105u);
    EXPECT_EQ(le(e + 8, 4), 5868u);
    EXPECT_EQ(le(e + 12, 4), 0u);
    EXPECT_EQ(le(e + 16, 8), 53808u + 4 * 5868);
    EXPECT_EQ(le(e + 24, 8), 53808u + 4 * 5868 + 1764);
}

}  // namespace
}  // namespace vimo::config
