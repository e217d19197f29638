/*
 * Translates between payloads and the bytes on the wire. Outgoing payloads are escaped, summed and
 * framed in one call; incoming bytes pass through PacketDecoder, a state machine that keeps an
 * unfinished frame between calls and checks the sum over the raw characters before it expands
 * escapes and runs. The parsers at the end work on payloads already expanded this way. Input that
 * does not fit the expected form is reported as a frame kind or as nullopt, never by an exception
 * of this code's own.
 */
#include "vimo/backends/gdb/packet_codec.h"

#include <array>
#include <charconv>

#include "vimo/support/hex_digit.h"

namespace vimo::backends::gdb {

namespace {

constexpr char kEscape = '}';
constexpr char kRunMarker = '*';
// A run's count character is the count of further copies plus this.
constexpr int kRunBias = 29;

bool NeedsEscape(char c) {
    return c == '#' || c == '$' || c == kEscape || c == kRunMarker;
}

void AppendEscaped(std::string& out, char c) {
    if (NeedsEscape(c)) {
        out.push_back(kEscape);
        // The XOR moves each special byte to a harmless one: '#' (0x23) goes out as '}' 0x03 and
        // '}' (0x7D) as '}' 0x5D. ExpandPayload undoes it with the same XOR.
        out.push_back(static_cast<char>(c ^ 0x20));
    } else {
        out.push_back(c);
    }
}

std::optional<std::uint8_t> ParseHexByte(std::string_view text) {
    if (text.size() != 2) {
        return std::nullopt;
    }
    const int high = support::HexDigitValue(text[0]);
    const int low = support::HexDigitValue(text[1]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace

std::uint8_t Checksum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) {
        sum += static_cast<unsigned char>(c);
    }
    return static_cast<std::uint8_t>(sum & 0xFF);
}

std::string EncodePacket(std::string_view payload) {
    std::string body;
    body.reserve(payload.size() + 8);
    for (char c : payload) {
        AppendEscaped(body, c);
    }
    // The sum covers the escaped body, not the payload, because the receiver adds up the
    // characters as they arrive. "OK" gives 0x4F + 0x4B = 0x9A, so the frame is "$OK#9a".
    const std::uint8_t sum = Checksum(body);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string framed;
    framed.reserve(body.size() + 4);
    framed.push_back('$');
    framed += body;
    framed.push_back('#');
    framed.push_back(kDigits[sum >> 4]);
    framed.push_back(kDigits[sum & 0xF]);
    return framed;
}

// EncodePacket escapes its payload itself, so the result must not go through it as well: '#' would
// become '}' 0x03 here and '}' 0x5D 0x03 there.
std::string EscapeBinary(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        AppendEscaped(out, static_cast<char>(b));
    }
    return out;
}

std::string EncodeHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

// Empty text is valid and gives an empty vector, so a caller that needs data has to check for
// that, as ParseStopReply does.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    // Memory replies are long: one table look-up a digit instead of three comparisons.
    static constexpr auto kDigits = [] {
        std::array<std::int8_t, 256> digits{};
        digits.fill(-1);
        for (int c = 0; c < 256; ++c) {
            digits[static_cast<std::size_t>(c)] =
                static_cast<std::int8_t>(support::HexDigitValue(static_cast<char>(c)));
        }
        return digits;
    }();
    std::vector<std::uint8_t> out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The index goes through unsigned char, since a byte from 0x80 up would be a negative
        // index where char is signed.
        const int high = kDigits[static_cast<unsigned char>(text[2 * i])];
        const int low = kDigits[static_cast<unsigned char>(text[2 * i + 1])];
        // A non-digit is -1 in the table, and OR keeps the sign bit, so one test catches a bad
        // digit in either place.
        if ((high | low) < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

std::optional<std::string> ExpandPayload(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == kEscape) {
            if (i + 1 >= raw.size()) {
                return std::nullopt;
            }
            // The byte after the escape is consumed here, so an escaped '*' (sent as '}' 0x0A) is
            // written as data and does not start a run. It can still be the byte that a following
            // run repeats.
            out.push_back(static_cast<char>(raw[++i] ^ 0x20));
        } else if (c == kRunMarker) {
            // The count character follows; the run repeats the last byte written.
            if (out.empty() || i + 1 >= raw.size()) {
                return std::nullopt;
            }
            // In "0* " the space is 32, so 32 - 29 = 3 more zeros follow and the result is "0000".
            // The count character is consumed whatever it is: a '}' here means 96 copies, not an
            // escape. One run adds up to 226 bytes, so the expanded payload can be longer than the
            // decoder's limit, which counts raw characters.
            const int copies = static_cast<unsigned char>(raw[++i]) - kRunBias;
            if (copies < 0) {
                return std::nullopt;
            }
            out.append(static_cast<std::size_t>(copies), out.back());
        } else {
            out.push_back(c);
        }
    }
    return out;
}

