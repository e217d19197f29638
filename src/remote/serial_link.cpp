/*
 * Talks to a monitor over a serial port: it resolves port numbers to device paths, opens and
 * closes the port by a use count, and exchanges request and answer frames. Connect opens the port,
 * shakes hands and queries the limits; MonitorRead and MonitorWrite then cut a buffer into
 * requests within those limits, and refuse to run while the limits are unknown. A request passes
 * through Exchange, which drains, sends, reads and judges. A re-entrant request lock covers the
 * transport, the use count and the receive buffer; settings and device path have their own mutex,
 * so reading them does not wait for a running request.
 */
#include "vimo/remote/serial_link.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "vimo/transport/serial_port.h"

namespace vimo::remote {
namespace {

using std::chrono::milliseconds;
using Duration = support::Clock::Duration;

constexpr std::array<std::uint32_t, 16> kMonitorBaudRates{
    300,   600,    1200,   2400,   4800,   9600,   19200,  38400,
    57600, 115200, 128000, 224000, 230400, 256000, 460800, 921600};

// Also the grain of stopping and of deadlines: Send gives each chunk a deadline of its own and
// looks at stopRequested_ after each one.
constexpr std::size_t kSendChunk = 1024;
constexpr std::size_t kMinReceiveBuffer = 255;
constexpr milliseconds kConnectRetryPause{20};
constexpr milliseconds kFixedWaitFloor{20};
// The operating system's error of a port that hung up, passed on as the status.
constexpr std::uint32_t kHangUpStatus = EIO;

LinkStatus Failure(std::uint32_t status, std::string message) {
    return LinkStatus(status, std::move(message));
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The line time of count bytes at baud (10 bits a byte: start, 8 data, stop).
Duration LineTime(std::size_t count, std::uint32_t baud) {
    // Widened to 64 bits before the multiplication. 255 bytes at 115200 baud give 2550000000 /
    // 115200 = 22135 microseconds, the fraction dropped. baud must not be 0, which OpenPort
    // refuses.
    const std::uint64_t micros = static_cast<std::uint64_t>(count) * 10'000'000ull / baud;
    return Duration(static_cast<Duration::rep>(micros));
}

bool Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::uint32_t StatusOfOpenError(transport::SerialOpenError error) {
    switch (error) {
        case transport::SerialOpenError::NoSuchDevice:
            return kLinkPortMissing;
        case transport::SerialOpenError::Denied:
            return kLinkPortBusy;
        case transport::SerialOpenError::UnsupportedBaud:
            return kLinkBaudUnsupported;
        case transport::SerialOpenError::Failed:
            break;
    }
    return ENOTTY;  // not a terminal, or it refused its line settings
}

// How one request's answer came out.
struct Answer {
    // The verdict in response counts only with kJudged. With kTimedOut, response can still
    // describe the part that arrived, but Is does not accept it.
    enum class Kind { kJudged, kTimedOut, kSendFailed, kClosed };
    Kind kind = Kind::kTimedOut;
    MonitorResponse response;
    LinkStatus sendStatus;
};

}  // namespace

std::span<const std::uint32_t> MonitorBaudRates() {
    // The span views a constant with static lifetime, so a caller may keep it.
    return kMonitorBaudRates;
}

bool IsMonitorBaudRate(std::uint32_t baud) {
    return std::find(kMonitorBaudRates.begin(), kMonitorBaudRates.end(), baud) !=
           kMonitorBaudRates.end();
}

// The request lock: re-entrant for the thread that holds it, waited for with a time-out. Made
// of a plain mutex and a condition variable (not a recursive timed mutex, whose timed wait the
// thread sanitizer cannot follow).
class RequestLock {
  public:
    bool LockFor(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        const std::thread::id me = std::this_thread::get_id();
        // Checked before the wait: the wait is for depth_ to reach 0, so a holder that waited for
        // itself would only run into the time-out.
        if (depth_ > 0 && owner_ == me) {
            ++depth_;
            return true;
        }
        // With a wait of 0 this tests depth_ and gives up at once if another thread holds the
        // lock, which is what TryLock builds on.
        if (!free_.wait_for(lock, wait, [this] { return depth_ == 0; })) {
            return false;
        }
        owner_ = me;
        depth_ = 1;
        return true;
    }
    bool TryLock() { return LockFor(std::chrono::milliseconds(0)); }
    bool IsHeld() const {
        std::lock_guard lock(mutex_);
        return depth_ > 0;
    }
    // Call it once for each successful LockFor, from the holding thread; the caller's thread is
    // not compared with owner_. Only the last of the nested calls frees the lock. It wakes one
    // waiter, as only one can take it.
    void Unlock() {
        std::lock_guard lock(mutex_);
        if (depth_ > 0 && --depth_ == 0) {
            owner_ = {};
            free_.notify_one();
        }
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    int depth_ = 0;
};

class SerialLink::Impl {
  public:
    explicit Impl(SerialLinkOptions options)
        : options_(std::move(options)),
          clock_(options_.clock != nullptr ? options_.clock
                                           : std::make_shared<support::SteadyClock>()) {}

