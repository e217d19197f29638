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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs vimo-cli with arguments in a temporary folder.
Outcome Cli(const std::string& arguments) {
    const fs::path dir = fs::temp_directory_path();
    const std::string base = "vimo-cli-session-" + std::to_string(::getpid());
    const fs::path out = dir / (base + ".out"), err = dir / (base + ".err");
    const std::string command =
        std::string(VIMO_CLI) + " " + arguments + " >" + out.string() + " 2>" + err.string();
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile(out);
    o.err = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return o;
}

const fs::path kExample = fs::path(VIMO_EXAMPLES) / "session.vimo";

TEST(CliSimSession, TheExamplePanelRunsOnTheDemoProgram) {
    // The slider writes setpoint 800 and measured 0 before the run, the boolean puts the loop
    // in automatic mode; after 30 simulated ms the refresh reads the plant on its way up.
    const Outcome o = Cli("sim session " + kExample.string() + " --run-ms 30 --refresh");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "slider 1\tsetpoint\t800\n"
              "slider 2\tmeasured\t496\n"
              "boolean 1\tmode\tON 2\n");
    EXPECT_EQ(o.err, "");

    // Without the refresh the halt reads no controls: they show what was written.
    const Outcome halted = Cli("sim session " + kExample.string() + " --run-ms 30");
    ASSERT_EQ(halted.status, 0) << halted.err;
    EXPECT_NE(halted.out.find("slider 2\tmeasured\t0\n"), std::string::npos);
}

TEST(CliSimSession, TheExampleIsItsJsonPacked) {
    const fs::path packed =
        fs::temp_directory_path() / ("vimo-session-" + std::to_string(::getpid()) + ".vimo");
    const Outcome o = Cli("pack " + (fs::path(VIMO_EXAMPLES) / "session.json").string() + " -o " +
                          packed.string());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(packed), ReadFile(kExample));
    fs::remove(packed);
}

TEST(CliSimSession, AQuestionWithoutAnAnswerRefusesTheRunWithItsMessage) {
    const fs::path empty =
        fs::temp_directory_path() / ("vimo-empty-" + std::to_string(::getpid()) + ".vimo");
    ASSERT_EQ(Cli("new --force " + empty.string()).status, 0);
    const Outcome refused = Cli("sim session " + empty.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "VIMO - Vimolux: Warning: There are currenty no controls configured to modify "
              "variables in data memory. \nDo you wish to run anyway?\n"
              "vimo-cli sim session: the run was refused\n");
    EXPECT_EQ(Cli("sim session " + empty.string() + " --answer ok").status, 0);
    fs::remove(empty);

    const Outcome missing = Cli("sim session /nonexistent/panel.vimo");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(
        missing.err.find("File Import Error: Unable to import file:\n/nonexistent/panel.vimo.\n"),
        std::string::npos);
    EXPECT_EQ(Cli("sim session").status, 2);
}

}  // namespace