PacketDecoder::PacketDecoder(std::size_t maxPacket) : maxPacket_(maxPacket) {}

void PacketDecoder::SetMaxPacket(std::size_t maxPacket) {
    // A frame already being received is not trimmed: if it holds the new limit or more, its next
    // payload byte makes it over-long.
    maxPacket_ = maxPacket;
}

std::size_t PacketDecoder::Buffered() const {
    return raw_.size();
}

// An over-long frame in progress is forgotten without being reported. kind_ can stay as it is
// because Start sets it for every frame.
void PacketDecoder::Reset() {
    state_ = State::Idle;
    raw_.clear();
    checksumHigh_ = 0;
    overlong_ = false;
}

void PacketDecoder::Start(char c, std::vector<Frame>& out) {
    // A '$' inside a frame means the frame before it was cut off: dropped, but an over-long one
    // is still reported.
    if (overlong_) {
        overlong_ = false;
        out.push_back(Frame{Frame::Kind::Overlong, {}});
    }
    raw_.clear();
    kind_ = c == '$' ? Frame::Kind::Packet : Frame::Kind::Notification;
    state_ = State::Payload;
}

void PacketDecoder::Finish(char checksumLow, std::vector<Frame>& out) {
    // Set before the checks so that each way out leaves the decoder ready for the next frame.
    state_ = State::Idle;
    // This has to come before the checksum test: the dropped bytes can no longer be summed, and
    // the frame would pass for a BadChecksum.
    if (overlong_) {
        overlong_ = false;
        raw_.clear();
        out.push_back(Frame{Frame::Kind::Overlong, {}});
        return;
    }
    const char digits[] = {checksumHigh_, checksumLow};
    const auto sent = ParseHexByte(std::string_view(digits, 2));
    // Checksum characters that are no hex digits count as a mismatch, since Checksum1 and
    // Checksum2 accept any character but '$'.
    if (!sent || *sent != Checksum(raw_)) {
        out.push_back(Frame{Frame::Kind::BadChecksum, std::move(raw_)});
        raw_.clear();
        return;
    }
    auto payload = ExpandPayload(raw_);
    raw_.clear();
    if (!payload) {
        out.push_back(Frame{Frame::Kind::Malformed, {}});
        return;
    }
    out.push_back(Frame{kind_, std::move(*payload)});
}

// The state outlives the call, so a frame may be split anywhere between two reads. The bytes
// "+$OK#9a" append an Ack and then a Packet holding "OK"; if they end after "#9", the Packet
// appears with the next call's 'a'.
void PacketDecoder::Feed(std::span<const std::uint8_t> bytes, std::vector<Frame>& out) {
    for (std::uint8_t byte : bytes) {
        const char c = static_cast<char>(byte);
        // '$' is escaped in every payload, so it always starts a frame; '%' is not escaped in
        // binary data, so it starts a notification only between frames.
        const bool opens = c == '$';
        switch (state_) {
            case State::Idle:
                if (opens || c == '%') {
                    Start(c, out);
                } else if (c == '+') {
                    out.push_back(Frame{Frame::Kind::Ack, {}});
                } else if (c == '-') {
                    out.push_back(Frame{Frame::Kind::Nak, {}});
                }
                // Anything else between frames is line noise.
                break;
            case State::Payload:
                if (opens) {
                    Start(c, out);
                } else if (c == '#') {
                    state_ = State::Checksum1;
                } else if (overlong_) {
                    // Dropped: the decoder holds at most maxPacket_ bytes.
                } else if (raw_.size() >= maxPacket_) {
                    overlong_ = true;
                    raw_.clear();
                    raw_.shrink_to_fit();
                } else {
                    raw_.push_back(c);
                }
                break;
            case State::Checksum1:
                if (opens) {
                    Start(c, out);
                } else {
                    checksumHigh_ = c;
                    state_ = State::Checksum2;
                }
                break;
            case State::Checksum2:
                if (opens) {
                    Start(c, out);
                } else {
                    Finish(c, out);
                }
                break;
        }
    }
}

