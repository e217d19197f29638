#include "vimo/remote/remote_settings_page_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/fakes/test_folder.h"
#include "vimo/peers/pty_relay.h"
#include "vimo/peers/zeph_sim_peer.h"
#include "vimo/transport/serial_port.h"

namespace vimo::remote {
namespace {

// A serial line with nobody on its far end: a real pseudo-terminal that never answers.
class SilentPort {
  public:
    SilentPort() {
        auto started = peers::PtyRelay::Start();
        EXPECT_TRUE(started.ok()) << started.error().message;
        if (started.ok()) {
            relay_ = std::move(started).value();
        }
    }
    std::string path() const { return relay_ != nullptr ? relay_->client_path() : ""; }

  private:
    std::unique_ptr<peers::PtyRelay> relay_;
};

// The ZEPH monitor on a pseudo-terminal of its own (zeph-sim), started with args.
std::unique_ptr<peers::ZephSimPeer> StartMonitor(const std::vector<std::string>& args = {}) {
    auto started = peers::ZephSimPeer::Start(args);
    EXPECT_TRUE(started.ok()) << started.error().message;
    return started.ok() ? std::move(started).value() : nullptr;
}

// The page over a link whose port table looks into an empty folder of the test's own, so the
// ports are those the test names and no device of the machine.
class RemoteSettingsPageModelTest : public ::testing::Test {
  protected:
    RemoteSettingsPageModelTest()
        : link(PortTable(PortTableSource{
                   folder.Path("dev"), [](const std::string&) { return false; },
                   [](const std::string&) { return std::optional<std::string>(); }}),
               SerialLinkOptions{nullptr, ResponseTiming::kUntilComplete,
                                 std::chrono::milliseconds(20), std::chrono::milliseconds(2000)}) {
        std::filesystem::create_directory(folder.Path("dev"));
    }

    void Store(std::uint8_t comPort, std::uint32_t baud, bool enable = false,
               bool transmit = true) {
        RemoteSettings settings = link.Settings();
        settings.comPort = comPort;
        settings.baud = baud;
        settings.enableCommunication = enable ? 1 : 0;
        settings.transmitOnChange = transmit ? 1 : 0;
        link.SetSettings(settings);
    }

    static std::string StoredPath(const RemoteSettings& settings) {
        const auto& area = settings.reserved72;
        return std::string(area.begin(), std::find(area.begin(), area.end(), std::uint8_t{0}));
    }
    static bool AllZero(const RemoteSettings& settings) {
        return std::all_of(settings.reserved72.begin(), settings.reserved72.end(),
                           [](std::uint8_t b) { return b == 0; });
    }

    fakes::TestFolder folder;
    SerialLink link;
};

TEST_F(RemoteSettingsPageModelTest, WithoutAFreePortTheListSaysNoneDisabledAndTheTestFailed) {
    RemoteSettings junk = link.Settings();
    junk.reserved72.fill(0x5A);
    link.SetSettings(junk);
    Store(4, 115200, true);

    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.Ports().items, (std::vector<SettingsListItem>{{"NONE", 0}}));
    EXPECT_FALSE(page.Ports().enabled);
    // The test ran by itself as the page opened.
    EXPECT_EQ(page.StatusText(), "NOT DETECTED");
    EXPECT_FALSE(link.TestResult());
    EXPECT_FALSE(link.IsOpen());

    page.Ok();
    const RemoteSettings after = link.Settings();
    EXPECT_EQ(after.comPort, 4);  // "NONE" is no port: the stored one stays
    // Bytes in the reserved area that are not a device path we stored are someone else's.
    EXPECT_EQ(after.reserved72, junk.reserved72);

    // A stored path is cleared when no port is chosen.
    RemoteSettings withPath = link.Settings();
    StoreDevicePath(withPath, "/dev/ttyUSB7");
    link.SetSettings(withPath);
    RemoteSettingsPageModel again(link);
    again.Ok();
    EXPECT_TRUE(AllZero(link.Settings()));
}

TEST_F(RemoteSettingsPageModelTest, ListsThePortsThatCanBeOpenedWithTheirDevices) {
    SilentPort three;
    SilentPort twelve;
    SilentPort held;
    SilentPort open;
    link.Ports().SetOverride(3, three.path());
    link.Ports().SetOverride(12, twelve.path());
    link.Ports().SetOverride(7, folder.Path("dev/ttyACM9"));  // names no device
    link.Ports().SetOverride(9, held.path());
    link.Ports().SetOverride(20, open.path());
    // Another program has port 9; the link itself has port 20, which cannot be probed but is
    // listed as its own.
    auto other = transport::SerialPort::Open(held.path(), 115200);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(link.Open(20, 115200).ok());
    Store(20, 115200);

    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.Ports().items,
              (std::vector<SettingsListItem>{{"COM3 (" + three.path() + ")", 3},
                                             {"COM12 (" + twelve.path() + ")", 12},
                                             {"COM20 (" + open.path() + ")", 20}}));
    EXPECT_TRUE(page.Ports().enabled);
}

