#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vimo/remote/monitor_memory.h"
#include "vimo/remote/monitor_protocol.h"
#include "vimo/remote/port_table.h"
#include "vimo/remote/remote_settings.h"
#include "vimo/support/clock.h"
#include "vimo/support/result.h"
#include "vimo/transport/transport.h"

namespace vimo::remote {

// Status words of the link (0 is success). Other values are an operating-system error number
// passed on unchanged, or a monitor's own error code (kMonitorWriteFailed and its neighbours are
// in monitor_memory.h).
inline constexpr std::uint32_t kLinkPortMissing = 0x20000000;      // no such port
inline constexpr std::uint32_t kLinkPortBusy = 0x20000001;         // in use, or access denied
inline constexpr std::uint32_t kLinkNothingToSend = 0x20000003;    // a send of no bytes
inline constexpr std::uint32_t kLinkSendStopped = 0x20000004;      // a send stopped on request
inline constexpr std::uint32_t kLinkSendFailed = 0x20000005;       // a send failed after its tries
inline constexpr std::uint32_t kMonitorNoAnswer = 0x20000006;      // the handshake went unanswered
inline constexpr std::uint32_t kLinkNotOpen = 0x20000065;          // a send on a closed link
inline constexpr std::uint32_t kLinkBaudUnsupported = 0x20000066;  // not a rate of the list
inline constexpr std::uint32_t kLinkOutOfMemory = 0x20000067;

// A link operation's outcome: the status word above as the code, and a message for logs and the
// command line.
using LinkStatus = support::Status<std::uint32_t>;

// The rates Connect accepts, ascending: 300 to 921600 including 128000, 224000 and 256000.
std::span<const std::uint32_t> MonitorBaudRates();
bool IsMonitorBaudRate(std::uint32_t baud);

// When a request reads its answer.
enum class ResponseTiming {
    // Read as bytes arrive until the answer is complete for its kind, or until the transfer
    // time of request and answer at the line rate plus SerialLinkOptions::responseMargin.
    kUntilComplete,
    // Wait the request's computed line time plus 20 ms, then read once what has arrived (a read
    // answer gets a second read): the classic monitor timing, kept for comparison in benchmarks.
    kFixedWait,
};

struct SerialLinkOptions {
    // Paces every wait (deadlines, the pauses between attempts); null: the steady clock.
    std::shared_ptr<support::Clock> clock;
    ResponseTiming timing = ResponseTiming::kUntilComplete;
    // Beyond the line time: a USB serial adapter holds received bytes up to its latency timer
    // (16 ms by default) and the monitor answers after the whole request arrived; 100 ms covers
    // both with room for a loaded host.
    std::chrono::milliseconds responseMargin{100};
    // How long Lock waits for another thread's request (100 × 20 ms).
    std::chrono::milliseconds lockWait{2000};
};

// The one serial link to the target monitor: port naming, opening with fixed line settings (raw
// 8N1, no flow control, exclusive), the monitor's four requests with their retry rules, memory
// accesses split by the learnt buffer limits, connecting and checking the monitor, and the
// persistent remote settings.
//
// Threads: any thread. The request lock (Lock/Unlock, re-entrant for the thread that holds it)
// serialises requests; every operation that talks to the port takes it itself, so a caller that
// holds it for a batch (one MonitorLock around a read-modify-write) is never blocked by its own
// requests and no other thread's request slips in between. Operations that cannot get the lock
// within SerialLinkOptions::lockWait fail without touching the port. Requests block the calling
// thread for at most their deadlines; they never run an event loop.
class SerialLink final : public IMonitorMemory {
  public:
    explicit SerialLink(PortTable ports, SerialLinkOptions options = {});
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    PortTable& Ports() { return ports_; }

    // The settings record the link carries (defaults until a panel is loaded). Applying settings
    // whose reserved area holds a device path makes that path the port of their number.
    RemoteSettings Settings() const;
    void SetSettings(const RemoteSettings& settings);

    // Whether port n ("COM<n>") can be opened now: opened exclusively and closed again. Success
    // too when this link has it open.
    LinkStatus ProbePort(std::uint32_t portNumber);
    // The same for a device path.
    LinkStatus ProbeDevice(const std::string& path);

