#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "host_rig.h"
#include "slider_drag.h"
#include "slider_sheet.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/peers/gdb_server_peer.h"
#include "vimo/peers/qemu_peer.h"

namespace vimo::app {
namespace {

const std::string kFirmware = VIMO_FIRMWARE_MPS2_AN385;
const std::string kProgram = std::string(VIMO_TEST_PROGRAMS_DIR) + "/globals_dwarf5";

// QEMU on the firmware, halted before its first instruction; the peer kills it at the end.
std::unique_ptr<peers::QemuPeer> StartQemu() {
    auto started = peers::QemuPeer::Start(kFirmware);
    EXPECT_TRUE(started.ok()) << started.error().message;
    return started.ok() ? std::move(started).value() : nullptr;
}

backends::gdb::GdbTargetConfig QemuTarget(const peers::QemuPeer& qemu) {
    backends::gdb::GdbTargetConfig config;
    config.target = qemu.gdb_address();
    config.elfPath = kFirmware;
    config.resetCommand = "system_reset";
    return config;
}

// The value text of the Watch dock, without the hexadecimal that follows it.
long long Watched(const HostWindow& window, const std::string& name) {
    const QString text = window.Watch()->ValueOf(name);
    return text.left(text.indexOf(' ')).toLongLong();
}

// All-stop QEMU refuses live writes: a slider in the run-time mode Halt, Write, Run changes the
// firmware's set point by halting it, writing and running it again, and the control loop
// follows. A key alone writes at once or not at all, so on this target it leaves the firmware
// alone (and never halts it behind the tool's back).
TEST(GdbDesktop, ASliderBoundThroughItsPageDrivesTheFirmwareOnQemu) {
    const auto qemu = StartQemu();
    ASSERT_NE(qemu, nullptr);
    HostRig rig;
    HostWindow* window = rig.OpenOnGdb(QemuTarget(*qemu));
    ASSERT_NE(window, nullptr);
    window->resize(1280, 800);
    ASSERT_TRUE(window->StartTool());
    const std::string server = qemu->gdb_address();
    EXPECT_EQ(window->StatusText().toStdString(), server + " — halted");
    ASSERT_TRUE(window->Watch()->Add("setpoint"));
    ASSERT_TRUE(window->Watch()->Add("output"));
    ui::ControlPaneWidget* pane = window->Panes()->ControlWidget();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(BindSliderOneThroughItsSheet(rig, *pane, "setpoint"));

    window->ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    ASSERT_TRUE(rig.StepUntil([&] { return window->Backend().IsRunning(); }));
    EXPECT_EQ(window->StatusText().toStdString(), server + " — running");
    // Nothing is read while the all-stop target runs.
    window->Watch()->Refresh();
    EXPECT_EQ(window->Watch()->ValueOf("setpoint"), "?");

    ui::SliderWidget* trackbar = pane->Trackbar(1);
    trackbar->setFocus();
    QTest::keyClick(trackbar, Qt::Key_PageUp);
    EXPECT_EQ(pane->SliderValue(1)->text().toLongLong(), 400);
    // A second of stepping: the target runs on, never halted.
    bool halted = false;
    for (int ms = 0; ms < 1000; ms += 10) {
        rig.Step(10);
        halted = halted || !window->Backend().IsRunning();
    }
    EXPECT_FALSE(halted) << "a key never halts an all-stop target";

    // The release of a drag halts, writes and runs.
    DragThumbTo(*trackbar, TopOfChannel(*trackbar));
    EXPECT_EQ(pane->SliderValue(1)->text().toStdString(), "2000");
    ASSERT_TRUE(rig.StepUntil([&] { return !window->Backend().IsRunning(); }))
        << "the release halts the target before it writes";
    ASSERT_TRUE(rig.StepUntil([&] { return window->Backend().IsRunning(); }))
        << "and runs it again";
    rig.Step(100);

    // Halted by the user, the firmware shows the set point and its loop's output at it.
    window->ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    ASSERT_TRUE(rig.StepUntil([&] { return !window->Backend().IsRunning(); }));
    rig.Step(20);
    EXPECT_EQ(window->StatusText().toStdString(), server + " — halted");
    EXPECT_EQ(Watched(*window, "setpoint"), 2000);
    EXPECT_EQ(Watched(*window, "output"), 2000) << "the control loop follows the set point";
    EXPECT_TRUE(rig.boxes.asked.empty()) << rig.boxes.asked.front().text;
}

// Non-stop gdbserver reads while the program runs: the Watch dock follows the native program's
// counter without a halt.
TEST(GdbDesktop, TheWatchDockFollowsAProgramRunningOnGdbserver) {
    auto started = peers::GdbServerPeer::Start(kProgram);
    ASSERT_TRUE(started.ok()) << started.error().message;
    const auto server = std::move(started).value();
    HostRig rig;
    backends::gdb::GdbTargetConfig config;
    config.target = server->address();
    config.elfPath = kProgram;
    HostWindow* window = rig.OpenOnGdb(config);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->StartTool());
    ASSERT_TRUE(window->Watch()->Add("g_counter"));
    ASSERT_TRUE(window->Backend().ReadsWhileRunning());
    window->ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    ASSERT_TRUE(rig.StepUntil([&] { return window->Backend().IsRunning(); }));
    ASSERT_TRUE(rig.StepUntil([&] { return Watched(*window, "g_counter") > 0; }));
    const long long first = Watched(*window, "g_counter");
    EXPECT_TRUE(rig.StepUntil([&] { return Watched(*window, "g_counter") > first; }))
        << "read again while the program runs";
    EXPECT_TRUE(window->Backend().IsRunning());
    EXPECT_EQ(window->StatusText().toStdString(), server->address() + " — running");
}

// A server that goes away leaves the reason in the status bar, and only Reconnect available.
TEST(GdbDesktop, TheStatusBarSaysWhenTheServerIsGone) {
    const auto qemu = StartQemu();
    ASSERT_NE(qemu, nullptr);
    HostRig rig;
    HostWindow* window = rig.OpenOnGdb(QemuTarget(*qemu));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->StartTool());
    GdbTargetBackend* backend = window->GdbBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->DisconnectEntry()->isEnabled());
    EXPECT_FALSE(backend->ReconnectEntry()->isEnabled());
    EXPECT_TRUE(window->ReloadEntry()->isEnabled());
    window->ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    ASSERT_TRUE(rig.StepUntil([&] { return window->Backend().IsRunning(); }));

    ASSERT_EQ(::kill(qemu->pid(), SIGKILL), 0);
    const QString gone = QString::fromStdString(qemu->gdb_address()) + " — disconnected: ";
    ASSERT_TRUE(rig.StepUntil([&] { return window->StatusText().startsWith(gone); }))
        << window->StatusText().toStdString();
    EXPECT_GT(window->StatusText().size(), gone.size()) << "says why";
    EXPECT_FALSE(window->Backend().IsRunning());
    EXPECT_FALSE(backend->DisconnectEntry()->isEnabled());
    EXPECT_TRUE(backend->ReconnectEntry()->isEnabled());
    EXPECT_FALSE(window->ReloadEntry()->isEnabled());
}

}  // namespace
}  // namespace vimo::app
