/*
 * Runs short shell commands as real child processes and checks what their owner reports: matching
 * output lines, the raw wait status, a failed start. One test ends a shell with a background child
 * to check that the kill reaches the whole group. The last test asks for a free loopback port on
 * its own, without a child.
 */
#include "vimo/peers/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "vimo/peers/loopback_port.h"

namespace vimo::peers {
namespace {

TEST(ChildProcessTest, WaitsForALineOrSaysTheProgramEndedFirst) {
    auto child = ChildProcess::Start({"sh", "-c", "echo first; echo 'the second line'"});
    ASSERT_TRUE(child.ok()) << child.error().message;

    const PeerResult<std::string> line = child.value()->WaitForLine("second", kPeerTimeout);
    ASSERT_TRUE(line.ok()) << line.error().message;
    EXPECT_EQ(line.value(), "the second line");

    // No line holds "third", so the wait ends with the shell rather than at the timeout, and the
    // error still quotes what was printed.
    const PeerResult<std::string> absent = child.value()->WaitForLine("third", kPeerTimeout);
    EXPECT_EQ(absent.error().code, PeerError::Exited);
    EXPECT_NE(absent.error().message.find("the second line"), std::string::npos)
        << absent.error().message;
}

TEST(ChildProcessTest, AProgramThatCannotRunFailsToStart) {
    const auto child = ChildProcess::Start({"/nonexistent/vimo-peer"});
    EXPECT_EQ(child.error().code, PeerError::StartFailed);
}

TEST(ChildProcessTest, GivesTheExitStatusOfAProgramThatEnds) {
    auto child = ChildProcess::Start({"sh", "-c", "exit 3"});
    ASSERT_TRUE(child.ok()) << child.error().message;
    const PeerResult<int> status = child.value()->WaitForExit(kPeerTimeout);
    ASSERT_TRUE(status.ok()) << status.error().message;
    // The value is waitpid's encoded status, not 3 itself, so the macros must take it apart.
    ASSERT_TRUE(WIFEXITED(status.value()));
    EXPECT_EQ(WEXITSTATUS(status.value()), 3);
}

TEST(ChildProcessTest, EndingItKillsItsWholeGroupAndLeavesNoZombie) {
    // The shell prints the background sleep's pid and then stays in wait, so two processes of the
    // group are alive when it is killed.
    auto child = ChildProcess::Start({"sh", "-c", "sleep 600 & echo $!; wait"});
    ASSERT_TRUE(child.ok()) << child.error().message;
    const PeerResult<std::string> line = child.value()->WaitForLine("", kPeerTimeout);
    ASSERT_TRUE(line.ok()) << line.error().message;
    const pid_t shell = child.value()->pid();
    const pid_t sleeper = std::stoi(line.value());
    ASSERT_TRUE(ProcessExists(sleeper));

    // A zero timeout only polls: the shell must still be running, or the kill below would prove
    // nothing.
    EXPECT_FALSE(child.value()->WaitForExit(std::chrono::milliseconds(0)).ok());
    child.value().reset();

    // ProcessExists counts a zombie too, so this holds only if the destructor also reaped the
    // shell.
    EXPECT_FALSE(ProcessExists(shell));
    // The sleeper is the shell's child, handed to the test process when the shell died.
    EXPECT_TRUE(ReapProcess(sleeper, kPeerTimeout));
    EXPECT_FALSE(ProcessExists(sleeper));
}

TEST(LoopbackPortTest, GivesAPortNobodyListensOn) {
    const PeerResult<std::uint16_t> port = FreeLoopbackPort();
    ASSERT_TRUE(port.ok()) << port.error().message;
    EXPECT_GT(port.value(), 0);
}

}  // namespace
}  // namespace vimo::peers
