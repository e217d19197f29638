/*
 * Joins two raw pseudo-terminals back to back, so that what is written to one slave can be read
 * from the other. Start opens both and an eventfd, and the constructor starts a thread in Relay,
 * which polls the two masters and copies through one bounded buffer per direction. Stop wakes that
 * thread through the eventfd, joins it and only then closes the descriptors, so the thread never
 * polls a closed one. The relay keeps both slaves open until Stop, so the terminals and their
 * settings outlast the clients that come and go.
 */
#include "vimo/peers/pty_relay.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vimo::peers {
namespace {

// A direction that holds this much is not polled for input, so further bytes back up in the
// terminal and slow the writer down instead of growing the buffer.
constexpr std::size_t kPendingLimit = 64 * 1024;

// Reads errno, so it has to run before a close or another call can change it; the callers build
// the message first and clean up afterwards.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void CloseEnd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// A raw pseudo-terminal: its master non-blocking, its slave open and raw (no echo, no line
// editing, no newline translation), so bytes pass unchanged.
PeerResult<std::pair<int, int>> OpenRawTerminal(std::string& path) {
    // Non-blocking, so that a read or write on one master cannot stall the thread that serves both
    // directions.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0) {
        return {PeerError::Failed, Errno("posix_openpt")};
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        const std::string message = Errno("grantpt/unlockpt");
        close(master);
        return {PeerError::Failed, message};
    }
    std::array<char, 128> name{};
    if (ptsname_r(master, name.data(), name.size()) != 0) {
        const std::string message = Errno("ptsname_r");
        close(master);
        return {PeerError::Failed, message};
    }
    path = name.data();
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        const std::string message = Errno("open " + path);
        if (slave >= 0) {
            close(slave);
        }
        close(master);
        return {PeerError::Failed, message};
    }
    cfmakeraw(&settings);
    if (tcsetattr(slave, TCSANOW, &settings) != 0) {
        const std::string message = Errno("tcsetattr " + path);
        close(slave);
        close(master);
        return {PeerError::Failed, message};
    }
    return std::pair{master, slave};
}

// Bytes read from one master and not yet written to the other.
struct Direction {
    int from;
    int to;
    std::vector<std::uint8_t> pending;

    bool WantsInput() const { return pending.size() < kPendingLimit; }
    bool WantsOutput() const { return !pending.empty(); }

    void Take() {
        std::array<std::uint8_t, 4096> buffer{};
        // Never goes past the limit: with 65000 bytes pending, room is 65536 - 65000 = 536, not
        // 4096.
        const std::size_t room = std::min(buffer.size(), kPendingLimit - pending.size());
        const ssize_t got = read(from, buffer.data(), room);
        // EAGAIN and EIO (no one holds the slave for a moment) just mean nothing to copy.
        if (got > 0) {
            pending.insert(pending.end(), buffer.begin(), buffer.begin() + got);
        }
    }
    void Give() {
        // The terminal may take only a part. The rest stays at the front of pending, which keeps
        // the order, and goes out on a later POLLOUT; a failed write removes nothing.
        const ssize_t put = write(to, pending.data(), pending.size());
        if (put > 0) {
            pending.erase(pending.begin(), pending.begin() + put);
        }
    }
};

}  // namespace

PeerResult<std::unique_ptr<PtyRelay>> PtyRelay::Start() {
    std::string server_path;
    std::string client_path;
    PeerResult<std::pair<int, int>> server = OpenRawTerminal(server_path);
    if (!server.ok()) {
        return server.error();
    }
    PeerResult<std::pair<int, int>> client = OpenRawTerminal(client_path);
    const int stop_fd = eventfd(0, EFD_CLOEXEC);
    if (!client.ok() || stop_fd < 0) {
        const support::Error<PeerError> error =
            client.ok() ? support::Error<PeerError>{PeerError::Failed, Errno("eventfd")}
                        : client.error();
        close(server.value().first);
        close(server.value().second);
        if (client.ok()) {
            close(client.value().first);
            close(client.value().second);
        }
        return error;
    }
    return std::unique_ptr<PtyRelay>(new PtyRelay(End{server.value().first, server.value().second},
                                                  End{client.value().first, client.value().second},
                                                  stop_fd, std::move(server_path),
                                                  std::move(client_path)));
}

// The thread uses the descriptors from its first moment, so relay_ must be initialised after them.
// The order of the declarations in the class decides that, not the order of this list.
PtyRelay::PtyRelay(End server, End client, int stop_fd, std::string server_path,
                   std::string client_path)
    : server_(server),
      client_(client),
      stop_fd_(stop_fd),
      server_path_(std::move(server_path)),
      client_path_(std::move(client_path)),
      relay_([this] { Relay(); }) {}

PtyRelay::~PtyRelay() {
    Stop();
}

// After the join relay_ is no longer joinable, so a second call, such as the destructor's after an
// explicit Stop, returns at once. Bytes still pending are dropped.
void PtyRelay::Stop() {
    if (!relay_.joinable()) {
        return;
    }
    const std::uint64_t one = 1;
    (void)!write(stop_fd_, &one, sizeof one);
    relay_.join();
    CloseEnd(server_.master);
    CloseEnd(server_.slave);
    CloseEnd(client_.master);
    CloseEnd(client_.slave);
    CloseEnd(stop_fd_);
}

void PtyRelay::Relay() {
    std::array<Direction, 2> directions{
        {{server_.master, client_.master, {}}, {client_.master, server_.master, {}}}};
    for (;;) {
        // One entry per master: read when its direction has room, write when the other
        // direction has bytes for it.
        std::array<pollfd, 3> fds{};
        fds[0] = {stop_fd_, POLLIN, 0};
        for (std::size_t side = 0; side < 2; ++side) {
            // For side 0, the server's master, POLLIN fills directions[0] and POLLOUT empties
            // directions[1]. POLLOUT is asked for only with bytes at hand, since an idle terminal
            // is nearly always writable and poll would return without pause.
            const short events =
                static_cast<short>((directions[side].WantsInput() ? POLLIN : 0) |
                                   (directions[1 - side].WantsOutput() ? POLLOUT : 0));
            fds[side + 1] = {directions[side].from, events, 0};
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at before any copying, so steady traffic cannot delay a stop.
        if (fds[0].revents != 0) {
            return;
        }
        for (std::size_t side = 0; side < 2; ++side) {
            if ((fds[side + 1].revents & POLLIN) != 0) {
                directions[side].Take();
            }
            if ((fds[side + 1].revents & POLLOUT) != 0) {
                directions[1 - side].Give();
            }
        }
    }
}

}  // namespace vimo::peers
