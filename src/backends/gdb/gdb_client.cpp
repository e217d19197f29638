#include "vimo/backends/gdb/gdb_client.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vimo::backends::gdb {

namespace {

using support::Clock;
using transport::TransportError;

// Assumed when qSupported names no PacketSize: what gdb itself assumes of a quiet stub.
constexpr std::size_t kDefaultPacketSize = 400;
// How much the decoder holds before the server said how large its packets are.
constexpr std::size_t kNegotiationLimit = 4096;
// How long one read of the reader thread waits before it looks at its stop flag again.
constexpr Clock::Duration kReadSlice = std::chrono::milliseconds(200);
// Tries of one packet the server answers with '-'.
constexpr int kSendTries = 3;
// Stop replies one vStopped sequence may bring (one per thread) before it counts as a loop.
constexpr int kMaxQueuedStops = 4096;
// Monitor output kept of one command.
constexpr std::size_t kMaxMonitorOutput = 1 << 20;
// How long a request looks for its reply before it sleeps until the reader wakes it.
constexpr std::chrono::microseconds kReplySpin{300};

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Characters a byte of X data takes in the packet.
std::size_t EscapedSize(std::uint8_t byte) {
    return byte == '#' || byte == '$' || byte == '}' || byte == '*' ? 2 : 1;
}

std::string Within(Clock::Duration timeout) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string Quoted(std::string_view payload) {
    constexpr std::size_t kShown = 40;
    std::string text(payload.substr(0, kShown));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            c = '?';
        }
    }
    return "\"" + text + (payload.size() > kShown ? "...\"" : "\"");
}

}  // namespace

class GdbClient::Impl {
  public:
    Impl(std::unique_ptr<transport::Transport> transport, std::shared_ptr<Clock> clock,
         GdbClientOptions options, GdbClientObserver* observer)
        : transport_(std::move(transport)),
          clock_(std::move(clock)),
          options_(options),
          observer_(observer) {
        reader_ = std::thread([this] { ReadLoop(); });
        notifier_ = std::jthread([this](std::stop_token stop) { NotifyLoop(stop); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex_);
            ownerClosing_ = true;
        }
        (void)Shutdown(GdbError::Disconnected, "closed by the client");
        notifier_.request_stop();
        notifier_.join();
        reader_.join();
    }

    GdbStatus Attach();
    GdbStatus ReadMemory(std::uint64_t address, std::span<std::uint8_t> buffer, std::size_t& done);
    GdbStatus WriteMemory(std::uint64_t address, std::span<const std::uint8_t> bytes,
                          std::size_t& done);
    GdbStatus Continue();
    GdbStatus Interrupt();
    GdbStatus Monitor(const std::string& command, std::string& output);
    GdbStatus End(char packet, const std::string& why);

    bool NonStop() const {
        std::lock_guard lock(mutex_);
        return nonStop_;
    }
    std::size_t PacketSize() const {
        std::lock_guard lock(mutex_);
        return packetSize_;
    }
    TargetState State() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    std::string DisconnectReason() const {
        std::lock_guard lock(mutex_);
        return reason_;
    }
    std::uint64_t PacketsSent() const { return packetsSent_.load(); }

  private:
    // What the reader tells the observer once it let go of the lock.
    struct Notice {
        enum class Kind { Stopped, Exited, Output } kind;
        StopReply reply;
    };

    // --- requests (under requestMutex_) ---
    // Disconnected or Exited, and Running for an all-stop target that runs unless allowed.
    GdbStatus Usable(bool whileRunning) const;
    // Usable, and the stop notifications that came meanwhile answered: what a request needs.
    GdbStatus ReadyForRequest(bool whileRunning);
    // Writes a packet and, in acknowledged mode, waits for '+' ('-' sends it again).
    GdbStatus Send(const std::string& payload, bool expectReply);
    GdbResult<std::string> AwaitReply();
    GdbResult<std::string> Transact(const std::string& payload);
    // A memory request: an "E.." ends the transfer (ErrorReply naming the range, doing is
    // "reading" or "writing"), an empty reply says the server lacks the packet.
    GdbResult<std::string> TransactTransfer(const std::string& packet, const char* doing,
                                            std::size_t count, std::uint64_t at);
    // Waits until ready() holds (checked under mutex_) or replyDeadline_: then the connection
    // is given up, since a late reply would answer the next request.
    template <class Ready>
    GdbStatus WaitFor(Ready ready);
    // Answers stop notifications with vStopped until the server has none left.
    GdbStatus DrainStops();
    GdbStatus AttachNonStop();
    GdbStatus AttachAllStop();
    GdbStatus ProbeX(std::uint64_t address);
    std::size_t WriteChunk(std::uint64_t address, std::span<const std::uint8_t> bytes,
                           bool binary) const;

