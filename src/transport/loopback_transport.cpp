/*
 * Provides an in-memory pair of transports in which each end's writes become the other end's
 * reads. Both ends share one LoopbackLink and differ only in side_, which selects the queue to
 * write, with the opposite one to read. Write and Read loop under the link's mutex: they check the
 * closed flags, move what they can and otherwise wait a slice on the shared condition. Every
 * change to a queue or flag is followed by notify_all, since a waiter may be a reader short of
 * bytes or a writer short of room.
 */
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "vimo/transport/transport.h"
#include "wait_slice.h"

namespace vimo::transport {
namespace {

// What the two ends share: one bounded queue per direction and whether each end is closed.
// One lock and one condition for both directions; a change of either wakes every waiter.
struct LoopbackLink {
    // At least 1, because with no room at all a write could never pass on a byte.
    explicit LoopbackLink(std::size_t capacity) : capacity(std::max<std::size_t>(capacity, 1)) {}

    const std::size_t capacity;
    std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    std::deque<std::uint8_t> queue[2];  // queue[i]: bytes written by end i, read by the other
    // closed[i] is set only by end i and is never cleared.
    bool closed[2] = {false, false};
};

class LoopbackEnd final : public Transport {
  public:
    LoopbackEnd(std::shared_ptr<LoopbackLink> link, int side, std::shared_ptr<support::Clock> clock)
        : link_(std::move(link)), side_(side), clock_(std::move(clock)) {}

    ~LoopbackEnd() override { Close(); }

    // Bytes go in piece by piece: with capacity 4 and 10 bytes to write, 4 are queued at once and
    // the rest as the reader makes room. After TimedOut or Closed, the pieces already queued stay
    // there.
    TransportStatus Write(std::span<const std::uint8_t> bytes, Deadline deadline) override {
        std::unique_lock lock(link_->mutex);
        auto& out = link_->queue[side_];
        for (;;) {
            // Checked again on every turn, since either end may close during the wait. Even an
            // empty write fails on a closed link.
            if (link_->closed[side_] || link_->closed[1 - side_]) {
                return TransportStatus(TransportError::Closed, "the loopback is closed");
            }
            // Cannot wrap below zero: only this function adds to the queue, and never more than
            // the room left.
            const std::size_t room = link_->capacity - out.size();
            const std::size_t now = std::min(room, bytes.size());
            if (now > 0) {
                out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<long>(now));
                bytes = bytes.subspan(now);
                link_->changed.notify_all();
            }
            if (bytes.empty()) {
                return {};
            }
            if (!WaitSlice(lock, deadline)) {
                return TransportStatus(TransportError::TimedOut, "timed out writing to loopback");
            }
        }
    }

    TransportResult<std::size_t> Read(std::span<std::uint8_t> buffer, Deadline deadline) override {
        std::unique_lock lock(link_->mutex);
        auto& in = link_->queue[1 - side_];
        for (;;) {
            // The order of the checks is the contract: this end's own close refuses at once, while
            // the peer's close counts only after the queue has been drained.
            if (link_->closed[side_]) {
                return Closed();
            }
            if (!in.empty()) {
                const std::size_t count = std::min(in.size(), buffer.size());
                std::copy_n(in.begin(), count, buffer.begin());
                in.erase(in.begin(), in.begin() + static_cast<long>(count));
                // Wakes a writer that is waiting for room.
                link_->changed.notify_all();
                return count;
            }
            if (link_->closed[1 - side_]) {
                return Closed();
            }
            // Nothing could be delivered into an empty buffer, so waiting for data would serve no
            // purpose.
            if (buffer.empty()) {
                return std::size_t{0};
            }
            if (!WaitSlice(lock, deadline)) {
                return TransportResult<std::size_t>(TransportError::TimedOut,
                                                    "nothing came from loopback");
            }
        }
    }

    void Close() override {
        {
            std::lock_guard lock(link_->mutex);
            // Set under the mutex so that an end which has just checked the flags and is about to
            // wait cannot miss the notification.
            link_->closed[side_] = true;
            // What this end wrote and the other has not read yet stays readable there.
        }
        link_->changed.notify_all();
    }

    std::string Describe() const override { return "loopback"; }

  private:
    static TransportResult<std::size_t> Closed() {
        return TransportResult<std::size_t>(TransportError::Closed, "the loopback is closed");
    }

    // False when the deadline has passed; otherwise waits one slice or until the link changes.
    bool WaitSlice(std::unique_lock<std::mutex>& lock, Deadline deadline) {
        const auto slice = NextWaitSlice(*clock_, deadline);
        if (!slice) {
            return false;
        }
        // Releases the mutex while waiting and takes it again before returning. A true result
        // promises no change, as the slice may have run out or the wake-up been spurious, so
        // callers check everything again.
        link_->changed.wait_for(lock, *slice);
        return true;
    }

    // Shared ownership lets the ends be destroyed in any order; bytes left by a destroyed end can
    // still be read by the other.
    const std::shared_ptr<LoopbackLink> link_;
    const int side_;
    const std::shared_ptr<support::Clock> clock_;
};

}  // namespace

std::pair<std::unique_ptr<Transport>, std::unique_ptr<Transport>> MakeLoopbackPair(
    std::shared_ptr<support::Clock> clock, std::size_t capacity) {
    auto link = std::make_shared<LoopbackLink>(capacity);
    // A braced list is evaluated left to right, so the first end copies clock before the second
    // moves it away.
    return {std::make_unique<LoopbackEnd>(link, 0, clock),
            std::make_unique<LoopbackEnd>(link, 1, std::move(clock))};
}

}  // namespace vimo::transport