// "PacketSize=400;QNonStop+" gives packetSize 1024 and nonStop true. Unknown items are skipped,
// and a feature sent with '-' matches no name and so keeps its default of false.
SupportedFeatures ParseSupported(std::string_view reply) {
    SupportedFeatures features;
    while (!reply.empty()) {
        const std::size_t end = reply.find(';');
        const std::string_view item = reply.substr(0, end);
        reply = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
        if (item.starts_with("PacketSize=")) {
            const std::string_view value = item.substr(11);
            std::size_t size = 0;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), size, 16);
            // The size is hexadecimal and must fill the whole value; one that overflows or has
            // trailing characters is ignored, which leaves packetSize as it was.
            if (ec == std::errc() && ptr == value.data() + value.size()) {
                features.packetSize = size;
            }
        } else if (item == "QStartNoAckMode+") {
            features.noAckMode = true;
        } else if (item == "QNonStop+") {
            features.nonStop = true;
        } else if (item == "vContSupported+") {
            features.vContSupported = true;
        }
    }
    return features;
}

// The exact length keeps hex data apart from errors: "E01" is error 1, while hex-encoded bytes
// have an even number of digits and cannot be three characters long.
std::optional<std::uint8_t> ParseErrorReply(std::string_view reply) {
    if (reply.size() != 3 || reply[0] != 'E') {
        return std::nullopt;
    }
    return ParseHexByte(reply.substr(1));
}

std::optional<StopReply> ParseStopReply(std::string_view payload) {
    if (payload.empty()) {
        return std::nullopt;
    }
    StopReply reply;
    const char kind = payload[0];
    // Handled before the others because hex text follows the 'O', not a two-digit code. "O4869"
    // yields "Hi"; the plain reply "OK" is refused, as "K" has an odd length.
    if (kind == 'O') {
        const auto text = DecodeHex(payload.substr(1));
        if (!text || text->empty()) {
            return std::nullopt;
        }
        reply.kind = StopReply::Kind::Output;
        reply.output.assign(text->begin(), text->end());
        return reply;
    }
    if (payload.size() < 3) {
        return std::nullopt;
    }
    const auto code = ParseHexByte(payload.substr(1, 2));
    if (!code) {
        return std::nullopt;
    }
    reply.code = *code;
    std::string_view rest = payload.substr(3);
    switch (kind) {
        case 'S':
            reply.kind = StopReply::Kind::Signal;
            // An 'S' reply ends after its two digits, so "S05" is taken and "S05;" is not.
            return rest.empty() ? std::optional<StopReply>(reply) : std::nullopt;
        case 'W':
        case 'X':
            // Either may carry ";process:pid" in multiprocess mode.
            if (!rest.empty() && rest[0] != ';') {
                return std::nullopt;
            }
            reply.kind = kind == 'W' ? StopReply::Kind::Exited : StopReply::Kind::Terminated;
            return reply;
        case 'T':
            reply.kind = StopReply::Kind::Signal;
            // "n:r;" pairs; only the thread is of interest here.
            while (!rest.empty()) {
                // "T05thread:p1.2;" has code 5 and leaves "thread:p1.2;", which gives the thread
                // "p1.2". The last ';' may be missing, but a pair without a colon, even an empty
                // one, rejects the whole reply. If "thread" comes twice, the last one counts.
                const std::size_t end = rest.find(';');
                const std::string_view pair = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                const std::size_t colon = pair.find(':');
                if (colon == std::string_view::npos) {
                    return std::nullopt;
                }
                if (pair.substr(0, colon) == "thread") {
                    reply.thread = std::string(pair.substr(colon + 1));
                }
            }
            return reply;
        default:
            return std::nullopt;
    }
}

}  // namespace vimo::backends::gdb