TEST_F(RemoteSettingsPageModelTest, TheBaudRatesInTheirOrder) {
    RemoteSettingsPageModel page(link);
    const std::vector<SettingsListItem> expected = {
        {"38400", 38400},   {"57600", 57600},   {"115200", 115200}, {"128000", 128000},
        {"224000", 224000}, {"256000", 256000}, {"460800", 460800}, {"921600", 921600}};
    EXPECT_EQ(page.BaudRates().items, expected);
}

struct SelectionCase {
    std::uint8_t comPort;
    std::uint32_t baud;
    int portIndex;
    int baudIndex;
};

class PageSelection : public RemoteSettingsPageModelTest,
                      public ::testing::WithParamInterface<SelectionCase> {};

// The first items, then the ones of the stored port and rate when the lists have them.
TEST_P(PageSelection, FirstItemsThenTheStoredPortAndRate) {
    SilentPort two;
    SilentPort five;
    link.Ports().SetOverride(2, two.path());
    link.Ports().SetOverride(5, five.path());
    Store(GetParam().comPort, GetParam().baud);
    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.Ports().selected, GetParam().portIndex);
    EXPECT_EQ(page.BaudRates().selected, GetParam().baudIndex);
}

INSTANTIATE_TEST_SUITE_P(Stored, PageSelection,
                         ::testing::Values(SelectionCase{5, 921600, 1, 7},
                                           SelectionCase{2, 115200, 0, 2},
                                           // 9600 from an older file, a port not there
                                           SelectionCase{1, 9600, 0, 0},
                                           SelectionCase{6, 57600, 0, 1}));

TEST_F(RemoteSettingsPageModelTest, TheSecondOptionFollowsTheFirst) {
    Store(1, 115200, false, true);
    RemoteSettingsPageModel page(link);
    EXPECT_FALSE(page.EnableCommunication());
    EXPECT_TRUE(page.TransmitOnChange());
    EXPECT_FALSE(page.TransmitOnChangeEnabled());
    page.SetEnableCommunication(true);
    EXPECT_TRUE(page.TransmitOnChangeEnabled());
    page.SetTransmitOnChange(false);
    page.SetEnableCommunication(false);
    EXPECT_FALSE(page.TransmitOnChangeEnabled());
    page.Ok();
    EXPECT_EQ(link.Settings().transmitOnChange, 0);
    EXPECT_EQ(link.Settings().enableCommunication, 0);
}

TEST_F(RemoteSettingsPageModelTest, ATestWithoutAnAnswerClosesTheLinkEvenOnItsOwnPort) {
    SilentPort port;
    link.Ports().SetOverride(3, port.path());
    Store(3, 115200);
    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.StatusText(), "NOT DETECTED");

    // Opened twice (as a pane and a timer may), on the port the page tests.
    ASSERT_TRUE(link.Open(3, 115200).ok());
    ASSERT_TRUE(link.Open(3, 115200).ok());
    link.SetTestResult(true);
    EXPECT_FALSE(page.Test());
    EXPECT_EQ(page.StatusText(), "NOT DETECTED");
    EXPECT_FALSE(link.TestResult());
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsLocked());
}

TEST_F(RemoteSettingsPageModelTest, OkTakesTheSelectionAndTheDeviceOfThePort) {
    SilentPort two;
    SilentPort five;
    link.Ports().SetOverride(2, two.path());
    link.Ports().SetOverride(5, five.path());
    Store(2, 115200, false);
    RemoteSettingsPageModel page(link);
    page.SelectPort(1);
    page.SelectBaudRate(6);
    page.SetEnableCommunication(true);
    page.Ok();
    const RemoteSettings after = link.Settings();
    EXPECT_EQ(after.comPort, 5);
    EXPECT_EQ(after.baud, 460800u);
    EXPECT_EQ(after.enableCommunication, 1);
    EXPECT_EQ(StoredPath(after), five.path());

    // Nothing selected: port and rate stay as they were, and no device is stored.
    RemoteSettingsPageModel again(link);
    again.SelectPort(-1);
    again.SelectBaudRate(-1);
    again.Ok();
    EXPECT_EQ(link.Settings().comPort, 5);
    EXPECT_EQ(link.Settings().baud, 460800u);
    EXPECT_TRUE(AllZero(link.Settings()));
}

