/*
 * Checks how PlotData sizes its buffers: when contents survive a new allocation, what a refused
 * size leaves behind and where the clipped count stops.
 */
#include <gtest/gtest.h>

#include "vimo/graphs/plot_data.h"

namespace vimo::graphs {
namespace {

TEST(PlotData, AllocationKeepsTheContentsWhenTheSizeInBytesIsUnchanged) {
    PlotData plot;
    ASSERT_TRUE(plot.Allocate(8, 2));
    plot.samples[3] = 0x5A;
    plot.dataValid = true;
    // 8 elements of 2 bytes and 4 of 4 bytes both take 16 bytes, so the samples and the valid flag
    // stay.
    ASSERT_TRUE(plot.Allocate(-4, 4));  // the absolute value of the count
    EXPECT_EQ(plot.elementCount, 4u);
    EXPECT_EQ(plot.samples[3], 0x5A);
    EXPECT_TRUE(plot.dataValid);

    // 20 bytes differ from 16, so the samples start again from zero and no longer count as valid.
    ASSERT_TRUE(plot.Allocate(10, 2));
    EXPECT_EQ(plot.samples.size(), 20u);
    EXPECT_EQ(plot.snapshot.size(), 20u);
    EXPECT_EQ(plot.samples[3], 0);
    EXPECT_FALSE(plot.dataValid);
}

TEST(PlotData, AnImpossibleSizeFailsWithNoBuffers) {
    PlotData plot;
    plot.header.importPath = "kept.vimoplot";
    EXPECT_FALSE(plot.Allocate(std::int64_t{1} << 40, 8));
    EXPECT_EQ(plot.elementCount, 0u);
    EXPECT_TRUE(plot.samples.empty());
    EXPECT_EQ(plot.header.importPath, "kept.vimoplot");
}

TEST(PlotData, TheClippedCountStopsAt8000) {
    PlotData plot;
    ASSERT_TRUE(plot.Allocate(9000, 1));
    EXPECT_EQ(plot.clippedCount, 8000u);
}

}  // namespace
}  // namespace vimo::graphs
