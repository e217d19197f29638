/*
 * Reads and sets a line's speeds as plain numbers through Linux's termios2 calls; setting starts
 * from the current settings so that the others are kept.
 */
#include "driver_rates.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vimo::transport::testing {

bool ReadDriverRates(int fd, DriverRates& rates) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    rates = {settings.c_ispeed, settings.c_ospeed};
    return true;
}

bool SetDriverRates(int fd, const DriverRates& rates) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CIBAUD);
    // BOTHER makes the driver take the speed from c_ospeed, and its shifted copy from c_ispeed,
    // instead of from a speed code.
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rates.input;
    settings.c_ospeed = rates.output;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace vimo::transport::testing
