/*
 * Runs zeph-sim as a process of its own and talks to its pseudo-terminal as a serial client would.
 * Requests and expected answers come from the frame helpers and are compared byte for byte,
 * through a Line or, where the way of opening the device is what counts, through a bare descriptor
 * and ReadAnswer. Reads end at a timeout, so a missing answer shows as a short result. Runs that
 * are meant to fail start the program through ChildProcess directly, since ZephSimPeer::Start
 * waits for a terminal's name that such a run does not print.
 */
#include "vimo/peers/zeph_sim_peer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_rsp.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/transport/serial_port.h"
#include "zeph_frames.h"

namespace vimo::peers {
namespace {

using zeph::testing::Bytes;
using zeph::testing::Limits;
using zeph::testing::Negative;
using zeph::testing::Positive;
using zeph::testing::ReadRequest;
using zeph::testing::Request;
using zeph::testing::Text;
using zeph::testing::WriteRequest;

const Bytes kHandshake = Request('s');
const Bytes kLimits = Request('L');

// Built from iterators and not from a C string, so zero bytes inside a frame survive the way to
// RawRsp and back.
std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes AsBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The demo program's address of a variable, as the simulator places it.
std::uint32_t AddressOf(const std::string& name) {
    // The symbol points into program, which ends with this function, so only the address is handed
    // out. An unknown name fails the test through EXPECT and yields 0, because ASSERT cannot be
    // used in a function that returns a value.
    const backends::common::ProgramImage program = backends::sim::MakeDemoProgram();
    const backends::common::SymbolDecl* symbol = program.FindSymbol(name);
    EXPECT_NE(symbol, nullptr) << name;
    return symbol == nullptr ? 0 : symbol->address;
}

// A client of the monitor on the terminal, opened raw as a serial device.
class Line {
  public:
    // Opening may fail and leave rsp_ null. The other methods use it without looking, so a test
    // has to assert open() first.
    explicit Line(const std::string& device) : rsp_(testing::RawRsp::Open(device)) {}
    bool open() const { return rsp_ != nullptr; }

    // Sends request and returns the next count bytes, fewer when they do not come in time.
    Bytes Ask(const Bytes& request, std::size_t count) {
        if (!rsp_->SendRaw(AsText(request))) {
            return {};
        }
        return Receive(count);
    }
    Bytes Receive(std::size_t count) { return AsBytes(rsp_->ReceiveRaw(count)); }
    bool Send(const Bytes& bytes) { return rsp_->SendRaw(AsText(bytes)); }

  private:
    std::unique_ptr<testing::RawRsp> rsp_;
};

// count bytes from fd, fewer when they do not come in time.
Bytes ReadAnswer(int fd, std::size_t count) {
    // Serves descriptors that a test opened without RawRsp. The read is capped at what is still
    // missing, so bytes beyond count stay in the terminal and do not spoil the comparison.
    Bytes answer;
    const auto deadline = std::chrono::steady_clock::now() + kPeerTimeout;
    while (answer.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        std::uint8_t buffer[64];
        if (poll(&readable, 1, 100) == 1) {
            const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - answer.size()));
            if (got > 0) {
                answer.insert(answer.end(), buffer, buffer + got);
            }
        }
    }
    return answer;
}

// Records the failure and returns nullptr, so callers follow it with an ASSERT_NE that ends the
// test before the pointer is used.
std::unique_ptr<ZephSimPeer> StartPeer(const std::vector<std::string>& args = {}) {
    PeerResult<std::unique_ptr<ZephSimPeer>> started = ZephSimPeer::Start(args);
    EXPECT_TRUE(started.ok()) << started.error().message;
    return started.ok() ? std::move(started).value() : nullptr;
}