    // Must stay declared before clock_: members are initialized in declaration order, and clock_
    // reads options_.clock.
    SerialLinkOptions options_;
    std::shared_ptr<support::Clock> clock_;
    Crc16Modbus crc_;
    RequestLock request_;

    // Only with the request lock held.
    std::unique_ptr<transport::Transport> transport_;
    // The opens not yet given back by Close. While it is above 0, transport_ is set.
    int openCount_ = 0;
    // One buffer for all exchanges. It holds the last answer after Exchange::Run returns, where
    // QueryLimits and ReadMemoryRequest decode it; the next exchange overwrites it.
    std::vector<std::uint8_t> received_;

    mutable std::mutex stateMutex_;  // guards the two below
    RemoteSettings settings_;
    std::string devicePath_;
};

namespace {

// The caller passes the status, because each operation reports a busy link under its own failure
// code.
LinkStatus Busy(std::uint32_t status) {
    return Failure(status, "the serial link stayed busy with another request");
}

}  // namespace

SerialLink::SerialLink(PortTable ports, SerialLinkOptions options)
    : ports_(std::move(ports)), impl_(std::make_unique<Impl>(std::move(options))) {}

SerialLink::~SerialLink() {
    const MonitorLock scope(*this);
    // Closes the port whatever the use count says, so opens that were never given back do not
    // matter here.
    if (impl_->transport_ != nullptr) {
        impl_->transport_->Close();
    }
}

RemoteSettings SerialLink::Settings() const {
    // Takes stateMutex_ and not the request lock, so a caller gets its copy without waiting for an
    // exchange in progress.
    std::lock_guard lock(impl_->stateMutex_);
    return impl_->settings_;
}

void SerialLink::SetSettings(const RemoteSettings& settings) {
    std::lock_guard lock(impl_->stateMutex_);
    impl_->settings_ = settings;
}

std::string SerialLink::DevicePath() const {
    std::lock_guard lock(impl_->stateMutex_);
    return impl_->devicePath_;
}

// The scan with the stored device laid over it. If the settings hold comPort 3 and a path that
// still exists, COM3 names that path even when the scan gave number 3 to another device. If the
// scan has no number 3, the entry is added at the end, so the result need not be in number order.
std::vector<PortEntry> SerialLink::ResolvedPorts() {
    std::vector<PortEntry> ports = ports_.Scan();
    const RemoteSettings settings = Settings();
    std::string stored = StoredDevicePath(settings);
    // Nothing stored, or a device that is gone: the scan stands alone.
    if (!Exists(stored)) {
        return ports;
    }
    const auto entry = std::find_if(ports.begin(), ports.end(), [&](const PortEntry& port) {
        return port.number == settings.comPort;
    });
    if (entry != ports.end()) {
        entry->path = std::move(stored);
    } else {
        ports.push_back({settings.comPort, std::move(stored)});
    }
    return ports;
}

std::optional<std::string> SerialLink::ResolvePort(std::uint32_t portNumber) {
    for (PortEntry& entry : ResolvedPorts()) {
        if (entry.number == portNumber) {
            // The list is a fresh one made for this call, so the path can be moved out of it.
            return std::move(entry.path);
        }
    }
    return std::nullopt;
}

LinkStatus SerialLink::ProbePort(std::uint32_t portNumber) {
    // The link's own open port counts as present without being opened a second time.
    if (IsOpen() && PortNumber() == portNumber) {
        return {};
    }
    const auto path = ResolvePort(portNumber);
    if (!path) {
        return Failure(kLinkPortMissing, "COM" + std::to_string(portNumber) + " names no device");
    }
    return ProbeDevice(*path);
}

// Really opens the device, and lets it go again when port leaves the scope. Success means that the
// device can be opened, not that a monitor answers on it.
LinkStatus SerialLink::ProbeDevice(const std::string& path) {
    auto port = transport::SerialPort::Open(path, 9600);
    if (!port.ok()) {
        return Failure(StatusOfOpenError(port.error().code), port.error().message);
    }
    return {};
}

LinkStatus SerialLink::Open(std::uint32_t portNumber, std::uint32_t baud) {
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kLinkPortBusy);
    }
    // An open link only gains a use. The port number and baud rate passed in are not compared with
    // those in use, so a caller that needs others must call CloseAll first.
    if (impl_->openCount_ > 0) {
        ++impl_->openCount_;
        return {};
    }
    const auto path = ResolvePort(portNumber);
    if (!path) {
        return Failure(kLinkPortMissing, "COM" + std::to_string(portNumber) + " names no device");
    }
    return OpenPort(*path, baud, portNumber);
}

LinkStatus SerialLink::OpenDevice(const std::string& path, std::uint32_t baud) {
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kLinkPortBusy);
    }
    if (impl_->openCount_ > 0) {
        ++impl_->openCount_;
        return {};
    }
    // The number comes from the plain port table, without the stored device that ResolvedPorts
    // lays over it. A path the table does not know is opened under number 0.
    return OpenPort(path, baud, ports_.NumberOf(path).value_or(0));
}

