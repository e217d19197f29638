/*
 * Opens a TCP connection to a host and port within a deadline and wraps the connected socket in an
 * FdStream. ConnectTcp checks its arguments, resolves the name and hands the addresses one by one
 * to ConnectOne, whose Attempt decides whether to stop, succeed or try the next. An unreachable
 * address moves on to the next one, while a timeout or another kind of error ends the search. The
 * deadline is shared by all attempts, so a slow first address leaves less time for the second.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "fd_stream.h"
#include "vimo/transport/transport.h"
#include "wait_slice.h"

namespace vimo::transport {
namespace {

using ConnectResult = TransportResult<std::unique_ptr<Transport>>;

// Owns a descriptor until it is handed on.
class SocketHolder {
  public:
    explicit SocketHolder(int fd) : fd_(fd) {}
    ~SocketHolder() {
        if (fd_ != -1) {
            close(fd_);
        }
    }
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;

    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing once the caller has the descriptor.
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::string Endpoint(const std::string& host, std::uint16_t port) {
    // Only an IPv6 literal holds a colon, and brackets keep its colons apart from the port's:
    // "::1" with 80 gives "[::1]:80", "localhost" gives "localhost:80".
    const bool ipv6_literal = host.find(':') != std::string::npos;
    return (ipv6_literal ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The outcome of one address: connected (fd), refused or unreachable (try the next), or final.
struct Attempt {
    int fd = -1;
    int error = 0;
    bool timed_out = false;
};

// Starts a non-blocking connect and polls until it is decided or the deadline passes. On each
// failing return the error is copied into the Attempt before socket_fd closes the socket, so the
// close cannot overwrite errno.
Attempt ConnectOne(const addrinfo& address, const support::Clock& clock, Deadline deadline) {
    SocketHolder socket_fd(socket(address.ai_family,
                                  address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                  address.ai_protocol));
    if (socket_fd.get() == -1) {
        return {.error = errno};
    }
    if (connect(socket_fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking socket; another error has already
        // settled the attempt.
        if (errno != EINPROGRESS) {
            return {.error = errno};
        }
        for (;;) {
            const auto slice = NextWaitSlice(clock, deadline);
            if (!slice) {
                return {.timed_out = true};
            }
            pollfd waiting{socket_fd.get(), POLLOUT, 0};
            // Zero means this slice ran out, so the clock is read again. Writable means only that
            // the connect has ended, well or badly.
            if (poll(&waiting, 1, static_cast<int>(slice->count())) > 0) {
                break;
            }
        }
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds how the connect ended: 0 for connected, otherwise an errno value such as
        // ECONNREFUSED.
        if (getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            return {.error = errno};
        }
        if (error != 0) {
            return {.error = error};
        }
    }
    // Packets of the remote protocol are small and each waits for its answer: no Nagle delay.
    const int on = 1;
    if (setsockopt(socket_fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        return {.error = errno};
    }
    return {.fd = socket_fd.Release()};
}

// Used twice by ConnectTcp: to decide whether the next address is worth trying, and to choose
// Unreachable or Failed for the final result. ETIMEDOUT is the kernel giving up, not our deadline,
// so it still allows another address.
bool MeansUnreachable(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

bool LookupMeansUnreachable(int lookup) {
#ifdef EAI_NODATA
    // Tested apart from the others because not every C library defines this code.
    if (lookup == EAI_NODATA) {
        return true;
    }
#endif
    return lookup == EAI_NONAME || lookup == EAI_FAIL || lookup == EAI_AGAIN;
}

}  // namespace

ConnectResult ConnectTcp(const std::string& host, std::uint16_t port,
                         std::shared_ptr<support::Clock> clock, Deadline deadline) {
    const std::string endpoint = Endpoint(host, port);
    if (host.empty() || port == 0) {
        return ConnectResult(
            TransportError::InvalidArgument,
            "not a TCP address (host and a port from 1 to 65535): '" + endpoint + "'");
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name is looked up, and address families this
    // machine has not configured are left out.
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    // The name lookup is the one wait here that no deadline bounds: the resolver has its own.
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) {
        return ConnectResult(
            LookupMeansUnreachable(lookup) ? TransportError::Unreachable : TransportError::Failed,
            "cannot find host '" + host + "': " + gai_strerror(lookup));
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);

    int last_error = ECONNREFUSED;
    for (const addrinfo* address = addresses.get(); address != nullptr;
         address = address->ai_next) {
        const Attempt attempt = ConnectOne(*address, *clock, deadline);
        if (attempt.timed_out) {
            return ConnectResult(TransportError::TimedOut, "timed out connecting to " + endpoint);
        }
        if (attempt.fd != -1) {
            return FdStream::Create(attempt.fd, FdStream::Kind::Socket, endpoint, std::move(clock));
        }
        // Only the last failure is reported: if the first address is refused and the second has no
        // route, the message names the missing route.
        last_error = attempt.error;
        if (!MeansUnreachable(attempt.error)) {
            break;
        }
    }
    return ConnectResult(
        MeansUnreachable(last_error) ? TransportError::Unreachable : TransportError::Failed,
        "cannot connect to " + endpoint + ": " + std::strerror(last_error));
}

}  // namespace vimo::transport