// A folder of the test's own, removed at the end.
class TempFolder {
  public:
    // If no folder can be made, path_ stays empty; the tests assert that it is not before they
    // build names on it.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeph-sim-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;  // a folder left in /tmp is no failure of the test
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Looks at the link itself and not at its target, so a dangling link counts too. With the
// error_code a path that does not exist gives false instead of an exception.
bool IsSymlink(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

TEST(ZephSimPeer, AnswersTheHandshakeAndTheLimitsItWasGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string tag;
        std::uint16_t writeSize;
        std::uint16_t readSize;
    };
    // The second case passes one size as a separate argument and the other after '=', so both
    // spellings are tried. 300 is 0x012C and does not fit one byte, so a lost high byte would
    // show.
    const Case cases[] = {
        {{}, "ZEPH", 134, 134},
        {{"--tag", "AB-1", "--write-size", "40", "--read-size=300"}, "AB-1", 40, 300},
        // Paced as a serial line: the same answers, only later.
        {{"--baud", "115200"}, "ZEPH", 134, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::unique_ptr<ZephSimPeer> peer = StartPeer(c.args);
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(peer->device().rfind("/dev/pts/", 0), 0u) << peer->device();
        Line line(peer->device());
        ASSERT_TRUE(line.open());
        // The answers here carry five bytes around their data: a four-character tag or two 16-bit
        // sizes make 9, and two bytes of memory or "OK" make 7.
        EXPECT_EQ(line.Ask(kHandshake, 9), Positive(Text(c.tag)));
        EXPECT_EQ(line.Ask(kLimits, 9), Limits(c.writeSize, c.readSize));
        // Stopped by hand so that a peer that does not end in time fails the test; the destructor
        // would ignore that.
        ASSERT_TRUE(peer->Stop().ok());
    }
}

TEST(ZephSimPeer, WritesAndReadsTheSimulatorsDataMemoryWhileTheProgramRuns) {
    std::unique_ptr<ZephSimPeer> peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    Line line(peer->device());
    ASSERT_TRUE(line.open());
    const std::uint32_t setpoint = AddressOf("setpoint");
    // 500 when the program starts, little-endian.
    EXPECT_EQ(line.Ask(ReadRequest(setpoint, 2), 7), Positive({0xF4, 0x01}));
    // Writes 0x04D2 = 1234, low byte first. Reading it back next shows that the write reached the
    // memory and was not merely acknowledged.
    EXPECT_EQ(line.Ask(WriteRequest(setpoint, {0xD2, 0x04}), 7), Positive(Text("OK")));
    EXPECT_EQ(line.Ask(ReadRequest(setpoint, 2), 7), Positive({0xD2, 0x04}));
    // The data memory ends at 0x8000: a range beyond it is outside the monitor's region.
    EXPECT_EQ(line.Ask(ReadRequest(0x7FFF, 2), 7), Negative(0x03));
}

TEST(ZephSimPeer, SpoilsTheAnswersItsFaultsNameThenAnswersNormally) {
    const std::uint32_t setpoint = AddressOf("setpoint");
    const Bytes read = ReadRequest(setpoint, 2);
    const Bytes value = Positive({0xF4, 0x01});
    // Flips every bit of the last two bytes, the CRC, and leaves the rest alone, so the expected
    // answer is wrong in its CRC only.
    Bytes bad_crc = value;
    bad_crc[bad_crc.size() - 1] ^= 0xFF;
    bad_crc[bad_crc.size() - 2] ^= 0xFF;
    // A step has one of three forms: a filled answer must match exactly, an empty one with a
    // garbageSize expects that many bytes of nonsense, and an empty one with size 0 expects
    // silence.
    struct Step {
        Bytes request;
        Bytes answer;  // empty: a garbage answer of garbageSize bytes
        std::size_t garbageSize = 0;
    };
    struct Case {
        std::vector<std::string> faults;
        std::vector<Step> steps;
    };
    // A fault names the request it waits for, what to do and how many times.
    // "handshake:negative=3:2" spoils two handshakes with code 3 and lets the third through;
    // without a count, as in the limits case, one answer is spoiled.
    const Case cases[] = {
        {{"handshake:negative=3:2"},
         {{kHandshake, Negative(3)},
          {kHandshake, Negative(3)},
          {kHandshake, Positive(Text("ZEPH"))}}},
        {{"read:badcrc:1"}, {{read, bad_crc}, {read, value}}},
        {{"limits:negative=0x05"}, {{kLimits, Negative(5)}, {kLimits, Limits(134, 134)}}},
        // The silenced handshake answers nothing: the first bytes back answer the limits.
        {{"any:silence:1"}, {{kHandshake, {}, 0}, {kLimits, Limits(134, 134)}}},
        {{"read:garbage:1"}, {{read, {}, value.size()}, {read, value}}},
        // In their order: the read fault waits until the handshake fault is used up, and a
        // read before that is answered normally.
        {{"handshake:negative=6:1", "read:badcrc:1"},
         {{read, value},
          {kHandshake, Negative(6)},
          {kHandshake, Positive(Text("ZEPH"))},
          {read, bad_crc},
          {read, value}}},
        // A write answered negatively is not done.
        {{"write:negative=6"},
         {{WriteRequest(setpoint, {0x01, 0x02}), Negative(6)}, {read, value}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.faults));
        // Each fault gets a --fault of its own, in the order of the list, because the order
        // decides which one is active first.
        std::vector<std::string> args;
        for (const std::string& fault : c.faults) {
            args.insert(args.end(), {"--fault", fault});
        }
        std::unique_ptr<ZephSimPeer> peer = StartPeer(args);
        ASSERT_NE(peer, nullptr);
        Line line(peer->device());
        ASSERT_TRUE(line.open());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.answer.empty() && step.garbageSize == 0) {
                // Nothing is read here. If an answer came after all, the next step would read it
                // in place of its own and fail, so silence is proved without waiting for a
                // timeout.
                ASSERT_TRUE(line.Send(step.request));
            } else if (step.answer.empty()) {
                const Bytes garbage = line.Ask(step.request, step.garbageSize);
                // Has to stop the test on a mismatch, since the next lines read garbage[0], which
                // an empty answer does not have.
                ASSERT_EQ(garbage.size(), step.garbageSize);
                // The garbage is as long as the proper answer but must not start like a positive
                // or a negative one.
                EXPECT_NE(garbage[0], '+');
                EXPECT_NE(garbage[0], '-');
            } else {
                EXPECT_EQ(line.Ask(step.request, step.answer.size()), step.answer);
            }
        }
    }
}

