// The charts' look in the plot data's customisation fields, and the customisation's validity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vimo/graphs/chart_look.h"

namespace vimo::graphs {
namespace {

// Pins down how LookOf and StoreLook turn a chart's look into fields of the plot data header and
// back, and which customisations ValidCustomisation lets through. The tests work on plain structs,
// with no pane or chart involved. Reading is tolerant, since a bad field shows as the default,
// while ValidCustomisation turns down the whole customisation for one bad value.
TEST(ChartLook, TheDefaultFieldsGiveTheDefaultLook) {
    EXPECT_EQ(LookOf(PlotDataHeader{}), ChartLook{});
}

TEST(ChartLook, StoredAndReadBackUnchanged) {
    const ChartLook look{.line = LineStyle::Impulses,
                         .marker = PointMarker::Diamond,
                         .grid = GridLines::Vertical,
                         .lineWidth = 3,
                         .background = 0x202020,
                         .titlePoints = 20,
                         .enlarged = true};
    PlotDataHeader header;
    StoreLook(look, header);
    EXPECT_EQ(LookOf(header), look);
    EXPECT_EQ(header.custom2435, 1u);
    // The same header is used again, so the default look has to overwrite what the first look
    // left. A StoreLook that skipped default members would fail here.
    StoreLook(ChartLook{}, header);
    EXPECT_EQ(header.custom40[0], -1);  // the chart's own background again
    EXPECT_EQ(LookOf(header), ChartLook{});
}

TEST(ChartLook, ValuesOutOfRangeShowTheDefaultAndStayStored) {
    PlotDataHeader header;
    header.custom2703 = 9;
    header.custom3215 = 6;
    header.custom2943 = 4;
    header.custom3110 = 6;
    header.custom40[0] = 0x01000000;  // not a colour
    header.custom2672 = 200;
    header.custom2435 = 7;
    // One comparison covers the seven bad fields above: each has to fall back on its own for the
    // looks to be equal.
    EXPECT_EQ(LookOf(header), ChartLook{});
    EXPECT_EQ(header.custom2703, 9u);
    EXPECT_EQ(header.custom2672, 200u);
    // The other customisation fields mean nothing to the look.
    PlotDataHeader other;
    other.custom3043 = 5;
    other.custom40[3] = 17;
    EXPECT_EQ(LookOf(other), ChartLook{});
}

TEST(ChartCustomisation, OnlyAUsableRangeAndModeAreValid) {
    // Ordered comparisons with NaN are false, so a plain test for minimum >= maximum would let it
    // pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double minimum, maximum;
        std::int32_t mode;
        std::uint32_t colour;
        bool valid;
    };
    // The reversed row is in automatic mode, so the order of the limits counts there too.
    // 0x01000000 is one more than 0xFFFFFF, the largest 24-bit colour.
    const std::vector<Case> cases{
        {"fixed", -5, 5, y_scale::kFixed, 0x0000FF, true},
        {"all negative", -5, -1, y_scale::kFixed, 0, true},
        {"empty", 1, 1, y_scale::kFixed, 0, false},
        {"reversed", 5, -5, y_scale::kAutomatic, 0, false},
        {"not a number", nan, 5, y_scale::kFixed, 0, false},
        {"infinite", -inf, 5, y_scale::kFixed, 0, false},
        {"logarithmic", 0.1, 100, y_scale::kLogarithmic, 0, true},
        {"logarithmic from 0", 0, 100, y_scale::kLogarithmic, 0, false},
        {"mode 4", -1, 1, 4, 0, false},
        {"mode -1", -1, 1, -1, 0, false},
        {"not a colour", -1, 1, y_scale::kSymmetric, 0x01000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartCustomisation customisation;
        customisation.yMinimum = c.minimum;
        customisation.yMaximum = c.maximum;
        customisation.yScaleMode = c.mode;
        customisation.colour = c.colour;
        EXPECT_EQ(ValidCustomisation(customisation), c.valid);
    }
}

}  // namespace
}  // namespace vimo::graphs
