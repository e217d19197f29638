#pragma once

namespace vimo::core {

// String-table ids of the plug-in object's texts (resources/strings/core.inc).
constexpr int kTextRemoteWithRunTimeSliders = 1100;
constexpr int kTextRealtimeRequestPending = 1118;
constexpr int kTextDeviceNotSupported = 2106;
constexpr int kTextNothingConfigured = 2191;
constexpr int kTextAskSaveBeforeExit = 63000;
constexpr int kTextNotSaved = 63001;
constexpr int kTextNotLoaded = 63002;
constexpr int kTextFileFilterName = 63003;
// kTextNotLoaded with the file and what is wrong with it on a second line.
constexpr int kTextNotLoadedBecause = 63004;

// Texts of the tool menu.
constexpr int kTextMenuVimo = 63100;
constexpr int kTextMenuVimoGroup = 63101;
constexpr int kTextMenuHelp = 63102;
constexpr int kTextMenuAutomation = 63103;
constexpr int kTextMenuRemote = 63104;
constexpr int kTextMenuForceTop = 63105;
constexpr int kTextMenuViewMode = 63106;
constexpr int kTextMenuScaleGraphs = 63107;
constexpr int kTextMenuTiled = 63108;
constexpr int kTextMenuTabbed = 63109;
constexpr int kTextMenuReset = 63110;
constexpr int kTextMenuControls = 63111;
constexpr int kTextMenuResetAll = 63112;
constexpr int kTextMenuResetEnabled = 63113;
constexpr int kTextMenuResetDisabled = 63114;
constexpr int kTextMenuInputs = 63115;
constexpr int kTextMenuViews = 63116;

}  // namespace vimo::core
