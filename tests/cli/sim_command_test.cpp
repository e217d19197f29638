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

// Runs vimo-cli sim with arguments (quoted by the caller where the shell needs it).
Outcome Sim(const std::string& arguments) {
    const fs::path dir = fs::temp_directory_path();
    const std::string base = "vimo-cli-sim-" + std::to_string(::getpid());
    const fs::path out = dir / (base + ".out"), err = dir / (base + ".err");
    const std::string command =
        std::string(VIMO_CLI) + " sim " + arguments + " >" + out.string() + " 2>" + err.string();
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    o.out = read(out);
    o.err = read(err);
    fs::remove(out);
    fs::remove(err);
    return o;
}

TEST(CliSim, SymbolsListsNameAddressSizeTypeAndStorageClass) {
    const Outcome o = Sim("symbols");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("NAME", 0), 0u);
    EXPECT_NE(o.out.find("\nsetpoint             0x00001000      2 0x04   2\n"), std::string::npos);
    EXPECT_NE(o.out.find("\nled_heartbeat        0x000011BC      1 0x0C   18\n"),
              std::string::npos);
    EXPECT_NE(o.out.find("\nCORCON               0x00000044"), std::string::npos);

    const Outcome segmented = Sim("symbols --segmented");
    ASSERT_EQ(segmented.status, 0);
    EXPECT_NE(segmented.out.find("\nsetpoint             0xA0001000"), std::string::npos);
}

TEST(CliSim, RunAdvancesTheProgramBySimulatedMillisecondsAndPrintsValues) {
    const Outcome o =
        Sim("run --ms 250 --set setpoint=-300 --read uptime_ms setpoint 'active_gains->kp' "
            "'grid[1,2]' banner status.enabled coeff_table");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "uptime_ms = 250\n"
              "setpoint = -300\n"
              "active_gains->kp = 16384\n"
              "grid[1,2] = 7\n"
              "banner = \"VIMO demo\"\n"
              "status.enabled = 1\n"
              "coeff_table = [1, 2, 4, 8, 16, 32, 64, 128]\n");
}

TEST(CliSim, BadNamesAndArgumentsAreReported) {
    const Outcome unknown = Sim("run --ms 1 --read nope filter_state uptime_ms");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "uptime_ms = 1\n");
    EXPECT_NE(unknown.err.find("nope: no such symbol"), std::string::npos);
    EXPECT_NE(unknown.err.find("filter_state: not in scope"), std::string::npos);
    const Outcome label = Sim("run --ms 1 --read main __SP_init");
    EXPECT_EQ(label.status, 1);
    EXPECT_NE(label.err.find("main: cannot read its 0 bytes"), std::string::npos);
    EXPECT_NE(label.err.find("__SP_init: cannot read its 0 bytes"), std::string::npos);

    for (const char* args : {"", "fly", "run", "run --ms", "run --ms -5", "run --ms 12x",
                             "run --ms 99999999", "run --ms 1 --set x", "symbols --ms 3"}) {
        EXPECT_EQ(Sim(args).status, 2) << args;
    }
    EXPECT_EQ(Sim("run --ms 1 --set nope=1").status, 1);
}

}  // namespace
