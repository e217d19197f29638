/*
 * Runs the whole host window on the simulated target and checks the life of the tool inside it:
 * starting, the ways of ending, refusal of a second instance, the save question, and what the
 * workspace keeps over a restart. User actions go through real buttons, menu entries and close
 * calls, and rig.Settle() then runs the queued work before results are read. Message boxes are
 * answered from rig.boxes.answers, which must be filled before the action that asks. A restart is
 * played by PrepareQuit, destroying the window, and opening a second rig on the first one's
 * workspace path. Whether a tool is initialised is state of the whole process, so it is checked
 * beside each window's own Tool().
 */
#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host_rig.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/strings.h"

namespace vimo::app {
namespace {

// Reads the file unchanged, without newline conversion, so two saved panels can be compared byte
// for byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user turns the first ON/OFF button on: the panel has unsaved changes.
void ModifyPanel(HostWindow& window) {
    // The check box comes first, since it enables the button that the second click turns on. A
    // failed assertion at the end returns from this helper alone; the calling test goes on.
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    pane->BooleanCheck(1)->click();
    pane->Button(1)->click();
    ASSERT_TRUE(pane->Button(1)->isChecked());
}

// The ways a user ends the tool: its Exit button, the dock's close button, the main window's
// close (the program quits).
struct Ending {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold nothing
    // but letters, digits and underscores.
    const char* name;
    std::function<void(HostWindow&)> act;
};

// Empty: it exists to carry the Ending parameter to the test body.
class HostWindowEnding : public testing::TestWithParam<Ending> {};

TEST_P(HostWindowEnding, EndsTheInstanceAndUnloadsTheTool) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ASSERT_TRUE(core::CQUORIXUI::ToolInitialised());
    ASSERT_NE(window.Session().Tool(), nullptr);
    // The plug-in and the tool window are two interfaces of one object; the cast finds the second
    // and shares ownership with the first.
    ASSERT_TRUE(window.Session().Windows().IsRegistered(
        std::dynamic_pointer_cast<host::IToolWindow>(window.Session().Tool())));

    // Ending the tool is partly queued work, so the state is read after Settle has run it. Closing
    // the main window does not destroy it, since the rig owns it, so it can still be asked
    // afterwards.
    GetParam().act(window);
    rig.Settle();