TEST(ZephSimPeer, AnswersAClientThatClosedAndOpenedTheDeviceAgain) {
    std::unique_ptr<ZephSimPeer> peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    // The port lives for one turn only, so each turn is a new client on the same running peer,
    // which has to carry on after the one before has left.
    for (int client = 0; client < 3; ++client) {
        SCOPED_TRACE(client);
        // As the panel's link opens it.
        auto port = transport::SerialPort::Open(peer->device(), 115200);
        ASSERT_TRUE(port.ok()) << port.error().message;
        const int fd = port.value().fd();
        ASSERT_EQ(write(fd, kHandshake.data(), kHandshake.size()),
                  static_cast<ssize_t>(kHandshake.size()));
        EXPECT_EQ(ReadAnswer(fd, 9), Positive(Text("ZEPH")));
    }
}

TEST(ZephSimPeer, KeepsTheTerminalRawForAClientThatSetsNothing) {
    std::unique_ptr<ZephSimPeer> peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    // A plain open: a terminal's default line editing would hold the answer for a newline,
    // echo it and translate its carriage returns.
    const Bytes data{'\r', '\n'};
    const std::uint32_t setpoint = AddressOf("setpoint");
    // The second client shows that the settings also outlast the first one's close.
    for (int client = 0; client < 2; ++client) {
        SCOPED_TRACE(client);
        // Opened directly, because testing::OpenRawTerminal would set raw mode itself and hide a
        // peer that does not.
        const int fd = open(peer->device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Both requests go out in a single write, so the peer has to find the border between them
        // itself. The two answers of 7 bytes each make the 14 read below.
        const Bytes requests =
            zeph::testing::Concat(WriteRequest(setpoint, data), ReadRequest(setpoint, 2));
        ASSERT_EQ(write(fd, requests.data(), requests.size()),
                  static_cast<ssize_t>(requests.size()));
        EXPECT_EQ(ReadAnswer(fd, 14), zeph::testing::Concat(Positive(Text("OK")), Positive(data)));
        close(fd);
    }
}

TEST(ZephSimPeer, DropsAHalfReceivedRequestAfterAPause) {
    std::unique_ptr<ZephSimPeer> peer = StartPeer();
    ASSERT_NE(peer, nullptr);
    Line line(peer->device());
    ASSERT_TRUE(line.open());
    // The start of a read request whose rest was lost on the line. Without the reset the
    // handshake's bytes would complete it and be answered as its address, count and CRC.
    ASSERT_TRUE(line.Send({'$', 'm', 0x00, 0x10}));
    // A pause well beyond the monitor's 50 ms; nothing to wait for but time itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // The plain answer shows that the four stale bytes were forgotten and that these were taken as
    // a new request.
    EXPECT_EQ(line.Ask(kHandshake, 9), Positive(Text("ZEPH")));
}

TEST(ZephSimPeer, LinkNamesTheTerminalUntilItStopsAndAgainForTheNextOne) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path link = folder.path() / "ttyZEPH";
    // The second run uses the same name, so it also shows that the first one left nothing in the
    // way of a new link.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<ZephSimPeer> peer = StartPeer({"--link", link.string()});
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(IsSymlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), peer->device());
        // Opened by the link's name and not the device's, as someone would who relies on a fixed
        // path.
        Line line(link.string());
        ASSERT_TRUE(line.open());
        EXPECT_EQ(line.Ask(kHandshake, 9), Positive(Text("ZEPH")));
        const PeerResult<int> stopped = peer->Stop();
        ASSERT_TRUE(stopped.ok()) << stopped.error().message;
        // Stop sends SIGTERM. A process killed by that signal would not count as exited, so this
        // holds only if zeph-sim handles it and ends by itself with status 0.
        EXPECT_TRUE(WIFEXITED(stopped.value()) && WEXITSTATUS(stopped.value()) == 0)
            << stopped.value() << peer->Output();
        EXPECT_FALSE(IsSymlink(link));
    }
}

