/*
 * Drives the remote command against a simulated ZEPH peer whose limits and faults are set by its
 * start arguments. Serve starts the peer and Remote points the command at its device, so the peer
 * must outlive the calls that use it. Together the tests tell apart the exit statuses for success,
 * a port that cannot be opened, wrong usage, silence and refusal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_run.h"
#include "vimo/peers/zeph_sim_peer.h"

namespace vimo::cli::testing {
namespace {

// Simulated memory the demo program leaves alone.
constexpr const char* kFreeArea = "0x6000";

// The caller owns the peer. A failed start is recorded here and returns null, so a test has to
// assert on the result before passing it to Remote, which takes a reference.
std::unique_ptr<peers::ZephSimPeer> Serve(const std::vector<std::string>& args = {}) {
    auto started = peers::ZephSimPeer::Start(args);
    EXPECT_TRUE(started.ok()) << started.error().message;
    return started.ok() ? std::move(started).value() : nullptr;
}

CliOutcome Remote(const peers::ZephSimPeer& sim, const std::string& action) {
    return RunCli("remote --port " + sim.device() + " " + action);
}

TEST(CliRemote, ProbesWritesAndReadsBackThroughTheMonitor) {
    // The limits the probe reports are 6 below the sizes given here: 134 gives 128 and 70 gives
    // 64.
    const auto sim = Serve({"--write-size", "134", "--read-size", "70"});
    ASSERT_NE(sim, nullptr);
    const CliOutcome probe = Remote(*sim, "--baud 57600 probe");
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "tag ZEPH\nwrite-limit 128\nread-limit 64\n");

    std::string hex;
    std::string expected;
    // Twenty distinct bytes from 00 to f7 (19 * 13 = 247), so each fits two digits. The read
    // prints sixteen to a line, hence the breaks after indexes 15 and 19.
    for (int i = 0; i < 20; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", i * 13);
        hex += pair;
        expected += std::string(pair) + (i == 15 || i == 19 ? "\n" : " ");
    }
    const CliOutcome write = Remote(*sim, std::string("write ") + kFreeArea + " " + hex);
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.out, "");
    const CliOutcome read = Remote(*sim, std::string("read ") + kFreeArea + " 20");
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, expected);
}

TEST(CliRemote, ExitStatusTellsAMonitorThatIsSilentFromOneThatRefuses) {
    const auto silent = Serve({"--fault", "any:silence:100"});
    ASSERT_NE(silent, nullptr);
    const CliOutcome none = Remote(*silent, "probe");
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("vimo-cli remote: "), std::string::npos) << none.err;

    const auto refusing = Serve({"--fault", "read:negative=3"});
    ASSERT_NE(refusing, nullptr);
    const CliOutcome refused = Remote(*refusing, std::string("read ") + kFreeArea + " 4");
    EXPECT_EQ(refused.status, 4);
    EXPECT_NE(refused.err.find("error 0x3"), std::string::npos) << refused.err;

    const CliOutcome missing = RunCli("remote --port /nonexistent/tty probe");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/tty"), std::string::npos) << missing.err;
}

TEST(CliRemote, RefusesBadArgumentsWithUsageStatus) {
    // Status 2 sets these apart from a port that fails to open, which gives 1. Among them are a
    // count of 0 and hex data with an odd number of digits.
    for (const char* arguments :
         {"remote probe", "remote --port /dev/null --baud 9601 probe",
          "remote --port /dev/null peek", "remote --port /dev/null read 0x10",
          "remote --port /dev/null read zz 4", "remote --port /dev/null read 0x10 0",
          "remote --port /dev/null write 0x10 abc", "remote --port COM24 probe",
          "remote --port /dev/null probe extra"}) {
        SCOPED_TRACE(arguments);
        const CliOutcome o = RunCli(arguments);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_NE(o.err.find("vimo-cli remote: "), std::string::npos) << o.err;
    }
}

}  // namespace
}  // namespace vimo::cli::testing
