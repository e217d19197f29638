/*
 * Starts the tool in a host window and drives it through its widgets: the view switch, the tab
 * remembered between runs, the buttons that depend on the run state, and the sheet of a Boolean
 * button. Each test builds a HostRig, opens a window from it and must start the tool before it
 * asks for the tool's window or panes. The two tests of the stored tab use a pair of rigs that
 * share one workspace, and the first must prepare to quit before the second opens. Tests that wait
 * for a reaction let the rig step or settle before they check.
 */
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host_rig.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

// The tooltip names the view that a click leads to, not the one shown: with tabs on screen it
// reads "Tiled Window View". The checked state, in contrast, tells the present view, checked for
// tiles.
TEST(ToolWindow, ViewButtonSwitchesBetweenTabsAndTiles) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ToolWindow* tool = window.ToolWindow();
    QAbstractButton* view = tool->ToolButton(core::kButtonViewToggle);
    EXPECT_FALSE(tool->Tiled());
    EXPECT_EQ(tool->Tabs()->currentIndex(), 0);
    EXPECT_EQ(tool->Tabs()->tabText(0), "Dynamic Data Control");
    EXPECT_EQ(view->toolTip(), "Tiled Window View");
    EXPECT_FALSE(view->isChecked());

    view->click();
    EXPECT_TRUE(tool->Tiled());
    EXPECT_EQ(view->toolTip(), "Tabbed Window View");
    EXPECT_TRUE(view->isChecked());
    EXPECT_TRUE(tool->Pane(0)->isVisible()) << "the control pane moved into its tile";
    EXPECT_FALSE(tool->Tabs()->isVisible());
    view->click();
    EXPECT_FALSE(tool->Tiled());
    EXPECT_EQ(view->toolTip(), "Tiled Window View");
}

// A tab picked in the window comes back at the next start through the workspace file in the
// user's configuration directory (a temporary one in these tests).
TEST(ToolWindow, ASelectedTabComesBackAtTheNextStart) {
    const std::filesystem::path workspace = DefaultWorkspacePath();
    // A file left by an earlier run could supply the stored tab by itself, so the test insists on
    // starting without one.
    ASSERT_FALSE(std::filesystem::exists(workspace));
    {
        HostRig first(workspace);
        HostWindow& window = first.Open();
        ASSERT_TRUE(window.StartTool());
        // Tab 2 differs from the tab 0 that a fresh start shows, so finding it again proves that
        // it was restored.
        window.ToolWindow()->Tabs()->setCurrentIndex(2);
        EXPECT_EQ(window.Tool()->Window().SelectedTab(), 2u);
        ASSERT_TRUE(window.PrepareQuit());
    }
    ASSERT_TRUE(std::filesystem::exists(workspace));
    {
        HostRig second(workspace);
        HostWindow& window = second.Open();
        ASSERT_TRUE(window.StartTool());
        EXPECT_EQ(window.ToolWindow()->Tabs()->currentIndex(), 2);
        EXPECT_EQ(window.Tool()->Window().SelectedTab(), 2u);
        const core::WindowInfo info =
            core::WindowInfo::Decode(window.Tool()->Workspace().tabbedWindowInfo);
        EXPECT_TRUE(info.Valid());
        EXPECT_EQ(info.showState, host::kShowNormal);
        EXPECT_EQ(info.flags, 0u) << "docked";
        EXPECT_GT(info.normalRight, info.normalLeft) << "Qt reports the dock's width";
    }
    // Removed so that the next run meets the precondition at the top of this test.
    std::filesystem::remove(workspace);
}

