#include "vimo/transport/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "fd_stream.h"
#include "serial_custom_baud.h"

namespace vimo::transport {
namespace {

struct BaudEntry {
    std::uint32_t baud;
    speed_t speed;
};

constexpr BaudEntry kBaudTable[] = {
    {300, B300},       {600, B600},   {1200, B1200},   {2400, B2400},
    {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

constexpr auto kBaudRates = [] {
    std::array<std::uint32_t, std::size(kBaudTable)> rates{};
    for (std::size_t i = 0; i < rates.size(); ++i) {
        rates[i] = kBaudTable[i].baud;
    }
    return rates;
}();

const BaudEntry* FindBaud(std::uint32_t baud) {
    const auto* entry = std::find_if(std::begin(kBaudTable), std::end(kBaudTable),
                                     [baud](const BaudEntry& e) { return e.baud == baud; });
    return entry == std::end(kBaudTable) ? nullptr : entry;
}

using OpenResult = support::Result<SerialPort, SerialOpenError>;

SerialOpenError OpenErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return SerialOpenError::NoSuchDevice;
        case EACCES:
        case EPERM:
        case EBUSY:
            return SerialOpenError::Denied;
        default:
            return SerialOpenError::Failed;
    }
}

support::Error<SerialOpenError> SystemFailure(const char* what, const std::string& device,
                                              int error) {
    return {OpenErrorOf(error), std::string(what) + " '" + device + "': " + std::strerror(error)};
}

// Raw 8N1 at speed, or at the rate the line has when speed is null (an arbitrary rate is set
// afterwards through termios2).
bool ConfigureRaw(int fd, const speed_t* speed) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    // cfmakeraw leaves the size, parity and stop bits to us: 8N1, no flow control, modem lines
    // ignored, receiver on.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (speed != nullptr) {
        // A separate input rate another program left (termios2) would survive cfsetispeed, which
        // writes only the output field; cleared, the input follows the output.
        settings.c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
        if (cfsetispeed(&settings, *speed) != 0 || cfsetospeed(&settings, *speed) != 0) {
            return false;
        }
    }
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Takes the device for this descriptor alone. TIOCEXCL would not keep out a process running as
// root; an advisory lock is what other serial programs (minicom, picocom, pyserial) honour too.
support::Status<SerialOpenError> LockExclusively(int fd, const std::string& device) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return {};
    }
    if (errno == EWOULDBLOCK) {
        return {SerialOpenError::Denied, "'" + device + "' is in use by another program"};
    }
    return SystemFailure("cannot lock", device, errno);
}

// Sets the rate and checks that the driver took it: a UART clamps what its clock cannot make,
// some USB adapters round to the rates they have.
support::Status<SerialOpenError> SetBaud(int fd, const std::string& device, std::uint32_t baud) {
    const BaudEntry* entry = FindBaud(baud);
    const bool configured = ConfigureRaw(fd, entry == nullptr ? nullptr : &entry->speed);
    if (!configured) {
        return SystemFailure("cannot configure", device, errno);
    }
    if (entry == nullptr) {
        const int error = SetArbitraryBaud(fd, baud);
        if (error == EINVAL) {
            return {SerialOpenError::UnsupportedBaud,
                    "'" + device + "' does not take the baud rate " + std::to_string(baud)};
        }
        if (error != 0) {
            return SystemFailure("cannot set the baud rate of", device, error);
        }
    }
    LineRates taken;
    if (const int error = ReadLineRates(fd, taken); error != 0) {
        return SystemFailure("cannot read the baud rate of", device, error);
    }
    if (taken.input != baud || taken.output != baud) {
        return {SerialOpenError::UnsupportedBaud, "'" + device + "' does not take the baud rate " +
                                                      std::to_string(baud) + " (it runs at " +
                                                      std::to_string(taken.output) + ")"};
    }
    return {};
}

// Clears DTR and RTS, which the open raised: the line carries data only, and a board that wires
// them to its reset or boot pins is not held in reset. Pseudo-terminals and some adapters have no
// modem lines and refuse the call (ENOTTY, EINVAL); there is nothing to clear on them then.
support::Status<SerialOpenError> ClearModemLines(int fd, const std::string& device) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIC, &lines) == 0 || errno == ENOTTY || errno == EINVAL) {
        return {};
    }
    return SystemFailure("cannot clear the modem lines of", device, errno);
}

}  // namespace

std::span<const std::uint32_t> StandardBaudRates() {
    return kBaudRates;
}

bool IsStandardBaud(std::uint32_t baud) {
    return FindBaud(baud) != nullptr;
}

bool CanTryBaud(std::uint32_t baud) {
    // Every other rate goes through termios2; 0 would be the hang-up speed B0.
    return baud != 0;
}

OpenResult SerialPort::Open(const std::string& device, std::uint32_t baud) {
    if (!CanTryBaud(baud)) {
        return OpenResult(
            SerialOpenError::UnsupportedBaud,
            "baud rate " + std::to_string(baud) + " is not supported for '" + device + "'");
    }
    // O_NONBLOCK also keeps the open from waiting for a carrier that a raw line never raises.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return OpenResult(SystemFailure("cannot open", device, errno));
    }
    SerialPort port(fd, device, baud);
    if (!isatty(fd)) {
        return OpenResult(SerialOpenError::Failed, "'" + device + "' is not a serial device");
    }
    // Locked before anything changes, so a line another program uses keeps its settings.
    if (auto locked = LockExclusively(fd, device); !locked.ok()) {
        return OpenResult(locked.error());
    }
    if (auto rate = SetBaud(fd, device, baud); !rate.ok()) {
        return OpenResult(rate.error());
    }
    if (auto lines = ClearModemLines(fd, device); !lines.ok()) {
        return OpenResult(lines.error());
    }
    // Whatever waited in the queues belongs to an earlier user of the line.
    (void)tcflush(fd, TCIOFLUSH);  // a line that cannot be flushed still works
    return port;
}

SerialPort::SerialPort(int fd, std::string device, std::uint32_t baud)
    : fd_(fd), device_(std::move(device)), baud_(baud) {}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(std::move(other.device_)), baud_(other.baud_) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        if (fd_ != -1) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        device_ = std::move(other.device_);
        baud_ = other.baud_;
    }
    return *this;
}

SerialPort::~SerialPort() {
    if (fd_ != -1) {
        close(fd_);
    }
}

int SerialPort::Release() {
    return std::exchange(fd_, -1);
}

TransportResult<std::unique_ptr<Transport>> MakeSerialTransport(
    SerialPort port, std::shared_ptr<support::Clock> clock) {
    std::string device = port.device();
    return FdStream::Create(port.Release(), FdStream::Kind::Terminal, std::move(device),
                            std::move(clock));
}

TransportResult<std::unique_ptr<Transport>> OpenSerial(const std::string& device,
                                                       std::uint32_t baud,
                                                       std::shared_ptr<support::Clock> clock) {
    auto port = SerialPort::Open(device, baud);
    if (!port.ok()) {
        const SerialOpenError reason = port.error().code;
        const TransportError code =
            reason == SerialOpenError::UnsupportedBaud ? TransportError::InvalidArgument
            : reason == SerialOpenError::Failed        ? TransportError::Failed
                                                       : TransportError::Unreachable;
        return TransportResult<std::unique_ptr<Transport>>(code, port.error().message);
    }
    return MakeSerialTransport(std::move(port).value(), std::move(clock));
}

}  // namespace vimo::transport