    // --- both sides ---
    GdbStatus WriteRaw(std::string_view bytes);
    // Closes the connection (once) and gives the status the failing operation returns.
    GdbStatus Shutdown(GdbError code, std::string why);
    void WakeWaiterLocked();

    // --- the reader thread ---
    void ReadLoop();
    void NotifyLoop(std::stop_token stop);
    void HandleFrame(Frame& frame, std::vector<Notice>& notices);
    void HandlePacket(std::string payload, std::vector<Notice>& notices);
    void ApplyStopLocked(const StopReply& reply, std::vector<Notice>& notices);
    void Tell(const std::vector<Notice>& notices);

    std::unique_ptr<transport::Transport> transport_;
    std::shared_ptr<Clock> clock_;
    const GdbClientOptions options_;
    GdbClientObserver* const observer_;

    // One request in flight.
    std::mutex requestMutex_;
    // Writers: the request and the reader's acknowledgements.
    std::mutex writeMutex_;

    // Guards everything below; never held while calling the observer or blocking on the peer.
    mutable std::mutex mutex_;
    bool closed_ = false;
    GdbError closeCode_ = GdbError::Disconnected;
    std::string reason_;
    // Set before D or k: the server closing the connection then is the expected end.
    std::string ending_;
    bool ownerClosing_ = false;
    TargetState state_ = TargetState::Halted;
    bool noAck_ = false;
    bool nonStop_ = false;
    bool vCont_ = false;
    std::optional<bool> binaryWrites_;
    std::size_t packetSize_ = kDefaultPacketSize;
    std::size_t receiveLimit_ = kNegotiationLimit;
    // What the request waits for; the reader fills at most one of each.
    bool awaitingAck_ = false;
    bool awaitingReply_ = false;
    bool awaitingStop_ = false;  // the awaited reply is a stop reply ('?')
    std::optional<Frame::Kind> ack_;
    std::optional<std::string> reply_;
    bool collectingOutput_ = false;
    std::string output_;
    // A stop notification came; vStopped is due.
    bool stopsDue_ = false;
    std::condition_variable_any stopsDueChanged_;
    // When the reply to the packet sent last is due (request side only).
    Clock::Duration replyDeadline_{0};
    // Wakes the request's wait on the clock.
    std::stop_source* waiter_ = nullptr;

    std::atomic<std::uint64_t> packetsSent_{0};
    std::thread reader_;
    std::jthread notifier_;
};

// ---------------------------------------------------------------- request side

GdbStatus GdbClient::Impl::Usable(bool whileRunning) const {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return {GdbError::Disconnected, "the connection is closed: " + reason_};
    }
    if (state_ == TargetState::Exited) {
        return {GdbError::Exited, "the program has ended"};
    }
    if (!whileRunning && !nonStop_ && state_ == TargetState::Running) {
        return {GdbError::Running, "the target is running (all-stop: halt it first)"};
    }
    return {};
}

GdbStatus GdbClient::Impl::ReadyForRequest(bool whileRunning) {
    if (GdbStatus usable = Usable(whileRunning); !usable.ok()) {
        return usable;
    }
    return DrainStops();
}

void GdbClient::Impl::WakeWaiterLocked() {
    if (waiter_ != nullptr) {
        waiter_->request_stop();
    }
}

template <class Ready>
GdbStatus GdbClient::Impl::WaitFor(Ready ready) {
    const Clock::Duration deadline = replyDeadline_;
    std::unique_lock lock(mutex_);
    // A reply usually comes within a fraction of a millisecond: looking again for that long,
    // instead of sleeping at once, saves the wake-up of this thread on every request.
    const auto spinEnd = std::chrono::steady_clock::now() + kReplySpin;
    while (!ready() && !closed_ && std::chrono::steady_clock::now() < spinEnd) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    for (;;) {
        if (ready()) {
            return {};
        }
        if (closed_) {
            return {closeCode_, "the connection is closed: " + reason_};
        }
        std::stop_source wake;
        waiter_ = &wake;
        lock.unlock();
        const bool reached = clock_->WaitUntil(deadline, wake.get_token());
        lock.lock();
        waiter_ = nullptr;
        if (reached && !ready() && !closed_) {
            lock.unlock();
            return Shutdown(GdbError::NoAnswer, "no reply within " + Within(options_.replyTimeout));
        }
    }
}

