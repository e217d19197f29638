#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vimo/support/clock.h"

namespace vimo::zeph_sim {

// Holds outgoing bytes to a serial line's pace: ten bit times a byte (start bit, eight data
// bits, stop bit), so RATE/10 bytes a second. A byte is due when its stop bit ends, as a
// receiving UART sees it. The times of a burst are computed from the burst's start, never added
// up byte by byte, so a late wake-up is caught up and the rate does not drift. Bytes queued
// while the line is still busy follow its last byte; bytes queued on an idle line start a new
// burst.
//
// Times are the clock's (microseconds). Not thread-safe.
class LinePacer {
  public:
    // baud 0: no pacing, every byte is due at once.
    LinePacer(std::uint32_t baud, std::shared_ptr<support::Clock> clock);

    bool paced() const { return baud_ != 0; }
    // count bytes were put in the send queue now.
    void Queued(std::size_t count);
    // How many of the queued bytes are due now. The caller sends them (or fewer) and reports
    // what went with Sent.
    std::size_t Due() const;
    void Sent(std::size_t count);
    // When the next count queued bytes (at least one, at most all queued) are all due. Only
    // meaningful while paced() and bytes are queued.
    support::Clock::Duration DueTime(std::size_t count) const;

  private:
    // Clock time at which the burst's byte of this index (from 0) is due.
    support::Clock::Duration DueAt(std::uint64_t index) const;

    std::uint32_t baud_;
    std::shared_ptr<support::Clock> clock_;
    bool started_ = false;
    support::Clock::Duration burstStart_{0};
    std::uint64_t burstSent_ = 0;  // bytes of the burst already sent
    std::size_t waiting_ = 0;      // queued, not yet sent
};

}  // namespace vimo::zeph_sim
