#include "serial_custom_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace vimo::transport {

int SetArbitraryBaud(int fd, std::uint32_t baud) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return errno;
    }
    // BOTHER takes the output rate from c_ospeed; an input field of B0 means "as the output", so
    // a later plain termios open that sets only the output rate moves both directions.
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CIBAUD);
    settings.c_cflag |= BOTHER;
    settings.c_ospeed = baud;
    settings.c_ispeed = baud;
    return ioctl(fd, TCSETS2, &settings) == 0 ? 0 : errno;
}

int ReadLineRates(int fd, LineRates& rates) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return errno;
    }
    rates.input = settings.c_ispeed;
    rates.output = settings.c_ospeed;
    return 0;
}

}  // namespace vimo::transport
