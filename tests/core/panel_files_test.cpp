/*
 * Drives the tool's panel saving and loading against real files in a temporary directory and
 * checks what reaches the disk, the message list, the pane log and the window's path field. Tests
 * start the tool through the fixture, save a panel to get valid bytes where they need them, then
 * patch those bytes, break a step or change permissions before the next save or load. The patched
 * offsets belong to a newly laid out panel of 337761 bytes, so another record order or size moves
 * them. Failures come from a replaceable file layer, a process limit or an unprivileged child
 * process.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tool_fixture.h"
#include "vimo/config/panel_format.h"
#include "vimo/core/core_texts.h"
#include "vimo/records/record_layout.h"
#include "vimo/remote/remote_settings.h"
#include "vimo/support/strings.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty vector and no error, so a comparison with non-empty
// expected bytes also fails when the file is gone.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates in place, so an existing file keeps its mode. The stream closes on return, so the next
// step sees all the bytes.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file system step that fails on demand.
class FailingReplacer : public FileReplacer {
  public:
    // The flags are read at each call and the fixture shares this object with the tool, so a test
    // can switch a step off and on between two saves. While a flag is clear, the call goes to the
    // real FileReplacer.
    bool failCopy = false;
    bool failSync = false;
    bool failClose = false;
    bool failRename = false;

    bool CopyContents(int from, int to) override {
        if (failCopy) {
            // A failed system call leaves its cause in errno, so the simulated failure does the
            // same. Nothing has been copied at this point.
            errno = EIO;
            return false;
        }
        return FileReplacer::CopyContents(from, to);
    }
    bool CloseFile(int fd) override {
        if (failClose) {
            // The real close still runs, or the descriptor would leak. Its result is dropped, and
            // errno is set afterwards because close may change it.
            FileReplacer::CloseFile(fd);
            errno = EIO;
            return false;
        }
        return FileReplacer::CloseFile(fd);
    }

    bool SyncFile(int fd) override {
        if (failSync) {
            errno = EIO;
            return false;
        }
        return FileReplacer::SyncFile(fd);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        if (failRename) {
            // EXDEV is what rename reports when the two paths lie on different file systems. The
            // source file stays where it was, so the Leftovers checks show whether the save
            // cleared it away.
            errno = EXDEV;
            return false;
        }
        return FileReplacer::Rename(from, to);
    }
};

// Runs body in a child process as a user without privileges and returns what it returned. Run
// as root (as the tests and CI may be), where every file counts as writable, the child drops
// to the unprivileged ids 65534 after the folder and its files were given to that user; run
// as anyone else it stays that user. The child ends without destructors: only body's result
// comes back.
std::string RunWithoutPrivileges(const fs::path& folder, const std::function<std::string()>& body) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        // The iterator yields what is below the folder but not the folder itself, so that is
        // handed over separately. lchown changes a symbolic link itself and not its target.
        EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        }
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    // From here the child works on its own copy of the tool and the fakes: messages recorded or
    // expectations failed in body do not reach the parent's objects. Changes to files are shared,
    // so the parent can check the disk afterwards.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Exit code 3 ends the child before body could run with privileges it should have
        // lost.
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            ::_exit(3);
        }
        const std::string result = body();
        // A write that is cut short counts as a failure too and ends the child with code 4.
        const bool sent = ::write(channel[1], result.data(), result.size()) ==
                          static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    // The parent's write end has to be closed by now, or read would wait forever instead of
    // reporting the end. Reading comes before waitpid because a child with more text than the pipe
    // holds blocks until somebody reads.
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal, a failed drop of privileges (3) and an incomplete result (4) all
    // show up here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return result;
}

// The range is half open: Slice(panel, 0, 1000) holds bytes 0 to 999. Nothing is checked, so from
// <= to <= bytes.size() is up to the caller.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t to) {
    return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to)};
}

// The records of the graphs and inputs (kinds 3, 4 and 5 from 38740, kind 7 from 260160) in the
// template layout.
constexpr std::pair<std::size_t, std::size_t> kUnownedRanges[] = {{38740, 259188},
                                                                  {260160, 331184}};
// The remote record follows the four kind 7 records of 17756 bytes: 260160 + 4 * 17756 = 331184.
// With its 2120 bytes it ends at 333304, where the event list starts.
constexpr std::size_t kRemoteRecord = 331184;

// Gives each test a directory of its own and a tool whose file steps go through a FailingReplacer.
// Because the directory starts empty, any temporary file a save leaves behind shows up in
// Leftovers.
class PanelFilesTest : public ToolFixture {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vimo-panel-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
        replacer = std::make_shared<FailingReplacer>();
        ToolServices services = Services();
        // The replacer has to be in the services before the tool is created from them. Tests that
        // create a second tool from plain Services() run that one without it.
        services.fileReplacer = replacer;
        tool = CQUORIXUI::Create(services);
    }
    void TearDown() override {
        // The base class goes first, so the directory still exists while it tears down.
        ToolFixture::TearDown();
        fs::remove_all(directory);
    }

    // Every file of the directory except the given one.
    std::vector<std::string> Leftovers(const std::string& except = {}) const {
        // Looks at one level only, and the names come in no particular order, so a test expecting
        // several must sort them. The default, an empty name, matches no entry and so excludes
        // nothing.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().filename() != except) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : messages.Messages()) {
            texts.push_back(message.text);
        }
        return texts;
    }

    fs::path directory;
    std::shared_ptr<FailingReplacer> replacer;
};

TEST_F(PanelFilesTest, ANewPanelHasTheWholeLayoutAndTheLayoutBlockOfAPanelFile) {
    Start();
    const fs::path panel = directory / "new.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    const auto bytes = ReadBytes(panel);
    EXPECT_EQ(bytes.size(), 337761u);
    WorkspaceBlock block;
    // The layout record lies at 259188, right after the 35 input records (53808 + 35 * 5868), and
    // its 972 bytes end at 260160, where the kind 7 records begin.
    ASSERT_TRUE(
        records::DecodeRecord(std::span(bytes).subspan(259188, WorkspaceBlock::kSize), block));
    EXPECT_EQ(block.marker, 0x1000u);
    EXPECT_EQ(block.inConfigFile, 1u);
    EXPECT_EQ(block.configPath, panel.string());
    EXPECT_EQ(tool->Window().ConfigField(), panel.string());
    EXPECT_EQ(Leftovers("new.vimo"), std::vector<std::string>{});
    // The order of the sections.
    EXPECT_EQ(PaneLog().Matching("control.SavePane").size(), 1u);
    // The whole log is compared, so this also proves that each pane saved once and that nothing
    // else was logged.
    const auto lines = PaneLog().Lines();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"control.SavePane", "input.SavePane", "view.SavePane"}));
}

TEST_F(PanelFilesTest, SavingAgainRewritesOnlyTheRecordsAndKeepsModeAndLinks) {
    Start();
    const fs::path panel = directory / "panel.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    // Bytes nobody owns (reserved directory bytes) survive a save byte for byte.
    auto bytes = ReadBytes(panel);
    // Byte 40 of the first directory entry lies behind its kind, key, size and offset fields,
    // which end at byte 20. A save that built the directory anew would lose the 0x5A.
    bytes[config::kHeaderSize + 40] = 0x5A;
    WriteBytes(panel, bytes);
    ASSERT_EQ(::chmod(panel.c_str(), 0640), 0);
    const fs::path link = directory / "link.vimo";
    fs::create_symlink("panel.vimo", link);

    // Saving through the link has to replace the file it points to. A rename onto the link's own
    // path would turn the link into a regular file and leave panel.vimo with the old contents.
    ASSERT_TRUE(tool->SaveConfiguration(link));
    EXPECT_TRUE(fs::is_symlink(link));
    const auto saved = ReadBytes(panel);
    ASSERT_EQ(saved.size(), bytes.size());
    EXPECT_EQ(saved[config::kHeaderSize + 40], 0x5A);
    struct stat info {};
    ASSERT_EQ(::stat(panel.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. A replacement file starts with
    // a mode of its own, so 0640 survives only if the save carries it over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The panel and the link; a third name would be a temporary file.
    EXPECT_EQ(Leftovers().size(), 2u);
}

TEST_F(PanelFilesTest, SavingOverAForeignFileAndAnsweringNoLeavesItUnchanged) {
    Start();
    const fs::path foreign = directory / "notes.vimo";
    const std::vector<std::uint8_t> original(1000, 'x');
    WriteBytes(foreign, original);
    dialogs.QueueAnswer(foreign.string());
    // Answers the question of text 2195, raised because the target is not a panel. The refusal
    // then counts as a failed save, hence the second message.
    messages.QueueAnswer(support::IDNO);
    EXPECT_FALSE(tool->SaveProfile());
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  support::LoadText(2195),
                  "Warning! The specified configuration file was NOT saved successfully."}));
    EXPECT_EQ(ReadBytes(foreign), original);
    EXPECT_EQ(Leftovers("notes.vimo"), std::vector<std::string>{});
    // A single space is what the field shows before a panel has been saved or loaded, so the
    // refused path was not taken over.
    EXPECT_EQ(tool->Window().ConfigField(), " ");
    // After the dialog, also a cancelled one, control and input pane hear of it.
    EXPECT_EQ(PaneLog().Matching("control.Message(0x34FC)").size(), 1u);
    EXPECT_EQ(PaneLog().Matching("input.Message(0x34FC)").size(), 1u);
    EXPECT_TRUE(PaneLog().Matching("view.Message").empty());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].filterName, "ZENDA Vimolux (*.vimo)");
    EXPECT_EQ(dialogs.Requests()[0].defaultExtension, "vimo");
}

TEST_F(PanelFilesTest, ControlAndInputPaneHearOfEveryDialogCancelledOrNot) {
    Start();
    const fs::path panel = directory / "panel.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    struct Dialog {
        bool save;
        std::optional<std::string> answer;
        bool result;
    };
    // Cancelled dialogs come first, while the successful save above has already set the path
    // field. The load precedes the last save, so the file it reads is the one saved directly.
    const Dialog dialogsRun[] = {
        {true, std::nullopt, false},
        {false, std::nullopt, false},
        {false, panel.string(), true},
        {true, panel.string(), true},
    };
    for (const auto& dialog : dialogsRun) {
        SCOPED_TRACE(testing::Message() << dialog.save << " " << dialog.answer.value_or("-"));
        PaneLog().Clear();
        dialogs.QueueAnswer(dialog.answer);
        EXPECT_EQ(dialog.save ? tool->SaveProfile() : tool->LoadProfile(), dialog.result);
        const auto lines = PaneLog().Lines();
        // A dialog that goes through also logs the panes' loading or saving, so only the last two
        // lines are compared. The minimum keeps the iterator in range when fewer were logged; the
        // comparison then fails normally.
        const std::vector<std::string> last(lines.end() - std::min<std::size_t>(lines.size(), 2),
                                            lines.end());
        EXPECT_EQ(last,
                  (std::vector<std::string>{"control.Message(0x34FC)", "input.Message(0x34FC)"}));
        EXPECT_TRUE(PaneLog().Matching("view.Message").empty());
    }
    // Index 1 is the second row of the table, a load. The direct SaveConfiguration above asks for
    // no path and so adds no request.
    EXPECT_EQ(dialogs.Requests().at(1).mode, support::FileDialogMode::kOpen);
    EXPECT_EQ(tool->Window().ConfigField(), panel.string());
}

TEST_F(PanelFilesTest, AFailureAnywhereLeavesThePreviousFileAndNothingElse) {
    Start();
    const fs::path panel = directory / "panel.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    const auto good = ReadBytes(panel);
    tool->Window().SelectTab(2);

    // A pane whose records cannot be written, a flush that fails, a rename that fails.
    View().script.saveResult = false;
    // Each failure is switched off before the next is switched on, so the three saves break in
    // three different places: a pane's records, the flush and the rename.
    EXPECT_FALSE(tool->SaveConfiguration(panel));
    View().script.saveResult = true;
    replacer->failSync = true;
    EXPECT_FALSE(tool->SaveConfiguration(panel));
    replacer->failSync = false;
    replacer->failRename = true;
    EXPECT_FALSE(tool->SaveConfiguration(panel));
    EXPECT_EQ(ReadBytes(panel), good);
    EXPECT_EQ(Leftovers("panel.vimo"), std::vector<std::string>{});
    // One message for each failed save, so none fails silently and none reports twice.
    EXPECT_EQ(messages.Messages().size(), 3u);

    // A new file that fails is not created at all.
    replacer->failRename = false;
    replacer->failSync = true;
    EXPECT_FALSE(tool->SaveConfiguration(directory / "other.vimo"));
    EXPECT_FALSE(fs::exists(directory / "other.vimo"));
    // The path of the failed new file is not adopted; the workspace still names the last panel
    // that was saved.
    EXPECT_EQ(tool->Workspace().configPath, panel.string());
}

TEST_F(PanelFilesTest, ACopyOrACloseThatFailsIsAFailedSave) {
    Start();
    const fs::path panel = directory / "panel.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    const auto good = ReadBytes(panel);
    // Pointers to the flags let both steps share one body. The flag is cleared again before the
    // checks, so each round breaks exactly one step.
    for (bool* step : {&replacer->failCopy, &replacer->failClose}) {
        *step = true;
        EXPECT_FALSE(tool->SaveConfiguration(panel));
        *step = false;
        EXPECT_EQ(ReadBytes(panel), good);
        EXPECT_EQ(Leftovers("panel.vimo"), std::vector<std::string>{});
    }
}

// Restores the file-size limit and the signal it raises.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail
        // with an error the save can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // The limit is lifted before the old handler returns, so no write can meet the limit with
        // the default action in place.
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PanelFilesTest, ADiskThatFillsWhileTheRecordsAreWrittenLeavesNoFileBehind) {
    Start();
    const fs::path panel = directory / "full.vimo";
    {
        // Room for the header and part of the directory only, as on a disk that is full.
        FileSizeLimit limit(4096);
        // The header and the directory take 416 + 71 * 160 = 11776 bytes, so the 4096 allowed run
        // out long before the first record. The limit holds for the whole process, so the block
        // ends before the checks.
        EXPECT_FALSE(tool->SaveConfiguration(panel));
    }
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Warning! The specified configuration file was NOT saved successfully."});
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(tool->Window().ConfigField(), " ");
}

TEST_F(PanelFilesTest, AParentPathThatIsAFileCannotHoldThePanel) {
    Start();
    const fs::path blocker = directory / "plain";
    WriteBytes(blocker, {1, 2, 3});
    const fs::path panel = blocker / "panel.vimo";
    EXPECT_FALSE(tool->SaveConfiguration(panel));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to create file:\n" + panel.string() + "."});
    EXPECT_EQ(messages.Messages()[0].caption, "File Creation Error");
    EXPECT_EQ(ReadBytes(blocker), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(PanelFilesTest, LoadingAMissingFileSaysSoUnlessQuiet) {
    Start();
    const fs::path missing = directory / "missing.vimo";
    // The second argument asks for a quiet load: the result is still false but no message appears.
    // The same path loaded with false gives the message.
    EXPECT_FALSE(tool->LoadConfiguration(missing, true));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(tool->LoadConfiguration(missing, false));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Unable to import file:\n" + missing.string() + "."});
    EXPECT_TRUE(PaneLog().Matching("control.LoadPane").empty());
}

TEST_F(PanelFilesTest, ALoadAppliesTheRemoteSettingsAndTheAutomationButtonFollowsTheList) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    remoteLink->settings.baud = 57600;
    Start();
    const fs::path panel = directory / "remote.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    // The file holds 57600 and the link now 9600, so the 57600 checked after the load can only
    // have come from the file.
    remoteLink->settings.baud = 9600;

    // An event list with "Enable Operation" ticked, written as record kind 9.
    automation::EventSequence events;
    events.enableOperation = 1;
    auto bytes = ReadBytes(panel);
    const auto encoded = records::EncodeRecord(events);
    // The event list is the last record: it starts where the remote record ends, 331184 + 2120 =
    // 333304, and its 4457 bytes reach the end of the file at 337761.
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + 333304);
    WriteBytes(panel, bytes);

    dialogs.QueueAnswer(panel.string());
    EXPECT_TRUE(tool->LoadProfile());
    EXPECT_EQ(remoteLink->settings.baud, 57600u);
    EXPECT_EQ(remoteLink->applied, 1);
    EXPECT_TRUE(tool->Window().Button(kButtonAutomation).enabled);
    EXPECT_EQ(tool->Window().ConfigField(), panel.string());
    EXPECT_EQ(PaneLog().Matching("control.LoadPane").size(), 1u);

    // A file without the list (a directory of 70 entries) leaves the defaults: the button is off.
    bytes[260] = 70;
    WriteBytes(panel, bytes);
    EXPECT_TRUE(tool->LoadConfiguration(panel, false));
    EXPECT_FALSE(tool->Window().Button(kButtonAutomation).enabled);

    // A pane that fails to load makes the whole load fail, and the message has no details after
    // its text, unlike the one for a damaged file.
    View().script.loadResult = false;
    EXPECT_FALSE(tool->LoadConfiguration(panel, false));
    EXPECT_EQ(Texts().back(), "The specified configuration file was not loaded successfully. ");
}

TEST_F(PanelFilesTest, AWorkspaceRoundTripRestoresTheLastPanelQuietly) {
    Start();
    const fs::path panel = directory / "last.vimo";
    tool->OnMenuCommand(host.menu, kMenuTiledView);
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    // Save and SaveCompleted belong together, as in the storage protocol of COM, and the tool
    // counts as unchanged after both. S_FALSE is the answer for "not dirty".
    ASSERT_EQ(tool->Save(storage, true), support::S_OK);
    ASSERT_EQ(tool->SaveCompleted(nullptr), support::S_OK);
    EXPECT_EQ(tool->IsDirty(), support::S_FALSE);
    const auto& stream = *storage->streams.at("ZENDA_VIMOPLUGIN");
    ASSERT_EQ(stream.size(), 972u);
    // The marker 0x1000 in little-endian order: 0x00, then 0x10.
    EXPECT_EQ(stream[0], 0x00);
    EXPECT_EQ(stream[1], 0x10);
    EXPECT_EQ(stream[8], 0);
    tool->Terminate();
    tool.reset();

    // The first tool is gone and its log and pane references are dropped, so the view mode and
    // path checked below belong to the new window, which got them from the storage.
    PaneLog().Clear();
    panes->control.reset();
    panes->input.reset();
    panes->view.reset();
    tool = CQUORIXUI::Create(Services());
    Start(storage);
    EXPECT_EQ(tool->Window().ViewMode(), kViewTiled);
    EXPECT_EQ(tool->Window().ConfigField(), panel.string());
    EXPECT_EQ(host.menu->states[kMenuTiledView], host::kMenuItemChecked);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PanelFilesTest, AQuietLoadOfAMissingFileFallsBackToTheTabbedLayout) {
    WorkspaceBlock block;
    // The marker is valid, so the block is accepted at first; it is the panel it names that cannot
    // be found. The tiled mode is then dropped as well and the workspace's marker goes back to 0.
    block.marker = WorkspaceBlock::kValidMarker;
    block.viewMode = kViewTiled;
    block.configPath = (directory / "gone.vimo").string();
    auto storage = std::make_shared<fakes::FakeWorkspaceStorage>();
    storage->streams["ZENDA_VIMOPLUGIN"] =
        std::make_shared<std::vector<std::uint8_t>>(records::EncodeRecord(block));
    Start(storage);
    EXPECT_EQ(tool->Window().ViewMode(), kViewTabbed);
    EXPECT_EQ(tool->Workspace().marker, 0u);
    EXPECT_TRUE(messages.Messages().empty());

    // A block with another marker restores nothing either.
    tool->Terminate();
    // Encoded anew, because the stream holds bytes and does not follow changes to block.
    block.marker = 0x2000;
    storage->streams["ZENDA_VIMOPLUGIN"] =
        std::make_shared<std::vector<std::uint8_t>>(records::EncodeRecord(block));
    tool = CQUORIXUI::Create(Services());
    Start(storage);
    EXPECT_EQ(tool->Window().ViewMode(), kViewTabbed);
}

TEST_F(PanelFilesTest, YesToTheSaveQuestionRunsTheSaveDialog) {
    Start();
    // A modified pane is what makes QueryTerminate ask. Both answers are queued beforehand, first
    // for the question and then for the save dialog it leads to.
    Control().script.modified = true;
    messages.QueueAnswer(support::IDYES);
    dialogs.QueueAnswer((directory / "exit.vimo").string());
    EXPECT_EQ(tool->QueryTerminate(), support::S_OK);
    EXPECT_TRUE(fs::exists(directory / "exit.vimo"));
    EXPECT_EQ(dialogs.Requests().at(0).mode, support::FileDialogMode::kSave);
}

// Without an input and a view pane nobody owns the graph and input records, and without a link
// nobody owns the remote settings: they are saved as they were loaded, also into a new file.
TEST_F(PanelFilesTest, RecordsNobodyOwnsAreSavedAsTheyWereLoadedIntoEveryFile) {
    // Set before Start so that the tool comes up without these panes. remoteLink is not set in
    // this test either, which leaves the remote record without an owner too.
    panes->makeInput = false;
    panes->makeView = false;
    Start();
    const fs::path fresh = directory / "fresh.vimo";
    const fs::path panel = directory / "panel.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(fresh));
    auto bytes = ReadBytes(fresh);
    for (const auto& [from, to] : kUnownedRanges) {
        for (std::size_t i = from; i < to; ++i) {
            // Values run from 1 to 251, so zeroed bytes stand out. No record size is a multiple of
            // 251, so a record saved in its neighbour's place differs as well: graph records are
            // 3284 bytes, 13 * 251 + 21, apart. Byte 38740 becomes 38740 % 251 + 1 = 87.
            bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
        }
    }
    remote::RemoteSettings settings;
    settings.comPort = 4;
    settings.baud = 57600;
    settings.reserved72.fill(0x77);
    const auto remote = records::EncodeRecord(settings);
    std::copy(remote.begin(), remote.end(), bytes.begin() + kRemoteRecord);
    WriteBytes(panel, bytes);

    ASSERT_TRUE(tool->LoadConfiguration(panel, false));
    const fs::path copy = directory / "copy.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(copy));
    const auto saved = ReadBytes(copy);
    ASSERT_EQ(saved.size(), bytes.size());
    for (const auto& [from, to] : kUnownedRanges) {
        EXPECT_EQ(Slice(saved, from, to), Slice(bytes, from, to)) << from;
    }
    EXPECT_EQ(Slice(saved, kRemoteRecord, kRemoteRecord + 2120), remote);

    // The next panel loaded brings its own: here the defaults of a new one.
    ASSERT_TRUE(tool->LoadConfiguration(fresh, false));
    // Overwrites the copy holding the patterns. If records of the previous panel were still
    // carried, they would show up again here.
    ASSERT_TRUE(tool->SaveConfiguration(copy));
    const auto again = ReadBytes(copy);
    const auto defaults = ReadBytes(fresh);
    for (const auto& [from, to] : kUnownedRanges) {
        EXPECT_EQ(Slice(again, from, to), Slice(defaults, from, to)) << from;
    }
    EXPECT_EQ(Slice(again, kRemoteRecord, kRemoteRecord + 2120),
              records::EncodeRecord(remote::RemoteSettings{}));
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

TEST_F(PanelFilesTest, TheLinksSettingsGoIntoTheLoadedRemoteRecordAndItsReservedBytesStay) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    Start();
    const fs::path panel = directory / "remote.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    auto bytes = ReadBytes(panel);
    remote::RemoteSettings loaded;
    loaded.baud = 57600;
    // Reserved bytes get values other than their defaults, so a save that started from a new
    // record instead of the loaded one would be noticed.
    loaded.reserved5 = 9;
    loaded.reserved8.fill(0x11);
    loaded.reserved72.fill(0x77);
    const auto encoded = records::EncodeRecord(loaded);
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + kRemoteRecord);
    WriteBytes(panel, bytes);
    ASSERT_TRUE(tool->LoadConfiguration(panel, false));
    // A link holds only its port, rate, option and enable bytes; the user chose another rate and
    // port since.
    remoteLink->settings.reserved8.fill(0);
    // After the load the link's reserved bytes are cleared. If the save took the link's settings
    // as a whole, zeros would replace the 0x11 and 0x77 patterns.
    remoteLink->settings.reserved72.fill(0);
    remoteLink->settings.baud = 9600;
    remoteLink->settings.comPort = 2;

    ASSERT_TRUE(tool->SaveConfiguration(directory / "copy.vimo"));
    const auto copy = ReadBytes(directory / "copy.vimo");
    remote::RemoteSettings saved;
    ASSERT_TRUE(records::DecodeRecord(std::span(copy).subspan(kRemoteRecord, 2120), saved));
    // The expected record is the loaded one with just the rate and port of the link, compared as a
    // whole so that each reserved byte counts.
    remote::RemoteSettings expected = loaded;
    expected.baud = 9600;
    expected.comPort = 2;
    EXPECT_EQ(saved, expected);
}

TEST_F(PanelFilesTest, TheLinksDevicePathIsSavedWhereTheLoadedRecordLeftRoomForIt) {
    remoteLink = std::make_shared<FakeRemoteLink>();
    Start();
    const fs::path panel = directory / "remote.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    ASSERT_TRUE(tool->LoadConfiguration(panel, false));
    remote::StoreDevicePath(remoteLink->settings, "/dev/serial/by-id/usb-Board_A1-if00");

    const fs::path copy = directory / "copy.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(copy));
    const auto bytes = ReadBytes(copy);
    remote::RemoteSettings saved;
    ASSERT_TRUE(records::DecodeRecord(std::span(bytes).subspan(kRemoteRecord, 2120), saved));
    EXPECT_EQ(remote::StoredDevicePath(saved), "/dev/serial/by-id/usb-Board_A1-if00");

    // Loaded again, the stored path may be replaced by the next one the user chooses.
    ASSERT_TRUE(tool->LoadConfiguration(copy, false));
    // The new path has 12 characters and the stored one 35, so a save that left the old tail
    // behind would give a different path when read back.
    remote::StoreDevicePath(remoteLink->settings, "/dev/ttyUSB1");
    ASSERT_TRUE(tool->SaveConfiguration(copy));
    const auto again = ReadBytes(copy);
    ASSERT_TRUE(records::DecodeRecord(std::span(again).subspan(kRemoteRecord, 2120), saved));
    EXPECT_EQ(remote::StoredDevicePath(saved), "/dev/ttyUSB1");
}

// A file that is not whole is refused before any pane loads: the panel stays as it was, and
// the message names the file and what is wrong with it.
TEST_F(PanelFilesTest, ADamagedFileIsRefusedBeforeAnyPaneLoadsAndSaysWhatIsWrong) {
    Start();
    const fs::path good = directory / "good.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(good));
    const auto panel = ReadBytes(good);
    ASSERT_TRUE(tool->LoadConfiguration(good, false));
    auto entrySize200 = panel;
    // Offset 264 holds the size of a directory entry; changing its low byte turns 160 into 200.
    entrySize200[264] = 200;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string problem;
    };
    // The cuts pick different checks. 1000 bytes cover the header and three whole entries, (1000 -
    // 416) / 160, but not 71. At 200000 bytes the directory is whole, and input 504 still fits,
    // ending at 194640; input 505 would end at 194640 + 5868 = 200508 and is the first that does
    // not.
    const Case cases[] = {
        {"empty.vimo", {}, "the file is shorter than the 416-byte header"},
        {"text.vimo",
         {'h', 'e', 'l', 'l', 'o', '\n'},
         "the file is shorter than the 416-byte header"},
        {"first1000.vimo", Slice(panel, 0, 1000),
         "the header gives 71 directory entries, more than the file holds"},
        {"cut.vimo", Slice(panel, 0, 200000),
         "directory entry 53 (kind 5, key 505) at offset 194640 reaches past the end of the file "
         "(200000 bytes)"},
        {"entries.vimo", entrySize200, "the header gives directory entries of 200 bytes, not 160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        PaneLog().Clear();
        const fs::path path = directory / c.name;
        WriteBytes(path, c.bytes);
        // The load is quiet, yet a message is expected: quiet covers a file that is not there, not
        // one that is damaged.
        EXPECT_FALSE(tool->LoadConfiguration(path, true));
        EXPECT_EQ(Texts(), std::vector<std::string>{
                               "The specified configuration file was not loaded successfully. \n" +
                               path.string() + ": " + c.problem});
        EXPECT_EQ(PaneLog().Lines(), std::vector<std::string>{});
        EXPECT_EQ(tool->Workspace().configPath, good.string());
        EXPECT_EQ(tool->Window().ConfigField(), good.string());
    }
}

// The save refuses a file the user may not write, although the rename of the temporary file
// could replace it, and names the user's file, never the temporary one.
TEST_F(PanelFilesTest, ASaveRefusesAFileTheUserMayNotWriteAndNamesIt) {
    Start();
    const fs::path panel = directory / "readonly.vimo";
    ASSERT_TRUE(tool->SaveConfiguration(panel));
    const auto original = ReadBytes(panel);
    // Takes the write permission from the owner too, since the child runs as the owner of the
    // file.
    ASSERT_EQ(::chmod(panel.c_str(), 0444), 0);
    const fs::path locked = directory / "locked";
    fs::create_directory(locked);
    const fs::path inLocked = locked / "new.vimo";
    // Cleared before the fork, so the texts the child collects come from its own two saves.
    messages.Clear();

    const std::string outcome = RunWithoutPrivileges(directory, [&] {
        // A folder the user may not write holds no new file either.
        if (::chmod(locked.c_str(), 0555) != 0) {
            return std::string("chmod failed");
        }
        // The directory itself stays writable for the child, so a rename onto the panel would
        // succeed there. The refusal has to come from looking at the file's own permissions.
        std::string result = tool->SaveConfiguration(panel) ? "saved" : "refused";
        result += tool->SaveConfiguration(inLocked) ? " saved" : " refused";
        for (const auto& text : Texts()) {
            result += "|" + text;
        }
        return result;
    });
    // First the two results, then each message after a bar, in the order of the saves.
    EXPECT_EQ(outcome, "refused refused|Unable to create file:\n" + panel.string() +
                           ".|Unable to create file:\n" + inLocked.string() + ".");
    // Gives the write permission back, so that TearDown can remove the folder with whatever it
    // holds.
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(panel), original);
    struct stat info {};
    ASSERT_EQ(::stat(panel.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_FALSE(fs::exists(inLocked));
    std::vector<std::string> left = Leftovers();
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"locked", "readonly.vimo"}));
}

}  // namespace
}  // namespace vimo::core
