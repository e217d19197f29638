/*
 * Builds both ends of a connection for the transport tests. Connect makes the transport under test
 * together with a peer that the test drives: the other loopback end, an accepted socket or a
 * pseudo-terminal master. The descriptor peers do their own bounded waiting in real time, while
 * the transport runs on the clock the test passed in. WatchedClock lets a test learn that a
 * background thread has looked at the time. Descriptors have one owner at a time, and -1 marks one
 * that is closed, handed over or was never opened.
 */
#include "transport_fixtures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <utility>

namespace vimo::transport::testing {
namespace {

// Polls fd for events until they come or kPatience passes (real time: a peer's wait is no part
// of the transport under test).
bool PollFor(int fd, short events, std::chrono::steady_clock::time_point until) {
    for (;;) {
        // Worked out anew in each round, so interrupted polls do not extend the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // This also keeps a negative number from poll, which would take it as a wait without end.
        // The cast cuts off fractions, so less than a millisecond counts as over.
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{fd, events, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        // A hang-up or an error also makes poll return a positive count; the caller's next read or
        // write then finds out which it was.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// A peer over a descriptor: an accepted socket or a pseudo-terminal master.
class FdPeer final : public Peer {
  public:
    // Non-blocking, so that a read or write with nothing to do returns EAGAIN and the waiting
    // happens in PollFor, where it is bounded.
    explicit FdPeer(int fd) : fd_(fd) { fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK); }
    ~FdPeer() override { Close(); }

    bool Send(const std::vector<std::uint8_t>& bytes) override {
        // One deadline covers the whole buffer, however many partial writes it takes.
        const auto until = std::chrono::steady_clock::now() + kPatience;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = write(fd_, bytes.data() + done, bytes.size() - done);
            if (sent > 0) {
                done += static_cast<std::size_t>(sent);
            } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (!PollFor(fd_, POLLOUT, until)) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::uint8_t> Receive(std::size_t count) override {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        std::vector<std::uint8_t> got(count);
        std::size_t done = 0;
        while (done < count) {
            // A result of 0 is the end of the stream and is tested before errno, which means
            // something only after a negative result. EAGAIN and EINTR lead to another wait, and
            // other errors end the loop.
            const ssize_t read_now = read(fd_, got.data() + done, count - done);
            if (read_now > 0) {
                done += static_cast<std::size_t>(read_now);
            } else if (read_now == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            } else if (!PollFor(fd_, POLLIN, until)) {
                break;
            }
        }
        // Cut to what arrived, so a caller sees an early end or a timeout as a result shorter than
        // count.
        got.resize(done);
        return got;
    }

    void Close() override {
        // Makes a second call harmless, which is needed because the destructor closes too, even
        // after a test has done so.
        if (fd_ != -1) {
            close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// The other end of a loopback pair. Everything the test sends it has written before, so it
// never needs to wait: it reads what is there.
class LoopbackPeer final : public Peer {
  public:
    LoopbackPeer(std::unique_ptr<Transport> end, std::shared_ptr<support::Clock> clock)
        : end_(std::move(end)), clock_(std::move(clock)) {}

    bool Send(const std::vector<std::uint8_t>& bytes) override {
        // The deadline is now, so bytes that do not fit at once make this fail instead of wait.
        return end_->Write(bytes, clock_->Now()).ok();
    }

    std::vector<std::uint8_t> Receive(std::size_t count) override {
        std::vector<std::uint8_t> got(count);
        std::size_t done = 0;
        while (done < count) {
            // Reads into the part not yet filled. Once nothing is waiting, the deadline of now
            // turns the read into an error, which ends the loop with what came so far.
            auto read_now = end_->Read(std::span(got).subspan(done), clock_->Now());
            if (!read_now.ok()) {
                break;
            }
            done += read_now.value();
        }
        got.resize(done);
        return got;
    }

    void Close() override { end_->Close(); }

  private:
    std::unique_ptr<Transport> end_;
    std::shared_ptr<support::Clock> clock_;
};

}  // namespace

support::Clock::Duration WatchedClock::Now() const {
    // The time is read before the test hears of it, so a step the test makes then is after it.
    const Duration now = manual_.Now();
    // The owner's own calls, such as those that compute a deadline, must not count as a waiter.
    if (std::this_thread::get_id() != owner_) {
        {
            std::lock_guard lock(mutex_);
            waiter_seen_ = true;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        looked_.notify_all();
    }
    return now;
}

bool WatchedClock::WaitUntil(Duration deadline, std::stop_token stop) {
    return manual_.WaitUntil(deadline, std::move(stop));
}

bool WatchedClock::WaitForWaiter() {
    std::unique_lock lock(mutex_);
    // The predicate also covers a look that came before this call. The flag is not cleared again,
    // so after the first look every later call returns true at once.
    return looked_.wait_for(lock, kPatience, [&] { return waiter_seen_; });
}

std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::Loopback:
            return "Loopback";
        case Kind::Tcp:
            return "Tcp";
        case Kind::Serial:
            return "Serial";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

Listener::Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, which lets the system choose a free one; getsockname
    // then tells which. On failure port_ stays 0, and that is how Accept recognises a listener
    // that was not set up.
    if (fd_ == -1 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
}

Listener::~Listener() {
    if (fd_ != -1) {
        close(fd_);
    }
}

int Listener::Accept() {
    if (port_ == 0 || !PollFor(fd_, POLLIN, std::chrono::steady_clock::now() + kPatience)) {
        return -1;
    }
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

PseudoTerminal::PseudoTerminal() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master == -1) {
        return;
    }
    char* name = nullptr;
    // The slave cannot be opened until the master is granted and unlocked. ptsname points into
    // storage that a later call may overwrite, so the name is copied into slave_path_ below.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        close(master);
        return;
    }
    master_ = master;
    slave_path_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ != -1) {
        close(master_);
    }
}

int PseudoTerminal::TakeMaster() {
    // Leaves -1 behind, so the destructor does not close the caller's descriptor. From then on
    // ok() is false, while the path stays valid to read.
    return std::exchange(master_, -1);
}

Connection Connect(Kind kind, std::shared_ptr<support::Clock> clock) {
    // The far deadline of a connect: loopback connections complete at once, or not at all.
    const Deadline far = clock->Now() + std::chrono::hours(24);
    Connection made;
    switch (kind) {
        case Kind::Loopback: {
            auto [ours, theirs] = MakeLoopbackPair(clock);
            made.ours = std::move(ours);
            // Both ends share one clock, so the peer's deadline of now means the same moment as
            // the transport's.
            made.peer = std::make_unique<LoopbackPeer>(std::move(theirs), clock);
            break;
        }
        case Kind::Tcp: {
            Listener listener;
            // Connecting before accepting works on one thread because the listener's queue
            // completes the connection.
            auto connected = ConnectTcp("127.0.0.1", listener.port(), clock, far);
            if (!connected.ok()) {
                made.error = connected.error().message;
                break;
            }
            const int accepted = listener.Accept();
            if (accepted == -1) {
                made.error = "the listener accepted nothing";
                break;
            }
            made.ours = std::move(connected).value();
            // The listener closes at the end of this block, but an accepted socket is independent
            // of it and lives on in the peer.
            made.peer = std::make_unique<FdPeer>(accepted);
            break;
        }
        case Kind::Serial: {
            PseudoTerminal terminal;
            if (!terminal.ok()) {
                made.error = std::string("no pseudo-terminal: ") + std::strerror(errno);
                break;
            }
            auto opened = OpenSerial(terminal.slave_path(), 115200, clock);
            if (!opened.ok()) {
                made.error = opened.error().message;
                break;
            }
            made.ours = std::move(opened).value();
            // The master is handed over only after the open succeeded; on the failure paths the
            // terminal's destructor closes it.
            made.peer = std::make_unique<FdPeer>(terminal.TakeMaster());
            break;
        }
    }
    return made;
}

std::vector<std::uint8_t> EveryByteValue() {
    std::vector<std::uint8_t> bytes(256);
    // Fills in 0 to 255. The counter wraps to 0 after the last element, which is well defined for
    // an unsigned type.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

}  // namespace vimo::transport::testing