// Call it only with the request lock held and the use count at 0. State is changed only after both
// the open and the transport have succeeded, so a failure leaves the link closed as it was.
LinkStatus SerialLink::OpenPort(const std::string& path, std::uint32_t baud,
                                std::uint32_t portNumber) {
    // LineTime divides by the baud rate.
    if (baud == 0) {
        return Failure(kLinkBaudUnsupported, "baud rate 0");
    }
    auto port = transport::SerialPort::Open(path, baud);
    if (!port.ok()) {
        return Failure(StatusOfOpenError(port.error().code), port.error().message);
    }
    auto stream = transport::MakeSerialTransport(std::move(port).value(), impl_->clock_);
    if (!stream.ok()) {
        return Failure(EMFILE, stream.error().message);
    }
    impl_->transport_ = std::move(stream).value();
    impl_->openCount_ = 1;
    {
        std::lock_guard lock(impl_->stateMutex_);
        impl_->devicePath_ = path;
    }
    // open_ is set after the number and the rate, so a thread that looks without the request lock
    // and finds the link open finds these two already stored.
    portNumber_.store(portNumber);
    baudRate_.store(baud);
    open_.store(true);
    // Must follow the setup above, because Receive reads nothing while transport_ is null. It
    // drops bytes that came in before the first request.
    Drain();
    return {};
}

bool SerialLink::Close() {
    const MonitorLock scope(*this);
    if (impl_->openCount_ == 0) {
        return false;
    }
    // Earlier uses only lower the count; the last one closes the port. baudRate_ is not reset, so
    // its value means something only while the link is open.
    if (--impl_->openCount_ > 0) {
        return true;
    }
    impl_->transport_->Close();
    impl_->transport_.reset();
    {
        std::lock_guard lock(impl_->stateMutex_);
        impl_->devicePath_.clear();
    }
    open_.store(false);
    connected_.store(false);
    monitorDetected_.store(false);
    portNumber_.store(0);
    return true;
}

