#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vimo::graphs {

// What a chart's context menu and keys ask for. The pane model runs the ones that change the
// pane (DataViewPane::RunChartCommand); the chart's window runs the others itself.
enum class ChartCommand : std::uint8_t {
    None,
    ConfigureDataSource,  // menu 0
    MergePlotData,        // menu 1
    Customization,        // menu 3/1
    ExportImages,         // menu 3/2, key E
    ExportToFile,         // menu 4/1
    ImportFromFile,       // menu 4/2
    Maximize,             // menu 6, key M
    Print,                // menu 7, key P
    FullPageView,         // key F
    HalfPageView,         // key H
    ToggleFullPageView,   // menu 8: back to the tiles when it is checked
    ToggleHalfPageView,   // menu 9
    TiledView,            // keys Esc and Z
    KeyboardQ,            // key Q
    EqualAxisShares,      // key Y
};

// The ten items of the chart's context menu, in order: "Title|Item|Item" is a sub-menu, "|" a
// separator.
constexpr int kChartMenuItems = 10;
std::array<std::string, kChartMenuItems> ChartMenuTexts();

// The command of menu item 0..9 and, for a sub-menu, sub-item 1.. (None for a separator or a
// number outside the menu).
ChartCommand MenuCommand(int item, int subItem);

// The command of a key pressed in a chart: its character (either case) or 27 for Esc.
ChartCommand KeyCommand(int key);

// Whether the pane model runs the command (the others are the chart window's).
bool IsPaneCommand(ChartCommand command);

}  // namespace vimo::graphs