GdbStatus GdbClient::Impl::Send(const std::string& payload, bool expectReply) {
    const std::string framed = EncodePacket(payload);
    for (int attempt = 0; attempt < kSendTries; ++attempt) {
        bool acked = false;
        {
            std::lock_guard lock(mutex_);
            acked = !noAck_;
            awaitingAck_ = acked;
            ack_.reset();
            awaitingReply_ = expectReply;
            awaitingStop_ = expectReply && payload == "?";
            reply_.reset();
        }
        // Counted from the moment the packet leaves, so a peer that saw it knows the deadline.
        replyDeadline_ = clock_->Now() + options_.replyTimeout;
        if (GdbStatus written = WriteRaw(framed); !written.ok()) {
            return written;
        }
        if (attempt == 0) {
            ++packetsSent_;
        }
        if (!acked) {
            return {};
        }
        if (GdbStatus waited = WaitFor([&] { return ack_.has_value(); }); !waited.ok()) {
            return waited;
        }
        std::lock_guard lock(mutex_);
        awaitingAck_ = false;
        if (*ack_ == Frame::Kind::Ack) {
            return {};
        }
    }
    return Shutdown(GdbError::Protocol,
                    "the server refused a packet " + std::to_string(kSendTries) + " times");
}

GdbResult<std::string> GdbClient::Impl::AwaitReply() {
    if (GdbStatus waited = WaitFor([&] { return reply_.has_value(); }); !waited.ok()) {
        return waited.error();
    }
    std::lock_guard lock(mutex_);
    std::string reply = std::move(*reply_);
    reply_.reset();
    return reply;
}

GdbResult<std::string> GdbClient::Impl::Transact(const std::string& payload) {
    if (GdbStatus sent = Send(payload, true); !sent.ok()) {
        return sent.error();
    }
    return AwaitReply();
}

GdbResult<std::string> GdbClient::Impl::TransactTransfer(const std::string& packet,
                                                         const char* doing, std::size_t count,
                                                         std::uint64_t at) {
    auto reply = Transact(packet);
    if (!reply.ok()) {
        return reply;
    }
    if (ParseErrorReply(reply.value())) {
        return support::Error<GdbError>{GdbError::ErrorReply,
                                        "the server answered " + reply.value() + " " + doing + " " +
                                            std::to_string(count) + " bytes at 0x" + Hex(at)};
    }
    if (reply.value().empty()) {
        return support::Error<GdbError>{
            GdbError::Unsupported,
            std::string("the server does not take '") + packet.front() + "' packets"};
    }
    return reply;
}

GdbStatus GdbClient::Impl::DrainStops() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!stopsDue_ || closed_) {
                return {};
            }
            stopsDue_ = false;
        }
        // Each reply is a further stopped thread's report, until OK.
        for (int stops = 0;; ++stops) {
            if (stops == kMaxQueuedStops) {
                return Shutdown(GdbError::Protocol, "the server reports stops without end");
            }
            auto reply = Transact("vStopped");
            if (!reply.ok()) {
                return reply.error();
            }
            if (reply.value() == "OK") {
                break;
            }
            if (!ParseStopReply(reply.value())) {
                return Shutdown(GdbError::Protocol,
                                "unexpected reply to vStopped: " + Quoted(reply.value()));
            }
        }
    }
}

