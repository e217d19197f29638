// The ".vimoplot" file: written and read back exactly, readable as documented, refused whole when
// damaged.
#include "vimo/graphs/plot_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vimo::graphs {
namespace {

// Builds a chart of awkward cases: a title with a comma, quotes, a line break, a backslash and an
// equals sign, doubles without a short exact decimal form, a tiny value and the largest double.
// Key 11 is in two subsets and the other keys in one, so the file needs rows with blank cells as
// well as a shared row.
PlotFile Sample() {
    PlotFile file;
    file.title = "Pressure, in \"kPa\"\nline two \\ = done";
    file.yMinimum = -0.1;
    file.yMaximum = 1.0 / 3.0;
    file.yScaleMode = 2;
    file.subsets.push_back({.label = "Graph 1",
                            .colour = 0x0000FF,
                            .keys = {10, 11, 12},
                            .values = {0.1, -1e-300, 1.7976931348623157e308}});
    file.subsets.push_back({.label = "Graph 2 Flow, l/s",
                            .colour = 0x00FF00,
                            .keys = {0, 11, 40},
                            .values = {-32768, 2.5, 4294967295.0}});
    // A subset without points must come back as an empty subset and not vanish, or the files would
    // differ in their number of subsets.
    file.subsets.push_back({.label = "", .colour = 0xFF0000, .keys = {}, .values = {}});
    return file;
}

TEST(PlotFile, WhatIsWrittenReadsBackExactlyInAnyLocale) {
    const PlotFile file = Sample();
    const std::string text = WritePlotFile(file);
    auto read = ParsePlotFile(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), file);

    // A locale whose decimal point is a comma changes neither the text nor the reading.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup makes it";
    EXPECT_EQ(WritePlotFile(file), text);
    read = ParsePlotFile(text);
    // The locale belongs to the whole process, so it is restored before the next ASSERT, which
    // would leave the test on failure. The old name was copied into a string because a later
    // setlocale may overwrite the text its pointer refers to.
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), file);
}

