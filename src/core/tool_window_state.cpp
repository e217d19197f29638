/*
 * Holds what the tool window shows, apart from any real widgets: button states, the run button's
 * text, the configuration path, the view mode, the tab, and the splitter and scroll positions.
 * Setters store a value and then call onChange_ through Changed, so a listener can read the new
 * state back at once. SetViewMode takes the layout from a stored WorkspaceBlock, and FillWorkspace
 * writes the current layout into one.
 */
#include "vimo/core/tool_window_state.h"

#include "vimo/support/help.h"

namespace vimo::core {
namespace {

constexpr int kAllButtons[] = {kButtonRunHalt,        kButtonSaveProfile,   kButtonLoadProfile,
                               kButtonRefresh,        kButtonExit,          kButtonHelp,
                               kButtonRemoteTransmit, kButtonRealtimeWrite, kButtonRealtimeRead,
                               kButtonViewToggle,     kButtonRemoteReceive, kButtonAutomation};

}  // namespace

// Every known button gets an entry first; the realtime, remote and automation buttons then start
// disabled until something enables them.
ToolWindowState::ToolWindowState() {
    for (int id : kAllButtons) {
        buttons_[id] = {};
    }
    for (int id : {kButtonRealtimeWrite, kButtonRealtimeRead, kButtonRemoteReceive,
                   kButtonRemoteTransmit, kButtonAutomation}) {
        buttons_[id].enabled = false;
    }
}

// Called after the state is stored, because the listener may read it during the call. Without a
// listener the change is simply kept.
void ToolWindowState::Changed() {
    if (onChange_) {
        onChange_();
    }
}

// An id without an entry reads as disabled and not pressed, and the lookup adds no entry for it.
ButtonState ToolWindowState::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? ButtonState{false, false} : it->second;
}

void ToolWindowState::EnableButton(int id, bool enabled) {
    buttons_[id].enabled = enabled;
    Changed();
}

void ToolWindowState::PressButton(int id, bool pressed) {
    buttons_[id].pressed = pressed;
    Changed();
}

// Running enables the run button, plus the realtime buttons if realtimeAvailable is set. The
// halted group enables the run button with view toggle, refresh and exit, and the disabled state
// turns all of these off. Buttons not named here, such as remote and automation, keep their state.
void ToolWindowState::ApplyToolbarState(int state, bool realtimeAvailable) {
    bool run = false;
    bool halted = false;
    bool realtime = false;
    switch (state) {
        case kToolbarRunning:
            run = true;
            realtime = realtimeAvailable;
            break;
        case kToolbarHalted:
        case kToolbarState6:
        case kToolbarReset:
            run = true;
            halted = true;
            break;
        case kToolbarDisabled:
            break;
        default:
            // An unknown state changes nothing and notifies nobody, so the last valid toolbar
            // state stays in force.
            return;
    }
    toolbarState_ = state;
    buttons_[kButtonRunHalt].enabled = run;
    for (int id : {kButtonViewToggle, kButtonRefresh, kButtonExit}) {
        buttons_[id].enabled = halted;
    }
    for (int id : {kButtonRealtimeWrite, kButtonRealtimeRead}) {
        buttons_[id].enabled = realtime;
    }
    Changed();
}

// The text changes only while the button is enabled, so ApplyToolbarState has to enable it before
// a new text can be set.
void ToolWindowState::ShowRunButton(int textId) {
    if (!buttons_[kButtonRunHalt].enabled) {
        return;
    }
    runButtonText_ = textId;
    Changed();
}

void ToolWindowState::ShowConfigPath(const std::string& path) {
    // An empty path is stored as a single space, so the field's text is never empty after this
    // call.
    configField_ = path.empty() ? " " : path;
    Changed();
}

// Any mode other than kViewTiled counts as tabbed. Only the values belonging to the chosen mode
// are taken from the block: splitters for tiled, tab and scroll position for tabbed.
void ToolWindowState::SetViewMode(std::uint32_t mode, const WorkspaceBlock& workspace) {
    if (mode == kViewTiled) {
        viewMode_ = kViewTiled;
        splitter1_ = workspace.splitterPosition1;
        splitter2_ = workspace.splitterPosition2;
    } else {
        viewMode_ = kViewTabbed;
        // The stored tab is trusted only with the right marker, a valid tabbed window record and
        // an index from 0 to 2; a stored 3, for example, selects tab 0.
        const bool valid = workspace.marker == WorkspaceBlock::kValidMarker &&
                           WindowInfo::Decode(workspace.tabbedWindowInfo).Valid() &&
                           workspace.selectedTab <= 2;
        selectedTab_ = valid ? workspace.selectedTab : 0;
        scrollHorizontal_ = workspace.scrollHorizontal;
        scrollVertical_ = workspace.scrollVertical;
    }
    scaleGraphs_ = workspace.scaleGraphs != 0;
    Changed();
}

void ToolWindowState::SelectTab(std::uint32_t tab) {
    selectedTab_ = tab;
    Changed();
}

// The input and view topics apply only in tabbed mode, for tabs 1 and 2. Tab 0, any other index
// and the tiled view get the topic of the whole window.
int ToolWindowState::HelpTopic() const {
    if (viewMode_ != kViewTiled) {
        if (selectedTab_ == 1) {
            return support::kHelpInputPane;
        }
        if (selectedTab_ == 2) {
            return support::kHelpViewPane;
        }
    }
    return support::kHelpToolWindow;
}

std::int32_t ToolWindowState::SplitterPosition(int which) const {
    return which == 1 ? splitter1_ : splitter2_;
}

void ToolWindowState::SetSplitterPosition(int which, std::int32_t position) {
    (which == 1 ? splitter1_ : splitter2_) = position;
    Changed();
}

void ToolWindowState::SetScrollPosition(std::int32_t horizontal, std::int32_t vertical) {
    scrollHorizontal_ = horizontal;
    scrollVertical_ = vertical;
    Changed();
}

// Window records are overwritten selectively: tabbed mode stores the placement in any show state,
// tiled mode only in the normal one, so a maximised tiled window leaves the earlier tiled record
// in place. Without a placement both records stay and the show state is saved as normal.
void ToolWindowState::FillWorkspace(WorkspaceBlock& workspace,
                                    const std::optional<host::WindowPlacement>& placement) const {
    const std::uint32_t showState = placement ? placement->showState : host::kShowNormal;
    if (placement && viewMode_ == kViewTabbed) {
        workspace.tabbedWindowInfo = WindowInfo::FromPlacement(*placement).Encode();
    } else if (placement && showState == host::kShowNormal) {
        workspace.tiledWindowInfo = WindowInfo::FromPlacement(*placement).Encode();
    }
    workspace.viewMode = viewMode_;
    workspace.selectedTab = selectedTab_;
    workspace.scrollHorizontal = scrollHorizontal_;
    workspace.scrollVertical = scrollVertical_;
    if (viewMode_ == kViewTabbed) {
        // Set when saving in tabbed mode and not cleared here in tiled mode, so the mark survives
        // later tiled saves.
        workspace.tabbedSaved = 1;
    }
    workspace.splitterPosition1 = splitter1_;
    workspace.splitterPosition2 = splitter2_;
    workspace.showState = showState;
}

}  // namespace vimo::core