GdbStatus GdbClient::Impl::Attach() {
    std::lock_guard request(requestMutex_);
    if (GdbStatus usable = Usable(true); !usable.ok()) {
        return usable;
    }
    auto supported = Transact("qSupported:vContSupported+");
    if (!supported.ok()) {
        return supported.error();
    }
    const SupportedFeatures features = ParseSupported(supported.value());
    {
        std::lock_guard lock(mutex_);
        vCont_ = features.vContSupported;
        if (features.packetSize != 0) {
            packetSize_ = features.packetSize;
            receiveLimit_ = features.packetSize;
        }
    }
    if (features.noAckMode) {
        auto reply = Transact("QStartNoAckMode");
        if (!reply.ok()) {
            return reply.error();
        }
        if (reply.value() == "OK") {
            std::lock_guard lock(mutex_);
            noAck_ = true;
        }
    }
    if (features.nonStop && !options_.forceAllStop) {
        auto reply = Transact("QNonStop:1");
        if (!reply.ok()) {
            return reply.error();
        }
        if (reply.value() == "OK") {
            {
                std::lock_guard lock(mutex_);
                nonStop_ = true;
            }
            return AttachNonStop();
        }
    }
    return AttachAllStop();
}

GdbStatus GdbClient::Impl::AttachAllStop() {
    auto reply = Transact("?");
    if (!reply.ok()) {
        return reply.error();
    }
    const auto stop = ParseStopReply(reply.value());
    if (!stop || stop->kind == StopReply::Kind::Output) {
        return Shutdown(GdbError::Protocol, "unexpected reply to ?: " + Quoted(reply.value()));
    }
    std::lock_guard lock(mutex_);
    state_ = stop->kind == StopReply::Kind::Signal ? TargetState::Halted : TargetState::Exited;
    return {};
}

GdbStatus GdbClient::Impl::AttachNonStop() {
    // '?' gives the first stopped thread, vStopped the others; OK at once: all run.
    std::string thread;
    bool stopped = false;
    auto reply = Transact("?");
    for (int stops = 0; reply.ok() && reply.value() != "OK"; ++stops) {
        const auto stop = ParseStopReply(reply.value());
        if (!stop || stop->kind == StopReply::Kind::Output || stops == kMaxQueuedStops) {
            return Shutdown(GdbError::Protocol, "unexpected stop report: " + Quoted(reply.value()));
        }
        if (stop->kind != StopReply::Kind::Signal) {
            std::lock_guard lock(mutex_);
            state_ = TargetState::Exited;
            return {};
        }
        stopped = true;
        if (thread.empty()) {
            thread = stop->thread;
        }
        reply = Transact("vStopped");
    }
    if (!reply.ok()) {
        return reply.error();
    }
    if (thread.empty()) {
        auto current = Transact("qC");
        if (!current.ok()) {
            return current.error();
        }
        if (current.value().starts_with("QC")) {
            thread = current.value().substr(2);
        }
    }
    if (!thread.empty()) {
        // Without a general thread the server refuses memory requests.
        auto selected = Transact("Hg" + thread);
        if (!selected.ok()) {
            return selected.error();
        }
        if (selected.value() != "OK") {
            return {GdbError::ErrorReply,
                    "the server refused thread " + thread + ": " + Quoted(selected.value())};
        }
    }
    std::lock_guard lock(mutex_);
    state_ = stopped ? TargetState::Halted : TargetState::Running;
    return {};
}

GdbStatus GdbClient::Impl::ReadMemory(std::uint64_t address, std::span<std::uint8_t> buffer,
                                      std::size_t& done) {
    done = 0;
    std::lock_guard request(requestMutex_);
    if (GdbStatus ready = ReadyForRequest(false); !ready.ok()) {
        return ready;
    }
    // The reply is hex: two characters a byte, and it must fit the packet size.
    const std::size_t chunk = std::max<std::size_t>(1, PacketSize() / 2);
    while (done < buffer.size()) {
        const std::uint64_t at = address + done;
        const std::size_t want = std::min(chunk, buffer.size() - done);
        // Appended piece by piece: GCC 12 warns wrongly of overlap for "m" + a temporary.
        std::string request = "m";
        request += Hex(at);
        request += ',';
        request += Hex(want);
        auto reply = TransactTransfer(request, "reading", want, at);
        if (!reply.ok()) {
            return reply.error();
        }
        const auto bytes = DecodeHex(reply.value());
        if (!bytes || bytes->size() > want) {
            return Shutdown(GdbError::Protocol,
                            "unexpected reply to a memory read: " + Quoted(reply.value()));
        }
        // A server may give fewer bytes than asked; the rest is asked for again.
        std::copy(bytes->begin(), bytes->end(), buffer.begin() + static_cast<std::ptrdiff_t>(done));
        done += bytes->size();
    }
    return {};
}

