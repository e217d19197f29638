#include "monitor_server.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace vimo::zeph_sim {
namespace {

// A paced line wakes the loop once this many bytes are due (or all that wait, if fewer), not
// for each byte: a few wake-ups a millisecond at 115200 baud instead of eleven.
constexpr std::size_t kPaceChunk = 8;

support::Error<ServeError> Errno(const std::string& what) {
    return {ServeError::Failed, what + ": " + std::strerror(errno)};
}

timespec Timeout(support::Clock::Duration left) {
    const auto micros = std::max<std::int64_t>(left.count(), 0);
    return timespec{static_cast<time_t>(micros / 1'000'000),
                    static_cast<long>(micros % 1'000'000 * 1000)};
}

}  // namespace

MonitorServer::MonitorServer(int terminal, MonitorSession& session, LinePacer& pacer,
                             std::shared_ptr<support::Clock> clock)
    : terminal_(terminal), session_(session), pacer_(pacer), clock_(std::move(clock)) {}

support::Status<ServeError> MonitorServer::Serve(int stop_fd) {
    for (;;) {
        const support::Clock::Duration now = clock_->Now();
        Answer();
        // Bytes still in the inbox are no pause: they came, only their answers wait.
        if (inbox_.empty() && session_.Receiving() && now - lastInput_ >= kRequestPause) {
            session_.Reset();
        }
        const std::size_t due = pacer_.Due();
        std::optional<support::Clock::Duration> wake;
        if (inbox_.empty() && session_.Receiving()) {
            wake = lastInput_ + kRequestPause;
        }
        if (Waiting() != 0 && due == 0) {
            const support::Clock::Duration next = pacer_.DueTime(std::min(Waiting(), kPaceChunk));
            wake = wake ? std::min(*wake, next) : next;
        }
        std::array<pollfd, 2> fds{{{stop_fd, POLLIN, 0}, {terminal_, 0, 0}}};
        if (inbox_.empty()) {
            fds[1].events |= POLLIN;
        }
        if (due != 0) {
            fds[1].events |= POLLOUT;
        }
        timespec timeout{};
        if (wake) {
            timeout = Timeout(*wake - now);
        }
        if (ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Errno("ppoll");
        }
        if (fds[0].revents != 0) {
            return {};
        }
        if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) {
            return {ServeError::Failed, "the pseudo-terminal failed"};
        }
        if ((fds[1].revents & POLLIN) != 0) {
            ReadRequests();
        }
        if ((fds[1].revents & POLLOUT) != 0) {
            SendDue(due);
        }
    }
}

void MonitorServer::ReadRequests() {
    std::array<std::uint8_t, 4096> bytes{};
    const ssize_t got = read(terminal_, bytes.data(), bytes.size());
    // EAGAIN: nothing there after all; nothing else is expected while the slave is held open.
    if (got <= 0) {
        return;
    }
    const support::Clock::Duration now = clock_->Now();
    // The pause is measured between arrivals, so a late wake-up that finds the rest of a
    // stream waiting does not count it as one.
    if (inbox_.empty() && session_.Receiving() && now - lastInput_ >= kRequestPause) {
        session_.Reset();
    }
    lastInput_ = now;
    inbox_.insert(inbox_.end(), bytes.begin(), bytes.begin() + got);
}

void MonitorServer::Answer() {
    // Byte by byte, so one read of many requests never queues more than one answer beyond
    // the limit.
    const std::size_t before = queue_.size();
    std::size_t taken = 0;
    while (taken < inbox_.size() && Waiting() < kMaxQueued) {
        session_.Receive(std::span(inbox_.data() + taken, 1), queue_);
        ++taken;
    }
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(taken));
    pacer_.Queued(queue_.size() - before);
}

void MonitorServer::SendDue(std::size_t due) {
    const ssize_t put = write(terminal_, queue_.data() + head_, std::min(due, Waiting()));
    if (put <= 0) {
        return;  // EAGAIN: the client's side is full; the poll waits for room
    }
    pacer_.Sent(static_cast<std::size_t>(put));
    head_ += static_cast<std::size_t>(put);
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ >= kMaxQueued) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

}  // namespace vimo::zeph_sim