    EXPECT_EQ(window.Tool(), nullptr);
    EXPECT_EQ(window.Session().Tool(), nullptr) << "Terminate and unloaded";
    EXPECT_FALSE(core::CQUORIXUI::ToolInitialised());
    EXPECT_FALSE(window.ToolDock()->isVisible());
    EXPECT_TRUE(rig.boxes.asked.empty()) << "nothing was modified: no save question";
}

// The three endings share one test body, so each must leave the same state behind. The generator
// at the end names the tests after the Ending instead of numbering them.
INSTANTIATE_TEST_SUITE_P(
    Endings, HostWindowEnding,
    testing::Values(Ending{"ExitButton",
                           [](HostWindow& w) {
                               w.ToolWindow()->ToolButton(core::kButtonExit)->click();
                           }},
                    Ending{"DockClosed", [](HostWindow& w) { w.ToolDock()->close(); }},
                    Ending{"WindowClosed", [](HostWindow& w) { w.close(); }}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST(HostWindow, ToolsEntryOpensTheToolWindowAgainWithOneInstanceAtATime) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    // Kept to compare addresses while the instance lives; it does not own the tool and is not used
    // once Exit has been clicked.
    core::CQUORIXUI* first = window.Tool();

    window.ToolWindowEntry()->trigger();
    EXPECT_EQ(window.Tool(), first) << "the live instance is shown, no second one is made";
    EXPECT_TRUE(window.ToolDock()->isVisible());

    window.ToolWindow()->ToolButton(core::kButtonExit)->click();
    rig.Settle();
    ASSERT_EQ(window.Tool(), nullptr);

    // With no live instance the same menu entry now starts one, where above it showed the existing
    // one.
    window.ToolWindowEntry()->trigger();
    rig.Settle();
    ASSERT_NE(window.Tool(), nullptr);
    EXPECT_TRUE(core::CQUORIXUI::ToolInitialised());
    // The cast turns the tool's pointer into its IToolPlugin base, so that both sides are
    // addresses of the same base object.
    EXPECT_EQ(window.Session().Tool().get(), static_cast<host::IToolPlugin*>(window.Tool()));
    EXPECT_TRUE(window.ToolDock()->isVisible());
    EXPECT_NE(window.ToolWindow(), nullptr);
}

// The project's device changes under a live tool: Debugger > Device.
TEST(HostWindow, WithoutADeviceTheToolSaysWhyAndIsUnloadedUntilTheToolsEntryStartsItAgain) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    // Owning the first instance here keeps the object alive after the host has let it go, so that
    // IsRegistered can still be asked about it. It also means the cleared ToolInitialised flag
    // below comes from the unloading, not from the object's destruction.
    const std::shared_ptr<host::IToolWindow> first =
        std::dynamic_pointer_cast<host::IToolWindow>(window.Session().Tool());
    ASSERT_TRUE(window.SimulatedDeviceEntry()->isChecked());

    // Choosing the device that is already selected must neither unload the tool nor ask anything.
    window.SimulatedDeviceEntry()->trigger();
    rig.Settle();
    EXPECT_NE(window.Tool(), nullptr) << "the device is supported: the tool stays";
    EXPECT_TRUE(rig.boxes.asked.empty());

    window.NoDeviceEntry()->trigger();
    rig.Settle();
    ASSERT_EQ(rig.boxes.asked.size(), 1u);
    EXPECT_EQ(rig.boxes.asked[0].text,
              "The currently configured device is not supported by the VIMO tool.\n The tool will "
              "be unloaded.");
    EXPECT_TRUE(window.NoDeviceEntry()->isChecked());
    EXPECT_EQ(window.Tool(), nullptr);
    EXPECT_EQ(window.Session().Tool(), nullptr) << "Terminate and unloaded";
    EXPECT_FALSE(window.Session().Windows().IsRegistered(first)) << "OnCloseWindow";
    EXPECT_FALSE(core::CQUORIXUI::ToolInitialised());
    EXPECT_EQ(window.ToolWindow(), nullptr);
    EXPECT_FALSE(window.ToolDock()->isVisible());

    // The device is chosen before the tool is started, since a tool without a supported device
    // would be unloaded again. The count of boxes staying at one shows that this start raised no
    // second message.
    window.SimulatedDeviceEntry()->trigger();
    window.ToolWindowEntry()->trigger();
    rig.Settle();
    ASSERT_NE(window.Tool(), nullptr);
    EXPECT_TRUE(core::CQUORIXUI::ToolInitialised());
    EXPECT_TRUE(window.ToolDock()->isVisible());
    EXPECT_EQ(rig.boxes.asked.size(), 1u);
}

TEST(HostWindow, ASecondInstanceInTheProcessIsRefusedAndTheLiveOneStays) {
    // Declared first and thus destroyed last, so the live instance outlasts the whole attempt by
    // the second rig.
    HostRig live;
    ASSERT_TRUE(live.Open().StartTool());

    HostRig rig;
    HostWindow& window = rig.Open();
    EXPECT_FALSE(window.StartTool());
    EXPECT_EQ(window.Tool(), nullptr);
    EXPECT_EQ(window.Session().Tool(), nullptr);
    EXPECT_FALSE(window.ToolDock()->isVisible());
    // The refused start must leave the process-wide flag alone, because it belongs to the instance
    // in the other window.
    EXPECT_TRUE(core::CQUORIXUI::ToolInitialised());
    ASSERT_NE(live.window->Tool(), nullptr);
    EXPECT_TRUE(live.window->ToolDock()->isVisible());
}

TEST(HostWindow, QuitShowsTheHiddenToolWindowBeforeTheSaveQuestion) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ModifyPanel(window);
    // Message boxes follow the rule that their window must be visible to be shown, so PrepareQuit
    // has to bring the dock back before it asks.
    window.ToolDock()->hide();

    // Queued before the quit: with an empty queue the scripted box would answer IDOK, not Cancel.
    rig.boxes.answers = {support::IDCANCEL};
    EXPECT_FALSE(window.PrepareQuit()) << "Cancel keeps the program";
    ASSERT_EQ(rig.boxes.asked.size(), 1u) << "a hidden window would have answered by itself";
    EXPECT_TRUE(window.ToolDock()->isVisible());
    EXPECT_NE(window.Tool(), nullptr);
}

