#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vimo::peers::testing {

// The few bytes of the GDB remote protocol the peer tests speak by hand, so that they check the
// peers without the client under test: "$payload#cc" out, a packet in, acknowledged with "+".
// Owns its file descriptor; every read ends at its timeout.
class RawRsp {
  public:
    // A TCP connection to 127.0.0.1:port; nullptr when it is refused.
    static std::unique_ptr<RawRsp> Connect(std::uint16_t port);
    // A terminal device opened raw (8 bits, no echo); nullptr when it cannot be opened.
    static std::unique_ptr<RawRsp> Open(const std::string& device);

    RawRsp(const RawRsp&) = delete;
    RawRsp& operator=(const RawRsp&) = delete;
    ~RawRsp();

    bool Send(std::string_view payload);
    bool SendRaw(std::string_view bytes);
    // The next packet, "$...#cc" whole, skipping acknowledgements and bytes outside a packet;
    // empty when none came in time.
    std::string Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Send, then Receive.
    std::string Ask(std::string_view payload);
    // Up to count raw bytes, as many as arrive before the timeout.
    std::string ReceiveRaw(std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Whether packet is "$payload#cc" with cc the payload's sum modulo 256 in hex.
    static bool IsValidPacket(std::string_view packet);
    // The payload of a valid packet, run-length and escapes left as they are.
    static std::string PayloadOf(std::string_view packet);

  private:
    explicit RawRsp(int fd) : fd_(fd) {}
    int fd_;
};

// Opens a terminal device raw, read-write, not as the controlling terminal; -1 on failure.
int OpenRawTerminal(const std::string& device);

}  // namespace vimo::peers::testing
