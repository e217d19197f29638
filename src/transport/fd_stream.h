#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "vimo/support/clock.h"
#include "vimo/transport/transport.h"
#include "wake_pipe.h"

namespace vimo::transport {

// A Transport over a non-blocking descriptor: a connected TCP socket or a serial terminal. Waits
// are poll() on the descriptor and the wake-up pipe, in slices that look at the clock.
//
// An operation holds a lease on the descriptor while it runs; Close marks the stream closed,
// wakes the operations inside and frees the descriptor only when the last of them has left, so a
// descriptor number is never used after another open may have taken it.
class FdStream final : public Transport {
  public:
    enum class Kind {
        Socket,    // send() with MSG_NOSIGNAL
        Terminal,  // read()/write(); EIO (the line hung up) counts as closed
    };

    // Takes ownership of fd (closed also when this fails).
    static TransportResult<std::unique_ptr<Transport>> Create(
        int fd, Kind kind, std::string description, std::shared_ptr<support::Clock> clock);

    ~FdStream() override;

    TransportStatus Write(std::span<const std::uint8_t> bytes, Deadline deadline) override;
    TransportResult<std::size_t> Read(std::span<std::uint8_t> buffer, Deadline deadline) override;
    void Close() override;
    std::string Describe() const override { return description_; }

  private:
    class Lease;
    enum class Waited { Ready, HungUp, TimedOut, Closed };

    FdStream(int fd, Kind kind, std::string description, std::shared_ptr<support::Clock> clock,
             WakePipe wake);

    bool Enter();
    void Leave();
    void ReleaseDescriptorLocked();
    // One slice of a wait for events on the descriptor.
    Waited WaitFor(short events, Deadline deadline);
    bool IsClosedError(int error) const;

    const Kind kind_;
    const std::string description_;
    const std::shared_ptr<support::Clock> clock_;

    std::mutex mutex_;  // guards the three below
    bool closed_ = false;
    int users_ = 0;
    int fd_;
    // Lives as long as the stream, so Close can signal it without racing the last user.
    WakePipe wake_;
};

}  // namespace vimo::transport
