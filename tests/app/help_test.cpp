/*
 * Tests how the host window and the tool ask for help, and what the help window does with the
 * request. With helpWindow left false, HostRig installs a recording service, and the tests compare
 * the list of topic numbers it gathered. With helpWindow true the program's own help window is
 * used, fed from helpFolder, so both must be set before Open, where Setup reads them. The last
 * test checks the About text without opening a window.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host_rig.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/support/help.h"
#include "vimo/support/log.h"
#include "vimo/ui/help_window.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::app {
namespace {

// The pages beside the test program, where the build puts them as an install does.
std::filesystem::path BuildTreePages() {
    // The first two arguments are left empty, so the running executable's path is the one place
    // given to search from.
    return support::LocateHelp(std::nullopt, nullptr, support::RunningExecutable()).folder;
}

// topLevelWidgets also lists hidden windows, so a help window that was hidden and then replaced by
// a second one would show up here as two entries.
std::vector<ui::HelpWindow*> HelpWindows() {
    std::vector<ui::HelpWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<ui::HelpWindow*>(w)) {
            found.push_back(help);
        }
    }
    return found;
}

TEST(Help, F1AsksForTheTopicOfWhatTheToolWindowShows) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ToolWindow* tool = window.ToolWindow();
    for (int tab : {0, 1, 2}) {
        tool->Tabs()->setCurrentIndex(tab);
        QTest::keyClick(tool, Qt::Key_F1);
    }
    // Tab 2 is still the current one here, yet topic 1000 is expected below: once the window is
    // tiled, the topic no longer follows the selected tab.
    tool->ToolButton(core::kButtonViewToggle)->click();
    ASSERT_TRUE(tool->Tiled());
    QTest::keyClick(tool, Qt::Key_F1);
    tool->ToolButton(core::kButtonHelp)->click();
    // The first three numbers come from tabs 0, 1 and 2; the last two are F1 and the Help button
    // while tiled.
    EXPECT_EQ(rig.help.topics, (std::vector<int>{1000, 1001, 1002, 1000, 1000}));
}

// Help and F1 in a control's property sheet ask for the sheet's topic.
TEST(Help, ThePropertySheetsAskForTheirTopics) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    ui::ControlPaneWidget* pane = window.Panes()->ControlWidget();
    pane->SliderCheck(3)->click();
    pane->BooleanCheck(3)->click();
    rig.Settle();
    // Connected before a sheet is opened, because the clicks must come from inside the sheet's own
    // event loop. The zero timer fires once that loop runs, and reject() ends it so that
    // OpenPropertySheet can return.
    QObject::connect(pane, &ui::ControlPaneWidget::SheetOpened, pane, [](ui::PropertySheet* sheet) {
        QTimer::singleShot(0, sheet, [sheet] {
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
            QTest::keyClick(sheet, Qt::Key_F1);
            sheet->reject();
        });
    });
    // Each sheet asks twice, by its Help button and by F1, which gives 1003 twice for the slider
    // and then 1004 twice for the boolean.
    for (auto kind : {controls::ColumnKind::Slider, controls::ColumnKind::Boolean}) {
        pane->OpenPropertySheet(kind, 3);
        rig.Settle();
    }
    EXPECT_EQ(rig.help.topics, (std::vector<int>{1003, 1003, 1004, 1004}));
}

TEST(Help, TheHelpWindowShowsTheShippedPagesAndIsReused) {
    HostRig rig;
    rig.helpWindow = true;
    rig.helpFolder = BuildTreePages();
    HostWindow& window = rig.Open();
    // The help window is made at the first request, not together with the host window.
    ASSERT_EQ(window.HelpWindowService()->Window(), nullptr);

    window.HelpEntry()->trigger();
    ui::HelpWindow* help = window.HelpWindowService()->Window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/tool-window.html"));
    EXPECT_FALSE(help->Browser()->documentTitle().isEmpty());
    EXPECT_EQ(help->windowTitle(), "VIMO Help - " + help->Browser()->documentTitle());
    EXPECT_FALSE(help->BackButton()->isEnabled());

    help->ContentsButton()->click();
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/index.html"));
    EXPECT_TRUE(help->BackButton()->isEnabled());
    help->BackButton()->click();
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/tool-window.html"));
    EXPECT_TRUE(help->ForwardButton()->isEnabled());

    // The tool's help opens in the same window.
    help->hide();
    // The window was hidden just before, so the isVisible check below proves that F1 shows it
    // again rather than finding it still open.
    ASSERT_TRUE(window.StartTool());
    window.ToolWindow()->Tabs()->setCurrentIndex(2);
    QTest::keyClick(window.ToolWindow(), Qt::Key_F1);
    EXPECT_EQ(HelpWindows(), std::vector<ui::HelpWindow*>{help});
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/view-pane.html"));
    EXPECT_TRUE(rig.boxes.asked.empty());
}

TEST(Help, WithoutHelpPagesNothingIsShownAndNothingIsAskedButTheLogSaysSo) {
    const std::filesystem::path log =
        std::filesystem::path(QDir::tempPath().toStdString()) / "vimo_help_test.log";
    // A log left by an earlier run could already hold the searched words and let the test pass
    // without a new entry.
    std::filesystem::remove(log);
    support::ConfigureLog({true, log.string(), "h"});
    HostRig rig;
    // helpFolder keeps its empty default, so the real help service runs with no pages to show.
    rig.helpWindow = true;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    QTest::keyClick(window.ToolWindow(), Qt::Key_F1);
    window.HelpEntry()->trigger();
    rig.Settle();
    // Puts the log back to its default settings before the file is read and removed, so that the
    // tests after this one do not run with its settings.
    support::ConfigureLog({});
    EXPECT_TRUE(HelpWindows().empty());
    EXPECT_TRUE(rig.boxes.asked.empty());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("no help folder"), std::string::npos) << text.str();
    std::filesystem::remove(log);
}

TEST(Help, AboutGivesTheVersionTextAndNumber) {
    const QString about = AboutText();
    // The start and the end of the text are pinned down; what stands between them may change
    // freely.
    EXPECT_TRUE(about.startsWith("VIMO V1.10.0.5\n")) << about.toStdString();
    EXPECT_TRUE(about.endsWith("\n\nVersion number: 2005")) << about.toStdString();
}

}  // namespace
}  // namespace vimo::app
