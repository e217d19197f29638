#pragma once

#include <cstdint>

// A terminal's rates as its driver holds them, through termios2, read and set by the test itself
// (not through the code under test). A file of its own: <asm/termbits.h> clashes with
// <termios.h>.

namespace vimo::transport::testing {

struct DriverRates {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    bool operator==(const DriverRates&) const = default;
};

// False when the driver refused the call.
bool ReadDriverRates(int fd, DriverRates& rates);
// Sets the two directions to different rates, as another program may leave a line.
bool SetDriverRates(int fd, const DriverRates& rates);

}  // namespace vimo::transport::testing
