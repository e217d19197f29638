/*
 * Checks how the probe's capture entries travel between the window's setup, the simulated target,
 * the saved workspace and the dialog that edits them. Each test opens a HostWindow through
 * OpenWith; to see what persists, Quit ends that window and another rig is opened on the first
 * one's workspace path. Two lists are compared throughout: Target().CaptureEntryConfigs() is what
 * the simulator took, CaptureEntries() is what the window keeps for the user, and they differ when
 * the simulator refuses a list. The layout test writes the workspace's stream itself instead of
 * letting a window save it.
 */
#include <QBuffer>
#include <QDataStream>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "capture_entries_dialog.h"
#include "host_rig.h"
#include "vimo/backends/host/workspace_file.h"
#include "vimo/backends/sim/probe_entries.h"
#include "vimo/support/log.h"

namespace vimo::backends::sim {
// Entries in messages as the user types them.
void PrintTo(const CaptureEntryConfig& entry, std::ostream* out) {
    *out << CaptureEntryText(entry);
}
}  // namespace vimo::backends::sim

namespace vimo::app {
namespace {

using backends::sim::CaptureEntryConfig;

// Reads the texts with the probe's own parser, so an expected list is written as the user types
// it: "0x100/4:2" is size 4 at address 0x100 on channel 2. value() is taken unchecked, so only
// well-formed texts belong here.
std::vector<CaptureEntryConfig> Entries(const std::vector<std::string>& texts) {
    std::vector<CaptureEntryConfig> entries;
    for (const std::string& text : texts) {
        entries.push_back(backends::sim::ParseCaptureEntry(text).value());
    }
    return entries;
}

// A window of rig on its stepped clock with the command line's entries and names.
HostWindow& OpenWith(HostRig& rig, std::optional<std::vector<std::string>> capture,
                     std::optional<std::vector<std::string>> watch) {
    HostSetup setup = rig.Setup();
    setup.clock = rig.clock;
    setup.target.debugTool = backends::sim::DebugToolKind::Probe;
    // An absent list leaves the setup's field unset, which lets the workspace's entries come back;
    // a given list replaces them. The watched names below work the same way.
    if (capture) {
        setup.captureEntries = Entries(*capture);
    }
    setup.watchNames = std::move(watch);
    rig.window = std::make_unique<HostWindow>(std::move(setup));
    rig.window->show();
    return *rig.window;
}

// PrepareQuit has to agree before the window is destroyed. A failed ASSERT_TRUE returns from this
// helper only: the window then stays and the calling test goes on.
void Quit(HostRig& rig) {
    ASSERT_TRUE(rig.window->PrepareQuit());
    rig.window.reset();
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command line's entries reach the simulator, go into the workspace, come back without it,
// and replace the workspace's when given again.
TEST(ProbeEntries, TheSetupsEntriesReachTheSimulatorAndTheWorkspaceKeepsThem) {
    // Declared outside the blocks because the later rigs are opened on its workspace path.
    HostRig first;
    {
        HostWindow& window = OpenWith(first, {{"measured:1", "0x100/4:2"}}, {{"setpoint"}});
        EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:1", "0x100/4:2"}));
        EXPECT_EQ(window.CaptureEntries(), Entries({"measured:1", "0x100/4:2"}));
        EXPECT_EQ(window.Watch()->Names(), std::vector<std::string>{"setpoint"});
        ASSERT_EQ(window.Target().RuntimeWatchEntries().size(), 1u);
        EXPECT_EQ(window.CaptureNote(), "");
        Quit(first);
    }
    {
        HostRig again(first.Workspace());
        // Neither list is given, so what the target and the watch show here came from the
        // workspace.
        HostWindow& window = OpenWith(again, std::nullopt, std::nullopt);
        EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:1", "0x100/4:2"}));
        EXPECT_EQ(window.Watch()->Names(), std::vector<std::string>{"setpoint"});
        Quit(again);
    }
    HostRig replaced(first.Workspace());
    // Given lists are not merged with the saved ones: of the entries only wave_out:5 is left.
    HostWindow& window = OpenWith(replaced, {{"wave_out:5"}}, {{"measured"}});
    EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"wave_out:5"}));
    EXPECT_EQ(window.Watch()->Names(), std::vector<std::string>{"measured"});
}

