/*
 * Reads and writes a non-blocking descriptor under a deadline while another thread may close the
 * stream. Read and Write take a Lease, try the system call first and call WaitFor only when the
 * descriptor would block, then try again. Close sets closed_, which turns later operations away,
 * and signals the wake pipe for those already waiting. Whichever comes last, Close or the final
 * Leave, closes the descriptor under the mutex.
 */
#include "fd_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "wait_slice.h"

namespace vimo::transport {
namespace {

TransportStatus ClosedStatus() {
    return TransportStatus(TransportError::Closed, "the connection is closed");
}

std::string SystemText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

// Holds the descriptor open for one operation.
class FdStream::Lease {
  public:
    // held_ remembers what Enter answered, so Leave runs only for an Enter that was counted. A
    // copy would leave twice, which is why copying is deleted.
    explicit Lease(FdStream& stream) : stream_(stream), held_(stream.Enter()) {}
    ~Lease() {
        if (held_) {
            stream_.Leave();
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    explicit operator bool() const { return held_; }

  private:
    FdStream& stream_;
    const bool held_;
};

TransportResult<std::unique_ptr<Transport>> FdStream::Create(
    int fd, Kind kind, std::string description, std::shared_ptr<support::Clock> clock) {
    auto wake = WakePipe::Create();
    if (!wake.ok()) {
        // No stream exists yet to own fd, so it has to be closed here.
        close(fd);
        return wake.error();
    }
    return std::unique_ptr<Transport>(
        new FdStream(fd, kind, std::move(description), std::move(clock), std::move(wake).value()));
}

FdStream::FdStream(int fd, Kind kind, std::string description,
                   std::shared_ptr<support::Clock> clock, WakePipe wake)
    : kind_(kind),
      description_(std::move(description)),
      clock_(std::move(clock)),
      fd_(fd),
      wake_(std::move(wake)) {}

// No Read or Write may still be running at this point: its Lease would call Leave on a destroyed
// stream.
FdStream::~FdStream() {
    Close();
}

// Testing closed_ and counting the user under one lock means Close either sees this user or has
// already turned it away.
bool FdStream::Enter() {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return false;
    }
    ++users_;
    return true;
}

void FdStream::Leave() {
    std::lock_guard lock(mutex_);
    --users_;
    // Close left the descriptor open for the operations still inside, so the last one out has to
    // free it.
    if (closed_ && users_ == 0) {
        ReleaseDescriptorLocked();
    }
}

// The caller holds mutex_. Setting fd_ to -1 keeps a second call from closing a number the system
// may have reused.
void FdStream::ReleaseDescriptorLocked() {
    if (fd_ != -1) {
        close(fd_);
        fd_ = -1;
    }
}

void FdStream::Close() {
    std::lock_guard lock(mutex_);
    if (closed_) {
        // A repeated Close does nothing, so the pipe is signalled at most once.
        return;
    }
    closed_ = true;
    if (users_ == 0) {
        ReleaseDescriptorLocked();
        return;
    }
    // The operations inside see the pipe, leave, and the last one frees the descriptor.
    wake_.Signal();
}

// These errors mean the other side has gone and are reported as Closed; other errors, apart from
// the retried EINTR and EAGAIN, become Failed.
bool FdStream::IsClosedError(int error) const {
    if (kind_ == Kind::Terminal) {
        return error == EIO;
    }
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN;
}

FdStream::Waited FdStream::WaitFor(short events, Deadline deadline) {
    const auto slice = NextWaitSlice(*clock_, deadline);
    if (!slice) {
        return Waited::TimedOut;
    }
    // fd_ is read without the mutex here and in the loops below: the caller's lease keeps users_
    // above 0, and fd_ changes only at 0.
    pollfd fds[2] = {{fd_, events, 0}, {wake_.wait_fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(slice->count()));
    // The wake pipe is looked at first, so a Close wins even when the descriptor is ready as well.
    if (ready > 0 && fds[1].revents != 0) {
        return Waited::Closed;
    }
    // poll reports these conditions without being asked. If the wanted event is set too, the
    // answer is Ready, so bytes that arrived before a hang-up are still read.
    if (ready > 0 && (fds[0].revents & events) == 0 &&
        (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return Waited::HungUp;
    }
    // Ready, a slice that ran out or EINTR: the caller tries again and looks at the clock.
    return Waited::Ready;
}

TransportStatus FdStream::Write(std::span<const std::uint8_t> bytes, Deadline deadline) {
    Lease lease(*this);
    if (!lease) {
        return ClosedStatus();
    }
    bool hung_up = false;
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which by
        // default ends the process; with it, send fails with EPIPE instead.
        const ssize_t sent = kind_ == Kind::Socket
                                 ? send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                 : write(fd_, bytes.data(), bytes.size());
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        // A call that took 0 bytes sets no errno, so it is treated like a full buffer and waits.
        const int error = sent < 0 ? errno : EAGAIN;
        if (error == EINTR) {
            continue;
        }
        if (IsClosedError(error)) {
            return ClosedStatus();
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return TransportStatus(TransportError::Failed,
                                   SystemText(("cannot write to " + description_).c_str(), error));
        }
        if (hung_up) {
            // The descriptor reported a hang-up and still takes nothing: it never will.
            return ClosedStatus();
        }
        // The deadline is consulted only here, so even one that has already passed allows a first
        // attempt.
        switch (WaitFor(POLLOUT, deadline)) {
            case Waited::Closed:
                return ClosedStatus();
            case Waited::TimedOut:
                return TransportStatus(TransportError::TimedOut,
                                       "timed out writing to " + description_);
            case Waited::HungUp:
                // One more attempt follows before giving up. Without the flag, poll would return
                // at once for a hung-up descriptor and the loop would spin.
                hung_up = true;
                break;
            case Waited::Ready:
                break;
        }
    }
    return {};
}

TransportResult<std::size_t> FdStream::Read(std::span<std::uint8_t> buffer, Deadline deadline) {
    Lease lease(*this);
    if (!lease) {
        return ClosedStatus().error();
    }
    // Must come before read(): a request for 0 bytes may return 0, which the loop takes for the
    // end of the stream.
    if (buffer.empty()) {
        return std::size_t{0};
    }
    bool hung_up = false;
    for (;;) {
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got > 0) {
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            // End of stream on a socket; on a terminal read with VMIN 1, a hang-up.
            return ClosedStatus().error();
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (IsClosedError(error)) {
            return ClosedStatus().error();
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return TransportResult<std::size_t>(
                TransportError::Failed,
                SystemText(("cannot read from " + description_).c_str(), error));
        }
        if (hung_up) {
            return ClosedStatus().error();
        }
        switch (WaitFor(POLLIN, deadline)) {
            case Waited::Closed:
                return ClosedStatus().error();
            case Waited::TimedOut:
                return TransportResult<std::size_t>(TransportError::TimedOut,
                                                    "nothing came from " + description_);
            case Waited::HungUp:
                // The next read picks up anything that arrived just before the hang-up; only if it
                // would block is the stream reported closed.
                hung_up = true;
                break;
            case Waited::Ready:
                break;
        }
    }
}

}  // namespace vimo::transport
