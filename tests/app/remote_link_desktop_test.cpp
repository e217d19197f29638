// vimo's remote link: the settings sheet opened from the tool's menu chooses the monitor that
// zeph-sim serves, the monitor check enables the remote buttons, and the panel saved afterwards
// keeps the settings it was given.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_rig.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_json.h"
#include "vimo/core/panel_records.h"
#include "vimo/core/remote_settings_sheet.h"
#include "vimo/peers/zeph_sim_peer.h"
#include "vimo/records/record_codec.h"
#include "vimo/remote/remote_settings.h"
#include "vimo/ui/property_sheet.h"
#include "vimo/ui/qt_remote_settings_sheet.h"
#include "vimo/ui/remote_settings_property_page.h"
#include "vimo/ui/tool_window.h"

namespace vimo::app {
namespace {

// The remote settings record of a saved panel.
remote::RemoteSettings SavedRemoteSettings(const std::filesystem::path& path) {
    // The kinds are registered first because DumpPanel works from this registry to list the
    // records of the panel.
    records::RecordRegistry registry;
    EXPECT_TRUE(core::RegisterPanelRecords(registry).ok());
    auto file = config::OpenPanelFile(path.string(), config::OpenMode::kRead);
    EXPECT_TRUE(file.ok());
    auto dump = config::DumpPanel(*file.value(), registry);
    EXPECT_TRUE(dump.ok());
    // Zero doubles as "not found", which the check after the file is read relies on. The loop does
    // not stop at a match, so with several records of the kind the last one's offset counts.
    std::size_t offset = 0;
    for (const auto& record : dump.value()["records"]) {
        if (record["kind"] == remote::RemoteSettings::kKind) {
            offset = record["offset"].get<std::size_t>();
        }
    }
    // The dump is used only to locate the record. The settings are decoded from the raw bytes of
    // the file, kSize of them from that offset, so the test sees what was stored rather than what
    // the dump made of it.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    remote::RemoteSettings settings;
    EXPECT_GT(offset, 0u);
    EXPECT_TRUE(records::DecodeRecord(
        std::span(bytes).subspan(offset, remote::RemoteSettings::kSize), settings));
    return settings;
}

// VIMO_COM1 names zeph-sim's terminal for as long as the test runs.
class ComOverride {
  public:
    // The last argument makes setenv replace a value that the variable already has.
    explicit ComOverride(const std::string& path) { ::setenv("VIMO_COM1", path.c_str(), 1); }
    ~ComOverride() { ::unsetenv("VIMO_COM1"); }
};

TEST(RemoteLinkDesktop, TheSheetChoosesTheMonitorAndTheSavedPanelKeepsTheSettings) {
    auto monitor = peers::ZephSimPeer::Start();
    ASSERT_TRUE(monitor.ok()) << monitor.error().message;
    // The variable is set before the rig opens the window and starts the tool. Locals are
    // destroyed in reverse order, so the rig goes first, then the variable, and the monitor that
    // owns the device goes last.
    const ComOverride com1(monitor.value()->device());
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ASSERT_TRUE(window.Tool()->HasRemoteLink());
    QAbstractButton* transmit = window.ToolWindow()->ToolButton(core::kButtonRemoteTransmit);
    EXPECT_FALSE(transmit->isEnabled());

    auto* sheet = window.ToolWindow()->findChild<ui::QtRemoteSettingsSheet*>();
    ASSERT_NE(sheet, nullptr);
    QString chosen;
    // The handler is connected before the menu command, since the sheet opens inside that call.
    // The zero timer puts the clicks off until the sheet's event loop runs, and the sheet as its
    // context drops them if the sheet is gone.
    QObject::connect(
        sheet, &ui::QtRemoteSettingsSheet::SheetOpened, sheet, [&chosen](ui::PropertySheet* shown) {
            QTimer::singleShot(0, shown, [shown, &chosen] {
                auto* page = static_cast<ui::RemoteSettingsPropertyPage*>(shown->Tabs()->widget(0));
                chosen = page->portCombo->currentText();
                page->enableBox->click();
                shown->PressOk();
            });
        });
    // This returns only after the sheet is closed, so the chosen text can be compared at once.
    window.Tool()->OnRemoteMenu(core::kRemoteMenuCommunication);
    EXPECT_EQ(chosen, "COM1 (" + QString::fromStdString(monitor.value()->device()) + ")");

    // The monitor check a second later finds the monitor and enables the remote buttons.
    EXPECT_TRUE(rig.StepUntil([&] { return transmit->isEnabled(); }));

    const std::filesystem::path saved =
        std::filesystem::path(rig.dir_.path().toStdString()) / "remote.vimo";
    ASSERT_TRUE(window.Tool()->SaveConfiguration(saved.string()));
    const remote::RemoteSettings settings = SavedRemoteSettings(saved);
    // The test only ticked the enable box. The port and the baud rate are those the page offered,
    // and port 1 belongs to the COM1 entry read above.
    EXPECT_EQ(settings.enableCommunication, 1);
    EXPECT_EQ(settings.comPort, 1);
    EXPECT_EQ(settings.baud, 115200u);
    EXPECT_EQ(remote::StoredDevicePath(settings), monitor.value()->device());
}

}  // namespace
}  // namespace vimo::app
