// The merge page on screen: the sibling boxes as the pane judged them, "Separate Axes" only with
// a sibling checked, and what OK hands on.
#include <QGroupBox>

#include <gtest/gtest.h>

#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/merge_page_model.h"
#include "vimo/ui/merge_property_page.h"

namespace vimo::ui {
namespace {

// Graph 1's page: graph 3 streams, so it cannot be merged.
graphs::MergePage GraphOnesPage() {
    graphs::MergePage page;
    page.siblings = {2, 3, 4};
    page.valid = {true, false, true};
    return page;
}

TEST(MergePropertyPage, ShowsItsBoxesCaptionsAndRestrictions) {
    graphs::MergePageModel model(1, GraphOnesPage());
    MergePropertyPage page(model);

    QStringList groups;
    for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
        groups << box->title();
    }
    EXPECT_EQ(groups, (QStringList{"Merge Plot Data", "Data Source"}));
    ASSERT_EQ(page.siblingBoxes.size(), 3u);
    EXPECT_EQ(page.siblingBoxes[0]->text(), "Graph 2");
    EXPECT_EQ(page.siblingBoxes[1]->text(), "Graph 3");
    EXPECT_EQ(page.siblingBoxes[2]->text(), "Graph 4");
    EXPECT_TRUE(page.siblingBoxes[0]->isEnabled());
    EXPECT_FALSE(page.siblingBoxes[1]->isEnabled());
    EXPECT_TRUE(page.siblingBoxes[2]->isEnabled());
    EXPECT_EQ(page.separateAxesBox->text(), "Separate Axes");
    EXPECT_FALSE(page.separateAxesBox->isEnabled());
    EXPECT_EQ(page.restrictions->text(),
              "Restrictions: \n\n1. Graphs configured for streaming data updates cannot be "
              "specified as a merge source.\n\n2. Only graphs which are configured and enabled "
              "may be specified as a merge source.");
}

// A checked sibling enables "Separate Axes"; unchecking the last one unchecks and disables it.
TEST(MergePropertyPage, SeparateAxesFollowsTheCheckedSiblings) {
    graphs::MergePageModel model(1, GraphOnesPage());
    MergePropertyPage page(model);

    page.siblingBoxes[2]->click();
    ASSERT_TRUE(page.separateAxesBox->isEnabled());
    page.separateAxesBox->click();
    EXPECT_TRUE(page.separateAxesBox->isChecked());
    EXPECT_EQ(model.MergeMask(), 0b1000);
    EXPECT_TRUE(model.SeparateAxes());

    page.siblingBoxes[2]->click();
    EXPECT_FALSE(page.separateAxesBox->isChecked());
    EXPECT_FALSE(page.separateAxesBox->isEnabled());
    EXPECT_EQ(model.MergeMask(), 0);
    EXPECT_FALSE(model.SeparateAxes());
}

}  // namespace
}  // namespace vimo::ui