TEST(HostWindow, CancelAtTheDockCloseKeepsTheToolWindowAndItsPanel) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ModifyPanel(window);
    // Compared after the cancelled close to show that the same instance was kept, not ended and
    // replaced by a new one.
    core::CQUORIXUI* tool = window.Tool();

    rig.boxes.answers = {support::IDCANCEL};
    window.ToolDock()->close();
    rig.Settle();
    ASSERT_EQ(rig.boxes.asked.size(), 1u);
    EXPECT_EQ(window.Tool(), tool);
    EXPECT_TRUE(window.ToolDock()->isVisible());
    EXPECT_TRUE(window.Panes()->ControlWidget()->Button(1)->isChecked()) << "the panel is kept";

    // No ends the tool without saving. The list of asked boxes is not cleared between the closes,
    // so the second question brings its size to two.
    rig.boxes.answers = {support::IDNO};
    window.ToolDock()->close();
    rig.Settle();
    EXPECT_EQ(rig.boxes.asked.size(), 2u) << "asked again at the next close";
    EXPECT_EQ(window.Tool(), nullptr);
}

TEST(HostWindow, AfterACancelledQuitTheNextQuitAsksAgain) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ModifyPanel(window);

    // The answers are used up in order, Cancel for the first quit and No for the second. A third
    // question would get IDOK and still be counted, so the size check catches it.
    rig.boxes.answers = {support::IDCANCEL, support::IDNO};
    EXPECT_FALSE(window.PrepareQuit());
    EXPECT_TRUE(window.PrepareQuit());
    ASSERT_EQ(rig.boxes.asked.size(), 2u) << "asked at both quits, not again at Terminate";
    EXPECT_EQ(rig.boxes.asked[1].text, rig.boxes.asked[0].text);
    EXPECT_EQ(window.Tool(), nullptr);
}

TEST(HostWindow, QuitWithoutSavingEndsTheInstance) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ModifyPanel(window);

    rig.boxes.answers = {support::IDNO};
    EXPECT_TRUE(window.PrepareQuit());
    EXPECT_EQ(rig.boxes.asked.size(), 1u);
    EXPECT_EQ(window.Tool(), nullptr);
    EXPECT_FALSE(core::CQUORIXUI::ToolInitialised());
}

TEST(HostWindow, WorkspaceLivesInTheConfigurationDirectory) {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // The expected path is built from this variable, so the test fails at once when its
    // environment does not set it.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(DefaultWorkspacePath(),
              std::filesystem::path(config.toStdString()) / "vimo" / "workspace.vimows");
}

TEST(HostWindow, LastPanelAndWatchedSymbolsComeBackAtTheNextStart) {
    const std::filesystem::path panel = std::filesystem::path(VIMO_EXAMPLES_DIR) / "session.vimo";
    // Outlives the second rig on purpose: the workspace lies in this rig's temporary directory,
    // which is deleted together with the rig.
    HostRig first;
    {
        HostWindow& window = first.Open();
        ASSERT_TRUE(window.StartTool());
        ASSERT_TRUE(window.Tool()->LoadConfiguration(panel.string(), false));
        ASSERT_TRUE(window.Watch()->Add("measured"));
        // A refused name must also stay out of the workspace; the list read after the restart
        // holds just the accepted one.
        EXPECT_FALSE(window.Watch()->Add("no_such_symbol"));
        ASSERT_TRUE(window.PrepareQuit());
        // The old window has to be gone before the next one opens, as it would be after a real
        // exit.
        first.window.reset();
    }
    ASSERT_TRUE(std::filesystem::exists(first.Workspace()));

    // Starts on the workspace file of the first rig; its own temporary directory plays no part.
    HostRig second(first.Workspace());
    HostWindow& window = second.Open();
    ASSERT_TRUE(window.StartTool());
    EXPECT_EQ(window.Tool()->Workspace().configPath, panel.string());
    EXPECT_EQ(window.ToolWindow()->ConfigField()->text().toStdString(), panel.string());
    EXPECT_EQ(window.Watch()->Names(), std::vector<std::string>{"measured"});
}

