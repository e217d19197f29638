/*
 * Translates a chart's context menu choices and key presses into ChartCommand values, so both
 * inputs lead to the same set of commands. MenuCommand and KeyCommand return None for input
 * without a meaning, and IsPaneCommand then tells which commands concern the pane and not a single
 * chart.
 */
#include "vimo/graphs/chart_commands.h"

#include <cctype>

#include "vimo/graphs/graph_texts.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

constexpr int kEscape = 27;

}  // namespace

std::array<std::string, kChartMenuItems> ChartMenuTexts() {
    std::array<std::string, kChartMenuItems> texts;
    for (int i = 0; i < kChartMenuItems; ++i) {
        // The text ids must be consecutive and in menu order, since MenuCommand identifies an item
        // by its position.
        texts[static_cast<std::size_t>(i)] = support::LoadText(kTextFirstChartMenuItem + i);
    }
    return texts;
}

// Positions 2 and 5 have no command and give None, like any number out of range. Items 3 and 4
// open submenus counted from 1, so item 3 with subitem 2 exports images while subitem 0 gives
// None.
ChartCommand MenuCommand(int item, int subItem) {
    switch (item) {
        case 0:
            return ChartCommand::ConfigureDataSource;
        case 1:
            return ChartCommand::MergePlotData;
        case 3:
            return subItem == 1   ? ChartCommand::Customization
                   : subItem == 2 ? ChartCommand::ExportImages
                                  : ChartCommand::None;
        case 4:
            return subItem == 1   ? ChartCommand::ExportToFile
                   : subItem == 2 ? ChartCommand::ImportFromFile
                                  : ChartCommand::None;
        case 6:
            return ChartCommand::Maximize;
        case 7:
            return ChartCommand::Print;
        case 8:
            return ChartCommand::ToggleFullPageView;
        case 9:
            return ChartCommand::ToggleHalfPageView;
        default:
            return ChartCommand::None;
    }
}

ChartCommand KeyCommand(int key) {
    if (key == kEscape) {
        return ChartCommand::TiledView;
    }
    // std::toupper is defined only for unsigned char values and EOF, so other key codes have to be
    // turned away before the call.
    if (key < 0 || key > 0x7F) {
        return ChartCommand::None;
    }
    // Letters work in either case: 'z' becomes 'Z' and gives the tiled view, the same as Escape. F
    // and H select a page view, where the menu entries toggle it.
    switch (std::toupper(key)) {
        case 'Z':
            return ChartCommand::TiledView;
        case 'E':
            return ChartCommand::ExportImages;
        case 'F':
            return ChartCommand::FullPageView;
        case 'H':
            return ChartCommand::HalfPageView;
        case 'M':
            return ChartCommand::Maximize;
        case 'P':
            return ChartCommand::Print;
        case 'Q':
            return ChartCommand::KeyboardQ;
        case 'Y':
            return ChartCommand::EqualAxisShares;
        default:
            return ChartCommand::None;
    }
}

// Covers the data source, merging and page layout commands. Everything else, None included,
// answers false, so a new command for the pane has to be listed here.
bool IsPaneCommand(ChartCommand command) {
    switch (command) {
        case ChartCommand::ConfigureDataSource:
        case ChartCommand::MergePlotData:
        case ChartCommand::FullPageView:
        case ChartCommand::HalfPageView:
        case ChartCommand::ToggleFullPageView:
        case ChartCommand::ToggleHalfPageView:
        case ChartCommand::TiledView:
            return true;
        default:
            return false;
    }
}

}  // namespace vimo::graphs
