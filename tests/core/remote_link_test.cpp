// The plug-in object with the program's monitor link and control pane: the remote buttons move
// the controls' values through zeph-sim on a real pseudo-terminal, and the link's settings
// follow the panel.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim_sliders.h"
#include "simulated_tool_test.h"
#include "vimo/core/monitor_link.h"
#include "vimo/peers/zeph_sim_peer.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

class RemoteLinkTest : public SimulatedToolTest<ProgramPaneFactory> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vimo-remote-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // The peer makes its ttyUSB0 link inside the test's own folder, which the port table below
        // takes as its root, so port 1 in Enable leads to the simulator.
        auto started = peers::ZephSimPeer::Start({"--link", (folder / "ttyUSB0").string()});
        ASSERT_TRUE(started.ok()) << started.error().message;
        sim = std::move(started).value();
        remote::PortTableSource source;
        source.root = folder.string();
        // No device counts as a real serial port and every environment lookup comes back empty, so
        // the machine's own hardware and variables cannot change the table.
        source.isRealSerialPort = [](const std::string&) { return false; };
        source.environment = [](const std::string&) { return std::optional<std::string>(); };
        link = std::make_shared<MonitorLink>(remote::PortTable(source));
        // Set before the base SetUp, so that the tool is built with this link; link keeps the
        // concrete type for the test's direct calls.
        remoteLink = link;
        SimulatedToolTest::SetUp();
    }
    void TearDown() override {
        // The tool goes first, while the peer at the other end still runs; the folder holding the
        // peer's device link goes last.
        SimulatedToolTest::TearDown();
        sim.reset();
        fs::remove_all(folder);
    }

    void Enable(bool on, bool transmitOnChange = true) {
        // Starts from the current settings, so fields not set here keep their values; nothing
        // takes effect until ApplySettings.
        remote::RemoteSettings settings = link->CurrentSettings();
        settings.comPort = 1;
        settings.enableCommunication = on ? 1 : 0;
        settings.transmitOnChange = transmitOnChange ? 1 : 0;
        link->ApplySettings(settings);
    }
    std::int16_t RemoteValue(std::uint32_t address) {
        std::vector<std::uint8_t> bytes(2);
        std::uint32_t status = 0;
        EXPECT_TRUE(link->Link().MonitorRead(address, bytes, status)) << status;
        // The low byte comes first: 41 01 gives 0x0141, which is 321, and FB FF gives 0xFFFB,
        // which the cast turns into -5.
        return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    }
    void SetRemoteValue(std::uint32_t address, std::int16_t value) {
        const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(value),
                                              static_cast<std::uint8_t>(value >> 8)};
        std::uint32_t status = 0;
        EXPECT_TRUE(link->Link().MonitorWrite(address, bytes, status)) << status;
    }

    fs::path folder;
    std::unique_ptr<peers::ZephSimPeer> sim;
    std::shared_ptr<MonitorLink> link;
};

TEST_F(RemoteLinkTest, TheRemoteButtonsMoveTheControlsThroughTheMonitor) {
    Enable(true);
    ASSERT_TRUE(link->ProbeMonitor());
    BindSignedSlider(*panes->control, 1, "setpoint");
    const std::uint32_t address =
        panes->control->Pane().SliderView(1).settings.binding.startAddress;

    SetRemoteValue(address, 321);
    tool->OnCommand(kButtonRemoteReceive);
    EXPECT_EQ(panes->control->Pane().SliderView(1).valueText, "321");

    // The monitor still holds 321 from the step above. Overwriting it with -5 makes the 321 read
    // back below proof that Transmit wrote the slider's value.
    SetRemoteValue(address, -5);
    tool->OnCommand(kButtonRemoteTransmit);
    EXPECT_EQ(RemoteValue(address), 321);
    EXPECT_EQ(cursor.Depth(), 0);
    // One wait cursor for each of the two remote commands; the depth of 0 shows that both were
    // taken down again.
    EXPECT_EQ(cursor.Shown(), 2);
}

TEST_F(RemoteLinkTest, DisablingCommunicationClosesTheLinkAndSettingsTravelWithThePanel) {
    Enable(true);
    ASSERT_TRUE(link->ProbeMonitor());
    ASSERT_TRUE(link->Link().IsOpen());
    Enable(false);
    EXPECT_FALSE(link->Link().IsOpen());
    // Passes if either the probe fails or the link reports itself disabled; IsEnabled is asked
    // only when the probe succeeds.
    EXPECT_FALSE(link->ProbeMonitor() && link->IsEnabled());

    remote::RemoteSettings settings = link->CurrentSettings();
    settings.baud = 57600;
    settings.comPort = 7;
    settings.transmitOnChange = 0;
    remote::StoreDevicePath(settings, (folder / "ttyUSB0").string());
    link->ApplySettings(settings);
    const std::string path = (folder / "remote.vimo").string();
    ASSERT_TRUE(tool->SaveConfiguration(path));
    // Default settings replace the saved ones before the load, so the equality below can hold only
    // if the panel file carried them.
    link->ApplySettings(remote::RemoteSettings{});
    ASSERT_TRUE(tool->LoadConfiguration(path, false));
    EXPECT_EQ(link->CurrentSettings(), settings);
}

}  // namespace
}  // namespace vimo::core