// Entries the simulator refuses stay the user's: said in the status bar and the log, and kept in
// the workspace for a program that has the symbol.
TEST(ProbeEntries, RefusedEntriesAreKeptAndSaidInTheStatusBarAndTheLog) {
    HostRig first;
    const std::filesystem::path log =
        std::filesystem::path(first.dir_.path().toStdString()) / "log";
    support::ConfigureLog({true, log.string(), "h"});
    {
        HostWindow& window = OpenWith(first, {{"no_such_symbol:3", "measured:1"}}, std::nullopt);
        // One unknown symbol refuses the whole list. measured:1 would be taken on its own, yet the
        // target has no entry at all while the window keeps both.
        EXPECT_TRUE(window.Target().CaptureEntryConfigs().empty());
        EXPECT_EQ(window.CaptureEntries(), Entries({"no_such_symbol:3", "measured:1"}));
        EXPECT_EQ(window.CaptureNote(), "Capture entries not applied: no symbol no_such_symbol");
        Quit(first);
    }
    // Puts the default log configuration back before the file is read, so later tests do not run
    // with this one's.
    support::ConfigureLog({});
    EXPECT_NE(ReadText(log).find("Capture entries not applied: no symbol no_such_symbol"),
              std::string::npos)
        << ReadText(log);

    HostRig second(first.Workspace());
    // The refused list is tried again at the next start, so the note comes back with it.
    HostWindow& window = OpenWith(second, std::nullopt, std::nullopt);
    EXPECT_EQ(window.CaptureEntries(), Entries({"no_such_symbol:3", "measured:1"}));
    EXPECT_EQ(window.CaptureNote(), "Capture entries not applied: no symbol no_such_symbol");
    ASSERT_EQ(window.SetCaptureEntries(Entries({"measured:1"})).ok(), true);
    EXPECT_EQ(window.CaptureNote(), "") << "a list the simulator took clears the note";
}

// A workspace whose host layout stream is given as bytes.
void WriteLayout(const std::filesystem::path& path, const QByteArray& bytes) {
    auto workspace = std::make_shared<backends::host::WorkspaceFile>();
    std::shared_ptr<host::IWorkspaceStream> stream;
    // The window looks for its layout under this stream name; bytes stored under another name
    // would not be restored.
    ASSERT_EQ(workspace->CreateStream("VIMO_HOST_WINDOW", host::kStreamWrite, stream),
              support::S_OK);
    std::uint32_t done = 0;
    stream->Write(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::uint32_t>(bytes.size()), done);
    stream.reset();
    ASSERT_TRUE(workspace->Save(path).ok());
}

// The layout stream of versions 2 and 3: frame, size, state, watched names, recent panels, Live;
// version 3 adds the capture entries.
QByteArray Layout(quint32 version, const QStringList& capture) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes no field names, so a reader depends on this order and on the type of each
    // value. The watched name setpoint and the final true for Live are what the test below looks
    // for after a restore.
    out << version << QPoint(20, 20) << QSize(900, 600) << quint32{0} << QByteArray()
        << QStringList{"setpoint"} << QStringList{} << true;
    if (version >= 3) {
        out << capture;
    }
    return bytes;
}

