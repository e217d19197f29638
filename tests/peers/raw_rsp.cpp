/*
 * Speaks the GDB remote protocol by hand over one descriptor, a TCP socket or a raw terminal. Send
 * frames a payload and passes it to SendRaw, while Receive and ReceiveRaw collect single bytes
 * through ReadByte under one deadline for the whole call. Receive returns the packet with its
 * frame, so that a test can check it with IsValidPacket and take out the contents with PayloadOf.
 * Trouble shows as false, nullptr, an empty string or fewer bytes than asked for.
 */
#include "raw_rsp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace vimo::peers::testing {
namespace {

// For "OK" the sum is 0x4f + 0x4b = 0x9a, which gives "9a"; the modulo keeps it to two digits,
// with a leading zero if needed.
std::string Checksum(std::string_view payload) {
    unsigned sum = 0;
    for (const char c : payload) {
        sum += static_cast<unsigned char>(c);
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", sum % 256);
    return digits;
}

// One byte by the deadline (at least one look, also when it has passed); false when none came.
bool ReadByte(int fd, std::chrono::steady_clock::time_point deadline, char& byte) {
    for (;;) {
        // Computed anew on each turn, so an interrupted poll does not lengthen the wait. The lower
        // bound of 0 matters, since poll takes a negative timeout as no limit at all.
        const auto left =
            std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready > 0) {
            const ssize_t got = read(fd, &byte, 1);
            if (got == 1) {
                return true;
            }
            if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                return false;
            }
        } else if ((ready == 0 && left == 0) || (ready < 0 && errno != EINTR)) {
            // A poll that ran out after a real wait goes round once more and looks with timeout 0
            // before it gives up.
            return false;
        }
    }
}

}  // namespace

// The settings belong to the terminal and not to this descriptor, so they also hold for others who
// have the device open.
int OpenRawTerminal(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (fd < 0 || tcgetattr(fd, &settings) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<RawRsp> RawRsp::Connect(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    return std::unique_ptr<RawRsp>(new RawRsp(fd));
}

std::unique_ptr<RawRsp> RawRsp::Open(const std::string& device) {
    const int fd = OpenRawTerminal(device);
    return fd < 0 ? nullptr : std::unique_ptr<RawRsp>(new RawRsp(fd));
}

RawRsp::~RawRsp() {
    close(fd_);
}

bool RawRsp::SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A terminal is no socket: write to it instead.
        const ssize_t written = put < 0 ? write(fd_, bytes.data(), bytes.size()) : put;
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The payload goes out as it is: a '#', '$' or '}' in it must already be escaped by the caller.
bool RawRsp::Send(std::string_view payload) {
    return SendRaw("$" + std::string(payload) + "#" + Checksum(payload));
}

std::string RawRsp::Receive(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char byte = 0;
    do {
        if (!ReadByte(fd_, deadline, byte)) {
            return {};
        }
    } while (byte != '$');
    std::string packet(1, byte);
    while (byte != '#') {
        if (!ReadByte(fd_, deadline, byte)) {
            return {};
        }
        packet += byte;
    }
    // The checksum digits are only collected here; comparing them is left to IsValidPacket.
    for (int digit = 0; digit < 2; ++digit) {
        if (!ReadByte(fd_, deadline, byte)) {
            return {};
        }
        packet += byte;
    }
    (void)SendRaw("+");  // a server that stopped listening fails the next request anyway
    return packet;
}

// An empty result can mean a failed send as well as a missing reply.
std::string RawRsp::Ask(std::string_view payload) {
    return Send(payload) ? Receive() : std::string();
}

std::string RawRsp::ReceiveRaw(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    char byte = 0;
    while (bytes.size() < count && ReadByte(fd_, deadline, byte)) {
        bytes += byte;
    }
    return bytes;
}

bool RawRsp::IsValidPacket(std::string_view packet) {
    const std::size_t hash = packet.find('#');
    // The shortest packet is "$#00". The size is tested first because size() - 3 wraps around for
    // less: for two bytes without '#' it would equal npos, and the comparison with hash would
    // pass.
    if (packet.size() < 4 || packet[0] != '$' || hash != packet.size() - 3) {
        return false;
    }
    const std::string_view payload = packet.substr(1, hash - 1);
    return payload.find('$') == std::string_view::npos &&
           Checksum(payload) == packet.substr(hash + 1);
}

std::string RawRsp::PayloadOf(std::string_view packet) {
    // Drops the '$' and the three bytes from '#' on: "$OK#9a" has 6 bytes, so 2 remain. An invalid
    // packet and a valid empty one both give an empty string.
    return IsValidPacket(packet) ? std::string(packet.substr(1, packet.size() - 4)) : std::string();
}

}  // namespace vimo::peers::testing
