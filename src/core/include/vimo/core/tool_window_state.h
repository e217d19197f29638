#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "vimo/core/workspace_block.h"

namespace vimo::core {

// Buttons of the tool window's toolbar, by their window ids.
constexpr int kButtonRunHalt = 201;
constexpr int kButtonSaveProfile = 202;
constexpr int kButtonLoadProfile = 203;
constexpr int kButtonRefresh = 204;
constexpr int kButtonExit = 205;
constexpr int kButtonHelp = 206;
constexpr int kButtonRemoteTransmit = 207;
constexpr int kButtonRealtimeWrite = 208;
constexpr int kButtonRealtimeRead = 209;
constexpr int kButtonViewToggle = 556;
constexpr int kButtonRemoteReceive = 579;
constexpr int kButtonAutomation = 604;

// Texts of the Run button (tooltip and image): string ids.
constexpr int kRunButtonRun = 1027;
constexpr int kRunButtonHalt = 1028;

// View modes.
constexpr std::uint32_t kViewTabbed = 1;
constexpr std::uint32_t kViewTiled = 2;

// Toolbar states, set by the run cycle.
constexpr int kToolbarRunning = 0;
constexpr int kToolbarHalted = 2;
constexpr int kToolbarDisabled = 3;  // host event 3: a program load began
constexpr int kToolbarReset = 4;     // host events 4 and 6
constexpr int kToolbarState6 = 6;    // named by the host's events but never defined: as halted

struct ButtonState {
    bool enabled = true;
    bool pressed = false;
};

// Everything the tool window shows that the plug-in object decides: the toolbar, the Run
// button's text, the "Configuration file:" field, the view mode, the selected tab, the layout
// values kept in the workspace block. The window follows it through the change callback.
// Thread affinity: the user-interface thread.
class ToolWindowState {
  public:
    // The state right after the window was created: 208, 209, 579 and 207 disabled, the
    // configuration field and its tooltip a single space, tabbed view.
    ToolWindowState();

    // Called after every change.
    void SetChangeCallback(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    ButtonState Button(int id) const;
    void EnableButton(int id, bool enabled);
    void PressButton(int id, bool pressed);

    // Enables the buttons of a toolbar state; state 6 counts as halted, an unknown state
    // changes nothing. realtimeAvailable decides 208 and 209 while running.
    void ApplyToolbarState(int state, bool realtimeAvailable);
    int ToolbarState() const { return toolbarState_; }

    // kRunButtonRun or kRunButtonHalt; the change is skipped while the button is disabled.
    void ShowRunButton(int textId);
    int RunButtonText() const { return runButtonText_; }

    // The path shown in the configuration field and as its tooltip; empty shows a single space.
    void ShowConfigPath(const std::string& path);
    const std::string& ConfigField() const { return configField_; }
    const std::string& ConfigTooltip() const { return configField_; }

    // Lays out the view: 1 tabbed, 2 tiled (any other value: tabbed). Restores the selected tab
    // from the block when its window information is valid, else tab 0; the tiled view takes
    // the splitter positions (-1 = default).
    void SetViewMode(std::uint32_t mode, const WorkspaceBlock& workspace);
    std::uint32_t ViewMode() const { return viewMode_; }
    // The user picked a tab.
    void SelectTab(std::uint32_t tab);
    std::uint32_t SelectedTab() const { return selectedTab_; }
    // The help topic of what the window shows: the tool window's (also for the first tab and the
    // tiled view), the input pane's on the second tab, the view pane's on the third.
    int HelpTopic() const;
    std::int32_t SplitterPosition(int which) const;
    void SetSplitterPosition(int which, std::int32_t position);
    void SetScrollPosition(std::int32_t horizontal, std::int32_t vertical);
    // "Scale Graphs (Tiled View)" as the window applies it (only in the tiled view).
    bool GraphsScaled() const { return viewMode_ == kViewTiled && scaleGraphs_; }
    void SetScaleGraphs(bool scale) { scaleGraphs_ = scale; }

    // Writes the current layout into the block (view mode, tab, scroll, splitters, show state)
    // and the parent's placement as the window information of the current view: tabbed always,
    // tiled only while shown normal. placement is the host's answer; nullopt when it gave none
    // (show state 1, the window information stays as stored). The menu bytes stay alone.
    void FillWorkspace(WorkspaceBlock& workspace,
                       const std::optional<host::WindowPlacement>& placement) const;

  private:
    void Changed();

    std::function<void()> onChange_;
    std::map<int, ButtonState> buttons_;
    int toolbarState_ = kToolbarHalted;
    int runButtonText_ = kRunButtonRun;
    std::string configField_ = " ";
    std::uint32_t viewMode_ = kViewTabbed;
    std::uint32_t selectedTab_ = 0;
    std::int32_t scrollHorizontal_ = 0;
    std::int32_t scrollVertical_ = 0;
    std::int32_t splitter1_ = -1;
    std::int32_t splitter2_ = -1;
    bool scaleGraphs_ = false;
};

}  // namespace vimo::core