std::size_t GdbClient::Impl::WriteChunk(std::uint64_t address, std::span<const std::uint8_t> bytes,
                                        bool binary) const {
    // The header at its longest, and one character to spare for servers that count a NUL.
    const std::size_t header =
        1 + Hex(address + bytes.size()).size() + 1 + Hex(bytes.size()).size() + 1;
    const std::size_t size = PacketSize();
    const std::size_t budget = size > header + 1 ? size - header - 1 : 1;
    std::size_t count = 0;
    if (binary) {
        std::size_t used = 0;
        while (count < bytes.size()) {
            const std::size_t cost = EscapedSize(bytes[count]);
            if (used + cost > budget) {
                break;
            }
            used += cost;
            ++count;
        }
    } else {
        count = std::min(bytes.size(), budget / 2);
    }
    count = std::max<std::size_t>(count, 1);
    if (count < bytes.size()) {
        // End on a word boundary, so that no aligned word is split over two requests.
        const std::uint64_t end = (address + count) & ~std::uint64_t{3};
        if (end > address) {
            count = static_cast<std::size_t>(end - address);
        }
    }
    return count;
}

GdbStatus GdbClient::Impl::ProbeX(std::uint64_t address) {
    {
        std::lock_guard lock(mutex_);
        if (binaryWrites_) {
            return {};
        }
    }
    // A zero-length X changes nothing: an empty reply says X is unknown to the server.
    auto reply = Transact("X" + Hex(address) + ",0:");
    if (!reply.ok()) {
        return reply.error();
    }
    std::lock_guard lock(mutex_);
    binaryWrites_ = !reply.value().empty();
    return {};
}

GdbStatus GdbClient::Impl::WriteMemory(std::uint64_t address, std::span<const std::uint8_t> bytes,
                                       std::size_t& done) {
    done = 0;
    std::lock_guard request(requestMutex_);
    if (GdbStatus ready = ReadyForRequest(false); !ready.ok()) {
        return ready;
    }
    if (GdbStatus probed = ProbeX(address); !probed.ok()) {
        return probed;
    }
    bool binary = false;
    {
        std::lock_guard lock(mutex_);
        binary = *binaryWrites_;
    }
    while (done < bytes.size()) {
        const std::uint64_t at = address + done;
        const auto rest = bytes.subspan(done);
        const std::size_t count = WriteChunk(at, rest, binary);
        const auto part = rest.first(count);
        std::string packet = std::string(binary ? "X" : "M") + Hex(at) + "," + Hex(count) + ":";
        // X data goes raw: EncodePacket escapes exactly what binary data needs escaped.
        packet += binary ? std::string(part.begin(), part.end()) : EncodeHex(part);
        auto reply = TransactTransfer(packet, "writing", count, at);
        if (!reply.ok()) {
            return reply.error();
        }
        if (reply.value() != "OK") {
            return Shutdown(GdbError::Protocol,
                            "unexpected reply to a memory write: " + Quoted(reply.value()));
        }
        done += count;
    }
    return {};
}

GdbStatus GdbClient::Impl::Continue() {
    std::lock_guard request(requestMutex_);
    if (GdbStatus ready = ReadyForRequest(true); !ready.ok()) {
        return ready;
    }
    bool nonStop = false;
    std::string packet;
    {
        std::lock_guard lock(mutex_);
        if (state_ == TargetState::Running) {
            return {};
        }
        nonStop = nonStop_;
        packet = vCont_ ? "vCont;c" : "c";
        // Before the packet: the stop may come before the send returns.
        state_ = TargetState::Running;
    }
    if (!nonStop) {
        // All-stop: the next packet from the server is the stop reply.
        return Send(packet, false);
    }
    auto reply = Transact(packet);
    if (reply.ok() && reply.value() == "OK") {
        return {};
    }
    {
        std::lock_guard lock(mutex_);
        if (state_ == TargetState::Running) {
            state_ = TargetState::Halted;
        }
    }
    if (!reply.ok()) {
        return reply.error();
    }
    return {GdbError::ErrorReply, "the server refused to resume: " + Quoted(reply.value())};
}

