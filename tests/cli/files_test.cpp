/*
 * Runs vimo-cli on files that cannot be read, cannot be written or already exist, and compares its
 * exit status and its whole error text. The fixture works inside a folder of its own and passes
 * relative names, so the expected messages hold no temporary path. After a refusal the tests also
 * look at the folder or at the old file, to see that nothing was added or changed. The fixture
 * makes its panel with vimo-cli itself, so these tests depend on a working new command.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

namespace fs = std::filesystem;

// The paths in arguments are relative to the fixture's folder. err is compared for equality with
// all of stderr, so it includes the final newline, and a reason printed twice would fail.
struct FileCase {
    const char* arguments;
    const char* err;
};

// A folder with a folder, a FIFO, an empty JSON and a panel in it.
class CliFiles : public ::testing::Test {
  protected:
    // A failed ASSERT here makes gtest skip the test body. Nobody opens the other end of the FIFO,
    // so a command that opened it for reading in blocking mode would hang the test.
    void SetUp() override {
        fs::create_directory(folder_.Path("folder"));
        ASSERT_EQ(::mkfifo(folder_.Path("pipe").c_str(), 0600), 0);
        std::ofstream(folder_.Path("empty.json")) << "{}";
        ASSERT_EQ(Run("new p.vimo").status, 0);
    }
    // The folder becomes the working directory. RunCli keeps its own output files outside it, so
    // they do not show up in folder_.Names().
    CliOutcome Run(const std::string& arguments, const std::string& prefix = {}) {
        return RunCli(arguments, prefix, folder_.Path());
    }

    TempFolder folder_;
};

// A file that cannot be read or written is named as the user typed it, with the system's
// reason, once; nothing is left behind.
TEST_F(CliFiles, AFileThatCannotBeReadOrWrittenIsNamedWithTheReason) {
    const FileCase cases[] = {
        {"pack folder -o x.vimo", "vimo-cli pack: cannot read 'folder': Is a directory\n"},
        {"pack pipe -o x.vimo", "vimo-cli pack: cannot read 'pipe': not a regular file\n"},
        {"pack missing.json -o x.vimo",
         "vimo-cli pack: cannot read 'missing.json': No such file or directory\n"},
        {"dump folder", "vimo-cli dump: cannot read 'folder': Is a directory\n"},
        {"dump pipe", "vimo-cli dump: cannot read 'pipe': not a regular file\n"},
        {"dump missing.vimo",
         "vimo-cli dump: cannot read 'missing.vimo': No such file or directory\n"},
        {"sim session folder", "vimo-cli sim session: cannot read 'folder': Is a directory\n"},
        {"sim session pipe", "vimo-cli sim session: cannot read 'pipe': not a regular file\n"},
        {"sim session missing.vimo",
         "vimo-cli sim session: cannot read 'missing.vimo': No such file or directory\n"},
        {"new --force folder", "vimo-cli new: cannot write 'folder': Is a directory\n"},
        {"new missing/x.vimo",
         "vimo-cli new: cannot write 'missing/x.vimo': No such file or directory\n"},
        {"pack empty.json --force -o folder",
         "vimo-cli pack: cannot write 'folder': Is a directory\n"},
        {"pack empty.json -o missing/x.vimo",
         "vimo-cli pack: cannot write 'missing/x.vimo': No such file or directory\n"},
        {"sim session p.vimo --answer ok --save missing/x.vimo",
         "vimo-cli sim session: cannot write 'missing/x.vimo': No such file or directory\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliOutcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
    }
    // Only the entries made by SetUp may be there. The check comes once after the loop, so it does
    // not tell which command left something behind.
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"empty.json", "folder", "p.vimo", "pipe"}));
}

// A folder the user may not write into. The tests may run as root, who may write into every
// folder: then vimo-cli runs as the unprivileged user 65534 (setpriv).
TEST_F(CliFiles, AFolderThatCannotBeWrittenIntoIsNamedWithTheReasonOnce) {
    ASSERT_TRUE(fs::create_directory(folder_.Path("ro")));
    // Mode 0555 lets the folder be entered and listed, but nothing can be created in it. It has to
    // stay empty: TempFolder gives write permission back to its top folder only, and an ordinary
    // user could not delete files inside ro.
    ASSERT_EQ(::chmod(folder_.Path("ro").c_str(), 0555), 0);
    const std::string wrapper = UnprivilegedWrapper();
    const FileCase cases[] = {
        {"new ro/x.vimo", "vimo-cli new: cannot write 'ro/x.vimo': Permission denied\n"},
        {"pack empty.json -o ro/x.vimo",
         "vimo-cli pack: cannot write 'ro/x.vimo': Permission denied\n"},
        {"sim session p.vimo --answer ok --save ro/x.vimo",
         "vimo-cli sim session: cannot write 'ro/x.vimo': Permission denied\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        // When the tests run as root, the input files still belong to root, so the unprivileged
        // user reads them through the permissions for others.
        const CliOutcome o = Run(c.arguments, wrapper);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
        EXPECT_TRUE(fs::is_empty(folder_.Path("ro")));
    }
}

// new and pack both refuse to replace an existing file unless --force (or -f) is given.
TEST_F(CliFiles, NewAndPackReplaceAnExistingFileOnlyWithForce) {
    const std::string panel = ReadWholeFile(folder_.Path("p.vimo"));
    // Each command ends where the target path follows: "pack empty.json -o" becomes "pack
    // empty.json -o old.vimo".
    for (const std::string command : {"new", "pack empty.json -o"}) {
        SCOPED_TRACE(command);
        // The name is the text before the first space. "new" has none, so find returns npos and
        // substr keeps the whole word.
        const std::string name = command.substr(0, command.find(' '));
        std::ofstream(folder_.Path("old.vimo")) << "old";
        const CliOutcome refused = Run(command + " old.vimo");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "vimo-cli " + name + ": 'old.vimo' already exists; use --force to replace it\n");
        EXPECT_EQ(ReadWholeFile(folder_.Path("old.vimo")), "old");
        for (const char* force : {"--force", "-f"}) {
            // Written anew for each spelling, so that -f cannot pass on the panel that --force has
            // just left there.
            std::ofstream(folder_.Path("old.vimo")) << "old";
            const CliOutcome replaced = Run(command + " old.vimo " + force);
            EXPECT_EQ(replaced.status, 0) << replaced.err;
            // Both commands must give the bytes of p.vimo, because an empty JSON object packs to
            // the same defaults as new writes.
            EXPECT_EQ(ReadWholeFile(folder_.Path("old.vimo")), panel);
        }
    }
}

}  // namespace
}  // namespace vimo::cli::testing