// restored says whether the fields other than the entries come back too. In the damaged case
// "0x100:9" has an address without a size, and this one entry costs the whole layout: Live stays
// unchecked and no name is watched, although measured:4 and the fields before it are well formed.
TEST(ProbeEntries, LayoutsOfVersionTwoStillReadAndDamagedEntriesLeaveTheDefaults) {
    const struct {
        const char* name;
        QByteArray layout;
        bool restored;
        std::vector<std::string> entries;
    } cases[] = {
        {"version 2", Layout(2, {}), true, {}},
        {"version 3", Layout(3, {"measured:4", "0x100/2:9"}), true, {"measured:4", "0x100/2:9"}},
        {"damaged entry", Layout(3, {"measured:4", "0x100:9"}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig;
        WriteLayout(rig.Workspace(), c.layout);
        HostWindow& window = OpenWith(rig, std::nullopt, std::nullopt);
        EXPECT_EQ(window.LiveEntry()->isChecked(), c.restored);
        EXPECT_EQ(window.Watch()->Names(),
                  c.restored ? std::vector<std::string>{"setpoint"} : std::vector<std::string>{});
        EXPECT_EQ(window.CaptureEntries(), Entries(c.entries));
        EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries(c.entries));
    }
}

// Debugger > "Probe Entries..." opens the dialog on the window's entries and watched names.
CaptureEntriesDialog* OpenDialog(HostWindow& window) {
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // here and null is returned; callers assert on the result.
    EXPECT_NE(window.ProbeEntriesEntry(), nullptr);
    if (window.ProbeEntriesEntry() == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(window.ProbeEntriesEntry()->text(), "Probe &Entries...");
    // trigger() returns while the dialog is open, so the test can go on to fill it in.
    window.ProbeEntriesEntry()->trigger();
    CaptureEntriesDialog* dialog = window.ProbeEntriesDialog();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog == nullptr || dialog->isVisible());
    return dialog;
}

// item() returns null for a cell without an item, so the row must already have its items. Rows
// from the Add button are filled in this way directly, which relies on the button creating both.
void SetCell(CaptureEntriesDialog& dialog, int row, int column, const QString& text) {
    dialog.Table()->item(row, column)->setText(text);
}

TEST(ProbeEntries, TheDialogEditsTheEntriesAndOkHandsThemToTheSimulator) {
    HostRig rig;
    HostWindow& window = OpenWith(rig, {{"measured:1", "setpoint:2"}}, {{"setpoint"}});
    CaptureEntriesDialog* dialog = OpenDialog(window);
    ASSERT_NE(dialog, nullptr);
    QTableWidget* table = dialog->Table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Symbol or address");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Channel");
    EXPECT_EQ(table->item(0, 0)->text(), "measured");
    EXPECT_EQ(table->item(0, 1)->text(), "1");
    ASSERT_EQ(dialog->WatchList()->count(), 1);
    EXPECT_EQ(dialog->WatchList()->item(0)->text(), "setpoint");
    // The dialog shows the watched names for information; they cannot be edited here.
    EXPECT_FALSE(dialog->WatchList()->item(0)->flags() & Qt::ItemIsEditable);

    // Remove acts on the current row, so setpoint:2 is selected first. With the row added below
    // the table is back at two.
    table->setCurrentCell(1, 0);
    dialog->RemoveButton()->click();
    SetCell(*dialog, 0, 1, "3");
    dialog->AddButton()->click();
    ASSERT_EQ(table->rowCount(), 2);
    SetCell(*dialog, 1, 0, "0x1F0");
    SetCell(*dialog, 1, 1, "7");
    // Overwrites the address typed without a size, which would not read. Only the cell's text at
    // OK counts, and the blanks around it are dropped, so the entry becomes 0x1F0/4:7.
    SetCell(*dialog, 1, 0, " 0x1F0/4 ");
    dialog->AddButton()->click();  // left blank: no entry
    EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:1", "setpoint:2"}))
        << "nothing changes before OK";
    dialog->Buttons()->button(QDialogButtonBox::Ok)->click();
    rig.Settle();
    EXPECT_EQ(window.ProbeEntriesDialog(), nullptr) << "closed";
    EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:3", "0x1F0/4:7"}));
    EXPECT_EQ(window.CaptureEntries(), Entries({"measured:3", "0x1F0/4:7"}));

    // A dialog opened again starts from the applied list, with the address shown without the typed
    // blanks.
    dialog = OpenDialog(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Table()->rowCount(), 2);
    EXPECT_EQ(dialog->Table()->item(1, 0)->text(), "0x1F0/4");
    SetCell(*dialog, 0, 1, "9");
    dialog->Buttons()->button(QDialogButtonBox::Cancel)->click();
    rig.Settle();
    EXPECT_EQ(window.ProbeEntriesDialog(), nullptr);
    EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:3", "0x1F0/4:7"}))
        << "Cancel changes nothing";
}

// A row that does not read, or a list the simulator refuses, is said in the dialog, which stays
// open; nothing changes.
TEST(ProbeEntries, TheDialogSaysWhatIsWrongAndChangesNothing) {
    const std::string form =
        "SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL with a channel from 0 to 254";
    // Messages count rows from 1, so the added row, index 1 in the table, is "Row 2". The first
    // four do not read: no channel, 255 just above the highest channel, an address without a size,
    // no target. The last two read well and are refused by the simulator, so the message gives its
    // reason and no row. Size 4 at 0x7FFF would reach up to 0x8002.
    const struct {
        QString target;
        QString channel;
        std::string message;
    } cases[] = {
        {"measured", "", "Row 2: 'measured:' is not " + form + "."},
        {"measured", "255", "Row 2: 'measured:255' is not " + form + "."},
        {"0x100", "1", "Row 2: '0x100:1' is not " + form + "."},
        {"", "4", "Row 2: ':4' is not " + form + "."},
        {"no_such_symbol", "1", "The probe refused the capture entries: no symbol no_such_symbol"},
        {"0x7FFF/4", "1",
         "The probe refused the capture entries: capture address outside the data memory"},
    };
    // One window serves all the cases, so a refused list that had slipped through would also show
    // in the cases after it.
    HostRig rig;
    HostWindow& window = OpenWith(rig, {{"measured:1"}}, std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CaptureEntriesDialog* dialog = OpenDialog(window);
        ASSERT_NE(dialog, nullptr);
        // With no watched names the list holds one placeholder item rather than being empty.
        EXPECT_EQ(dialog->WatchList()->item(0)->text(), "(none)");
        dialog->AddButton()->click();
        SetCell(*dialog, 1, 0, c.target);
        SetCell(*dialog, 1, 1, c.channel);
        dialog->Buttons()->button(QDialogButtonBox::Ok)->click();
        rig.Settle();
        ASSERT_EQ(window.ProbeEntriesDialog(), dialog) << "stays open";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Message().toStdString(), c.message);
        EXPECT_EQ(window.Target().CaptureEntryConfigs(), Entries({"measured:1"}));
        EXPECT_EQ(window.CaptureEntries(), Entries({"measured:1"}));
        // Drops the bad row, so the next case opens the dialog on measured:1 alone and its added
        // row is index 1 again.
        dialog->reject();
        rig.Settle();
    }
}

}  // namespace
}  // namespace vimo::app
