/*
 * Runs a real gdbserver in each way the peer can start it and talks to it over a raw protocol
 * connection. The tests differ in who owns the served program: a peer that started it must end it,
 * even after a detach, while a program the test started must survive the peer. Pids are copied out
 * first, because the peer is gone by the time they are checked.
 */
#include "vimo/peers/gdb_server_peer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "raw_rsp.h"
#include "vimo/peers/pty_relay.h"

namespace vimo::peers {
namespace {

using testing::RawRsp;

// The state letter of /proc/PID/stat ("R", "S", "t" traced...), empty when there is none.
std::string StateOf(pid_t pid) {
    // Without such a process the file does not open, line stays empty and the search below finds
    // nothing, which gives the empty result.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold spaces or a ')', so the last one
    // ends it. In "42 (a) b) S 1" the state is two characters after that: past the ')' and the
    // space.
    const std::size_t after_name = line.rfind(')');
    return after_name == std::string::npos || after_name + 2 >= line.size()
               ? std::string()
               : line.substr(after_name + 2, 1);
}

void ExpectAnswersQSupported(RawRsp& rsp) {
    const std::string reply = rsp.Ask("qSupported");
    EXPECT_TRUE(RawRsp::IsValidPacket(reply)) << reply;
    EXPECT_NE(reply.find("PacketSize="), std::string::npos) << reply;
}

TEST(GdbServerPeerTest, ServesItsOneClientAndEndsWithItsProgram) {
    auto peer = GdbServerPeer::Start(VIMO_PEER_PROGRAM);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    const pid_t server = peer.value()->pid();
    const pid_t program = peer.value()->program_pid();
    ASSERT_GT(program, 0);
    EXPECT_EQ(peer.value()->address(), "127.0.0.1:" + std::to_string(peer.value()->port()));

    // Starting did not use up the one connection --once accepts.
    auto rsp = RawRsp::Connect(peer.value()->port());
    ASSERT_NE(rsp, nullptr);
    ExpectAnswersQSupported(*rsp);

    // The client is still connected here, so the peer must end gdbserver and the program without
    // waiting for a disconnect.
    peer.value().reset();
    EXPECT_FALSE(ProcessExists(server));
    EXPECT_FALSE(ProcessExists(program));
}

TEST(GdbServerPeerTest, KillsAProgramTheClientDetachedFrom) {
    auto peer = GdbServerPeer::Start(VIMO_PEER_PROGRAM);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    const pid_t program = peer.value()->program_pid();
    auto rsp = RawRsp::Connect(peer.value()->port());
    ASSERT_NE(rsp, nullptr);
    ASSERT_TRUE(RawRsp::IsValidPacket(rsp->Ask("?")));
    ASSERT_EQ(RawRsp::PayloadOf(rsp->Ask("D")), "OK");
    // gdbserver stays until a program it started and let go ends by itself.
    EXPECT_FALSE(peer.value()->WaitForExit(std::chrono::milliseconds(200)).ok());

    peer.value().reset();
    // After the detach gdbserver's own death would no longer end the program; the peer's
    // destructor has to kill it by pid.
    EXPECT_FALSE(ProcessExists(program));
}

TEST(GdbServerPeerTest, AttachesToARunningProgramAndEndsWhenTheClientDetaches) {
    auto program = ChildProcess::Start({VIMO_PEER_PROGRAM});
    ASSERT_TRUE(program.ok()) << program.error().message;
    const pid_t pid = program.value()->pid();

    auto peer = GdbServerPeer::Attach(pid);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    EXPECT_EQ(peer.value()->program_pid(), pid);
    auto rsp = RawRsp::Connect(peer.value()->port());
    ASSERT_NE(rsp, nullptr);
    EXPECT_EQ(StateOf(pid), "t");  // stopped by the attach
    ASSERT_TRUE(RawRsp::IsValidPacket(rsp->Ask("?")));
    ASSERT_EQ(RawRsp::PayloadOf(rsp->Ask("D")), "OK");

    // With --once gdbserver ends by itself after its only client detached from an attached
    // program.
    const PeerResult<int> status = peer.value()->WaitForExit(kPeerTimeout);
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_TRUE(WIFEXITED(status.value()) && WEXITSTATUS(status.value()) == 0);
    peer.value().reset();
    // The test's program runs on, no longer traced.
    EXPECT_TRUE(ProcessExists(pid));
    // A zombie still counts as existing, so the state is checked as well: neither traced nor dead
    // and waiting to be reaped.
    EXPECT_NE(StateOf(pid), "t");
    EXPECT_NE(StateOf(pid), "Z");
}

TEST(GdbServerPeerTest, EndsTheProgramItStartedToAttachTo) {
    auto peer = GdbServerPeer::StartAndAttach(VIMO_PEER_PROGRAM);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    const pid_t server = peer.value()->pid();
    const pid_t program = peer.value()->program_pid();
    auto rsp = RawRsp::Connect(peer.value()->port());
    ASSERT_NE(rsp, nullptr);
    ExpectAnswersQSupported(*rsp);

    peer.value().reset();
    EXPECT_FALSE(ProcessExists(server));
    // Unlike with Attach, the peer started this program and owns it, so it must be gone as well.
    EXPECT_FALSE(ProcessExists(program));
}

TEST(GdbServerPeerTest, ServesASerialDeviceThroughTheRelay) {
    // Declared before the peer and the client, so it is destroyed after both and the terminals
    // stay open while they use them.
    auto relay = PtyRelay::Start();
    ASSERT_TRUE(relay.ok()) << relay.error().message;
    auto peer = GdbServerPeer::StartOnDevice(relay.value()->server_path(), VIMO_PEER_PROGRAM);
    ASSERT_TRUE(peer.ok()) << peer.error().message;
    EXPECT_EQ(peer.value()->port(), 0);
    EXPECT_EQ(peer.value()->address(), relay.value()->server_path());

    auto rsp = RawRsp::Open(relay.value()->client_path());
    ASSERT_NE(rsp, nullptr);
    ExpectAnswersQSupported(*rsp);
}

}  // namespace
}  // namespace vimo::peers
