#include <gtest/gtest.h>

#include "tool_fixture.h"
#include "vimo/core/tool_menu.h"

namespace vimo::core {
namespace {

class ToolWindowHelpTest : public ToolFixture {};

// Help for the tool window follows what it shows; the Help button and the menu's "Help" ask
// the same.
TEST_F(ToolWindowHelpTest, TheTopicIsTheSelectedTabsOrTheToolWindowsWhenTiled) {
    struct Case {
        std::uint32_t view;
        std::uint32_t tab;
        int topic;
    };
    const Case cases[] = {
        {kViewTabbed, 0, 1000}, {kViewTabbed, 1, 1001}, {kViewTabbed, 2, 1002},
        {kViewTiled, 0, 1000},  {kViewTiled, 1, 1000},  {kViewTiled, 2, 1000},
    };
    Start();
    for (const Case& c : cases) {
        tool->OnMenuCommand(host.menu, c.view == kViewTiled ? kMenuTiledView : kMenuTabbedView);
        tool->SelectTab(c.tab);
        help.topics.clear();
        tool->OnCommand(kButtonHelp);
        tool->OnMenuCommand(host.menu, kMenuHelp);
        EXPECT_EQ(help.topics, (std::vector<int>{c.topic, c.topic}))
            << "view " << c.view << ", tab " << c.tab;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
}  // namespace vimo::core
