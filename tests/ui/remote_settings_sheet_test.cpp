/*
 * Checks the remote settings page, the sheet around it and the tool window menu that opens the
 * sheet, over a serial link that finds no real ports. Page tests build a model on the link and a
 * page on the model, then read or click the widgets. The sheet and the menu block their caller
 * while open, so those tests connect to the opening signal first and act from a zero timer inside
 * the nested event loop. Where a monitor is needed, a simulated peer runs and a port number is
 * overridden with its device.
 */
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/core/quorix_ui.h"
#include "vimo/core/tool_timers.h"
#include "vimo/fakes/fake_site.h"
#include "vimo/fakes/recording_help_service.h"
#include "vimo/fakes/scripted_file_dialog_service.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/peers/zeph_sim_peer.h"
#include "vimo/remote/remote_settings_page_model.h"
#include "vimo/support/stepped_scheduler.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/qt_remote_settings_sheet.h"
#include "vimo/ui/remote_settings_property_page.h"
#include "vimo/ui/tool_window.h"

namespace vimo::ui {
namespace {

// A serial link whose port table looks into an empty folder of the test's own: no port exists,
// whatever the machine has.
class EmptyMachineLink {
  public:
    remote::SerialLink& Link() { return link_; }

  private:
    // Declared before link_, whose port table is built from this folder's path.
    fakes::TestFolder folder_;
    remote::SerialLink link_{remote::PortTable(
        remote::PortTableSource{folder_.Path(""), [](const std::string&) { return false; },
                                [](const std::string&) { return std::optional<std::string>(); }})};
};

// The tool's view of that link: enabled as its settings say.
class LinkPort : public core::RemoteLinkPort {
  public:
    // The setting is a number; any value but zero counts as enabled.
    bool IsEnabled() override { return link.Link().Settings().enableCommunication != 0; }
    remote::RemoteSettings CurrentSettings() override { return link.Link().Settings(); }
    void ApplySettings(const remote::RemoteSettings& settings) override {
        link.Link().SetSettings(settings);
    }
    bool ProbeMonitor() override { return link.Link().CheckMonitor(); }
    remote::SerialLink& Link() override { return link.Link(); }

