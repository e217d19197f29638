#pragma once

#include <cstdint>

// Linux's arbitrary-rate interface (termios2 with BOTHER). It lives in a file of its own because
// <asm/termbits.h> redefines what <termios.h> declares, so the two never meet in one source.

namespace vimo::transport {

// The rates of a terminal's two directions in bits per second, as the driver holds them.
struct LineRates {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
};

// Sets both directions of the terminal fd to baud (any rate above 0), every other setting as it
// is. Returns 0, or the errno of the call that failed.
int SetArbitraryBaud(int fd, std::uint32_t baud);

// Reads back the rates the driver took (a driver may round or clamp what it was given). Returns
// 0, or the errno of the call that failed.
int ReadLineRates(int fd, LineRates& rates);

}  // namespace vimo::transport