GdbStatus GdbClient::Impl::Interrupt() {
    std::lock_guard request(requestMutex_);
    if (GdbStatus usable = Usable(true); !usable.ok()) {
        return usable;
    }
    bool nonStop = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ != TargetState::Running) {
            return {};
        }
        nonStop = nonStop_;
    }
    if (!nonStop) {
        replyDeadline_ = clock_->Now() + options_.replyTimeout;
        if (GdbStatus sent = WriteRaw(std::string_view("\x03", 1)); !sent.ok()) {
            return sent;
        }
    } else {
        auto reply = Transact("vCont;t");
        if (!reply.ok()) {
            return reply.error();
        }
        if (reply.value() != "OK") {
            return {GdbError::ErrorReply, "the server refused to stop: " + Quoted(reply.value())};
        }
    }
    if (GdbStatus stopped =
            WaitFor([&] { return state_ == TargetState::Halted || state_ == TargetState::Exited; });
        !stopped.ok()) {
        return stopped;
    }
    return DrainStops();
}

GdbStatus GdbClient::Impl::Monitor(const std::string& command, std::string& output) {
    output.clear();
    std::lock_guard request(requestMutex_);
    if (GdbStatus ready = ReadyForRequest(false); !ready.ok()) {
        return ready;
    }
    const std::vector<std::uint8_t> text(command.begin(), command.end());
    {
        std::lock_guard lock(mutex_);
        collectingOutput_ = true;
        output_.clear();
    }
    auto reply = Transact("qRcmd," + EncodeHex(text));
    {
        std::lock_guard lock(mutex_);
        collectingOutput_ = false;
        output = std::move(output_);
        output_.clear();
    }
    if (!reply.ok()) {
        return reply.error();
    }
    if (reply.value() == "OK") {
        return {};
    }
    if (reply.value().empty()) {
        return {GdbError::Unsupported, "the server has no monitor commands"};
    }
    if (ParseErrorReply(reply.value())) {
        return {GdbError::ErrorReply,
                "the server refused monitor command '" + command + "': " + reply.value()};
    }
    return Shutdown(GdbError::Protocol,
                    "unexpected reply to a monitor command: " + Quoted(reply.value()));
}

GdbStatus GdbClient::Impl::End(char packet, const std::string& why) {
    std::lock_guard request(requestMutex_);
    bool exited = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return {GdbError::Disconnected, "the connection is closed: " + reason_};
        }
        exited = state_ == TargetState::Exited;
    }
    if (!exited) {
        if (GdbStatus usable = Usable(false); !usable.ok()) {
            return usable;
        }
        {
            std::lock_guard lock(mutex_);
            ending_ = why;
        }
        GdbStatus ended;
        if (packet == 'k') {
            // The server may end without a reply to k (gdb does not wait for one); a reply
            // that comes is taken as this request's.
            ended = Send("k", true);
        } else if (auto reply = Transact(std::string(1, packet)); !reply.ok()) {
            ended = reply.error();
        } else if (reply.value() != "OK") {
            std::lock_guard lock(mutex_);
            ending_.clear();
            return {GdbError::ErrorReply, "the server refused to detach: " + Quoted(reply.value())};
        }
        std::lock_guard lock(mutex_);
        // The server may close the connection before its reply: that is the end asked for.
        if (!ended.ok() && !(closed_ && reason_ == why)) {
            return ended;
        }
    }
    (void)Shutdown(GdbError::Disconnected, why);  // the end asked for, not a failure
    return {};
}

// ---------------------------------------------------------------- both sides

GdbStatus GdbClient::Impl::WriteRaw(std::string_view bytes) {
    transport::TransportStatus written;
    {
        std::lock_guard lock(writeMutex_);
        written =
            transport_->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                              clock_->Now() + options_.replyTimeout);
    }
    if (written.ok()) {
        return {};
    }
    switch (written.error().code) {
        case TransportError::TimedOut:
            return Shutdown(GdbError::NoAnswer,
                            "the server took no data within " + Within(options_.replyTimeout));
        case TransportError::Closed:
            return Shutdown(GdbError::Disconnected, "the server closed the connection");
        default:
            return Shutdown(GdbError::Disconnected,
                            "the connection failed: " + written.error().message);
    }
}

GdbStatus GdbClient::Impl::Shutdown(GdbError code, std::string why) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return {code, "the connection is closed: " + reason_};
        }
        closed_ = true;
        closeCode_ = code;
        reason_ = why;
        state_ = TargetState::Disconnected;
        WakeWaiterLocked();
    }
    stopsDueChanged_.notify_all();
    transport_->Close();
    return {code, why};
}

// ---------------------------------------------------------------- reader thread

