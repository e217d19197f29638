#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
  protected:
    // Runs vimo-cli with arguments (paths of this test only, so no quoting is needed), after
    // the shell commands of prefix (such as a limit) and under the wrapper (such as setpriv).
    static CliOutcome Run(const std::string& arguments, const std::string& prefix = {},
                          const std::string& wrapper = {}) {
        return RunCli(arguments, prefix + " " + wrapper);
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static std::string Golden() {
        const char* data = std::getenv("VIMO_TEST_DATA");
        return std::string(data ? data : "tests/data") + "/panels/golden.vimo";
    }

    TempFolder folder_;
};

TEST_F(CliTest, NewWritesAWholePanelAndRefusesToOverwriteWithoutForce) {
    ASSERT_EQ(Run("new " + Path("a.vimo")).status, 0);
    EXPECT_EQ(fs::file_size(Path("a.vimo")), 337761u);

    const CliOutcome again = Run("new " + Path("a.vimo"));
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(Run("new --force " + Path("a.vimo")).status, 0);
}

TEST_F(CliTest, DumpThenPackReproducesAPanelByteForByte) {
    const CliOutcome dump = Run("dump " + Golden());
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::ofstream(Path("golden.json")) << dump.out;
    ASSERT_EQ(Run("pack " + Path("golden.json") + " -o " + Path("copy.vimo")).status, 0);
    EXPECT_EQ(ReadWholeFile(Path("copy.vimo")), ReadWholeFile(Golden()));
}

TEST_F(CliTest, PackTakesDefaultsForRecordsTheJsonLeavesOut) {
    ASSERT_EQ(Run("new " + Path("defaults.vimo")).status, 0);
    std::ofstream(Path("empty.json")) << "{}";
    ASSERT_EQ(Run("pack " + Path("empty.json") + " -o " + Path("packed.vimo")).status, 0);
    EXPECT_EQ(ReadWholeFile(Path("packed.vimo")), ReadWholeFile(Path("defaults.vimo")));

    std::ofstream(Path("port.json"))
        << R"({"records":[{"kind":8,"key":1,"fields":{"comPort":4}}]})";
    ASSERT_EQ(Run("pack " + Path("port.json") + " -o " + Path("port.vimo")).status, 0);
    const CliOutcome dump = Run("dump " + Path("port.vimo"));
    EXPECT_NE(dump.out.find(R"("comPort": 4)"), std::string::npos);
    EXPECT_NE(dump.out.find(R"("baud": 115200)"), std::string::npos);
}

// The graphs' records are known through their registration alone: a new panel holds their
// defaults and the dump names them.
TEST_F(CliTest, ANewPanelHoldsTheGraphDefaults) {
    ASSERT_EQ(Run("new " + Path("graphs.vimo")).status, 0);
    const CliOutcome dump = Run("dump " + Path("graphs.vimo"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::size_t at = 0;
    for (int graph = 1; graph <= 4; ++graph) {
        SCOPED_TRACE(graph);
        at = dump.out.find(R"("record": "GraphSettings")", at);
        ASSERT_NE(at, std::string::npos);
        const std::size_t next = dump.out.find(R"("record": )", at + 1);
        const std::string record = dump.out.substr(at, next - at);
        for (const std::string& field :
             {R"("chartId": )" + std::to_string(9999 + graph), std::string(R"("dataSize": 1,)"),
              std::string(R"("historyLength": 256,)"), std::string(R"("viewScale": 100,)"),
              std::string(R"("title": "No Data Source")"), std::string(R"("xAxisLabel": "X Axis")"),
              std::string(R"("yAxisLabel": "Y Axis")")}) {
            EXPECT_NE(record.find(field), std::string::npos) << field;
        }
        at = next;
    }
    EXPECT_NE(dump.out.find(R"("record": "GraphExtension")"), std::string::npos);
}

TEST_F(CliTest, ErrorsNameTheFileTheRecordAndTheOffset) {
    // A value nested this deep inside an object overflowed the stack of the JSON reader.
    const std::string deep = R"({"records":[{"kind":)" + std::string(400000, '[') +
                             std::string(400000, ']') + R"(,"key":1}]})";
    struct Case {
        const char* json;  // nullptr: dump a missing file instead
        const char* expected;
    } cases[] = {
        {nullptr, "No such file or directory"},
        {"{", "not valid JSON"},
        {deep.c_str(), "JSON nested deeper than 64 levels"},
        {R"({"offset": 1e999})", "bad.json: not valid JSON"},
        {R"({"records":[{"kind":8,"key":1,"fields":{"baud":"fast"}}]})",
         "kind 8, key 1 at offset 331184"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CliOutcome o;
        if (c.json == nullptr) {
            o = Run("dump " + Path("missing.vimo"));
            EXPECT_NE(o.err.find(Path("missing.vimo")), std::string::npos) << o.err;
        } else {
            std::ofstream(Path("bad.json")) << c.json;
            o = Run("pack " + Path("bad.json") + " -o " + Path("bad.vimo"));
        }
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.expected), std::string::npos) << o.err;
    }
}

TEST_F(CliTest, VersionAndHelp) {
    EXPECT_EQ(Run("--version").out, "V1.10.0.5\n");
    EXPECT_EQ(Run("-V").out, "V1.10.0.5\n");
    const CliOutcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Commands:"), std::string::npos);
    EXPECT_NE(Run("no-such-command").status, 0);
}

TEST_F(CliTest, SimSymbolsTreePrintsFullNamesAsASelectionReadsThem) {
    const CliOutcome tree = Run("sim symbols --tree");
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const char* line : {"\n  active_gains->kp ", "\n    axes[1].velocity ", "\n    grid[1,2] ",
                             "\n    raw_word.bytes[1] ", "\n    telemetry.last.position "}) {
        EXPECT_NE(tree.out.find(line), std::string::npos) << line;
    }
    for (const char* absent : {"\nWREG0 ", "\n__SP_init ", "\nlookup ", "(not found)"}) {
        EXPECT_EQ(tree.out.find(absent), std::string::npos) << absent;
    }

    const CliOutcome registers = Run("sim symbols --tree=registers");
    ASSERT_EQ(registers.status, 0) << registers.err;
    EXPECT_NE(registers.out.find("\nACCA "), std::string::npos);
    EXPECT_EQ(registers.out.find("\nsetpoint "), std::string::npos);

    EXPECT_EQ(Run("sim symbols --tree=everything").status, 2);
}

