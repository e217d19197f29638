#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vimo/backends/gdb/packet_codec.h"
#include "vimo/support/clock.h"
#include "vimo/support/result.h"
#include "vimo/transport/transport.h"

namespace vimo::backends::gdb {

// Stable codes of the client's failures.
enum class GdbError {
    Unreachable = 1,   // the server could not be reached (connect or open failed)
    NoAnswer = 2,      // no reply by the deadline; the connection is closed
    Protocol = 3,      // the server sent what the protocol does not allow; the connection is closed
    Disconnected = 4,  // the connection is closed (or was closed while the request waited)
    ErrorReply = 5,    // the server answered "E.."; the connection stays open
    Unsupported = 6,   // the server does not offer what the request needs
    Running = 7,       // the all-stop target runs: nothing but an interrupt may be sent
    Exited = 8,        // the program has ended
    BadProgram = 9,    // the program file cannot be used (not an ELF, big-endian, PIE, ...)
};
using GdbStatus = support::Status<GdbError>;
template <class T>
using GdbResult = support::Result<T, GdbError>;

// How the client drives the server.
struct GdbClientOptions {
    // All-stop even where the server offers non-stop.
    bool forceAllStop = false;
    // How long a request waits for its reply before the connection is given up.
    support::Clock::Duration replyTimeout = std::chrono::seconds(2);
};

enum class TargetState { Halted, Running, Exited, Disconnected };

// What the client tells its owner. Called on the client's reader thread, never with the
// client's request lock held; an observer must not wait for a request of the same client from
// inside these calls (post the work instead).
class GdbClientObserver {
  public:
    virtual ~GdbClientObserver() = default;
    // The target stopped (a stop reply to a continue, or a stop notification).
    virtual void OnStopped(const StopReply& reply) = 0;
    // The program ended (W or X).
    virtual void OnExited(const StopReply& reply) = 0;
    // The connection ended; why says what happened ("no reply within 2 s", "server closed the
    // connection", ...).
    virtual void OnDisconnected(const std::string& why) = 0;
    // Console output of the program (O packets).
    virtual void OnOutput(const std::string& text) { (void)text; }

  protected:
    GdbClientObserver() = default;
};

// A client of one GDB remote server over one transport.
//
// One request is in flight at a time, under one lock: the user-interface thread and a refresh
// worker may both call. A reader thread receives every byte, hands replies to the waiting
// request and reports stops, exits and the end of the connection to the observer.
//
// Any failure of the link (no reply by the deadline, EOF, reset, a bad checksum in no-ack mode,
// garbage) closes the connection: the request waiting for the reply fails with the cause's code
// (NoAnswer, Protocol, Disconnected), requests waiting for the lock and later ones fail at once
// with Disconnected, and the observer hears OnDisconnected once. Nothing waits without a
// deadline; a reply's deadline runs from the moment its packet was sent.
class GdbClient {
  public:
    // observer may be null; it must outlive the client.
    GdbClient(std::unique_ptr<transport::Transport> transport,
              std::shared_ptr<support::Clock> clock, GdbClientOptions options,
              GdbClientObserver* observer);
    // Closes the connection (without detaching: call Detach or Kill first to end politely). The
    // observer hears nothing of it. Not from inside an observer call.
    ~GdbClient();
    GdbClient(const GdbClient&) = delete;
    GdbClient& operator=(const GdbClient&) = delete;

    // Negotiates features (qSupported, no-ack mode where offered, non-stop where offered and not
    // forced off) and asks why the target stopped ('?'). In non-stop mode a running target is
    // left running. Afterwards State() is Halted or Running.
    GdbStatus Attach();

    bool NonStop() const;
    // The server's PacketSize, or 400 (what gdb assumes) when it named none.
    std::size_t PacketSize() const;
    TargetState State() const;
    // Why the connection ended; empty while it is open.
    std::string DisconnectReason() const;

    // Reads buffer.size() bytes from address; done is the count read before a failure (an "E.."
    // ends the transfer with ErrorReply). Split so that no reply exceeds the packet size. While
    // an all-stop target runs: Running at once, done 0.
    GdbStatus ReadMemory(std::uint64_t address, std::span<std::uint8_t> buffer, std::size_t& done);
    // Writes bytes (X where the server takes it, else M), split at multiples of 4 so that no
    // aligned word spans two requests; done as for ReadMemory.
    GdbStatus WriteMemory(std::uint64_t address, std::span<const std::uint8_t> bytes,
                          std::size_t& done);

    // Resumes the target (vCont;c or c). The stop is reported to the observer.
    GdbStatus Continue();
    // Stops the target and waits for the stop (all-stop: the interrupt byte; non-stop: vCont;t).
    GdbStatus Interrupt();
    // A monitor command (qRcmd); output is what the server printed.
    GdbStatus Monitor(const std::string& command, std::string& output);
    // Ends the session and leaves the program running (D); the connection closes and the
    // observer hears OnDisconnected("detached"). A running all-stop target: Running (halt first).
    GdbStatus Detach();
    // Ends the program (k); the connection closes ("killed"). Running as for Detach.
    GdbStatus Kill();

    // Packets sent since the start (acknowledgements, interrupt bytes and retransmissions not
    // counted).
    std::uint64_t PacketsSent() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The transport of a target argument: "HOST:PORT" (TCP) or the path of a serial device.
GdbResult<std::unique_ptr<transport::Transport>> OpenTargetTransport(
    const std::string& target, std::uint32_t baud, std::shared_ptr<support::Clock> clock,
    support::Clock::Duration timeout);

}  // namespace vimo::backends::gdb
