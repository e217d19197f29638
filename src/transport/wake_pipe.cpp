/*
 * Implements a wake-up signal as one byte written to a pipe and never read back here, so the read
 * end stays readable. Create hands out a pipe only when both ends are non-blocking and
 * close-on-exec; moves pass the descriptors on and leave -1 behind.
 */
#include "wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace vimo::transport {
namespace {

bool MakeNonBlockingCloseOnExec(int fd) {
    // The status flags are read first so that adding O_NONBLOCK keeps the others.
    const int status = fcntl(fd, F_GETFL);
    return status != -1 && fcntl(fd, F_SETFL, status | O_NONBLOCK) != -1 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

}  // namespace

TransportResult<WakePipe> WakePipe::Create() {
    int fds[2];
    if (pipe(fds) != 0) {
        return TransportResult<WakePipe>(
            TransportError::Failed,
            std::string("cannot create a wake-up pipe: ") + std::strerror(errno));
    }
    // Owns both ends from here on, so the failing return below closes them.
    WakePipe made(fds[0], fds[1]);
    if (!MakeNonBlockingCloseOnExec(fds[0]) || !MakeNonBlockingCloseOnExec(fds[1])) {
        return TransportResult<WakePipe>(
            TransportError::Failed,
            std::string("cannot set up a wake-up pipe: ") + std::strerror(errno));
    }
    return made;
}

WakePipe::WakePipe(WakePipe&& other) noexcept
    : read_fd_(std::exchange(other.read_fd_, -1)), write_fd_(std::exchange(other.write_fd_, -1)) {}

WakePipe& WakePipe::operator=(WakePipe&& other) noexcept {
    if (this != &other) {
        // Closes the pipe held so far, which would leak once its numbers are overwritten.
        Reset();
        read_fd_ = std::exchange(other.read_fd_, -1);
        write_fd_ = std::exchange(other.write_fd_, -1);
    }
    return *this;
}

WakePipe::~WakePipe() {
    Reset();
}

void WakePipe::Signal() {
    const char byte = 1;
    // A full pipe is already readable, which is all a signal needs, so the result does not matter.
    (void)!write(write_fd_, &byte, 1);
}

void WakePipe::Reset() {
    if (read_fd_ != -1) {
        close(read_fd_);
    }
    if (write_fd_ != -1) {
        close(write_fd_);
    }
    // With -1 in both fields a second Reset closes nothing.
    read_fd_ = -1;
    write_fd_ = -1;
}

}  // namespace vimo::transport