LinkStatus SerialLink::Send(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Failure(kLinkNothingToSend, "nothing to send");
    }
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kLinkSendFailed);
    }
    if (impl_->transport_ == nullptr) {
        return Failure(kLinkNotOpen, "the serial link is not open");
    }
    while (!bytes.empty()) {
        const auto chunk = bytes.first(std::min(bytes.size(), kSendChunk));
        // The deadline is counted anew for each chunk, so a long send is not cut off by its total
        // length. A full chunk of 1024 bytes at 9600 baud gets 1066666 microseconds, about 1.07 s,
        // plus responseMargin.
        const auto deadline = impl_->clock_->Now() + LineTime(chunk.size(), BaudRate()) +
                              impl_->options_.responseMargin;
        const auto written = impl_->transport_->Write(chunk, deadline);
        if (!written.ok()) {
            if (written.error().code == transport::TransportError::Closed) {
                // Copied before CloseAll, which clears the path that the message needs.
                const std::string device = DevicePath();
                (void)CloseAll();  // the port hung up: the next open resolves it again
                return Failure(kHangUpStatus, "the port " + device + " hung up");
            }
            return Failure(kLinkSendFailed, written.error().message);
        }
        bytes = bytes.subspan(chunk.size());
        // Looked at after the write: a stop requested before the call still lets the first chunk
        // out, and a stop seen after the last chunk still makes the send fail.
        if (stopRequested_.load()) {
            return Failure(kLinkSendStopped, "the send was stopped");
        }
    }
    return {};
}

// A result of 0 can mean no data, no lock, a closed link or a hang-up. A caller that must tell a
// hang-up apart asks IsOpen afterwards, as ReadAfterFixedWait does.
std::size_t SerialLink::Receive(std::span<std::uint8_t> buffer) {
    const MonitorLock scope(*this);
    if (!scope.Held() || impl_->transport_ == nullptr || buffer.empty()) {
        return 0;
    }
    // A deadline that has passed: the stream reads what is there and does not wait.
    auto got = impl_->transport_->Read(buffer, impl_->clock_->Now());
    if (got.ok()) {
        return got.value();
    }
    if (got.error().code == transport::TransportError::Closed) {
        (void)CloseAll();  // the port hung up: the next open resolves it again
    }
    return 0;
}

bool SerialLink::CloseAll() {
    const MonitorLock scope(*this);
    if (impl_->openCount_ == 0) {
        return false;
    }
    // Drops all uses at once: with the count at 1, Close takes its last-use path. Other users'
    // later calls to Close then find the count at 0 and return false.
    impl_->openCount_ = 1;
    return Close();
}

void SerialLink::Drain() {
    // Read in pieces of 255 bytes, at most 1024 times, so one call discards up to 261120 bytes. It
    // ends earlier at the first read that brings nothing.
    std::array<std::uint8_t, kMinReceiveBuffer> discard{};
    // Bounded: a peer that streams without end cannot hold the link here.
    for (int chunk = 0; chunk < 1024 && Receive(discard) > 0; ++chunk) {
    }
}

bool SerialLink::Lock() {
    // Waits up to lockWait. A false result must not be followed by Unlock, which would take away
    // the hold of another thread.
    return impl_->request_.LockFor(impl_->options_.lockWait);
}

void SerialLink::Unlock() {
    impl_->request_.Unlock();
}

bool SerialLink::IsLocked() const {
    // True for a hold by any thread, the caller's own included.
    return impl_->request_.IsHeld();
}

namespace {

// One exchange: drain, send, read the answer by the link's timing, judge it.
class Exchange {
  public:
    Exchange(SerialLink& link, SerialLinkOptions const& options, support::Clock& clock,
             const Crc16Modbus& crc, std::vector<std::uint8_t>& received)
        : link_(link), options_(options), clock_(clock), crc_(crc), received_(received) {}

    Answer Run(std::span<const std::uint8_t> request, MonitorCommand command, std::size_t count,
               transport::Transport& stream) {
        // Late bytes of an earlier answer would otherwise be judged as this one. If the drain
        // meets a hang-up, the link is closed and the transport behind stream destroyed; Send then
        // fails, and Run returns before it touches stream.
        link_.Drain();
        Answer answer;
        answer.sendStatus = link_.Send(request);
        if (!answer.sendStatus.ok()) {
            // Send closes the link itself on a hang-up, so IsOpen tells that case from a send that
            // failed on a port still open.
            answer.kind = link_.IsOpen() ? Answer::Kind::kSendFailed : Answer::Kind::kClosed;
            return answer;
        }
        const std::size_t expected = PositiveResponseSize(command, count);
        // Has room for the larger of the positive and the negative answer, so an error frame fits
        // even where the positive answer is shorter.
        received_.assign(std::max(expected, kNegativeResponseSize), 0);
        return options_.timing == ResponseTiming::kUntilComplete
                   ? ReadUntilComplete(request.size(), command, count, stream)
                   : ReadAfterFixedWait(request.size(), command, count);
    }