    // Held by value, so the reference from Link() is good only as long as this port lives.
    EmptyMachineLink link;
};

// Starts from the current settings so that the other fields are kept. The rate is written too,
// even when only the flag should change.
void Store(remote::SerialLink& link, std::uint32_t baud, bool enable) {
    remote::RemoteSettings settings = link.Settings();
    settings.baud = baud;
    settings.enableCommunication = enable ? 1 : 0;
    link.SetSettings(settings);
}

TEST(RemoteSettingsPage, WithoutPortsShowsNoneDisabledAndTheFailedTest) {
    EmptyMachineLink link;
    remote::RemoteSettingsPageModel model(link.Link());
    RemoteSettingsPropertyPage page(model);
    ASSERT_EQ(page.portCombo->count(), 1);
    EXPECT_EQ(page.portCombo->itemText(0), "NONE");
    EXPECT_FALSE(page.portCombo->isEnabled());
    // No button has been pressed: the result of a failed test is shown as soon as the page is
    // built.
    EXPECT_EQ(page.statusField->text(), "NOT DETECTED");
    EXPECT_EQ(page.serialGroup->title(), "Serial Communication Settings");
    EXPECT_EQ(page.zephGroup->title(), "ZEPH Connection Settings");
    EXPECT_EQ(page.transmitBox->text(), "Transmit Individual Control Settings On Change ");
    EXPECT_FALSE(page.portCombo->toolTip().isEmpty());
    // A lower bound rather than an exact width, so wider fonts on another platform still pass.
    EXPECT_GE(page.minimumSizeHint().width(), RemoteSettingsPropertyPage::DesignedSize().width());
}

TEST(RemoteSettingsPage, AStoredRateTheListLacksLeavesTheFirstRate) {
    EmptyMachineLink link;
    // 9600 is not among the eight rates offered, so the list falls back to its first entry, 38400.
    Store(link.Link(), 9600, false);
    remote::RemoteSettingsPageModel model(link.Link());
    RemoteSettingsPropertyPage page(model);
    EXPECT_EQ(page.baudCombo->count(), 8);
    EXPECT_EQ(page.baudCombo->currentText(), "38400");

    // A choice goes to the model.
    page.baudCombo->setCurrentIndex(7);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself. Index 7 is the last of the eight rates, 921600.
    emit page.baudCombo->activated(7);
    EXPECT_EQ(model.BaudRates().SelectedValue(), 921600u);
}

TEST(RemoteSettingsPage, TheSecondBoxFollowsTheFirst) {
    EmptyMachineLink link;
    remote::RemoteSettingsPageModel model(link.Link());
    RemoteSettingsPropertyPage page(model);
    EXPECT_FALSE(page.enableBox->isChecked());
    // The box keeps its tick while greyed; only its use depends on the first box.
    EXPECT_TRUE(page.transmitBox->isChecked());
    EXPECT_FALSE(page.transmitBox->isEnabled());
    page.enableBox->click();
    EXPECT_TRUE(model.EnableCommunication());
    EXPECT_TRUE(page.transmitBox->isEnabled());
    // click() does nothing on a disabled button, so this works only after the first box is ticked.
    page.transmitBox->click();
    EXPECT_FALSE(model.TransmitOnChange());
    page.enableBox->click();
    EXPECT_FALSE(page.transmitBox->isEnabled());
}

TEST(RemoteSettingsPage, TestShowsWhatTheLinkFound) {
    EmptyMachineLink link;
    remote::RemoteSettingsPageModel model(link.Link());
    RemoteSettingsPropertyPage page(model);
    // Starts from the opposite result, so the false read below must come from the test the button
    // runs.
    link.Link().SetTestResult(true);
    // The field already reads NOT DETECTED from the page's construction; clearing it shows that
    // the click writes it again.
    page.statusField->clear();
    page.testButton->click();
    EXPECT_EQ(page.statusField->text(), "NOT DETECTED");
    EXPECT_FALSE(link.Link().TestResult());
}

TEST(RemoteSettingsPage, ShowsTheMonitorFoundOnItsPort) {
    auto monitor = peers::ZephSimPeer::Start();
    ASSERT_TRUE(monitor.ok()) << monitor.error().message;
    EmptyMachineLink link;
    // Port 6 now leads to the simulated monitor. The override and the stored port number both have
    // to be in place before the model and page are built, because the page shows its list and
    // status right away.
    link.Link().Ports().SetOverride(6, monitor.value()->device());
    remote::RemoteSettings settings = link.Link().Settings();
    settings.comPort = 6;
    link.Link().SetSettings(settings);
    remote::RemoteSettingsPageModel model(link.Link());
    RemoteSettingsPropertyPage page(model);
    EXPECT_TRUE(page.portCombo->isEnabled());
    EXPECT_EQ(page.portCombo->currentText(),
              "COM6 (" + QString::fromStdString(monitor.value()->device()) + ")");
    EXPECT_EQ(page.statusField->text(), "DETECETED");
    page.statusField->clear();
    page.testButton->click();
    EXPECT_EQ(page.statusField->text(), "DETECETED");
}

// Runs the sheet over a fresh model; act does what the user does once it shows.
struct SheetRun {
    // Neither 0 for cancel nor 1 for OK, so a sheet that never ran is told apart from both.
    int result = -1;
    QString caption;
    QStringList tabs;
    // Starts true so that a check for no Apply button fails if the sheet never opens. A missing
    // button box counts as true for the same reason.
    bool applyButton = true;
};

SheetRun RunSheet(remote::SerialLink& link, support::HelpService* help,
                  const std::function<void(PropertySheet&, RemoteSettingsPropertyPage&)>& act) {
    QWidget owner;
    auto* sheet = new QtRemoteSettingsSheet(help, &owner);
    SheetRun run;
    // Connected before ShowRemoteSettings, which emits the signal while it runs. The captured
    // references stay good because that call returns only after the sheet has closed.
    QObject::connect(
        sheet, &QtRemoteSettingsSheet::SheetOpened, sheet, [&run, &act](PropertySheet* shown) {
            run.caption = shown->windowTitle();
            for (int i = 0; i < shown->Tabs()->count(); ++i) {
                run.tabs << shown->Tabs()->tabText(i);
            }
            auto* buttons = shown->findChild<QDialogButtonBox*>();
            run.applyButton =
                buttons == nullptr || buttons->button(QDialogButtonBox::Apply) != nullptr;
            // The zero timer lets the sheet enter its event loop before act runs. The act has to
            // end by closing the sheet, or ShowRemoteSettings would not return.
            QTimer::singleShot(0, shown, [shown, &act] {
                // The cast is unchecked and relies on the first tab being the settings page.
                act(*shown, *static_cast<RemoteSettingsPropertyPage*>(shown->Tabs()->widget(0)));
            });
        });
    remote::RemoteSettingsPageModel model(link);
    run.result = sheet->ShowRemoteSettings(model);
    return run;
}

TEST(RemoteSettingsSheet, OneSettingsPageWithoutApplyOkWritesTheLinkAndHelpIsTopic1009) {
    EmptyMachineLink link;
    fakes::RecordingHelpService help;
    const SheetRun run =
        RunSheet(link.Link(), &help, [](PropertySheet& sheet, RemoteSettingsPropertyPage& page) {
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(&sheet, &f1);
            page.enableBox->click();
            sheet.PressOk();
        });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.caption, "VIMO - Remote Communication");
    EXPECT_EQ(run.tabs, QStringList{"Settings"});
    EXPECT_FALSE(run.applyButton);
    EXPECT_EQ(help.topics, std::vector<int>{1009});
    // The flag is 0 at first, so 1 means that the click went through the page and OK into the
    // link.
    EXPECT_EQ(link.Link().Settings().enableCommunication, 1);
}

TEST(RemoteSettingsSheet, CancelLeavesTheSettings) {
    EmptyMachineLink link;
    const SheetRun run =
        RunSheet(link.Link(), nullptr, [](PropertySheet& sheet, RemoteSettingsPropertyPage& page) {
            // The same click as in the OK test, so only the way the sheet closes makes the
            // difference.
            page.enableBox->click();
            sheet.reject();
        });
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(link.Link().Settings().enableCommunication, 0);
}

// The tool window over a tool on the simulated target, with the real settings sheet.
class RemoteMenu : public ::testing::Test {
  protected:
    // Builds the tool and connects the window to it. A test sets pick before it opens the menu,
    // but may still change the link after this call, because the tool is given the same shared
    // object.
    void Open(bool withLink) {
        core::ToolServices services;
        services.messages = &messages;
        services.fileDialogs = &dialogs;
        services.scheduler = &scheduler;
        services.help = &help;
        services.remoteSettings = sheet;
        if (withLink) {
            services.createRemoteLink = [this] { return link; };
        }
        tool = core::CQUORIXUI::Create(services);
        // Put on the site before the tool receives it, so that they are there whenever the tool
        // asks for them.
        site->debugger = sim.simulator.DebuggerServices();
        site->project = sim.simulator.ProjectServices();
        // S_FALSE from both: the site offers no event sink and no menu host, which the pop-up
        // does not need (the link is made all the same).
        ASSERT_TRUE(support::Succeeded(tool->SetHostSite(site)));
        ASSERT_TRUE(support::Succeeded(tool->Initialize(nullptr)));
        window.Attach(tool.get(), {nullptr, nullptr, nullptr});
        QObject::connect(&window, &ToolWindow::RemoteMenuOpened, &window, [this](QMenu* menu) {
            ++menus;
            // Keeps only the latest menu's items, while menus counts them all.
            items.clear();
            for (QAction* action : menu->actions()) {
                items.push_back({action->text(), action->isEnabled()});
            }
            QTimer::singleShot(0, menu, [this, menu] {
                for (QAction* action : menu->actions()) {
                    if (action->text() == pick) {
                        // Triggering a disabled action does nothing, so a greyed item can be
                        // picked without effect.
                        action->trigger();
                    }
                }
                // Runs even if no item matched pick; the code that opened the menu goes on only
                // once it is closed.
                menu->close();
            });
        });
        QObject::connect(sheet, &QtRemoteSettingsSheet::SheetOpened, sheet,
                         [this](PropertySheet* shown) {
                             ++sheets;
                             // Closes the sheet as a cancel, so picking Remote Communication
                             // leaves the settings as they were.
                             QTimer::singleShot(0, shown, [shown] { shown->reject(); });
                         });
    }

