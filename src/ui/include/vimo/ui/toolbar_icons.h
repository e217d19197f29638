#pragma once

#include <QIcon>

namespace vimo::ui {

// The toolbar's pictures, drawn here (no image files): one per button, by the button's window
// id; 201 has two (Run and Halt) and 556 two (to tiled, to tabbed).
enum class ToolbarIcon {
    kRun,
    kHalt,
    kSave,
    kLoad,
    kTiled,
    kTabbed,
    kRefresh,
    kRemoteTransmit,
    kRemoteReceive,
    kRealtimeWrite,
    kRealtimeRead,
    kAutomation,
    kExit,
    kHelp,
};

QIcon DrawToolbarIcon(ToolbarIcon icon);

}  // namespace vimo::ui