  private:
    Answer ReadUntilComplete(std::size_t requestSize, MonitorCommand command, std::size_t count,
                             transport::Transport& stream) {
        const std::size_t expected = received_.size();
        // One deadline for the whole answer, not one for each read. The request is counted in, as
        // its bytes can still be leaving the port when Send returns. Request and answer of 1152
        // bytes together at 115200 baud get 100 ms plus responseMargin.
        const auto deadline = clock_.Now() + LineTime(requestSize + expected, link_.BaudRate()) +
                              options_.responseMargin;
        std::size_t have = 0;
        Answer answer;
        for (;;) {
            auto got = stream.Read(std::span(received_).subspan(have), deadline);
            if (!got.ok()) {
                answer.kind = got.error().code == transport::TransportError::Closed
                                  ? Answer::Kind::kClosed
                                  : Answer::Kind::kTimedOut;
                // CloseAll destroys the transport behind stream, so stream must not be used after
                // this. received_ belongs to the link and can still be judged below.
                if (answer.kind == Answer::Kind::kClosed) {
                    (void)link_.CloseAll();  // the port hung up: the next open resolves it again
                }
                answer.response =
                    JudgeResponse(crc_, command, std::span(received_).first(have), count);
                return answer;
            }
            have += got.value();
            answer.response = JudgeResponse(crc_, command, std::span(received_).first(have), count);
            // Judged after every read, so a short error answer ends the wait before the buffer is
            // full. A full buffer ends it too, even if the verdict is still incomplete, since no
            // room is left to read into.
            if (answer.response.verdict != ResponseVerdict::kIncomplete || have == expected) {
                answer.kind = Answer::Kind::kJudged;
                return answer;
            }
        }
    }

    // Waits the line time of the request (of the answer, for a read) plus 20 ms, then takes
    // what has arrived in one read (a read answer in two).
    Answer ReadAfterFixedWait(std::size_t requestSize, MonitorCommand command, std::size_t count) {
        const std::size_t timed =
            command == MonitorCommand::kReadMemory ? received_.size() : requestSize;
        // Cut down to whole milliseconds. A request of 8 bytes at 115200 baud takes 694
        // microseconds and counts as 0, so it waits the floor of 20 ms, or 21 ms if it is the
        // limits query.
        const auto lineMs =
            std::chrono::duration_cast<milliseconds>(LineTime(timed, link_.BaudRate()));
        milliseconds wait = lineMs + kFixedWaitFloor;
        if (command == MonitorCommand::kLimits && lineMs.count() == 0) {
            wait = milliseconds(21);
        }
        (void)clock_.WaitUntil(clock_.Now() + wait, {});
        std::size_t have = link_.Receive(received_);
        if (command == MonitorCommand::kReadMemory && have < received_.size()) {
            have += link_.Receive(std::span(received_).subspan(have));
        }
        Answer answer;
        answer.response = JudgeResponse(crc_, command, std::span(received_).first(have), count);
        // No further read follows, so an answer still incomplete here counts as timed out.
        answer.kind = answer.response.verdict == ResponseVerdict::kIncomplete
                          ? Answer::Kind::kTimedOut
                          : Answer::Kind::kJudged;
        // Receive reports a hang-up only as 0 bytes, so the link's state is asked last and
        // overrides the kind set above.
        if (!link_.IsOpen()) {
            answer.kind = Answer::Kind::kClosed;
        }
        return answer;
    }

