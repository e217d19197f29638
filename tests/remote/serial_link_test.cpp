#include "vimo/remote/serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "vimo/peers/pty_relay.h"
#include "vimo/peers/zeph_sim_peer.h"

namespace vimo::remote {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using peers::ZephSimPeer;

// Memory of the simulated target that its program leaves alone (between its coefficient table
// and its stack).
constexpr std::uint32_t kFreeArea = 0x6000;

// A /dev of the test's own: the port table finds what the test links into it and nothing of the
// machine's.
class FakeDev {
  public:
    FakeDev() {
        char pattern[] = "/tmp/vimo-serial-link-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~FakeDev() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    FakeDev(const FakeDev&) = delete;
    FakeDev& operator=(const FakeDev&) = delete;

    // ttyUSB<n>, the path a zeph-sim --link may take.
    std::string Usb(int n) const { return (root_ / ("ttyUSB" + std::to_string(n))).string(); }
    void Link(int n, const std::string& target) const { fs::create_symlink(target, Usb(n)); }

    PortTable Table() const {
        PortTableSource source;
        source.root = root_.string();
        source.isRealSerialPort = [](const std::string&) { return false; };
        source.environment = [](const std::string&) { return std::optional<std::string>(); };
        return PortTable(source);
    }

  private:
    fs::path root_;
};

std::unique_ptr<ZephSimPeer> StartSim(const std::vector<std::string>& args = {}) {
    auto peer = ZephSimPeer::Start(args);
    EXPECT_TRUE(peer.ok()) << peer.error().message;
    return peer.ok() ? std::move(peer).value() : nullptr;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    }
    return bytes;
}

std::uint32_t CodeOf(const LinkStatus& status) {
    return status.error().code;
}

TEST(SerialLinkTest, ConnectsThroughThePortTableAndMovesMemoryInPiecesOfTheLearntLimits) {
    auto sim = StartSim({"--write-size", "134", "--read-size", "262"});
    ASSERT_NE(sim, nullptr);
    FakeDev dev;
    dev.Link(0, sim->device());
    SerialLink link(dev.Table());

    ASSERT_TRUE(link.Connect(1, 115200).ok());
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.IsMonitorDetected());
    EXPECT_EQ(link.PortNumber(), 1u);
    EXPECT_EQ(link.WriteLimit(), 128);
    EXPECT_EQ(link.ReadLimit(), 256);

    // 300 bytes with 128 a request: 128, 128 and 44 (the monitor refuses a longer one).
    const Bytes written = Pattern(300, 3);
    std::uint32_t status = 1;
    ASSERT_TRUE(link.MonitorWrite(kFreeArea, written, status));
    EXPECT_EQ(status, kMonitorStatusOk);
    Bytes read(300);
    ASSERT_TRUE(link.MonitorRead(kFreeArea, read, status));
    EXPECT_EQ(read, written);
    // The pieces landed at address, address + 128 and address + 256.
    Bytes tail(44);
    ASSERT_TRUE(link.ReadMemoryRequest(kFreeArea + 256, tail).ok());
    EXPECT_EQ(tail, Bytes(written.begin() + 256, written.end()));

    // "#" and "$" are data like any other.
    const Bytes frameChars{'#', '$', '+', '-', '#', '#', 0, 0xFF};
    ASSERT_TRUE(link.MonitorWrite(kFreeArea, frameChars, status));
    Bytes back(frameChars.size());
    ASSERT_TRUE(link.MonitorRead(kFreeArea, back, status));
    EXPECT_EQ(back, frameChars);
}