void GdbClient::Impl::ReadLoop() {
    PacketDecoder decoder(kNegotiationLimit);
    std::array<std::uint8_t, 4096> buffer{};
    std::vector<Frame> frames;
    std::vector<Notice> notices;
    for (;;) {
        auto read = transport_->Read(buffer, clock_->Now() + kReadSlice);
        if (!read.ok()) {
            if (read.error().code == TransportError::TimedOut) {
                continue;
            }
            std::string why = "the connection failed: " + read.error().message;
            if (read.error().code == TransportError::Closed) {
                std::lock_guard lock(mutex_);
                // After D or k the server closing is the end asked for.
                why = ending_.empty() ? "the server closed the connection" : ending_;
            }
            (void)Shutdown(GdbError::Disconnected, std::move(why));
            break;
        }
        {
            std::lock_guard lock(mutex_);
            decoder.SetMaxPacket(receiveLimit_);
        }
        decoder.Feed(std::span(buffer).first(read.value()), frames);
        for (Frame& frame : frames) {
            HandleFrame(frame, notices);
        }
        frames.clear();
        Tell(notices);
        notices.clear();
    }
    std::string why;
    {
        std::lock_guard lock(mutex_);
        if (ownerClosing_ || observer_ == nullptr) {
            return;
        }
        why = reason_;
    }
    observer_->OnDisconnected(why);
}

void GdbClient::Impl::NotifyLoop(std::stop_token stop) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            stopsDueChanged_.wait(lock, stop, [&] { return stopsDue_ || closed_; });
            if (stop.stop_requested() || closed_) {
                return;
            }
        }
        // Nobody may be asking anything now: answer the notification on our own.
        std::lock_guard request(requestMutex_);
        (void)DrainStops();  // a failure closed the connection, which says it all
    }
}

void GdbClient::Impl::HandleFrame(Frame& frame, std::vector<Notice>& notices) {
    switch (frame.kind) {
        case Frame::Kind::Ack:
        case Frame::Kind::Nak: {
            std::lock_guard lock(mutex_);
            if (awaitingAck_ && !ack_) {
                ack_ = frame.kind;
                WakeWaiterLocked();
            }
            return;
        }
        case Frame::Kind::BadChecksum: {
            bool noAck = false;
            {
                std::lock_guard lock(mutex_);
                noAck = noAck_;
            }
            if (noAck) {
                (void)Shutdown(GdbError::Protocol, "a packet with a bad checksum came in");
            } else {
                (void)WriteRaw("-");  // a failure closed the connection
            }
            return;
        }
        case Frame::Kind::Overlong: {
            std::size_t limit = 0;
            {
                std::lock_guard lock(mutex_);
                limit = receiveLimit_;
            }
            (void)Shutdown(GdbError::Protocol, "a packet longer than the packet size (" +
                                                   std::to_string(limit) + " bytes) came in");
            return;
        }
        case Frame::Kind::Malformed:
            (void)Shutdown(GdbError::Protocol, "a malformed packet came in");
            return;
        case Frame::Kind::Notification: {
            // Never acknowledged; answered by vStopped from a request.
            if (!frame.payload.starts_with("Stop:")) {
                return;
            }
            const auto stop = ParseStopReply(std::string_view(frame.payload).substr(5));
            std::lock_guard lock(mutex_);
            if (!nonStop_ || closed_) {
                return;  // only a non-stop server sends them
            }
            if (stop && stop->kind != StopReply::Kind::Output) {
                ApplyStopLocked(*stop, notices);
            }
            stopsDue_ = true;
            stopsDueChanged_.notify_all();
            return;
        }
        case Frame::Kind::Packet:
            HandlePacket(std::move(frame.payload), notices);
            return;
    }
}