// Without the window information of the tabbed view the stored tab is not trusted.
TEST(ToolWindow, StoredTabWithoutWindowInformationShowsTheFirstTab) {
    // This rig stays alive to the end because the second one opens its workspace. Only its window
    // is destroyed, after the quit is prepared.
    HostRig first;
    {
        HostWindow& window = first.Open();
        ASSERT_TRUE(window.StartTool());
        window.ToolWindow()->Tabs()->setCurrentIndex(2);
        EXPECT_EQ(window.Tool()->Window().SelectedTab(), 2u);
        ASSERT_TRUE(window.PrepareQuit());
        first.window.reset();
    }
    HostRig second(first.Workspace());
    HostWindow& window = second.Open();
    // The workspace as a program that never wrote the window information leaves it.
    auto& file = window.Session().Workspace();
    std::vector<std::uint8_t> block = file.StreamData(core::kWorkspaceStreamName);
    ASSERT_EQ(block.size(), core::WorkspaceBlock::kSize);
    // Clears the 60 bytes from 12 to 71 and leaves the rest of the block as it was, including the
    // selected tab, which is still read as 2 below.
    std::fill(block.begin() + 12, block.begin() + 72, std::uint8_t{0});
    std::shared_ptr<host::IWorkspaceStream> stream;
    ASSERT_EQ(file.CreateStream(core::kWorkspaceStreamName,
                                host::kStreamWrite | host::kStreamExclusive, stream),
              support::S_OK);
    std::uint32_t done = 0;
    stream->Write(block.data(), static_cast<std::uint32_t>(block.size()), done);
    // The stream was created for exclusive use, so it is given up before the tool starts and reads
    // the workspace.
    stream.reset();

    ASSERT_TRUE(window.StartTool());
    // Both checks are needed: the stored 2 shows that the block was read, so the first tab on
    // screen comes from the missing window information and not from a lost workspace.
    EXPECT_EQ(window.Tool()->Workspace().selectedTab, 2u) << "the workspace came back";
    EXPECT_EQ(window.ToolWindow()->Tabs()->currentIndex(), 0);
}

// The run button's tooltip names what the next click does, so it reads "Halt" while the target
// runs. Refresh and the view switch are usable only while the target is halted.
TEST(ToolWindow, ButtonsFollowTheRunState) {
    HostRig rig;
    backends::sim::SimulatorConfig target;
    target.debugTool = backends::sim::DebugToolKind::Probe;
    HostWindow& window = rig.Open(target);
    ASSERT_TRUE(window.StartTool());
    ui::ToolWindow* tool = window.ToolWindow();
    QAbstractButton* run = tool->ToolButton(core::kButtonRunHalt);
    EXPECT_EQ(run->toolTip(), "Run");
    EXPECT_TRUE(tool->ToolButton(core::kButtonRefresh)->isEnabled());
    EXPECT_TRUE(tool->ToolButton(core::kButtonViewToggle)->isEnabled());
    EXPECT_FALSE(tool->ToolButton(core::kButtonRemoteTransmit)->isEnabled()) << "no remote link";

    run->click();
    // The click alone is not enough for the checks: the rig has to step before the target and the
    // buttons are looked at.
    rig.Step(100);
    ASSERT_TRUE(window.Target().IsRunning());
    EXPECT_EQ(run->toolTip(), "Halt");
    EXPECT_FALSE(tool->ToolButton(core::kButtonRefresh)->isEnabled());
    EXPECT_FALSE(tool->ToolButton(core::kButtonViewToggle)->isEnabled());

    run->click();
    rig.Step(100);
    EXPECT_FALSE(window.Target().IsRunning());
    EXPECT_EQ(run->toolTip(), "Run");
    EXPECT_TRUE(tool->ToolButton(core::kButtonRefresh)->isEnabled());
}

TEST(ControlPaneWidget, RightClickOnTheButtonsAreaOpensTheBooleanSheet) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    // Button 2 is enabled first through its check box. The number also shows in the result, as the
    // sheet must open at the tab "Boolean 2".
    pane->BooleanCheck(2)->click();
    QString opened;
    QObject::connect(pane, &ui::ControlPaneWidget::SheetOpened, pane,
                     [&opened](ui::PropertySheet* sheet) {
                         opened = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
                         // The sheet is dismissed from its own event loop, after this handler has
                         // returned. Without this nothing in the test would close it.
                         QTimer::singleShot(0, sheet, [sheet] { sheet->reject(); });
                     });
    // The event carries the same point twice, in the button's coordinates and in the screen's.
    // sendEvent delivers it before returning and does not take ownership, so it can live on the
    // stack.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4),
                            pane->Button(2)->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(pane->Button(2), &click);
    rig.Settle();
    EXPECT_EQ(opened, "Boolean 2");
}

}  // namespace
}  // namespace vimo::app
