/*
 * Checks the cache that holds target memory while the target is stopped. The tests build a
 * StopCache from segments, given as start and length, and a block size of 64, then read through
 * FakeTarget's fetch callback. The log of fetches shows what was asked of the target, and the
 * address-derived bytes show whether the right data came back.
 */
#include "vimo/backends/gdb/stop_cache.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vimo::backends::gdb {
namespace {

// Target memory whose byte at address a is a & 0xFF; counts the fetches the cache makes.
struct FakeTarget {
    std::vector<std::pair<std::uint32_t, std::size_t>> fetches;
    bool fail = false;

    // The callback keeps a pointer to this FakeTarget, so the target must outlive it. It fills the
    // buffer even when it reports failure, so a cache that ignored the result would go on to serve
    // plausible bytes.
    StopCache::Fetch Fetch() {
        return [this](std::uint32_t address, std::span<std::uint8_t> buffer) {
            fetches.emplace_back(address, buffer.size());
            for (std::size_t i = 0; i < buffer.size(); ++i) {
                buffer[i] = static_cast<std::uint8_t>(address + i);
            }
            return !fail;
        };
    }
};

std::vector<std::uint8_t> Expected(std::uint32_t address, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(address + i);
    }
    return bytes;
}

TEST(StopCache, ReadsOfOneBlockCostOneFetchAndStayInsideTheSegment) {
    StopCache cache({{0x20000010, 0x100}}, 64);
    FakeTarget target;
    for (std::uint32_t address : {0x20000010u, 0x20000014u, 0x20000030u}) {
        std::vector<std::uint8_t> bytes(4);
        ASSERT_TRUE(cache.Read(address, bytes, target.Fetch()));
        EXPECT_EQ(bytes, Expected(address, 4));
    }
    // The first block is clipped at the segment's start: nothing before it is ever read.
    ASSERT_EQ(target.fetches.size(), 1u);
    // The aligned block is 0x20000000 to 0x2000003F; starting at 0x20000010 leaves 0x40 - 0x10 =
    // 0x30 bytes, which cover the three reads.
    EXPECT_EQ(target.fetches[0], std::make_pair(0x20000010u, std::size_t{0x30}));
}

TEST(StopCache, ARangeAcrossBlocksFetchesEachOnceAndEndsAtTheSegmentEnd) {
    StopCache cache({{0x1000, 0x90}}, 64);
    FakeTarget target;
    std::vector<std::uint8_t> bytes(0x90);
    ASSERT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    EXPECT_EQ(bytes, Expected(0x1000, 0x90));
    // 0x90 bytes are 64 + 64 + 16, so the third block starts at 0x1080 and is cut to 0x10 bytes.
    ASSERT_EQ(target.fetches.size(), 3u);
    EXPECT_EQ(target.fetches[2], std::make_pair(0x1080u, std::size_t{0x10}));
}

TEST(StopCache, PeripheralsAndRangesLeavingTheSegmentAreNotCached) {
    StopCache cache({{0x20000000, 0x100}}, 64);
    FakeTarget target;
    std::vector<std::uint8_t> bytes(4);
    EXPECT_FALSE(cache.Cacheable(0x40004000, 4));
    EXPECT_FALSE(cache.Read(0x40004000, bytes, target.Fetch()));
    // The range would end at 0x20000102, two bytes past the segment's end at 0x20000100. The next
    // check shows that an empty range is refused even at a valid address.
    EXPECT_FALSE(cache.Cacheable(0x200000FE, 4));
    EXPECT_FALSE(cache.Cacheable(0x20000000, 0));
    EXPECT_TRUE(target.fetches.empty());
}

TEST(StopCache, WritesUpdateTheCopyAndDropForgetsIt) {
    StopCache cache({{0x1000, 0x100}}, 64);
    FakeTarget target;
    std::vector<std::uint8_t> bytes(4);
    ASSERT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    const std::vector<std::uint8_t> written{0xAA, 0xBB};
    // Changes offsets 1 and 2 of the cached block. FakeTarget would still supply 0x01 and 0x02
    // there, so seeing 0xAA and 0xBB proves that the read came from the copy, and their absence
    // after Drop proves a new fetch.
    cache.Written(0x1001, written);
    ASSERT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xAA, 0xBB, 0x03}));
    EXPECT_EQ(target.fetches.size(), 1u);

    cache.Drop();
    ASSERT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    EXPECT_EQ(bytes, Expected(0x1000, 4));
    EXPECT_EQ(target.fetches.size(), 2u);
}

TEST(StopCache, AFailedFetchCachesNothing) {
    StopCache cache({{0x1000, 0x100}}, 64);
    FakeTarget target;
    target.fail = true;
    std::vector<std::uint8_t> bytes(4);
    EXPECT_FALSE(cache.Read(0x1000, bytes, target.Fetch()));
    target.fail = false;
    EXPECT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    // The failed attempt is logged too; a count of 1 would mean that the second read was served
    // from the failed block.
    EXPECT_EQ(target.fetches.size(), 2u);
}

TEST(StopCache, TwoSegmentsSharingAnAlignedBlockKeepTheirOwnBlocks) {
    StopCache cache({{0x1000, 0x20}, {0x1020, 0x20}}, 64);
    FakeTarget target;
    std::vector<std::uint8_t> bytes(4);
    ASSERT_TRUE(cache.Read(0x1000, bytes, target.Fetch()));
    // Both addresses lie in the aligned block at 0x1000. A cache that looked blocks up by that
    // address alone would find the first segment's block, which ends at 0x1020 and lacks 0x1030.
    ASSERT_TRUE(cache.Read(0x1030, bytes, target.Fetch()));
    EXPECT_EQ(bytes, Expected(0x1030, 4));
    ASSERT_EQ(target.fetches.size(), 2u);
    EXPECT_EQ(target.fetches[1], std::make_pair(0x1020u, std::size_t{0x20}));
}

}  // namespace
}  // namespace vimo::backends::gdb