void GdbClient::Impl::HandlePacket(std::string payload, std::vector<Notice>& notices) {
    bool noAck = false;
    {
        std::lock_guard lock(mutex_);
        noAck = noAck_;
    }
    // The '+' goes out before the reply is handed on: a server waiting for it would take the
    // next request's bytes for line noise.
    if (!noAck && !WriteRaw("+").ok()) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (closed_) {
        return;
    }
    if (!nonStop_ && state_ == TargetState::Running) {
        // All-stop: while the target runs only its stop reply and its output come.
        const auto stop = ParseStopReply(payload);
        if (!stop) {
            lock.unlock();
            (void)Shutdown(GdbError::Protocol,
                           "unexpected packet while running: " + Quoted(payload));
            return;
        }
        if (stop->kind == StopReply::Kind::Output) {
            notices.push_back({Notice::Kind::Output, *stop});
        } else {
            ApplyStopLocked(*stop, notices);
        }
        return;
    }
    if (collectingOutput_ && payload != "OK") {
        if (const auto text = ParseStopReply(payload);
            text && text->kind == StopReply::Kind::Output) {
            if (output_.size() + text->output.size() > kMaxMonitorOutput) {
                lock.unlock();
                (void)Shutdown(GdbError::Protocol, "a monitor command printed more than " +
                                                       std::to_string(kMaxMonitorOutput) +
                                                       " bytes");
                return;
            }
            output_ += text->output;
            return;
        }
    }
    if (!nonStop_ && (!awaitingReply_ || !awaitingStop_)) {
        // An all-stop server whose target ran when this client came (QEMU after an earlier
        // client detached) stops it at the first byte and reports that stop when the machine has
        // stopped, before or after it answers: a stop report of the halted target that no '?'
        // asked for is that one, and no answer.
        if (const auto stop = ParseStopReply(payload);
            stop && stop->kind == StopReply::Kind::Signal) {
            return;
        }
    }
    if (!awaitingReply_ || reply_) {
        lock.unlock();
        (void)Shutdown(GdbError::Protocol, "unexpected packet: " + Quoted(payload));
        return;
    }
    reply_ = std::move(payload);
    awaitingReply_ = false;
    WakeWaiterLocked();
}

void GdbClient::Impl::ApplyStopLocked(const StopReply& reply, std::vector<Notice>& notices) {
    WakeWaiterLocked();  // an Interrupt waits for the state to change
    if (reply.kind == StopReply::Kind::Signal) {
        state_ = TargetState::Halted;
        notices.push_back({Notice::Kind::Stopped, reply});
    } else {
        state_ = TargetState::Exited;
        notices.push_back({Notice::Kind::Exited, reply});
    }
}

void GdbClient::Impl::Tell(const std::vector<Notice>& notices) {
    if (observer_ == nullptr) {
        return;
    }
    for (const Notice& notice : notices) {
        switch (notice.kind) {
            case Notice::Kind::Stopped:
                observer_->OnStopped(notice.reply);
                break;
            case Notice::Kind::Exited:
                observer_->OnExited(notice.reply);
                break;
            case Notice::Kind::Output:
                observer_->OnOutput(notice.reply.output);
                break;
        }
    }
}

// ---------------------------------------------------------------- GdbClient

GdbClient::GdbClient(std::unique_ptr<transport::Transport> transport,
                     std::shared_ptr<support::Clock> clock, GdbClientOptions options,
                     GdbClientObserver* observer)
    : impl_(std::make_unique<Impl>(std::move(transport), std::move(clock), options, observer)) {}

GdbClient::~GdbClient() = default;

GdbStatus GdbClient::Attach() {
    return impl_->Attach();
}
bool GdbClient::NonStop() const {
    return impl_->NonStop();
}
std::size_t GdbClient::PacketSize() const {
    return impl_->PacketSize();
}
TargetState GdbClient::State() const {
    return impl_->State();
}
std::string GdbClient::DisconnectReason() const {
    return impl_->DisconnectReason();
}

GdbStatus GdbClient::ReadMemory(std::uint64_t address, std::span<std::uint8_t> buffer,
                                std::size_t& done) {
    return impl_->ReadMemory(address, buffer, done);
}

GdbStatus GdbClient::WriteMemory(std::uint64_t address, std::span<const std::uint8_t> bytes,
                                 std::size_t& done) {
    return impl_->WriteMemory(address, bytes, done);
}

GdbStatus GdbClient::Continue() {
    return impl_->Continue();
}
GdbStatus GdbClient::Interrupt() {
    return impl_->Interrupt();
}

GdbStatus GdbClient::Monitor(const std::string& command, std::string& output) {
    return impl_->Monitor(command, output);
}

GdbStatus GdbClient::Detach() {
    return impl_->End('D', "detached");
}
GdbStatus GdbClient::Kill() {
    return impl_->End('k', "killed");
}
std::uint64_t GdbClient::PacketsSent() const {
    return impl_->PacketsSent();
}

}  // namespace vimo::backends::gdb