    SerialLink& link_;
    const SerialLinkOptions& options_;
    support::Clock& clock_;
    const Crc16Modbus& crc_;
    std::vector<std::uint8_t>& received_;
};

bool Is(const Answer& answer, ResponseVerdict verdict) {
    return answer.kind == Answer::Kind::kJudged && answer.response.verdict == verdict;
}

std::string Describe(const Answer& answer) {
    switch (answer.kind) {
        case Answer::Kind::kTimedOut:
            return "no complete answer in time";
        case Answer::Kind::kSendFailed:
            return answer.sendStatus.error().message;
        case Answer::Kind::kClosed:
            return "the port hung up";
        case Answer::Kind::kJudged:
            break;
    }
    switch (answer.response.verdict) {
        case ResponseVerdict::kBadCrc:
            return "the answer's CRC does not match";
        case ResponseVerdict::kInvalid:
            return "the answer is not a monitor frame";
        case ResponseVerdict::kNegative:
            return "the monitor answered with error " + Hex(answer.response.code);
        // Reached by an answer that filled the buffer and is still incomplete. A positive one ends
        // here too, but the callers return success without using the text.
        default:
            return "the answer is incomplete";
    }
}

}  // namespace

LinkStatus SerialLink::Handshake() {
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kMonitorNoAnswer);
    }
    // These two values are what a link that is not open returns, as the loop then makes no
    // attempt.
    std::uint32_t status = kMonitorNoAnswer;
    std::string why = "the serial link is not open";
    const auto request = EncodeHandshake(impl_->crc_);
    // Two attempts. A time-out, a failed send, a bad CRC or a negative answer leads to the second;
    // a hang-up or a frame that is no monitor answer ends the loop.
    for (int attempt = 0; attempt < 2 && impl_->transport_ != nullptr; ++attempt) {
        Exchange exchange(*this, impl_->options_, *impl_->clock_, impl_->crc_, impl_->received_);
        const Answer answer =
            exchange.Run(request, MonitorCommand::kHandshake, 0, *impl_->transport_);
        why = Describe(answer);
        if (answer.kind == Answer::Kind::kClosed) {
            break;
        }
        if (Is(answer, ResponseVerdict::kPositive)) {
            monitorDetected_.store(true);
            return {};
        }
        if (Is(answer, ResponseVerdict::kNegative)) {
            // Kept for the return below. If the first attempt is refused and the second times out,
            // the status is still the code of the refusal, while the message tells of the
            // time-out.
            status = answer.response.code;
            continue;
        }
        if (Is(answer, ResponseVerdict::kInvalid)) {
            // Clears what is left of the foreign data off the line before giving up.
            Drain();
            break;
        }
    }
    monitorDetected_.store(false);
    return Failure(status, "handshake: " + why);
}

LinkStatus SerialLink::QueryLimits() {
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kMonitorLimitsUnknown);
    }
    // Learnt again at every query: a smaller board connected later must not get oversized frames.
    writeLimit_.store(0);
    readLimit_.store(0);
    std::string why = "the serial link is not open";
    const auto request = EncodeLimitsQuery(impl_->crc_);
    for (int attempt = 0; attempt < 2 && impl_->transport_ != nullptr; ++attempt) {
        Exchange exchange(*this, impl_->options_, *impl_->clock_, impl_->crc_, impl_->received_);
        const Answer answer = exchange.Run(request, MonitorCommand::kLimits, 0, *impl_->transport_);
        why = Describe(answer);
        if (answer.kind == Answer::Kind::kClosed) {
            break;
        }
        if (Is(answer, ResponseVerdict::kPositive)) {
            const MonitorLimits limits = DecodeLimits(impl_->received_);
            // The reported sizes include the request header, so the data that fits in a request is
            // smaller by it. Computed as signed numbers: a size below the header then gives a
            // negative value, which the check below catches, and not a huge one.
            const int write =
                static_cast<int>(limits.writeSize) - static_cast<int>(kMemoryRequestHeader);
            const int read =
                static_cast<int>(limits.readSize) - static_cast<int>(kMemoryRequestHeader);
            if (write < 1 || read < 1) {
                return Failure(kMonitorLimitsUnknown,
                               "limits: the monitor's buffers are too small");
            }
            // Both limits are set together and only here; on any failure they stay 0, which makes
            // InPieces refuse.
            writeLimit_.store(write);
            readLimit_.store(read);
            return {};
        }
        // Unlike in Handshake, a refusal is final and is not tried again.
        if (Is(answer, ResponseVerdict::kNegative)) {
            return Failure(answer.response.code, "limits: " + why);
        }
        if (Is(answer, ResponseVerdict::kInvalid)) {
            Drain();
            break;
        }
    }
    return Failure(kMonitorLimitsUnknown, "limits: " + why);
}