TEST(SerialLinkTest, AnswersThatFailAreJudgedByTheRules) {
    struct Case {
        const char* fault;
        std::uint32_t handshake;  // status of Handshake(); 0: it succeeds
        bool readSucceeds;
    };
    const Case cases[] = {
        // Answered negatively twice: the monitor's code after the second attempt.
        {"handshake:negative=3:2", 3, true},
        // Negatively once: the second attempt succeeds.
        {"handshake:negative=9:1", 0, true},
        // No answer twice.
        {"handshake:silence:2", kMonitorNoAnswer, true},
        // Noise is not an answer; the request ends at once.
        {"handshake:garbage:1", kMonitorNoAnswer, true},
        // A read whose CRC is wrong is asked again.
        {"read:badcrc:1", 0, true},
        {"read:badcrc:2", 0, false},
        {"read:negative=4:1", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        auto sim = StartSim({"--fault", c.fault});
        ASSERT_NE(sim, nullptr);
        SerialLink link(PortTable{});
        ASSERT_TRUE(link.OpenDevice(sim->device(), 115200).ok());
        const LinkStatus answered = link.Handshake();
        EXPECT_EQ(CodeOf(answered), c.handshake) << answered.error().message;
        EXPECT_EQ(link.IsMonitorDetected(), c.handshake == 0);
        ASSERT_TRUE(link.Handshake().ok());  // the fault is spent
        ASSERT_TRUE(link.QueryLimits().ok());
        Bytes four(4);
        const LinkStatus read = link.ReadMemoryRequest(kFreeArea, four);
        EXPECT_EQ(read.ok(), c.readSucceeds) << read.error().message;
    }
}

TEST(SerialLinkTest, ANegativeReadGivesTheMonitorsCodeAndLimitsQueryFailsAtOnce) {
    // The faults take turns: the limits one first.
    auto sim = StartSim({"--fault", "limits:negative=5:1", "--fault", "read:negative=4:1"});
    ASSERT_NE(sim, nullptr);
    SerialLink link(PortTable{});
    ASSERT_TRUE(link.OpenDevice(sim->device(), 115200).ok());
    ASSERT_TRUE(link.Handshake().ok());
    EXPECT_EQ(CodeOf(link.QueryLimits()), 5u);
    EXPECT_EQ(link.WriteLimit(), 0);
    ASSERT_TRUE(link.QueryLimits().ok());
    Bytes four(4);
    std::uint32_t status = 0;
    EXPECT_FALSE(link.MonitorRead(kFreeArea, four, status));
    EXPECT_EQ(status, 4u);
}

TEST(SerialLinkTest, WithoutLimitsMemoryAccessFailsWithoutSendingAnything) {
    auto relay = peers::PtyRelay::Start();
    ASSERT_TRUE(relay.ok());
    const int far = open(relay.value()->server_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(far, 0);
    SerialLink link(PortTable{});
    ASSERT_TRUE(link.OpenDevice(relay.value()->client_path(), 115200).ok());

    Bytes buffer(16);
    std::uint32_t status = 0;
    EXPECT_FALSE(link.MonitorRead(0x1000, buffer, status));
    EXPECT_EQ(status, kMonitorLimitsUnknown);
    EXPECT_FALSE(link.MonitorWrite(0x1000, buffer, status));
    EXPECT_EQ(status, kMonitorLimitsUnknown);
    // Nothing reached the other end (the relay forwards within its poll; give it a moment).
    pollfd ready{far, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 100), 0);
    close(far);
}

TEST(SerialLinkTest, OpenCountsAreNestedAndThePortIsExclusive) {
    auto sim = StartSim();
    ASSERT_NE(sim, nullptr);
    SerialLink link(PortTable{});
    ASSERT_TRUE(link.OpenDevice(sim->device(), 115200).ok());
    ASSERT_TRUE(link.OpenDevice(sim->device(), 115200).ok());
    EXPECT_TRUE(link.Close());
    EXPECT_TRUE(link.IsOpen());

    SerialLink other(PortTable{});
    EXPECT_EQ(CodeOf(other.OpenDevice(sim->device(), 115200)), kLinkPortBusy);

    EXPECT_EQ(CodeOf(link.Send({})), kLinkNothingToSend);
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Close());
    const Bytes ping{'$'};
    EXPECT_EQ(CodeOf(link.Send(ping)), kLinkNotOpen);
    EXPECT_TRUE(other.OpenDevice(sim->device(), 115200).ok());
}

TEST(SerialLinkTest, ConnectRefusesRatesOutsideItsListAndPortsThatNameNothing) {
    FakeDev dev;
    SerialLink link(dev.Table());
    EXPECT_EQ(CodeOf(link.Connect(1, 9601)), kLinkBaudUnsupported);
    EXPECT_EQ(CodeOf(link.Connect(1, 115200)), kLinkPortMissing);
    EXPECT_EQ(CodeOf(link.ProbePort(1)), kLinkPortMissing);
    EXPECT_FALSE(link.IsOpen());
}

TEST(SerialLinkTest, LimitsAreLearntAgainAtEveryConnect) {
    auto large = StartSim({"--write-size", "4102", "--read-size", "4102"});
    auto small = StartSim({"--write-size", "38", "--read-size", "70"});
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    SerialLink link(PortTable{});
    ASSERT_TRUE(link.ConnectDevice(large->device(), 921600).ok());
    EXPECT_EQ(link.ReadLimit(), 4096);
    link.Close();
    EXPECT_EQ(link.ReadLimit(), 4096);  // closing does not forget them
    ASSERT_TRUE(link.ConnectDevice(small->device(), 921600).ok());
    EXPECT_EQ(link.WriteLimit(), 32);
    EXPECT_EQ(link.ReadLimit(), 64);
    const Bytes written = Pattern(100, 9);
    std::uint32_t status = 0;
    ASSERT_TRUE(link.MonitorWrite(kFreeArea, written, status));
    Bytes read(100);
    ASSERT_TRUE(link.MonitorRead(kFreeArea, read, status));
    EXPECT_EQ(read, written);
}

