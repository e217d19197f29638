#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The GDB remote serial protocol's framing and the replies the client parses: pure functions
// over bytes, no I/O.
namespace vimo::backends::gdb {

constexpr std::uint8_t kInterruptByte = 0x03;

// "$" payload "#" two hex digits of the byte sum modulo 256; '#', '$', '}' and '*' in payload
// are escaped ('}' then the byte XOR 0x20).
std::string EncodePacket(std::string_view payload);
std::uint8_t Checksum(std::string_view bytes);
// The escaped form of binary data (for X packets), without framing.
std::string EscapeBinary(std::span<const std::uint8_t> bytes);

std::string EncodeHex(std::span<const std::uint8_t> bytes);
// nullopt for an odd length or a character that is no hex digit.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text);

// One unit the peer sent.
struct Frame {
    enum class Kind {
        Packet,        // "$...#cc": payload unescaped and run-length expanded
        Notification,  // "%...#cc" (never acknowledged)
        Ack,           // '+'
        Nak,           // '-'
        BadChecksum,   // a packet or notification whose checksum did not match; payload as sent
        Overlong,      // a packet longer than the limit; its bytes were dropped up to its end
        Malformed,     // checksum right, but a run without a byte before it or a dangling escape
    };
    Kind kind = Kind::Packet;
    std::string payload;
};

// Splits a byte stream into frames. Stray bytes outside a frame are skipped; a '$' in the middle
// of a frame starts a new one (the broken one is dropped, an over-long one still reported). A
// '%' starts a notification only between frames: binary data does not escape it. A frame whose raw
// payload (the characters between '$' or '%' and '#', as the protocol's packet size counts them)
// exceeds maxPacket bytes is reported as Overlong once its end arrives, and the decoder buffers at
// most maxPacket bytes.
class PacketDecoder {
  public:
    explicit PacketDecoder(std::size_t maxPacket);

    void SetMaxPacket(std::size_t maxPacket);
    // Appends every frame the bytes complete to out.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<Frame>& out);
    // Bytes of an unfinished frame held.
    std::size_t Buffered() const;
    void Reset();

  private:
    enum class State { Idle, Payload, Checksum1, Checksum2 };
    void Start(char opener, std::vector<Frame>& out);
    void Finish(char checksumLow, std::vector<Frame>& out);

    State state_ = State::Idle;
    Frame::Kind kind_ = Frame::Kind::Packet;
    std::string raw_;
    std::size_t maxPacket_;
    char checksumHigh_ = 0;
    // The frame outgrew maxPacket_: its bytes are dropped until its end.
    bool overlong_ = false;
};

// Expands '}' escapes and run-length runs ("X*n": X repeated n - 29 more times) of a payload as
// it was framed; nullopt for a run without a preceding byte or a dangling escape.
std::optional<std::string> ExpandPayload(std::string_view raw);

// The features a qSupported reply offers.
struct SupportedFeatures {
    std::size_t packetSize = 0;   // 0 when not given
    bool noAckMode = false;       // QStartNoAckMode+
    bool nonStop = false;         // QNonStop+
    bool vContSupported = false;  // vContSupported+
};
SupportedFeatures ParseSupported(std::string_view reply);

// "E" two hex digits: the error number; nullopt for any other reply.
std::optional<std::uint8_t> ParseErrorReply(std::string_view reply);

// A stop reply or stop notification (without the "Stop:" prefix).
struct StopReply {
    enum class Kind {
        Signal,      // "Snn" or "Tnn...": the target stopped with signal nn
        Exited,      // "Wnn": the process exited with status nn
        Terminated,  // "Xnn": the process was killed by signal nn
        Output,      // "O" hex: console output of the program (not a stop)
    };
    Kind kind = Kind::Signal;
    std::uint8_t code = 0;  // signal or exit status
    std::string thread;     // the "thread:" value of a T reply, empty when none
    std::string output;     // decoded text of an O reply
};
std::optional<StopReply> ParseStopReply(std::string_view payload);

}  // namespace vimo::backends::gdb