// new --force and pack -o write into a new temporary file beside the target, which replaces it
// only when all of it was written: a write that fails (here past a file-size limit) leaves the
// previous file as it was and nothing else behind, the target keeps its mode, and a file that
// happens to carry the target's name with ".partial" is not touched.
TEST_F(CliTest, NewAndPackReplaceTheFileOnlyWhenAllOfItWasWritten) {
    ASSERT_EQ(Run("new " + Path("a.vimo")).status, 0);
    std::ofstream(Path("empty.json")) << "{}";
    ASSERT_EQ(Run("pack " + Path("empty.json") + " -o " + Path("p.vimo")).status, 0);
    std::ofstream(Path("p.vimo.partial")) << "not mine";
    ASSERT_EQ(::chmod(Path("a.vimo").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(Path("p.vimo").c_str(), 0604), 0);
    const std::string panel = ReadWholeFile(Path("a.vimo"));

    const std::string limit = "trap '' XFSZ; ulimit -f 64;";  // 32 KiB, less than a panel
    EXPECT_EQ(Run("new --force " + Path("a.vimo"), limit).status, 1);
    EXPECT_EQ(Run("pack --force " + Path("empty.json") + " -o " + Path("p.vimo"), limit).status, 1);
    EXPECT_EQ(ReadWholeFile(Path("a.vimo")), panel);
    EXPECT_EQ(ReadWholeFile(Path("p.vimo")), panel);
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"a.vimo", "empty.json", "p.vimo", "p.vimo.partial"}));

    EXPECT_EQ(Run("new --force " + Path("a.vimo")).status, 0);
    EXPECT_EQ(Run("pack --force " + Path("empty.json") + " -o " + Path("p.vimo")).status, 0);
    EXPECT_EQ(Mode(Path("a.vimo")), 0640u);
    EXPECT_EQ(Mode(Path("p.vimo")), 0604u);
    EXPECT_EQ(ReadWholeFile(Path("p.vimo.partial")), "not mine");
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"a.vimo", "empty.json", "p.vimo", "p.vimo.partial"}));
}

// A file the user may not write is refused, although replacing it by a rename would succeed.
// The tests may run as root, who may write every file: then vimo-cli runs as the unprivileged
// user 65534 (setpriv), to whom the folder and its files are given first.
TEST_F(CliTest, NewAndPackRefuseAFileTheUserMayNotWrite) {
    ASSERT_EQ(Run("new " + Path("a.vimo")).status, 0);
    std::ofstream(Path("empty.json")) << "{}";
    const std::string panel = ReadWholeFile(Path("a.vimo"));
    ASSERT_EQ(::chmod(Path("a.vimo").c_str(), 0444), 0);
    const std::string wrapper = UnprivilegedWrapper();
    if (!wrapper.empty()) {
        for (const std::string& path : {folder_.Path(), Path("a.vimo"), Path("empty.json")}) {
            ASSERT_EQ(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << path;
        }
    }
    for (const std::string& command :
         {"new --force " + Path("a.vimo"),
          "pack --force " + Path("empty.json") + " -o " + Path("a.vimo")}) {
        SCOPED_TRACE(command);
        const CliOutcome refused = Run(command, {}, wrapper);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("cannot write '" + Path("a.vimo") + "': Permission denied\n"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(ReadWholeFile(Path("a.vimo")), panel);
        EXPECT_EQ(Mode(Path("a.vimo")), 0444u);
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.vimo", "empty.json"}));
    }
}

// dump prints all it can read of a damaged file, then fails, as its help says.
TEST_F(CliTest, DumpPrintsWhatItCanReadOfADamagedFileAndExitsOne) {
    const std::string golden = ReadWholeFile(Golden());
    std::ofstream(Path("cut.vimo"), std::ios::binary) << golden.substr(0, 1000);
    const CliOutcome cut = Run("dump " + Path("cut.vimo"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("\"versionText\": \"ZENDA VIMO Version = V1.10.0.5\""),
              std::string::npos)
        << cut.out;
    EXPECT_NE(cut.out.find("\"directoryProblem\""), std::string::npos);
    EXPECT_NE(cut.err.find("vimo-cli dump: " + Path("cut.vimo") +
                           ": the file is damaged: the header gives 71 directory entries, more "
                           "than the file holds\n"),
              std::string::npos)
        << cut.err;
    EXPECT_NE(Run("--help").out.find("exit status 1 when the file is damaged"), std::string::npos);
}

}  // namespace
}  // namespace vimo::cli::testing
