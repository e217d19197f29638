#include "line_pacer.h"

#include <algorithm>
#include <utility>

namespace vimo::zeph_sim {
namespace {

// Ten bits a byte: bytes * 10 * 1e6 / baud microseconds.
constexpr std::uint64_t kByteMicrosecondBauds = 10'000'000;

}  // namespace

LinePacer::LinePacer(std::uint32_t baud, std::shared_ptr<support::Clock> clock)
    : baud_(baud), clock_(std::move(clock)) {}

support::Clock::Duration LinePacer::DueAt(std::uint64_t index) const {
    // Rounded up, so a byte is never early.
    const std::uint64_t offset = ((index + 1) * kByteMicrosecondBauds + baud_ - 1) / baud_;
    return burstStart_ + support::Clock::Duration(static_cast<std::int64_t>(offset));
}

void LinePacer::Queued(std::size_t count) {
    if (!paced() || count == 0) {
        waiting_ += count;
        return;
    }
    const support::Clock::Duration now = clock_->Now();
    const bool idle =
        !started_ || (waiting_ == 0 && (burstSent_ == 0 || now >= DueAt(burstSent_ - 1)));
    if (idle) {
        started_ = true;
        burstStart_ = now;
        burstSent_ = 0;
    }
    waiting_ += count;
}

std::size_t LinePacer::Due() const {
    if (!paced() || waiting_ == 0) {
        return waiting_;
    }
    const support::Clock::Duration now = clock_->Now();
    if (now < DueAt(burstSent_)) {
        return 0;
    }
    // The last due index: the largest i with DueAt(i) <= now, i.e. (i + 1) * 1e7 <= elapsed * baud
    // (DueAt rounds up, so this is exact).
    const auto elapsed = static_cast<std::uint64_t>((now - burstStart_).count());
    const std::uint64_t delivered = elapsed * baud_ / kByteMicrosecondBauds;
    const std::uint64_t due = delivered > burstSent_ ? delivered - burstSent_ : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(due, waiting_));
}

void LinePacer::Sent(std::size_t count) {
    count = std::min(count, waiting_);
    waiting_ -= count;
    burstSent_ += count;
}

support::Clock::Duration LinePacer::DueTime(std::size_t count) const {
    const std::size_t bytes = std::clamp<std::size_t>(count, 1, std::max<std::size_t>(waiting_, 1));
    return DueAt(burstSent_ + bytes - 1);
}

}  // namespace vimo::zeph_sim
