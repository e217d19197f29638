// The commands of a chart's context menu and keys.
#include <gtest/gtest.h>

#include <vector>

#include "vimo/graphs/chart_commands.h"

namespace vimo::graphs {
namespace {

// A lone "|" is a separator; inside a text it divides the title from its sub-menu items. The
// position in the array is the item number that MenuCommand takes, so separators count as items 2
// and 5.
TEST(ChartCommands, TheMenuHasItsTenItemsWithSubMenusAndSeparators) {
    EXPECT_EQ(ChartMenuTexts(), (std::array<std::string, kChartMenuItems>{
                                    "Configure Data Source", "Merge Plot Data", "|",
                                    "Extended Functions|Customization|Export Images",
                                    "Persistent Plot Data|Export To File|Import From File", "|",
                                    "Maximize", "Print", "Full Page View", "Half Page View"}));
}

// Sub item 0 means the item itself, and sub-menu entries count from 1: item 3 with sub item 2 is
// Export Images. Separators and numbers outside the menu, such as 3/3, 10 or -1, give None and not
// a neighbouring command.
TEST(ChartCommands, EachMenuItemHasItsCommand) {
    struct Case {
        int item, subItem;
        ChartCommand command;
    };
    const std::vector<Case> cases{
        {0, 0, ChartCommand::ConfigureDataSource},
        {1, 0, ChartCommand::MergePlotData},
        {2, 0, ChartCommand::None},
        {3, 1, ChartCommand::Customization},
        {3, 2, ChartCommand::ExportImages},
        {3, 3, ChartCommand::None},
        {4, 1, ChartCommand::ExportToFile},
        {4, 2, ChartCommand::ImportFromFile},
        {5, 0, ChartCommand::None},
        {6, 0, ChartCommand::Maximize},
        {7, 0, ChartCommand::Print},
        {8, 0, ChartCommand::ToggleFullPageView},
        {9, 0, ChartCommand::ToggleHalfPageView},
        {10, 0, ChartCommand::None},
        {-1, 0, ChartCommand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << "/" << c.subItem);
        EXPECT_EQ(MenuCommand(c.item, c.subItem), c.command);
    }
}

// Code 27 is Escape. The F and H keys choose their view directly, whereas the menu items toggle
// it. A code beyond one byte, such as 0x1E9, must give None and not be cut down to a letter.
TEST(ChartCommands, KeysInEitherCase) {
    struct Case {
        int key;
        ChartCommand command;
    };
    const std::vector<Case> cases{
        {27, ChartCommand::TiledView},     {'z', ChartCommand::TiledView},
        {'Z', ChartCommand::TiledView},    {'e', ChartCommand::ExportImages},
        {'F', ChartCommand::FullPageView}, {'h', ChartCommand::HalfPageView},
        {'M', ChartCommand::Maximize},     {'p', ChartCommand::Print},
        {'q', ChartCommand::KeyboardQ},    {'Y', ChartCommand::EqualAxisShares},
        {'a', ChartCommand::None},         {' ', ChartCommand::None},
        {0x1E9, ChartCommand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyCommand(c.key), c.command);
    }
}

// Splits the commands by who carries them out: true for the data sheets and the page views, false
// for those the pane does not run. Maximize counts among the latter although it also changes the
// view, and so does None.
TEST(ChartCommands, ThePaneRunsTheSheetsAndTheViews) {
    for (const ChartCommand command :
         {ChartCommand::ConfigureDataSource, ChartCommand::MergePlotData,
          ChartCommand::FullPageView, ChartCommand::HalfPageView, ChartCommand::ToggleFullPageView,
          ChartCommand::ToggleHalfPageView, ChartCommand::TiledView}) {
        EXPECT_TRUE(IsPaneCommand(command));
    }
    for (const ChartCommand command :
         {ChartCommand::None, ChartCommand::Customization, ChartCommand::ExportImages,
          ChartCommand::Maximize, ChartCommand::Print, ChartCommand::KeyboardQ,
          ChartCommand::EqualAxisShares, ChartCommand::ExportToFile}) {
        EXPECT_FALSE(IsPaneCommand(command));
    }
}

}  // namespace
}  // namespace vimo::graphs
