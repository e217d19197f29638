/*
 * Turns the time left until a deadline into one short wait, or into nullopt once none is left.
 */
#include "wait_slice.h"

#include <algorithm>

namespace vimo::transport {

std::optional<std::chrono::milliseconds> NextWaitSlice(const support::Clock& clock,
                                                       Deadline deadline) {
    const Deadline remaining = deadline - clock.Now();
    if (remaining <= Deadline::zero()) {
        return std::nullopt;
    }
    // 500 ms left gives 20 ms, 7 ms gives 7.
    const auto rounded_up = std::chrono::ceil<std::chrono::milliseconds>(remaining);
    return std::clamp(rounded_up, std::chrono::milliseconds{1}, kWaitSlice);
}

}  // namespace vimo::transport
