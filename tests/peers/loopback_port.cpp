/*
 * Binds a temporary TCP socket to the loopback address, reads back the port it was given and
 * closes it, so nothing stays reserved for the caller.
 */
#include "vimo/peers/loopback_port.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace vimo::peers {

PeerResult<std::uint16_t> FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {PeerError::Failed, std::string("socket: ") + std::strerror(errno)};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Port 0 asks for any free port; getsockname then overwrites address with the real one.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Built before close, which may change errno.
        const std::string message = std::string("bind 127.0.0.1:0: ") + std::strerror(errno);
        close(fd);
        return {PeerError::Failed, message};
    }
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace vimo::peers
