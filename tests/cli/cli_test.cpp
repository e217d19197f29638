#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vimo-cli-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs vimo-cli with arguments (paths of this test only, so no quoting is needed).
    Outcome Run(const std::string& arguments) {
        const std::string command = std::string(VIMO_CLI) + " " + arguments + " >" +
                                    (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        Outcome o;
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = ReadAll(dir_ / "out");
        o.err = ReadAll(dir_ / "err");
        return o;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Golden() {
        const char* data = std::getenv("VIMO_TEST_DATA");
        return std::string(data ? data : "tests/data") + "/panels/golden.vimo";
    }

    fs::path dir_;
};

TEST_F(CliTest, NewWritesAWholePanelAndRefusesToOverwriteWithoutForce) {
    ASSERT_EQ(Run("new " + Path("a.vimo")).status, 0);
    EXPECT_EQ(fs::file_size(Path("a.vimo")), 337761u);

    const Outcome again = Run("new " + Path("a.vimo"));
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(Run("new --force " + Path("a.vimo")).status, 0);
}

TEST_F(CliTest, DumpThenPackReproducesAPanelByteForByte) {
    const Outcome dump = Run("dump " + Golden());
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::ofstream(Path("golden.json")) << dump.out;
    ASSERT_EQ(Run("pack " + Path("golden.json") + " -o " + Path("copy.vimo")).status, 0);
    EXPECT_EQ(ReadAll(Path("copy.vimo")), ReadAll(Golden()));
}

TEST_F(CliTest, PackTakesDefaultsForRecordsTheJsonLeavesOut) {
    ASSERT_EQ(Run("new " + Path("defaults.vimo")).status, 0);
    std::ofstream(Path("empty.json")) << "{}";
    ASSERT_EQ(Run("pack " + Path("empty.json") + " -o " + Path("packed.vimo")).status, 0);
    EXPECT_EQ(ReadAll(Path("packed.vimo")), ReadAll(Path("defaults.vimo")));

    std::ofstream(Path("port.json"))
        << R"({"records":[{"kind":8,"key":1,"fields":{"comPort":4}}]})";
    ASSERT_EQ(Run("pack " + Path("port.json") + " -o " + Path("port.vimo")).status, 0);
    const Outcome dump = Run("dump " + Path("port.vimo"));
    EXPECT_NE(dump.out.find(R"("comPort": 4)"), std::string::npos);
    EXPECT_NE(dump.out.find(R"("baud": 115200)"), std::string::npos);
}

TEST_F(CliTest, ErrorsNameTheFileTheRecordAndTheOffset) {
    struct Case {
        const char* json;  // nullptr: dump a missing file instead
        const char* expected;
    } cases[] = {
        {nullptr, "cannot open"},
        {"{", "not valid JSON"},
        {R"({"records":[{"kind":8,"key":1,"fields":{"baud":"fast"}}]})",
         "kind 8, key 1 at offset 331184"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Outcome o;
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
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Commands:"), std::string::npos);
    EXPECT_NE(Run("no-such-command").status, 0);
}

TEST_F(CliTest, SimSymbolsTreePrintsFullNamesAsASelectionReadsThem) {
    const Outcome tree = Run("sim symbols --tree");
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const char* line : {"\n  active_gains->kp ", "\n    axes[1].velocity ", "\n    grid[1,2] ",
                             "\n    raw_word.bytes[1] ", "\n    telemetry.last.position "}) {
        EXPECT_NE(tree.out.find(line), std::string::npos) << line;
    }
    for (const char* absent : {"\nWREG0 ", "\n__SP_init ", "\nlookup ", "(not found)"}) {
        EXPECT_EQ(tree.out.find(absent), std::string::npos) << absent;
    }

    const Outcome registers = Run("sim symbols --tree=registers");
    ASSERT_EQ(registers.status, 0) << registers.err;
    EXPECT_NE(registers.out.find("\nACCA "), std::string::npos);
    EXPECT_EQ(registers.out.find("\nsetpoint "), std::string::npos);

    EXPECT_EQ(Run("sim symbols --tree=everything").status, 2);
}

}  // namespace
