/*
 * Drives the tool's remote menu items against a fake link and checks three outcomes: the settings
 * sheet shown, the message asked, and the watchdog timer started. The communication item opens the
 * sheet and then starts the timer, whatever the sheet's answer. Reconnect starts the timer
 * directly when communication is enabled, and otherwise asks first and goes by way of the sheet.
 * Answers for messages and sheets are queued before the command, because the command consumes them
 * while it runs. Time is not advanced in these tests, so a timer just started still has its full
 * 1000 ms left.
 */
#include <gtest/gtest.h>

#include <string>

#include "tool_fixture.h"
#include "vimo/core/remote_settings_sheet.h"
#include "vimo/core/tool_menu.h"
#include "vimo/core/tool_timers.h"
#include "vimo/peers/zeph_sim_peer.h"

namespace vimo::core {
namespace {

// Compared with the message character by character, including the space at the end.
constexpr const char* kDisabledText =
    "Remote communication is currently disabled. To re-enable, press OK and select the Enable "
    "Communication check box from the Remote Communication Properties dialog. ";

class RemoteMenuTest : public ToolFixture {
  protected:
    void StartWithLink(bool enabled) {
        // The link must be in place before Start, so that the tool starts with it.
        remoteLink = std::make_shared<FakeRemoteLink>();
        remoteLink->enabled = enabled;
        Start();
    }
};

TEST_F(RemoteMenuTest, WithoutALinkThereIsNoMenuAndItsItemsDoNothing) {
    Start();
    EXPECT_FALSE(tool->HasRemoteLink());
    EXPECT_FALSE(tool->RemoteReconnectAvailable());
    // The handlers are called directly, so they themselves must cope with having no link, even
    // though Reconnect is reported as unavailable.
    tool->OnRemoteMenu(kRemoteMenuCommunication);
    tool->OnRemoteMenu(kRemoteMenuReconnect);
    tool->OnMenuCommand(host.menu, kMenuRemoteCommunication);
    EXPECT_TRUE(remoteSheet.shown.empty());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(scheduler.IsRunning(kTimerRemoteWatchdog));
}

// "Remote Communication" of the pop-up and of the tool's menu: the sheet over the link, opened
// on the page's test of a machine without ports, then the link is looked at a second later,
// whether the sheet was left with OK or Cancel.
struct OpenCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    bool fromToolMenu;
    // What the sheet returns: 1 for OK, 0 for Cancel.
    int answer;
};

class RemoteCommunicationItem : public RemoteMenuTest,
                                public testing::WithParamInterface<OpenCase> {};

TEST_P(RemoteCommunicationItem, OpensTheSheetThenStartsTheWatchdogWithOneSecond) {
    // Communication is disabled here on purpose: the sheet is where it gets enabled, so the item
    // must open it all the same.
    StartWithLink(false);
    ASSERT_TRUE(tool->HasRemoteLink());
    remoteSheet.answers.push_back(GetParam().answer);
    if (GetParam().fromToolMenu) {
        tool->OnMenuCommand(host.menu, kMenuRemoteCommunication);
    } else {
        tool->OnRemoteMenu(kRemoteMenuCommunication);
    }
    ASSERT_EQ(remoteSheet.shown.size(), 1u);
    EXPECT_EQ(remoteSheet.shown[0].status, "NOT DETECTED");
    EXPECT_FALSE(remoteSheet.shown[0].portsEnabled);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 1000);
}

INSTANTIATE_TEST_SUITE_P(Items, RemoteCommunicationItem,
                         testing::Values(OpenCase{"PopupOk", false, 1},
                                         OpenCase{"PopupCancel", false, 0},
                                         OpenCase{"ToolMenuOk", true, 1},
                                         OpenCase{"ToolMenuCancel", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteMenuTest, ReconnectWithCommunicationEnabledOnlyStartsTheWatchdog) {
    StartWithLink(true);
    ASSERT_TRUE(tool->RemoteReconnectAvailable());
    tool->OnRemoteMenu(kRemoteMenuReconnect);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(remoteSheet.shown.empty());
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 1000);
}

TEST_F(RemoteMenuTest, ReconnectWithCommunicationDisabledAsksAndOkOpensTheSheet) {
    StartWithLink(false);
    messages.QueueAnswer(support::IDOK);
    // Plays the user ticking the check box while the sheet is open; the link's settings are
    // checked for it below.
    remoteSheet.onShow = [](remote::RemoteSettingsPageModel& page) {
        page.SetEnableCommunication(true);
    };
    tool->OnRemoteMenu(kRemoteMenuReconnect);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kDisabledText);
    EXPECT_EQ(shown[0].caption, "VIMO - Vimolux");
    // The low four bits of a message box style select its buttons; the mask leaves out the icon
    // and other flags.
    EXPECT_EQ(shown[0].style & 0xF, support::MB_OKCANCEL);
    ASSERT_EQ(remoteSheet.shown.size(), 1u);
    // The page's OK went into the link's settings.
    EXPECT_EQ(remoteLink->link.Settings().enableCommunication, 1);
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 1000);
}

TEST_F(RemoteMenuTest, ReconnectWithCommunicationDisabledAndCancelDoesNothingMore) {
    StartWithLink(false);
    messages.QueueAnswer(support::IDCANCEL);
    tool->OnRemoteMenu(kRemoteMenuReconnect);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(remoteSheet.shown.empty());
    // Cancel ends the command before the sheet, so the watchdog stays off, unlike a Cancel inside
    // the sheet, which still starts it.
    EXPECT_FALSE(scheduler.IsRunning(kTimerRemoteWatchdog));
}

TEST_F(RemoteMenuTest, ReconnectIsUnavailableWhileTheMonitorIsDetected) {
    // Detection needs a monitor that really answers, so this test connects the fake's link to a
    // running simulator. The peer must stay alive until the checks are done.
    auto monitor = peers::ZephSimPeer::Start();
    ASSERT_TRUE(monitor.ok()) << monitor.error().message;
    StartWithLink(true);
    // Port 1 is pointed at the peer's device before Connect looks that port up.
    remoteLink->link.Ports().SetOverride(1, monitor.value()->device());
    ASSERT_TRUE(remoteLink->link.Connect(1, 115200).ok());
    ASSERT_TRUE(remoteLink->link.IsMonitorDetected());
    EXPECT_FALSE(tool->RemoteReconnectAvailable());
    // Called in spite of being unavailable: the handler must refuse by itself, which shows in the
    // watchdog not running.
    tool->OnRemoteMenu(kRemoteMenuReconnect);
    EXPECT_FALSE(scheduler.IsRunning(kTimerRemoteWatchdog));

    // Once the link is closed (the monitor is then no longer detected) it is offered again.
    ASSERT_TRUE(remoteLink->link.Close());
    EXPECT_TRUE(tool->RemoteReconnectAvailable());
}

TEST_F(RemoteMenuTest, WithoutASheetServiceTheItemStillLooksAtTheLink) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    ToolServices services = Services();
    // Only this copy of the services lacks the sheet, so the tool has to be created anew from it
    // before Start.
    services.remoteSettings = nullptr;
    tool = CQUORIXUI::Create(services);
    Start();
    tool->OnRemoteMenu(kRemoteMenuCommunication);
    EXPECT_TRUE(remoteSheet.shown.empty());
    // The watchdog does not depend on a sheet having been shown: the item starts it with the same
    // second as after OK or Cancel.
    EXPECT_EQ(scheduler.RemainingMs(kTimerRemoteWatchdog), 1000);
}

}  // namespace
}  // namespace vimo::core
