#pragma once

#include <chrono>
#include <optional>

#include "vimo/support/clock.h"
#include "vimo/transport/transport.h"

namespace vimo::transport {

// The longest a single system wait blocks before the transport looks at its clock again. The
// clock may be a ManualClock stepped by another thread, which no poll() or condition variable can
// see, so every wait toward a deadline is cut into slices of at most this length (real time).
inline constexpr std::chrono::milliseconds kWaitSlice{20};

// How long the next slice of a wait toward deadline may last; nullopt when the deadline has
// passed. Never more than kWaitSlice, at least 1 ms so a wait never spins.
std::optional<std::chrono::milliseconds> NextWaitSlice(const support::Clock& clock,
                                                       Deadline deadline);

}  // namespace vimo::transport
