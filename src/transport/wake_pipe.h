#pragma once

#include "vimo/transport/transport.h"

namespace vimo::transport {

// A pipe whose read end becomes readable, for good, once Signal() is called: the way Close tells a
// thread blocked in poll() to give up at once. Owns both descriptors. Move-only. Signal() is safe
// from any thread while the pipe lives.
class WakePipe {
  public:
    static TransportResult<WakePipe> Create();

    WakePipe(WakePipe&& other) noexcept;
    WakePipe& operator=(WakePipe&& other) noexcept;
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    ~WakePipe();

    void Signal();
    // The descriptor to poll for POLLIN.
    int wait_fd() const { return read_fd_; }

  private:
    WakePipe(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
    void Reset();

    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace vimo::transport