LinkStatus SerialLink::WriteMemoryRequest(std::uint32_t address,
                                          std::span<const std::uint8_t> bytes) {
    // Sent once, with no second attempt as in ReadMemoryRequest: a missing answer leaves open
    // whether the monitor has written the bytes. The size is not checked against WriteLimit here;
    // MonitorWrite does the cutting.
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kMonitorWriteFailed);
    }
    if (impl_->transport_ == nullptr || BaudRate() < 1) {
        return Failure(kMonitorWriteFailed, "the serial link is not open");
    }
    if (bytes.empty() || bytes.size() > kMaxRequestCount) {
        return Failure(kMonitorWriteFailed, "a write request carries 1 to 65535 bytes");
    }
    const auto request = EncodeWriteMemory(impl_->crc_, address, bytes);
    Exchange exchange(*this, impl_->options_, *impl_->clock_, impl_->crc_, impl_->received_);
    const Answer answer =
        exchange.Run(request, MonitorCommand::kWriteMemory, bytes.size(), *impl_->transport_);
    if (Is(answer, ResponseVerdict::kPositive)) {
        return {};
    }
    if (Is(answer, ResponseVerdict::kNegative)) {
        return Failure(answer.response.code, "write at " + Hex(address) + ": " + Describe(answer));
    }
    if (Is(answer, ResponseVerdict::kInvalid)) {
        Drain();
    }
    return Failure(kMonitorWriteFailed, "write at " + Hex(address) + ": " + Describe(answer));
}

LinkStatus SerialLink::ReadMemoryRequest(std::uint32_t address, std::span<std::uint8_t> buffer) {
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kMonitorReadFailed);
    }
    if (impl_->transport_ == nullptr || BaudRate() < 1) {
        return Failure(kMonitorReadFailed, "the serial link is not open");
    }
    // The upper bound also keeps the cast of the size to 16 bits below exact.
    if (buffer.empty() || buffer.size() > kMaxRequestCount) {
        return Failure(kMonitorReadFailed, "a read request asks for 1 to 65535 bytes");
    }
    const auto request =
        EncodeReadMemory(impl_->crc_, address, static_cast<std::uint16_t>(buffer.size()));
    std::string why;
    // A time-out, a bad CRC or an invalid frame is tried once more. No drain is needed in between,
    // since Run starts with one.
    for (int attempt = 0; attempt < 2 && impl_->transport_ != nullptr; ++attempt) {
        Exchange exchange(*this, impl_->options_, *impl_->clock_, impl_->crc_, impl_->received_);
        const Answer answer =
            exchange.Run(request, MonitorCommand::kReadMemory, buffer.size(), *impl_->transport_);
        why = Describe(answer);
        if (answer.kind == Answer::Kind::kClosed) {
            break;
        }
        if (Is(answer, ResponseVerdict::kPositive)) {
            const auto data =
                ReadAnswerData(std::span(impl_->received_).first(answer.response.size));
            // The caller's buffer is written only here, after a positive answer; a failed request
            // leaves it as it was.
            std::copy(data.begin(), data.end(), buffer.begin());
            return {};
        }
        if (Is(answer, ResponseVerdict::kNegative)) {
            return Failure(answer.response.code, "read at " + Hex(address) + ": " + why);
        }
        // A failed send is not repeated here, although Handshake does repeat it.
        if (answer.kind == Answer::Kind::kSendFailed) {
            break;
        }
    }
    return Failure(kMonitorReadFailed, "read at " + Hex(address) + ": " + why);
}

