#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "vimo/support/clock.h"
#include "vimo/support/result.h"

namespace vimo::transport {

// Stable codes of a transport's failures.
enum class TransportError {
    Closed = 1,           // the peer closed the stream (EOF, reset, EPIPE) or Close was called
    TimedOut = 2,         // the deadline passed before the operation completed
    Failed = 3,           // an operating-system error; the message names it
    Unreachable = 4,      // connecting or opening failed (refused, no such host or device)
    InvalidArgument = 5,  // a malformed address, port or baud rate
};

using TransportStatus = support::Status<TransportError>;
template <class T>
using TransportResult = support::Result<T, TransportError>;

// A point in time on the transport's clock (support::Clock::Now() units).
using Deadline = support::Clock::Duration;

// A byte stream to a peer. Every wait ends at a deadline on the clock the transport was made
// with, so tests that step a ManualClock see time-outs without sleeping.
//
// Threads: one thread may Read while another Writes. Close may be called from any thread, also
// while a Read or Write blocks, which then returns Closed; after Close every operation fails with
// Closed. Nothing is buffered without bound.
class Transport {
  public:
    virtual ~Transport() = default;

    // Writes every byte by deadline. TimedOut leaves an unknown part written.
    virtual TransportStatus Write(std::span<const std::uint8_t> bytes, Deadline deadline) = 0;
    // Waits until at least one byte is there or deadline passes, then reads what is available
    // (at most buffer.size() bytes). TimedOut when nothing came.
    virtual TransportResult<std::size_t> Read(std::span<std::uint8_t> buffer,
                                              Deadline deadline) = 0;
    virtual void Close() = 0;
    // What the stream is connected to, for status texts: "127.0.0.1:3333", "/dev/ttyUSB0".
    virtual std::string Describe() const = 0;

  protected:
    Transport() = default;
};

// Connects to host:port by deadline (TCP_NODELAY set; writes never raise SIGPIPE).
TransportResult<std::unique_ptr<Transport>> ConnectTcp(const std::string& host, std::uint16_t port,
                                                       std::shared_ptr<support::Clock> clock,
                                                       Deadline deadline);

// Opens a serial device raw, 8 data bits, no parity, one stop bit, no flow control, exclusively,
// at baud (as SerialPort::Open; InvalidArgument for 0 or a rate the device did not take,
// Unreachable for a missing device or one in use).
TransportResult<std::unique_ptr<Transport>> OpenSerial(const std::string& device,
                                                       std::uint32_t baud,
                                                       std::shared_ptr<support::Clock> clock);

// Two connected in-memory ends: what one writes the other reads. Each direction holds at most
// capacity bytes; a writer waits (by its deadline) while the buffer is full.
std::pair<std::unique_ptr<Transport>, std::unique_ptr<Transport>> MakeLoopbackPair(
    std::shared_ptr<support::Clock> clock, std::size_t capacity = 1 << 20);

}  // namespace vimo::transport