    void TearDown() override {
        window.Detach();
        // Null when a test stops before Open, for example when the simulated monitor does not
        // start. The window lets go of the tool before the tool is terminated.
        if (tool != nullptr) {
            tool->Terminate();
        }
    }

    void RightClick(int buttonId) {
        QAbstractButton* button = window.ToolButton(buttonId);
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt expects the buttons held after the event: the right one for the press, none for
            // the release.
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(button, &event);
        }
    }

    struct Item {
        QString text;
        bool enabled;
        // Lets a whole menu be compared in one step, with order, text and enabled state.
        bool operator==(const Item&) const = default;
    };

    fakes::SimTarget sim;
    std::shared_ptr<fakes::FakeSite> site = std::make_shared<fakes::FakeSite>();
    fakes::ScriptedMessageService messages;
    fakes::ScriptedFileDialogService dialogs;
    fakes::RecordingHelpService help;
    support::SteppedScheduler scheduler;
    std::shared_ptr<LinkPort> link = std::make_shared<LinkPort>();
    ToolWindow window;
    // Given window as its parent and not deleted here; help is declared earlier and outlives both.
    QtRemoteSettingsSheet* sheet = new QtRemoteSettingsSheet(&help, &window);
    // Declared after window and so destroyed before it, which is why TearDown has to detach the
    // window first.
    std::shared_ptr<core::CQUORIXUI> tool;
    QString pick;
    int menus = 0;
    int sheets = 0;
    std::vector<Item> items;
};

