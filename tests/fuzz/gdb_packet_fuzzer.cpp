// Feeds arbitrary bytes from a GDB remote server to the packet decoder, cut into pieces of
// random sizes as a socket delivers them, and every frame's payload to the reply parsers the
// client uses. The frames must not depend on how the stream was cut, the decoder never holds
// more than its limit, and a packet encoded again decodes to the same payload.
//
// Input: one byte choosing the packet limit, one byte seeding the cuts, then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "vimo/backends/gdb/packet_codec.h"

namespace {

using vimo::backends::gdb::Frame;
using vimo::backends::gdb::PacketDecoder;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Same(const std::vector<Frame>& a, const std::vector<Frame>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].payload != b[i].payload) {
            return false;
        }
    }
    return true;
}

void Parse(const std::string& payload) {
    namespace gdb = vimo::backends::gdb;
    (void)gdb::ParseSupported(payload);
    (void)gdb::ParseErrorReply(payload);
    (void)gdb::DecodeHex(payload);
    (void)gdb::ExpandPayload(payload);
    const std::string_view text(payload);
    (void)gdb::ParseStopReply(text.starts_with("Stop:") ? text.substr(5) : text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Limits from a tiny server's to gdbserver's (0x47ff).
    const std::size_t limit = 1 + static_cast<std::size_t>(data[0]) * 72;
    std::uint32_t cuts = data[1] * 2654435761u + 1;
    const std::span<const std::uint8_t> stream(data + 2, size - 2);

    PacketDecoder whole(limit);
    std::vector<Frame> expected;
    whole.Feed(stream, expected);
    Require(whole.Buffered() <= limit);

    PacketDecoder pieces(limit);
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < stream.size();) {
        cuts = cuts * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (cuts >> 16) % 64, stream.size() - at);
        pieces.Feed(stream.subspan(at, piece), frames);
        Require(pieces.Buffered() <= limit);
        at += piece;
    }
    Require(Same(frames, expected));
    Require(pieces.Buffered() == whole.Buffered());

    for (const Frame& frame : frames) {
        Parse(frame.payload);
        if (frame.kind == Frame::Kind::Packet) {
            // What the client would send back of it decodes to itself.
            const std::string again = vimo::backends::gdb::EncodePacket(frame.payload);
            PacketDecoder check(again.size());
            std::vector<Frame> round;
            check.Feed({reinterpret_cast<const std::uint8_t*>(again.data()), again.size()}, round);
            Require(round.size() == 1 && round[0].kind == Frame::Kind::Packet &&
                    round[0].payload == frame.payload);
        }
    }
    return 0;
}