    // The ports as this link opens them: the port table's, read now, with the path stored in the
    // settings as the device of their port when that path exists (so a panel finds its adapter
    // when the numbers shift). ResolvePort gives one port's device.
    std::vector<PortEntry> ResolvedPorts();
    std::optional<std::string> ResolvePort(std::uint32_t portNumber);

    // Opens port n at baud (a second open of the open link only counts). The port table is
    // resolved at each open.
    LinkStatus Open(std::uint32_t portNumber, std::uint32_t baud);
    // Opens a device path (the command line's --port PATH); the port number is then the table's
    // number of that path, or 0.
    LinkStatus OpenDevice(const std::string& path, std::uint32_t baud);
    // Undoes one Open; the last closes the port and forgets the handshake (not the limits).
    // False when the link was not open.
    bool Close();
    // Closes the port whatever the open count (communication switched off, a failed test, a port
    // that hung up); false when it was not open.
    bool CloseAll();
    bool IsOpen() const { return open_.load(); }
    // The open port's number (0 when closed or opened by a path outside the table) and path.
    std::uint32_t PortNumber() const { return portNumber_.load(); }
    std::string DevicePath() const;
    std::uint32_t BaudRate() const { return baudRate_.load(); }

    // Writes all bytes (in chunks of at most 1024, a short write continued where it stopped,
    // never resending a byte) within their line time plus the margin; a write that runs out of
    // time is not tried again (part of it may be on the line). A hang-up closes the link.
    LinkStatus Send(std::span<const std::uint8_t> bytes);
    // Reads what has arrived, without waiting (at most buffer.size() bytes); 0 when nothing
    // came, the link is closed or the read failed (a hang-up closes the link).
    std::size_t Receive(std::span<std::uint8_t> buffer);
    // Reads and discards what has arrived.
    void Drain();
    // When set, a running send gives up with kLinkSendStopped (any thread).
    void RequestStop(bool stop) { stopRequested_.store(stop); }

    // IMonitorMemory
    bool IsConnected() const override { return connected_.load(); }
    bool Lock() override;
    void Unlock() override;
    bool MonitorRead(std::uint32_t address, std::span<std::uint8_t> buffer,
                     std::uint32_t& status) override;
    bool MonitorWrite(std::uint32_t address, std::span<const std::uint8_t> bytes,
                      std::uint32_t& status) override;

    bool IsLocked() const;
    bool IsMonitorDetected() const { return monitorDetected_.load(); }

    // The requests (two attempts each where the rules say so). A negative answer gives the
    // monitor's code as the status.
    LinkStatus Handshake();
    LinkStatus QueryLimits();
    LinkStatus WriteMemoryRequest(std::uint32_t address, std::span<const std::uint8_t> bytes);
    LinkStatus ReadMemoryRequest(std::uint32_t address, std::span<std::uint8_t> buffer);

    // Open, handshake and limits (learnt again at every connect); on failure the link is closed.
    // The whole sequence is tried once more after 20 ms.
    LinkStatus Connect(std::uint32_t portNumber, std::uint32_t baud);
    LinkStatus ConnectDevice(const std::string& path, std::uint32_t baud);
    // The monitor check of the remote timer: passed when another request holds the lock; a
    // handshake when the link is open; a Connect with the stored port and rate when it is closed.
    bool CheckMonitor();

    // The learnt limits: data bytes per write / read request; 0 until known.
    std::int32_t WriteLimit() const { return writeLimit_.load(); }
    std::int32_t ReadLimit() const { return readLimit_.load(); }

    // The result of the settings page's last "Test".
    bool TestResult() const { return testResult_.load(); }
    void SetTestResult(bool detected) { testResult_.store(detected); }

  private:
    class Impl;
    // Opens path as port portNumber (0: none of the table's); the open count is 0 and the request
    // lock held.
    LinkStatus OpenPort(const std::string& path, std::uint32_t baud, std::uint32_t portNumber);
    // Open (by number or path), handshake and limits, tried once more after 20 ms.
    LinkStatus ConnectWith(const std::function<LinkStatus()>& open, std::uint32_t baud);

    PortTable ports_;
    std::unique_ptr<Impl> impl_;

    std::atomic<bool> open_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> monitorDetected_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> testResult_{false};
    std::atomic<std::uint32_t> portNumber_{0};
    std::atomic<std::uint32_t> baudRate_{115200};
    std::atomic<std::int32_t> writeLimit_{0};
    std::atomic<std::int32_t> readLimit_{0};
};

}  // namespace vimo::remote
