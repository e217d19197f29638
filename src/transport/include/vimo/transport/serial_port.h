#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vimo/support/clock.h"
#include "vimo/support/result.h"
#include "vimo/transport/transport.h"

namespace vimo::transport {

// The termios rates from 300 to 921600 that this platform defines, ascending: the rates set
// through the classic speed codes.
std::span<const std::uint32_t> StandardBaudRates();
bool IsStandardBaud(std::uint32_t baud);

// Whether SerialPort::Open may be given baud at all: a standard rate, or any other rate above 0,
// which goes through Linux's arbitrary-rate interface (128000, 224000, 256000...). Whether the
// device really runs at it shows only at the open (UnsupportedBaud when it does not).
bool CanTryBaud(std::uint32_t baud);

// Why a serial device could not be opened, finer than TransportError so that a caller with its
// own status codes (no such port / port busy or denied / rate not supported) can tell them apart.
enum class SerialOpenError {
    NoSuchDevice = 1,     // the path names nothing, or nothing that answers (ENOENT, ENXIO, ENODEV)
    Denied = 2,           // in use by another program (its lock), or not permitted (EACCES...)
    UnsupportedBaud = 3,  // 0, or a rate the device did not take (read back after setting it)
    Failed = 4,           // not a terminal, or another operating-system error; the message names it
};

// An open serial device, configured raw: 8 data bits, no parity, one stop bit, no hardware or
// software flow control, modem lines ignored (CLOCAL), receiver on, no echo and no translation
// of any byte, reads that return what is there (VMIN 1, VTIME 0 with a non-blocking descriptor).
// It is never the controlling terminal of the process. DTR and RTS are cleared (on devices that
// have them) and both queues are flushed at open.
// Exclusive: the descriptor holds an advisory lock (flock) on the device; while it is held every
// other open through this class is refused with Denied, and so are serial programs that honour
// the lock. The lock goes with the descriptor (also when released) and ends when it is closed.
// Owns the descriptor (closed by the destructor unless released). Move-only; not thread-safe.
class SerialPort {
  public:
    static support::Result<SerialPort, SerialOpenError> Open(const std::string& device,
                                                             std::uint32_t baud);

    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // The non-blocking descriptor; -1 after Release or a move.
    int fd() const { return fd_; }
    const std::string& device() const { return device_; }
    std::uint32_t baud() const { return baud_; }

    // Gives the descriptor to the caller, who then closes it.
    int Release();

  private:
    SerialPort(int fd, std::string device, std::uint32_t baud);

    int fd_ = -1;
    std::string device_;
    std::uint32_t baud_ = 0;
};

// The port as a Transport (Describe() gives the device path). Failed only when the process is out
// of descriptors for the transport's wake-up pipe.
TransportResult<std::unique_ptr<Transport>> MakeSerialTransport(
    SerialPort port, std::shared_ptr<support::Clock> clock);

}  // namespace vimo::transport