namespace {

// A memory access as requests of at most limit bytes at increasing addresses, under one hold of
// the request lock; it stops at the first request that fails.
template <class Byte, class Request>
bool InPieces(SerialLink& link, std::uint32_t address, std::span<Byte> bytes, std::int32_t limit,
              std::uint32_t failed, std::uint32_t& status, Request request) {
    // Both limits are required, whichever direction the access takes; QueryLimits sets them as a
    // pair.
    if (link.WriteLimit() < 1 || link.ReadLimit() < 1) {
        status = kMonitorLimitsUnknown;
        return false;
    }
    // Held over all the pieces, so no other thread's request comes between them. The requests lock
    // again inside, which the re-entrant lock allows.
    const MonitorLock scope(link);
    if (bytes.empty() || !scope.Held()) {
        status = failed;
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        // The last piece takes the rest. 1000 bytes with a limit of 256 go out as 256, 256, 256
        // and 232 bytes, at offsets 0, 256, 512 and 768.
        const std::size_t count = std::min(bytes.size() - done, static_cast<std::size_t>(limit));
        const LinkStatus piece =
            request(address + static_cast<std::uint32_t>(done), bytes.subspan(done, count));
        // Pieces done before the failure are not undone: a failed write can have changed the first
        // part of the range, and a failed read can have filled the start of the buffer.
        if (!piece.ok()) {
            status = piece.error().code;
            return false;
        }
        done += count;
    }
    status = kMonitorStatusOk;
    return true;
}

}  // namespace

bool SerialLink::MonitorRead(std::uint32_t address, std::span<std::uint8_t> buffer,
                             std::uint32_t& status) {
    return InPieces(*this, address, buffer, ReadLimit(), kMonitorReadFailed, status,
                    [this](std::uint32_t at, std::span<std::uint8_t> piece) {
                        return ReadMemoryRequest(at, piece);
                    });
}

bool SerialLink::MonitorWrite(std::uint32_t address, std::span<const std::uint8_t> bytes,
                              std::uint32_t& status) {
    return InPieces(*this, address, bytes, WriteLimit(), kMonitorWriteFailed, status,
                    [this](std::uint32_t at, std::span<const std::uint8_t> piece) {
                        return WriteMemoryRequest(at, piece);
                    });
}

namespace {

LinkStatus ConnectOnce(SerialLink& link, std::uint32_t baud,
                       const std::function<LinkStatus()>& open) {
    // Checked before the open, so a rate that is not offered never touches the port.
    if (!IsMonitorBaudRate(baud)) {
        return Failure(kLinkBaudUnsupported,
                       "baud rate " + std::to_string(baud) + " is not one the monitor link offers");
    }
    LinkStatus opened = open();
    if (!opened.ok()) {
        return opened;
    }
    LinkStatus answered = link.Handshake();
    if (answered.ok()) {
        answered = link.QueryLimits();
    }
    if (!answered.ok()) {
        // Gives back just the use that open added. If the link had other users before, it stays
        // open for them.
        link.Close();
    }
    return answered;
}

}  // namespace

LinkStatus SerialLink::Connect(std::uint32_t portNumber, std::uint32_t baud) {
    return ConnectWith([&] { return Open(portNumber, baud); }, baud);
}

LinkStatus SerialLink::ConnectDevice(const std::string& path, std::uint32_t baud) {
    return ConnectWith([&] { return OpenDevice(path, baud); }, baud);
}

LinkStatus SerialLink::ConnectWith(const std::function<LinkStatus()>& open, std::uint32_t baud) {
    // One hold covers both attempts and the pause, so no other thread can use the half-connected
    // link. On success the use taken by open remains, and the caller gives it back with Close.
    const MonitorLock scope(*this);
    if (!scope.Held()) {
        return Busy(kMonitorNoAnswer);
    }
    LinkStatus status;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Whatever made the first attempt fail, the second starts 20 ms later with a new open. The
        // status returned is that of the last attempt.
        if (attempt > 0) {
            (void)impl_->clock_->WaitUntil(impl_->clock_->Now() + kConnectRetryPause, {});
        }
        connected_.store(false);
        status = ConnectOnce(*this, baud, open);
        if (status.ok()) {
            connected_.store(true);
            return status;
        }
    }
    return status;
}

bool SerialLink::CheckMonitor() {
    if (IsOpen()) {
        // Does not wait for a busy link. A thread that already holds the request lock gets
        // through, as the lock is re-entrant.
        if (!impl_->request_.TryLock()) {
            return true;  // another request is talking to the monitor right now
        }
        const bool answered = Handshake().ok();
        // Pairs with the TryLock above. A handshake that merely gets no answer leaves the link
        // open.
        Unlock();
        return answered;
    }
    const RemoteSettings settings = Settings();
    // A closed link is connected with the stored port and rate, and stays open if that succeeds.
    return Connect(settings.comPort, settings.baud).ok();
}

}  // namespace vimo::remote
