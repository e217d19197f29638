/*
 * Checks how the debugger-hosted tool CQUORIXUI behaves from start-up to unload: its single
 * instance, its menu, its workspace storage, its window activation and its question about unsaved
 * changes. The tests call Start, act as the host through interface calls, menu commands, buttons
 * and run-state events, and then read what the fakes recorded. Those fakes keep counters and logs
 * for the whole test, so a test that wants one step's effect clears them first. The live-instance
 * slot belongs to the process, so a tool has to be terminated before another can take its place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tool_fixture.h"
#include "vimo/core/component_entry.h"
#include "vimo/core/core_texts.h"
#include "vimo/core/tool_menu.h"
#include "vimo/core/tool_timers.h"
#include "vimo/support/strings.h"

namespace vimo::core {
namespace {

using LifecycleTest = ToolFixture;

TEST_F(LifecycleTest, OneInstancePerProcessAndTheUnsupportedDevicePath) {
    Start();
    // Create itself still succeeds while another tool is live; the refusal comes at SetHostSite.
    // Code that builds a tool must therefore check that result and not just the pointer.
    second = CQUORIXUI::Create(Services());
    EXPECT_EQ(second->SetHostSite(host.site), support::CO_E_ALREADYINITIALIZED);

    // The host initialises the live instance again: with a device nothing happens ...
    EXPECT_EQ(tool->Initialize(nullptr), support::S_FALSE);
    // S_FALSE alone does not tell "nothing to do" from a refusal, so the empty report list is
    // checked too.
    EXPECT_TRUE(host.errors->reports.empty());
    // ... without one the tool reports that it must be unloaded.
    host.debugger->device = nullptr;
    EXPECT_EQ(tool->Initialize(nullptr), kErrorDeviceNotSupported);
    // ASSERT stops the test here, because the next lines index the first report.
    ASSERT_EQ(host.errors->reports.size(), 1u);
    EXPECT_EQ(host.errors->reports[0].code, support::MakeHResult(0x85DD0065u));
    EXPECT_EQ(host.errors->reports[0].description,
              "The currently configured device is not supported by the VIMO tool.\n The tool will "
              "be unloaded.");
    EXPECT_EQ(host.errors->reports[0].source, "IToolPlugin");

    // Terminating the refused instance does not free the slot of the live one.
    second->Terminate();
    // The slot flag is static to the class, so it must survive both Terminate and the destruction
    // of an object that never held it.
    second.reset();
    EXPECT_TRUE(CQUORIXUI::ToolInitialised());
}

TEST_F(LifecycleTest, AHostThatCannotSayWhichDeviceIsSelectedGetsNoVerdict) {
    Start();
    // A failed query is treated differently from a null device: the result is S_FALSE with no
    // report, as if a device were present, and the tool stays loaded.
    host.debugger->deviceQueryFails = true;
    EXPECT_EQ(tool->Initialize(nullptr), support::S_FALSE);
    EXPECT_TRUE(host.errors->reports.empty());
    EXPECT_TRUE(CQUORIXUI::ToolInitialised());
}

TEST_F(LifecycleTest, EntryPointsOfTheToolWindow) {
    Start();
    std::string name;
    EXPECT_EQ(tool->GetToolName(name), support::S_OK);
    EXPECT_EQ(name, "VIMO - Vimolux");
    std::uint32_t kind = 0;
    tool->GetWindowKind(kind);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(tool->SetDevice(nullptr), support::S_FALSE);
    EXPECT_EQ(tool->SetDevice(host.device), support::S_OK);
    host::WindowPlacement placement;
    // Zeroed first, so that the 44 checked below can only have been written by GetPlacement.
    placement.length = 0;
    EXPECT_EQ(tool->GetPlacement(placement), support::S_OK);
    EXPECT_EQ(placement.length, 44u);

    // The host may close the window twice. Both calls return S_OK, but the watch graphs are
    // released and the window unregistered just once.
    EXPECT_EQ(tool->OnCloseWindow(), support::S_OK);
    EXPECT_EQ(tool->OnCloseWindow(), support::S_OK);
    EXPECT_EQ(PaneLog().Matching("view.ReleaseWatchGraphs").size(), 1u);
    EXPECT_EQ(host.windows->unregistrations, 1);

    const auto entry = QuorixComponentEntry([this] { return Services(); });
    EXPECT_STREQ(entry.progId, "QUORIX.CoQUORIXUI.1");
    EXPECT_STREQ(entry.versionIndependentProgId, "QUORIX.CoQUORIXUI");
    // An object is created even though the fixture's tool has not been terminated, in line with
    // the first test: being second only matters once a host site is set.
    EXPECT_NE(entry.create(), nullptr);
}

TEST_F(LifecycleTest, StartUpWithoutWorkspaceShowsTheTabbedViewAndRegistersTheMenu) {
    Start();
    EXPECT_EQ(tool->Window().ViewMode(), kViewTabbed);
    EXPECT_EQ(tool->Window().SelectedTab(), 0u);
    // The field holds a single blank, not an empty string, when no workspace has been loaded.
    EXPECT_EQ(tool->Window().ConfigField(), " ");
    // S_OK means dirty and S_FALSE means clean. A tool started without a workspace counts as
    // dirty, so the host has something to save.
    EXPECT_EQ(tool->IsDirty(), support::S_OK);
    EXPECT_EQ(host.menu->registrations, 1);
    // Check marks: force top window on (byte 461 is 0), tabbed view, scaling unavailable.
    EXPECT_EQ(host.menu->states[kMenuForceTopWindow], host::kMenuItemChecked);
    EXPECT_EQ(host.menu->states[kMenuTabbedView], host::kMenuItemChecked);
    EXPECT_EQ(host.menu->states[kMenuTiledView], 0u);
    // Only the unavailable bit is compared, since other bits may be set in the same state word.
    EXPECT_EQ(host.menu->states[kMenuScaleGraphs] & host::kMenuItemUnavailable,
              host::kMenuItemUnavailable);
    // Both registries, the debugger's and the debug tool's, know the tool as the sink for
    // run-state events, registered for no memory items.
    const auto sink = std::static_pointer_cast<host::IEventSink>(tool);
    for (const auto* registry : {host.debugger->registry.get(), host.tool->registry.get()}) {
        ASSERT_EQ(registry->Registrations().size(), 1u);
        EXPECT_EQ(registry->Registrations()[0].sink, sink);
        EXPECT_EQ(registry->Registrations()[0].items, nullptr);
    }

    // Terminate has to undo the registrations itself. It cannot be left to the destructor, because
    // the local sink still keeps the object alive at this point.
    tool->Terminate();
    EXPECT_EQ(host.menu->unregistrations, 1);
    EXPECT_TRUE(host.debugger->registry->Registrations().empty());
    EXPECT_TRUE(host.tool->registry->Registrations().empty());
    tool.reset();
}

TEST_F(LifecycleTest, WorkspaceStorageAndWhatMakesTheWorkspaceDirty) {
    Start();
    host::ToolId id{};
    EXPECT_EQ(tool->GetClassId(id), support::S_OK);
    EXPECT_EQ(id, kQuorixClassId);
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    // Clears the dirty state left by start-up, so that the S_OK after InitNew is known to come
    // from InitNew.
    tool->SaveCompleted(nullptr);
    EXPECT_EQ(tool->IsDirty(), support::S_FALSE);
    EXPECT_EQ(tool->InitNew(storage), support::S_OK);
    EXPECT_EQ(tool->IsDirty(), support::S_OK);
    // A second InitNew is refused while a storage is held, even when it is the same one.
    EXPECT_EQ(tool->InitNew(storage), support::CO_E_ALREADYINITIALIZED);

    tool->SaveCompleted(nullptr);
    // Choosing a tab both stores the index in the workspace and marks it dirty.
    tool->SelectTab(2);
    EXPECT_EQ(tool->IsDirty(), support::S_OK);
    EXPECT_EQ(tool->Workspace().selectedTab, 2u);
    tool->SaveCompleted(nullptr);
    // A moved splitter sets the process-wide flag, which the save clears as well.
    tool->MoveSplitter(1, 120);
    EXPECT_EQ(tool->IsDirty(), support::S_OK);
    tool->SaveCompleted(nullptr);
    EXPECT_EQ(tool->IsDirty(), support::S_FALSE);

    // Letting go of the storage is what makes InitNew acceptable again; without this call the next
    // line would return CO_E_ALREADYINITIALIZED.
    EXPECT_EQ(tool->HandsOffStorage(), support::S_OK);
    EXPECT_EQ(tool->InitNew(storage), support::S_OK);
}

// One halt event and the window activations expected from it. The window comes up only if the menu
// item is checked and the window is not minimised.
struct ForceTopRow {
    bool forceTop;  // item 7 checked (byte 461 is 0)
    std::uint32_t showState;
    int activations;
};

TEST_F(LifecycleTest, AfterAHaltOnlyANormalOrMaximisedWindowIsBroughtToTheTop) {
    const ForceTopRow rows[] = {
        {true, host::kShowNormal, 1},
        {true, host::kShowMaximised, 1},
        {true, host::kShowMinimised, 0},
        {false, host::kShowNormal, 0},
    };
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.forceTop << "/" << row.showState);
        // The menu command toggles, so it is sent only when the current state differs from the
        // row. The first three rows find byte 0 and want true, so nothing is sent; the fourth
        // wants false and the command turns the byte to 1.
        if ((tool->Workspace().forceTopWindowOff == 0) != row.forceTop) {
            tool->OnMenuCommand(host.menu, kMenuForceTopWindow);
        }
        host.windows->placement.showState = row.showState;
        // The rows share one tool and one window fake, so the count starts again for each row.
        host.windows->activations = 0;
        // No run event is sent between the rows, yet the first two both expect an activation: a
        // repeated halt event counts like the first.
        SendRunState(host::kRunStateHalted);
        EXPECT_EQ(host.windows->activations, row.activations);
    }
}

TEST_F(LifecycleTest, TheWindowComesToTheTopAtTheRunAtActivityAndAtTheHalt) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    // The counts here run on without a reset: 1 after the button, 2 after the activity event, 3
    // after the halt. Start must not have activated the window, or the first check would fail.
    EXPECT_EQ(host.windows->activations, 1);
    SendRunState(host::kRunStateActivity);
    EXPECT_EQ(host.windows->activations, 2);
    SendRunState(host::kRunStateHalted);
    EXPECT_EQ(host.windows->activations, 3);
}

TEST_F(LifecycleTest, RemoteCommunicationLooksAtTheLinkASecondLaterOnlyWhenThereIsOne) {
    Start();
    tool->OnMenuCommand(host.menu, kMenuRemoteCommunication);
    // Without a link the command must not even arm the watchdog timer.
    EXPECT_FALSE(scheduler.IsRunning(kTimerRemoteWatchdog));
    // Frees the process-wide slot; otherwise the second tool would be refused when it gets its
    // host site.
    tool->Terminate();

    // The link has to be in place before Services is called for the new tool below.
    remoteLink = std::make_shared<FakeRemoteLink>();
    remoteLink->enabled = true;
    tool = CQUORIXUI::Create(Services());
    Start();
    // The link falls silent only after start-up, so it is the delayed look that notices it. The
    // timer is armed for 1000 ms, and advancing by exactly 1000 fires it and disables the Transmit
    // button.
    remoteLink->answers = false;
    tool->OnMenuCommand(host.menu, kMenuRemoteCommunication);
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 1000);
    scheduler.Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(tool->Window().Button(kButtonRemoteTransmit).enabled);
}

// One expected menu item. In the table, kind 2 marks the items that others name as their parent
// and kind 0 the commands.
struct MenuRow {
    std::uint32_t id;
    std::int32_t parent;
    std::int32_t kind;
    const char* text;
};

// The order is that of the add calls, not of the ids: a parent must be added before its children,
// while siblings may run downwards, as 10, 9, 8, 7 do. The trailing blank in "Dynamic Data Input "
// belongs to the expected text.
TEST_F(LifecycleTest, TheToolMenuInItsOrder) {
    // The value does not fit a positive 32-bit integer, so the cast turns it into -2147483632, the
    // signed form in which parent ids are compared.
    constexpr std::int32_t kHost = static_cast<std::int32_t>(0x80000010u);
    const MenuRow rows[] = {
        {1, kHost, 2, "VIMO"},
        {10, 1, 0, "Help"},
        {9, 1, 0, "Automated Event Control"},
        {8, 1, 0, "Remote Communication"},
        {7, 1, 0, "Force Top Window After Halt"},
        {3, 1, 2, "View Mode"},
        {6, 3, 0, "Scale Graphs (Tiled View)"},
        {4, 3, 0, "Tiled Window View"},
        {5, 3, 0, "Tabbed Window View"},
        {2, 1, 2, "Reset"},
        {21, 2, 2, "Dynamic Data Controls"},
        {22, 21, 0, "Reset All"},
        {23, 21, 0, "Reset Enabled Only"},
        {24, 21, 0, "Reset Disabled Only"},
        {25, 2, 2, "Dynamic Data Input "},
        {26, 25, 0, "Reset All"},
        {27, 25, 0, "Reset Enabled Only"},
        {28, 25, 0, "Reset Disabled Only"},
        {29, 2, 2, "Dynamic Data Views"},
        {30, 29, 0, "Reset All"},
        {31, 29, 0, "Reset Enabled Only"},
        {32, 29, 0, "Reset Disabled Only"},
    };
    Start();
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(host.menu->items.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& item = host.menu->items[i];
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(item.itemId, rows[i].id);
        EXPECT_EQ(item.parentId, rows[i].parent);
        EXPECT_EQ(item.kind, rows[i].kind);
        EXPECT_EQ(item.text, rows[i].text);
        EXPECT_EQ(item.flags, 2);
    }
    EXPECT_EQ(host.menu->items[0].groupText, "VIMO Config");
}

TEST_F(LifecycleTest, MenuErrorsAreRaisedAndReturned) {
    Start();
    EXPECT_EQ(tool->AddMenuItems(nullptr), support::E_INVALIDARG);
    EXPECT_EQ(tool->RemoveMenuItems(nullptr), support::E_INVALIDARG);
    auto failing = std::make_shared<fakes::FakeMenu>();
    // View Mode is the sixth item added, after 1, 10, 9, 8 and 7. Adding stops at the failure and
    // the five earlier items stay in the menu; nothing is rolled back.
    failing->failAdd = kMenuViewMode;
    EXPECT_EQ(tool->AddMenuItems(failing), support::E_FAIL);
    EXPECT_EQ(failing->items.size(), 5u);

    // Removal works on a menu that never received the items. It names all 22 ids, starting with
    // the last one added, 32, and ending with the top item 1, which the others hang from.
    auto menu = std::make_shared<fakes::FakeMenu>();
    EXPECT_EQ(tool->RemoveMenuItems(menu), support::S_OK);
    ASSERT_EQ(menu->removed.size(), 22u);
    EXPECT_EQ(menu->removed.front(), 32u);
    EXPECT_EQ(menu->removed.back(), 1u);
}

TEST_F(LifecycleTest, ResetCommandsReachTheirPanesAndAMissingPaneDoesNothing) {
    // Set before Start, so that the tool comes up without an input pane.
    panes->makeInput = false;
    Start();
    const std::pair<std::uint32_t, const char*> commands[] = {
        {22, "control.Reset(all)"}, {23, "control.Reset(enabled)"}, {24, "control.Reset(disabled)"},
        {30, "view.Reset(all)"},    {31, "view.Reset(enabled)"},    {32, "view.Reset(disabled)"},
    };
    for (const auto& [id, line] : commands) {
        PaneLog().Clear();
        EXPECT_EQ(tool->OnMenuCommand(host.menu, id), support::S_OK);
        // The whole log is compared, so the command must reach its own pane and no other.
        EXPECT_EQ(PaneLog().Lines(), std::vector<std::string>{line});
    }
    // These are the three reset commands of the absent input pane. They still return S_OK and must
    // not fall through to another pane.
    for (std::uint32_t id : {26u, 27u, 28u}) {
        PaneLog().Clear();
        EXPECT_EQ(tool->OnMenuCommand(host.menu, id), support::S_OK);
        EXPECT_TRUE(PaneLog().Lines().empty());
    }
}

TEST_F(LifecycleTest, CheckMarksFollowTheMenuBytes) {
    Start();
    tool->OnMenuCommand(host.menu, kMenuForceTopWindow);
    // The byte stores the opposite of the check mark: 1 means the item is unchecked.
    EXPECT_EQ(tool->Workspace().forceTopWindowOff, 1);
    EXPECT_EQ(host.menu->states[kMenuForceTopWindow], 0u);
    tool->OnMenuCommand(host.menu, kMenuForceTopWindow);
    EXPECT_EQ(tool->Workspace().forceTopWindowOff, 0);
    EXPECT_EQ(host.menu->states[kMenuForceTopWindow], host::kMenuItemChecked);

    // Tiled view comes first because scaling is unavailable in the tabbed view the tool starts in.
    tool->OnMenuCommand(host.menu, kMenuTiledView);
    EXPECT_EQ(tool->Window().ViewMode(), kViewTiled);
    tool->OnMenuCommand(host.menu, kMenuScaleGraphs);
    EXPECT_EQ(tool->Workspace().scaleGraphs, 1);
    // Compared without a mask, so this also proves that the unavailable bit has gone.
    EXPECT_EQ(host.menu->states[kMenuScaleGraphs], host::kMenuItemChecked);
    EXPECT_TRUE(PaneLog().Contains("view.ApplyScaleGraphs(on)"));
}

TEST_F(LifecycleTest, QueryTerminateWhileRunningRefusesWithoutAskingAndTheQuestionComesOnce) {
    Start();
    View().script.modified = true;
    View().graphCount = 1;
    SendRunState(host::kRunStateRunning);
    // Without a running target the two refusals below would not show what they are meant to show,
    // so the test stops here if the event was not taken in.
    ASSERT_TRUE(tool->TargetRunning());
    EXPECT_EQ(tool->QueryTerminate(), support::S_FALSE);
    EXPECT_EQ(tool->QueryClose(), support::S_FALSE);
    EXPECT_TRUE(messages.Messages().empty());

    SendRunState(host::kRunStateHalted);
    // One answer serves three ways out. No is remembered, so QueryClose and the Exit button after
    // QueryTerminate do not ask again.
    messages.QueueAnswer(support::IDNO);
    EXPECT_EQ(tool->QueryTerminate(), support::S_OK);
    EXPECT_EQ(tool->QueryClose(), support::S_OK);
    tool->OnCommand(kButtonExit);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, support::LoadText(kTextAskSaveBeforeExit));
    // The mask cuts the style down to its button set, leaving icon and other flags out of the
    // comparison.
    EXPECT_EQ(messages.Messages()[0].style & support::kButtonMask, support::MB_YESNOCANCEL);
}

TEST_F(LifecycleTest, ExitClosesTheWindowUnlessTheSaveQuestionIsCancelled) {
    Start();
    Control().script.modified = true;
    messages.QueueAnswer(support::IDCANCEL);
    tool->OnCommand(kButtonExit);
    // Cancel is seen here as the absence of an unregistration, since OnCommand's result is not
    // examined.
    EXPECT_EQ(host.windows->unregistrations, 0);
    // The changes are still unsaved: the next Exit asks again, and No closes the window.
    messages.QueueAnswer(support::IDNO);
    tool->OnCommand(kButtonExit);
    EXPECT_EQ(host.windows->unregistrations, 1);
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(PaneLog().Matching("view.ReleaseWatchGraphs").size(), 1u);
}

// The answers that keep the user in the program with unsaved changes.
struct StayRow {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    support::MessageAnswer answer;
    std::optional<std::string> savePath;  // the save dialog's answer after Yes; none: Cancel
};

// Adds the row parameter to the tool fixture, as TEST_P needs, and a counter for the save
// question.
class SaveQuestionAfterStaying : public ToolFixture, public testing::WithParamInterface<StayRow> {
  protected:
    std::size_t Asked() const {
        const std::string question = support::LoadText(kTextAskSaveBeforeExit);
        std::size_t n = 0;
        // Counts by text rather than taking the size of the list, so that some other message, for
        // example about a failed save, does not disturb the result.
        for (const auto& m : messages.Messages()) {
            n += m.text == question ? 1 : 0;
        }
        return n;
    }
};

TEST_P(SaveQuestionAfterStaying, IsAskedAgainAtTheNextQuitAndOnlyOnceForAQuitThatGoesOn) {
    Start();
    Control().script.modified = true;
    messages.QueueAnswer(GetParam().answer);
    // The save dialog opens only after Yes, so only then is an answer queued for it.
    if (GetParam().answer == support::IDYES) {
        dialogs.QueueAnswer(GetParam().savePath);
    }
    // Yes alone does not let the quit go on: if the dialog is cancelled or the file cannot be
    // written, the changes remain unsaved and the result is S_FALSE, as for Cancel.
    EXPECT_EQ(tool->QueryTerminate(), support::S_FALSE);
    EXPECT_EQ(Asked(), 1u);

    messages.QueueAnswer(support::IDNO);
    EXPECT_EQ(tool->QueryTerminate(), support::S_OK);
    EXPECT_EQ(Asked(), 2u);
    // The quit goes on: Terminate does not ask a second time.
    EXPECT_EQ(tool->Terminate(), support::S_OK);
    EXPECT_EQ(Asked(), 2u);
}

// The third row names a folder that does not exist, which makes the save itself fail after the
// dialog has returned a path.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveQuestionAfterStaying,
    testing::Values(StayRow{"Cancel", support::IDCANCEL, std::nullopt},
                    StayRow{"YesThenSaveDialogCancelled", support::IDYES, std::nullopt},
                    StayRow{"YesThenSaveFailed", support::IDYES,
                            std::string("/nonexistent-vimo-folder/panel.vimo")}),
    [](const testing::TestParamInfo<StayRow>& info) { return info.param.name; });

TEST_F(LifecycleTest, CancelOfTheSaveQuestionRefusesTheUnloadAndTheClose) {
    Start();
    Control().script.modified = true;
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(tool->QueryTerminate(), support::S_FALSE);
    // Unlike No, Cancel is not remembered. The close asks afresh and uses up a second queued
    // answer, which makes two messages in total.
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(tool->QueryClose(), support::S_FALSE);
    EXPECT_EQ(messages.Messages().size(), 2u) << "asked again at the close";
    messages.QueueAnswer(support::IDNO);
    EXPECT_EQ(tool->QueryClose(), support::S_OK);
}

}  // namespace
}  // namespace vimo::core