TEST_F(RemoteMenu, ARightClickOnARemoteButtonOffersItsItemsAndRemoteCommunicationOpensTheSheet) {
    Open(true);
    // The menu has to open on a greyed button too, since this is where the user sets up the link.
    ASSERT_FALSE(window.ToolButton(core::kButtonRemoteReceive)->isEnabled());
    pick = "Remote Communication";
    RightClick(core::kButtonRemoteReceive);
    ASSERT_EQ(menus, 1);
    EXPECT_EQ(items, (std::vector<Item>{{"Re-Connect", true}, {"Remote Communication", true}}));
    EXPECT_EQ(sheets, 1);
    // Nothing steps the scheduler, so the full 1000 ms are still left.
    EXPECT_EQ(scheduler.RemainingMs(core::kTimerRemoteWatchdog), 1000);
}

TEST_F(RemoteMenu, TheButtonMessageOpensTheMenuAndReconnectAsksWhileDisabled) {
    Open(true);
    // Queued before the menu opens, because the question is asked and answered before
    // OnWindowMessage returns.
    messages.QueueAnswer(support::IDCANCEL);
    pick = "Re-Connect";
    EXPECT_TRUE(
        window.OnWindowMessage(ToolWindow::kButtonMenuMessage, core::kButtonRemoteTransmit));
    ASSERT_EQ(menus, 1);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "VIMO - Vimolux");
    EXPECT_EQ(sheets, 0);

    // Both parts must match: here the message is right but the button is not a remote one, and
    // next the button is right but the message is not.
    EXPECT_FALSE(window.OnWindowMessage(ToolWindow::kButtonMenuMessage, core::kButtonRefresh));
    EXPECT_FALSE(window.OnWindowMessage(0x5401, core::kButtonRemoteTransmit));
    RightClick(core::kButtonRefresh);
    EXPECT_EQ(menus, 1);
}

TEST_F(RemoteMenu, ReconnectIsGreyedWhileTheMonitorIsDetected) {
    auto monitor = peers::ZephSimPeer::Start();
    ASSERT_TRUE(monitor.ok()) << monitor.error().message;
    Open(true);
    // Comes before Connect, which looks up port 1 to find the device.
    link->Link().Ports().SetOverride(1, monitor.value()->device());
    ASSERT_TRUE(link->Link().Connect(1, 115200).ok());
    // Repeats the connected rate of 115200, because Store writes rate and flag together.
    Store(link->Link(), 115200, true);
    pick = "Re-Connect";
    RightClick(core::kButtonRemoteTransmit);
    ASSERT_EQ(menus, 1);
    EXPECT_EQ(items, (std::vector<Item>{{"Re-Connect", false}, {"Remote Communication", true}}));
    EXPECT_FALSE(scheduler.IsRunning(core::kTimerRemoteWatchdog));
}

TEST_F(RemoteMenu, WithoutALinkThereIsNoMenu) {
    Open(false);
    // Tries the mouse and the window message, since either could open the menu.
    RightClick(core::kButtonRemoteTransmit);
    (void)window.OnWindowMessage(ToolWindow::kButtonMenuMessage, core::kButtonRemoteReceive);
    EXPECT_EQ(menus, 0);
}

}  // namespace
}  // namespace vimo::ui