// File > Exit and a restart: the window comes back where it was, at the top of the screen too.
TEST(HostWindow, TheWindowReopensWithItsFrameAndClientAreaWhereTheyWere) {
    // The screen's corner is tried beside an ordinary place, since a frame at the very top is
    // where a mix-up of frame and client positions would show. The trace prints y, 0 or 30, to
    // tell the rounds apart.
    for (const QPoint place : {QPoint(0, 0), QPoint(40, 30)}) {
        SCOPED_TRACE(place.y());
        HostRig first;
        QRect frame;
        QRect client;
        {
            HostWindow& window = first.Open();
            ASSERT_TRUE(window.StartTool());
            // In Qt, resize sets the client area while move places the frame's corner. The two
            // rectangles can therefore differ by the title bar and borders, and both are saved for
            // comparison.
            window.resize(1100, 700);
            window.move(place);
            first.Settle();
            frame = window.frameGeometry();
            client = window.geometry();
            // Makes sure the window system really put the window there; otherwise the comparison
            // after the restart would prove little.
            ASSERT_EQ(frame.topLeft(), place);
            ASSERT_TRUE(window.PrepareQuit());
            first.window.reset();
        }
        HostRig second(first.Workspace());
        HostWindow& window = second.Open();
        second.Settle();
        EXPECT_EQ(window.frameGeometry(), frame);
        EXPECT_EQ(window.geometry(), client);
    }
}

TEST(HostWindow, LiveIsAViewEntryAndAToolbarButtonOffByDefaultAndKeptInTheWorkspaceOnly) {
    HostRig first;
    const std::filesystem::path panel =
        std::filesystem::path(first.dir_.path().toStdString()) / "live.vimo";
    std::string withoutLive;
    {
        HostWindow& window = first.Open();
        ASSERT_TRUE(window.StartTool());
        QAction* live = window.LiveEntry();
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(live->isCheckable());
        EXPECT_FALSE(live->isChecked());
        EXPECT_FALSE(window.Tool()->LiveView());
        EXPECT_EQ(live->text().toStdString(), "&Live");
        EXPECT_TRUE(window.HostToolBar()->actions().contains(live));
        ASSERT_TRUE(window.Tool()->SaveConfiguration(panel.string()));
        // The panel as saved with Live off, compared below with a second save to the same path
        // with Live on.
        withoutLive = ReadBytes(panel);

        auto* button = qobject_cast<QToolButton*>(window.HostToolBar()->widgetForAction(live));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(live->isChecked());
        EXPECT_TRUE(window.Tool()->LiveView()) << "the tool is told";
        ASSERT_TRUE(window.Tool()->SaveConfiguration(panel.string()));
        EXPECT_EQ(ReadBytes(panel), withoutLive) << "Live is not part of the panel";
        ASSERT_TRUE(window.PrepareQuit());
        first.window.reset();
    }

    HostRig second(first.Workspace());
    HostWindow& window = second.Open();
    // Checked before StartTool: the toggle belongs to the host and comes back from the workspace
    // without a tool running.
    EXPECT_TRUE(window.LiveEntry()->isChecked());
    ASSERT_TRUE(window.StartTool());
    EXPECT_TRUE(window.Tool()->LiveView()) << "a new instance starts with the host's toggle";
    // The entry is checkable, so a trigger flips it, here from on to off, and the running tool has
    // to follow.
    window.LiveEntry()->trigger();
    EXPECT_FALSE(window.Tool()->LiveView());
}

// The demo program drives measured towards its setpoint 500; with Live on the slider shows it.
TEST(HostWindow, WithLiveOnTheSliderWidgetFollowsTheRunningDemo) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    BindSliderOneToMeasured(window);
    QLineEdit* shown = window.Panes()->ControlWidget()->SliderValue(1);
    ASSERT_EQ(shown->text(), "0");

    window.ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    // 300 slices of 10 ms, time for the demo to reach its setpoint. The field still shows the
    // value from before the run.
    rig.Step(3000);
    EXPECT_EQ(shown->text(), "0") << "Live is off";

    window.LiveEntry()->trigger();
    rig.Step(200);
    // The demo had settled while Live was off, so 200 ms are enough for the tool's timers to read
    // and show the value.
    EXPECT_EQ(shown->text(), "500");
    // The trackbar counts on a scale of its own, where the value 500 lies at position -501, so the
    // thumb is checked apart from the text.
    EXPECT_EQ(window.Panes()->ControlWidget()->Trackbar(1)->value(), -501)
        << "the thumb at the value's place";
}