TEST(ZephSimPeer, ReplacesALinkLeftBehindButNoOtherFile) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path link = folder.path() / "stale";
    // The target need not exist for the link to be made; it plays the part of a link whose
    // terminal is gone.
    std::filesystem::create_symlink("/dev/pts/nothing", link);
    std::unique_ptr<ZephSimPeer> peer = StartPeer({"--link", link.string()});
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), peer->device());

    // The inner block closes the stream, so the file is complete on disk before zeph-sim is
    // started on its name.
    const std::filesystem::path file = folder.path() / "file";
    { std::ofstream(file) << "keep"; }
    auto refused = ChildProcess::Start({ZephSimPeer::Program(), "--link", file.string()});
    ASSERT_TRUE(refused.ok()) << refused.error().message;
    const PeerResult<std::string> said =
        refused.value()->WaitForLine("zeph-sim: cannot make the link", kPeerTimeout);
    EXPECT_TRUE(said.ok()) << said.error().message;
    const PeerResult<int> status = refused.value()->WaitForExit(kPeerTimeout);
    ASSERT_TRUE(status.ok()) << status.error().message;
    // A link that cannot be made ends with status 1, unlike a bad command line, which ends with 2
    // in the next test.
    EXPECT_TRUE(WIFEXITED(status.value()) && WEXITSTATUS(status.value()) == 1)
        << refused.value()->Output();
    // The plain file was not exchanged for a link.
    EXPECT_FALSE(IsSymlink(file));
}

TEST(ZephSimPeer, RefusesABadCommandLineWithStatusTwo) {
    // Each row has one thing wrong. Among the faults, for example, "read" says nothing about what
    // to do, 256 is one more than a byte holds, "any:silence:0" would never act and
    // "any:silence:1:2" has a field too many. Among the options, "--fault" lacks its value and
    // "ZEPHY" is one character longer than the tags used above.
    const std::vector<std::string> cases[] = {
        {"--fault", "read"},
        {"--fault", "read:bad:1"},
        {"--fault", "bogus:silence:1"},
        {"--fault", "write:negative=256:1"},
        {"--fault", "write:negative=:1"},
        {"--fault", "any:silence:0"},
        {"--fault", "any:silence:1:2"},
        {"--fault", "read:badcrc:x"},
        {"--fault"},
        {"--baud", "0"},
        {"--write-size", "6"},
        {"--tag", "ZEPHY"},
        {"--verbose"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> argv{ZephSimPeer::Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        auto started = ChildProcess::Start(argv);
        ASSERT_TRUE(started.ok()) << started.error().message;
        // The message first: the end may be seen before the last output is read.
        const PeerResult<std::string> said =
            started.value()->WaitForLine("zeph-sim: ", kPeerTimeout);
        EXPECT_TRUE(said.ok()) << said.error().message;
        const PeerResult<int> status = started.value()->WaitForExit(kPeerTimeout);
        ASSERT_TRUE(status.ok()) << status.error().message;
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first; a
        // crash fails here and is not mistaken for a refusal.
        EXPECT_TRUE(WIFEXITED(status.value()) && WEXITSTATUS(status.value()) == 2)
            << status.value();
        const std::string output = started.value()->Output();
        // The message must be the very first output, and no terminal may be named at all: the
        // command line is refused before a client could be led to a device.
        EXPECT_EQ(output.rfind("zeph-sim: ", 0), 0u) << output;
        EXPECT_EQ(output.find("/dev/pts/"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace vimo::peers