TEST_F(RemoteSettingsPageModelTest, DisablingCommunicationClosesTheLinkAtOnce) {
    SilentPort port;
    link.Ports().SetOverride(3, port.path());
    Store(3, 115200, true);
    RemoteSettingsPageModel page(link);
    ASSERT_TRUE(link.Open(3, 115200).ok());
    page.SetEnableCommunication(true);
    page.Ok();
    EXPECT_TRUE(link.IsOpen());  // still enabled: the link stays as it is
    page.SetEnableCommunication(false);
    page.Ok();
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(RemoteSettingsPageModelTest, TheTestOnOpeningFindsTheMonitorAndLeavesTheLinkOpen) {
    const auto monitor = StartMonitor();
    ASSERT_NE(monitor, nullptr);
    link.Ports().SetOverride(4, monitor->device());
    Store(4, 115200);
    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.StatusText(), "DETECETED");
    EXPECT_TRUE(link.TestResult());
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(link.PortNumber(), 4u);
    EXPECT_TRUE(link.IsMonitorDetected());
    EXPECT_FALSE(link.IsLocked());
}

// How the test meets a link open on the chosen port already: the monitor answers handshakes but
// never a limits request, so only a test that does not connect anew can find it.
struct OpenLinkCase {
    const char* name;
    std::uint32_t openBaud;
    const char* status;
    std::uint32_t portAfter;
};

class TestOnAnOpenLink : public RemoteSettingsPageModelTest,
                         public ::testing::WithParamInterface<OpenLinkCase> {};

TEST_P(TestOnAnOpenLink, OnlyShakesHandsAtTheChosenRate) {
    const auto monitor = StartMonitor({"--fault", "limits:silence:1000"});
    ASSERT_NE(monitor, nullptr);
    link.Ports().SetOverride(4, monitor->device());
    Store(4, 115200);
    ASSERT_TRUE(link.Open(4, GetParam().openBaud).ok());
    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.StatusText(), GetParam().status);
    EXPECT_EQ(link.PortNumber(), GetParam().portAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Links, TestOnAnOpenLink,
    ::testing::Values(OpenLinkCase{"AtTheRate", 115200, "DETECETED", 4},
                      // Closed first and connected anew, which the silent limits spoil.
                      OpenLinkCase{"AtAnotherRate", 57600, "NOT DETECTED", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteSettingsPageModelTest, ALinkOpenOnAnotherPortIsClosedForTheChosenOne) {
    const auto monitor = StartMonitor();
    ASSERT_NE(monitor, nullptr);
    SilentPort silent;
    link.Ports().SetOverride(2, silent.path());
    link.Ports().SetOverride(4, monitor->device());
    Store(4, 115200);
    // Held open twice (as a pane and a timer may).
    ASSERT_TRUE(link.Open(2, 115200).ok());
    ASSERT_TRUE(link.Open(2, 115200).ok());
    RemoteSettingsPageModel page(link);
    EXPECT_EQ(page.StatusText(), "DETECETED");
    EXPECT_EQ(link.PortNumber(), 4u);
    EXPECT_EQ(link.DevicePath(), monitor->device());
}

// A device path as long as wanted: a symbolic link to the terminal at the end of folders with
// long names.
std::string LongPathTo(const std::string& base, const std::string& target, std::size_t length) {
    std::filesystem::create_directory(base);
    std::string path = base;
    const std::string leaf = "/tty";
    while (path.size() + leaf.size() + 1 < length) {
        const std::size_t room = length - path.size() - leaf.size() - 1;
        path += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
        std::filesystem::create_directory(path);
    }
    path += leaf;
    path += std::string(length - path.size(), 'y');
    std::filesystem::create_symlink(target, path);
    return path;
}

TEST_F(RemoteSettingsPageModelTest, ADevicePathIsStoredOnlyWhenItFitsWithItsTerminator) {
    for (const std::size_t length : {std::size_t{2047}, std::size_t{2048}}) {
        SCOPED_TRACE(length);
        link.SetSettings(RemoteSettings{});
        SilentPort port;
        const std::string path =
            LongPathTo(folder.Path("long" + std::to_string(length)), port.path(), length);
        ASSERT_EQ(path.size(), length);
        link.Ports().SetOverride(8, path);
        Store(8, 115200);
        RemoteSettingsPageModel page(link);
        ASSERT_EQ(page.Ports().SelectedValue(), 8u);
        page.Ok();
        if (length == 2047) {
            EXPECT_EQ(StoredPath(link.Settings()), path);
            EXPECT_EQ(link.Settings().reserved72[2047], 0);
        } else {
            EXPECT_TRUE(AllZero(link.Settings()));
        }
    }
}

}  // namespace
}  // namespace vimo::remote
