/*
 * Checks the page on which a graph picks the siblings to be drawn with it. The fixture puts three
 * configured graphs into a pane, and its tests build a page for graph 1 from that pane's merge
 * sheet, set check boxes and read back the mask and the separate axes flag. To keep a choice, the
 * page's number, mask and flag are handed to ApplyMergeSheet, and a second page made from the pane
 * then shows it.
 */
#include "vimo/graphs/merge_page_model.h"

#include <gtest/gtest.h>

#include "view_pane_fixture.h"

namespace vimo::graphs {
namespace {

// Graph 2 streams (Data Capture), graph 3 is a configured array, graph 4 is not enabled.
class MergePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<GraphSettings> copies = rig.pane->GraphSheetCopies();
        // Index 0 holds graph 1, so graph n is copies[n - 1]. These are copies, so the pane knows
        // nothing of them until ApplyGraphSheet.
        copies[0] = rig.Standard(1, "samples", 16);
        copies[1] = rig.Streaming(2, "setpoint", StreamingKind::DataCapture);
        copies[2] = rig.Standard(3, "wave_table", 16);
        rig.pane->ApplyGraphSheet(copies);
    }

    testing::ViewPaneRig rig;
};

TEST_F(MergePageTest, OnlyValidSiblingsCanBeChecked) {
    MergePageModel page(1, rig.pane->MergeSheetOf(1));
    const auto& boxes = page.Boxes();
    EXPECT_EQ(boxes[0].caption, "Graph 2");
    EXPECT_EQ(boxes[1].caption, "Graph 3");
    EXPECT_EQ(boxes[2].caption, "Graph 4");
    EXPECT_FALSE(boxes[0].enabled);  // streaming
    EXPECT_TRUE(boxes[1].enabled);
    EXPECT_FALSE(boxes[2].enabled);  // not enabled
    // Checking a disabled box is ignored: it stays clear and adds no bit to the mask.
    page.SetSiblingChecked(0, true);
    EXPECT_FALSE(page.Boxes()[0].checked);
    EXPECT_EQ(page.MergeMask(), 0u);
}

TEST_F(MergePageTest, SeparateAxesNeedsACheckedSibling) {
    MergePageModel page(1, rig.pane->MergeSheetOf(1));
    EXPECT_FALSE(page.SeparateAxesEnabled());
    page.SetSeparateAxes(true);
    EXPECT_FALSE(page.SeparateAxesChecked());
    page.SetSiblingChecked(1, true);
    EXPECT_TRUE(page.SeparateAxesEnabled());
    page.SetSeparateAxes(true);
    // Box 1 is graph 3, whose bit is 1 << (3 - 1) = 0x4: the mask counts graphs, not boxes.
    EXPECT_EQ(page.MergeMask(), 0x4u);
    EXPECT_TRUE(page.SeparateAxes());
    // Clearing the last checked sibling must drop the separate axes choice too, or the flag would
    // outlive the merge it belongs to.
    page.SetSiblingChecked(1, false);
    EXPECT_FALSE(page.SeparateAxesEnabled());
    EXPECT_FALSE(page.SeparateAxesChecked());
    EXPECT_FALSE(page.SeparateAxes());
}

TEST_F(MergePageTest, OkStateReachesThePaneAndOpensAgain) {
    MergePageModel page(1, rig.pane->MergeSheetOf(1));
    page.SetSiblingChecked(1, true);
    page.SetSeparateAxes(true);
    rig.pane->ApplyMergeSheet(page.Number(), page.MergeMask(), page.SeparateAxes());
    const MergePageModel again(1, rig.pane->MergeSheetOf(1));
    EXPECT_TRUE(again.Boxes()[1].checked);
    EXPECT_TRUE(again.SeparateAxesEnabled());
    EXPECT_TRUE(again.SeparateAxesChecked());
}

TEST(MergePageTexts, AreTheSheetsOwn) {
    EXPECT_EQ(MergePageModel::SheetTitle(), "Dynamic Data View Merge");
    EXPECT_EQ(MergePageModel::PageTitle(), "Merge Sibling Plots");
    EXPECT_EQ(MergePageModel::RestrictionsText(),
              "Restrictions: \n\n1. Graphs configured for streaming data updates cannot be "
              "specified as a merge source.\n\n2. Only graphs which are configured and enabled "
              "may be specified as a merge source.");
}

}  // namespace
}  // namespace vimo::graphs