TEST(SerialLinkTest, AVanishedPortClosesTheLinkAndTheNextConnectFindsItAgain) {
    FakeDev dev;
    // Slow and silent, so the read is still waiting for its answer when the port goes.
    auto sim = StartSim({"--link", dev.Usb(0), "--baud", "9600", "--fault", "read:silence:1"});
    ASSERT_NE(sim, nullptr);
    SerialLink link(dev.Table());
    RemoteSettings settings;
    settings.comPort = 1;
    settings.baud = 9600;
    link.SetSettings(settings);
    ASSERT_TRUE(link.CheckMonitor());  // closed: connects with the stored port and rate
    ASSERT_TRUE(link.IsConnected());

    std::atomic<bool> done = false;
    std::uint32_t status = 0;
    bool read = true;
    std::thread reader([&] {
        Bytes buffer(64);
        read = link.MonitorRead(kFreeArea, buffer, status);
        done = true;
    });
    // Ends zeph-sim while the read waits for its answer, or just before it is sent.
    ASSERT_TRUE(sim->Stop().ok());
    reader.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(status, kMonitorReadFailed);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsMonitorDetected());
    EXPECT_FALSE(link.CheckMonitor());  // nothing behind the name now

    auto again = StartSim({"--link", dev.Usb(0)});
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(link.CheckMonitor());
    EXPECT_TRUE(link.IsConnected());
    Bytes four(4);
    EXPECT_TRUE(link.MonitorRead(kFreeArea, four, status));
}

TEST(SerialLinkTest, TheMonitorCheckPassesWhileAnotherThreadHoldsTheLock) {
    auto sim = StartSim();
    ASSERT_NE(sim, nullptr);
    SerialLinkOptions options;
    options.lockWait = std::chrono::milliseconds(50);
    SerialLink link(PortTable{}, options);
    ASSERT_TRUE(link.ConnectDevice(sim->device(), 115200).ok());

    std::atomic<bool> held = false;
    std::atomic<bool> release = false;
    std::thread holder([&] {
        MonitorLock lock(link);
        held = lock.Held();
        while (!release) {
            std::this_thread::yield();
        }
    });
    while (!held) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(link.CheckMonitor());
    // Any request of this thread waits for the lock and gives up without touching the port.
    Bytes four(4);
    std::uint32_t status = 0;
    EXPECT_FALSE(link.MonitorRead(kFreeArea, four, status));
    EXPECT_EQ(status, kMonitorReadFailed);
    release = true;
    holder.join();

    // The holder's own requests never wait for themselves.
    MonitorLock lock(link);
    ASSERT_TRUE(lock.Held());
    EXPECT_TRUE(link.MonitorRead(kFreeArea, four, status));
    EXPECT_TRUE(link.CheckMonitor());
}

TEST(SerialLinkTest, TheClassicFixedWaitReadsWhatArrivedInItsTime) {
    auto sim = StartSim({"--baud", "115200"});
    ASSERT_NE(sim, nullptr);
    SerialLinkOptions options;
    options.timing = ResponseTiming::kFixedWait;
    SerialLink link(PortTable{}, options);
    ASSERT_TRUE(link.ConnectDevice(sim->device(), 115200).ok());
    const Bytes written = Pattern(200, 1);
    std::uint32_t status = 0;
    ASSERT_TRUE(link.MonitorWrite(kFreeArea, written, status));
    Bytes read(200);
    ASSERT_TRUE(link.MonitorRead(kFreeArea, read, status));
    EXPECT_EQ(read, written);
}

TEST(SerialLinkTest, AStoredDevicePathFindsThePortWhenTheNumbersShift) {
    auto sim = StartSim();
    ASSERT_NE(sim, nullptr);
    FakeDev dev;
    dev.Link(3, sim->device());
    SerialLink link(dev.Table());
    RemoteSettings settings;
    settings.comPort = 2;  // the table calls it COM1 now
    StoreDevicePath(settings, dev.Usb(3));
    link.SetSettings(settings);
    EXPECT_EQ(link.ResolvePort(2), dev.Usb(3));
    EXPECT_TRUE(link.ProbePort(2).ok());
    ASSERT_TRUE(link.Connect(2, 115200).ok());
    EXPECT_EQ(link.PortNumber(), 2u);
}

}  // namespace
}  // namespace vimo::remote