// The Watch dock at a halt, while running, and with the two debug tools.
struct WatchCase {
    const char* name;
    backends::sim::DebugToolKind tool;
    bool simulatorRealtime;
    // What the running target must show: true when the watched value has to move before any halt,
    // false when it has to stay until the halt.
    bool changesWhileRunning;
};

class WatchDockRefresh : public testing::TestWithParam<WatchCase> {};

TEST_P(WatchDockRefresh, FollowsTheTargetAtHaltsAndWhileRunningWithRealTimeMemory) {
    HostRig rig;
    backends::sim::SimulatorConfig target;
    target.debugTool = GetParam().tool;
    target.simulatorRealtimeMemory = GetParam().simulatorRealtime;
    HostWindow& window = rig.Open(target);
    // The Watch list works without the tool; this test does not call StartTool.
    ASSERT_TRUE(window.Watch()->Add("uptime_ms"));
    const QString atStart = window.Watch()->ValueOf("uptime_ms");
    // The space after the digit makes sure that the whole number is zero, not just its first
    // digit. Values are shown as a decimal number followed by the hexadecimal one in brackets.
    EXPECT_TRUE(atStart.startsWith("0 ")) << atStart.toStdString();

    std::shared_ptr<host::IDebugTool> debugTool;
    ASSERT_TRUE(support::Succeeded(window.Session().DebuggerServices()->GetDebugTool(debugTool)));
    debugTool->Run();
    // 200 ms of target time pass, so the counter has moved for certain; whether the list shows it
    // depends on the parameter's debug tool.
    rig.Step(200);
    const QString running = window.Watch()->ValueOf("uptime_ms");
    EXPECT_EQ(running != atStart, GetParam().changesWhileRunning) << running.toStdString();

    debugTool->Halt();
    rig.Step(10);
    const QString halted = window.Watch()->ValueOf("uptime_ms");
    EXPECT_NE(halted, atStart) << "a halt refreshes the list";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(window.Target().ReadVariable("uptime_ms", bytes).ok());
    // Puts the three low bytes together, lowest first: C8 00 00 gives 200. That covers a counter
    // of milliseconds up to 16777215, far more than the steps made here.
    EXPECT_TRUE(halted.startsWith(QString::number(bytes[0] | bytes[1] << 8 | bytes[2] << 16)));
}

// The probe case leaves the simulator's setting off and still expects changes, so real-time reads
// through the probe must not depend on it.
INSTANTIATE_TEST_SUITE_P(
    DebugTools, WatchDockRefresh,
    testing::Values(WatchCase{"Probe", backends::sim::DebugToolKind::Probe, false, true},
                    WatchCase{"SimulatorWithRealTimeReads", backends::sim::DebugToolKind::Simulator,
                              true, true},
                    WatchCase{"SimulatorWithout", backends::sim::DebugToolKind::Simulator, false,
                              false}),
    [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

TEST(WatchDock, ListsTheProbesRuntimeWatchEntriesWithTheirAddresses) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.Watch()->Add("setpoint"));
    ASSERT_TRUE(window.Watch()->Add("axes[1].position"));
    const auto entries = window.Target().RuntimeWatchEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "setpoint");
    QTreeWidgetItem* row = window.Watch()->List()->topLevelItem(0);
    // Builds the address as the list shows it, at least four upper-case digits behind a lower-case
    // x. For 0x1a2 the steps give 0x01a2, then 0X01A2, then 0x01A2. Replacing 0X touches just the
    // prefix, as X is no hexadecimal digit.
    EXPECT_EQ(
        row->text(1),
        QString("0x%1").arg(entries[0].address, 4, 16, QChar('0')).toUpper().replace("0X", "0x"));
    // The decimal and the hexadecimal form of one value: 0x01F4 is 500, which the demo holds
    // before it has run at all.
    EXPECT_EQ(window.Watch()->ValueOf("setpoint"), "500 (0x01F4)");
}

}  // namespace
}  // namespace vimo::app