TEST(PlotFile, AHandWrittenFileReadsAsDocumented) {
    const std::string text =
        "# VIMO plot data, version 1\r\n"
        "# written by hand\r\n"
        "# title=Two\\nlines\r\n"
        "# y-minimum=-5\r\n"
        "# y-maximum=5\r\n"
        "# y-scale-mode=1\r\n"
        "# colour-scheme=dark\r\n"
        "# subset 2 label=second\r\n"
        "# subset 2 colour=0x00FFFF\r\n"
        "index,value 1,value 2\r\n"
        "0,1,\r\n"
        "1,,2e3\r\n"
        "2.5,-0.25,nan\r\n";
    const auto read = ParsePlotFile(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const PlotFile& file = read.value();
    EXPECT_EQ(file.title, "Two\nlines");
    EXPECT_EQ(file.yMinimum, -5);
    EXPECT_EQ(file.yMaximum, 5);
    EXPECT_EQ(file.yScaleMode, 1);
    ASSERT_EQ(file.subsets.size(), 2u);
    EXPECT_EQ(file.subsets[0].label, "");
    // A blank cell means that the subset has no point at that index, so row 1 is missing here and
    // the subset keeps only the keys 0 and 2.5.
    EXPECT_EQ(file.subsets[0].keys, (std::vector<double>{0, 2.5}));
    EXPECT_EQ(file.subsets[0].values, (std::vector<double>{1, -0.25}));
    EXPECT_EQ(file.subsets[1].label, "second");
    EXPECT_EQ(file.subsets[1].colour, 0x00FFFFu);
    EXPECT_EQ(file.subsets[1].keys, (std::vector<double>{1, 2.5}));
    // The size is asserted first because the values are then read by index; a comparison of whole
    // vectors would fail on the NaN, which is not equal to itself.
    ASSERT_EQ(file.subsets[1].values.size(), 2u);
    EXPECT_EQ(file.subsets[1].values[0], 2000);
    // A float variable may hold a NaN: it is a point and it is written back as one.
    EXPECT_TRUE(std::isnan(file.subsets[1].values[1]));
    // Texts are compared instead of files, again because of the NaN: writing, reading and writing
    // once more must change nothing.
    EXPECT_EQ(WritePlotFile(ParsePlotFile(WritePlotFile(file)).value()), WritePlotFile(file));
}

TEST(PlotFile, ADamagedFileIsRefusedNamingItsLine) {
    const std::string head = "# VIMO plot data, version 1\nindex,value 1\n";
    struct Case {
        const char* what;
        std::string text;
        PlotFileError error;
        // Only a part of the error text, which pins the line number without fixing the whole
        // wording.
        const char* message;
    };
    const std::vector<Case> cases{
        {"empty", "", PlotFileError::kDamaged, "line 1"},
        {"another file", "index,value 1\n0,1\n", PlotFileError::kDamaged, "line 1: not a VIMO"},
        {"newer", "# VIMO plot data, version 2\nindex\n", PlotFileError::kNewerVersion,
         "version 2"},
        {"no columns", "# VIMO plot data, version 1\n# title=x\n", PlotFileError::kDamaged,
         "no column line"},
        {"bad column", "# VIMO plot data, version 1\nindex,value 2\n", PlotFileError::kDamaged,
         "line 2"},
        {"short row", head + "0,1\n1\n", PlotFileError::kDamaged, "line 4: the row has 1"},
        {"not a number", head + "0,1,5\n", PlotFileError::kDamaged, "line 3"},
        {"comma decimal", head + "0,1.5\n1,2,5\n", PlotFileError::kDamaged, "line 4"},
        {"not a value", head + "0,x\n", PlotFileError::kDamaged, "line 3: value 1"},
        {"index back", head + "1,1\n1,2\n", PlotFileError::kDamaged, "line 4: the indexes"},
        {"index nan", head + "nan,1\n", PlotFileError::kDamaged, "line 3: the index"},
        {"bad escape", "# VIMO plot data, version 1\n# title=a\\tb\nindex\n",
         PlotFileError::kDamaged, "line 2"},
        {"bad colour", "# VIMO plot data, version 1\n# subset 1 colour=0x1000000\nindex,value 1\n",
         PlotFileError::kDamaged, "line 2"},
        {"bad range", "# VIMO plot data, version 1\n# y-maximum=inf\nindex\n",
         PlotFileError::kDamaged, "line 2"},
        {"setting without column",
         "# VIMO plot data, version 1\n# subset 2 label=x\nindex,value 1\n",
         PlotFileError::kDamaged, "line 3"},
        {"five subsets",
         "# VIMO plot data, version 1\nindex,value 1,value 2,value 3,value 4,value 5\n",
         PlotFileError::kTooLarge, "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = ParsePlotFile(c.text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.error);
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
    }
}

TEST(PlotFile, AChartHoldsFourSubsetsOf8000Points) {
    PlotFile file;
    // Five subsets of 9000 points exceed both limits on purpose. WritePlotFile cuts them to what a
    // chart holds, so ParsePlotFile accepts the text, although it refuses a file that is over the
    // limits.
    for (int s = 0; s < 5; ++s) {
        PlotFileSubset subset;
        for (int k = 0; k < 9000; ++k) {
            subset.keys.push_back(k);
            subset.values.push_back(k % 7);
        }
        file.subsets.push_back(subset);
    }
    const std::string text = WritePlotFile(file);
    const auto read = ParsePlotFile(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read.value().subsets.size(), kPlotFileMaximumSubsets);
    EXPECT_EQ(read.value().subsets[3].values.size(), kPlotFileMaximumPoints);

    // A file with one point more is refused, and so is a file far larger than any chart's.
    const auto longer = ParsePlotFile("# VIMO plot data, version 1\nindex,value 1\n" + [] {
        std::string rows;
        // The <= makes one row more than the limit, with the keys 0 to kPlotFileMaximumPoints.
        for (std::size_t k = 0; k <= kPlotFileMaximumPoints; ++k) {
            rows += std::to_string(k) + ",1\n";
        }
        return rows;
    }());
    ASSERT_FALSE(longer.ok());
    EXPECT_EQ(longer.error().code, PlotFileError::kTooLarge);
    // The size is judged before the content: this text has no valid first line either, yet the
    // error is kTooLarge and not kDamaged.
    const auto huge = ParsePlotFile(std::string(kPlotFileMaximumBytes + 1, '#'));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().code, PlotFileError::kTooLarge);

    // Keys that stop increasing end what is written of a subset.
    PlotFile unordered;
    // Key 1 repeats at the third point, so 7 and 8 are both left out, although the key 2 of the
    // last point is larger again.
    unordered.subsets.push_back(
        {.label = "", .colour = 0, .keys = {0, 1, 1, 2}, .values = {5, 6, 7, 8}});
    EXPECT_EQ(ParsePlotFile(WritePlotFile(unordered)).value().subsets[0].values,
              (std::vector<double>{5, 6}));
}

}  // namespace
}  // namespace vimo::graphs
