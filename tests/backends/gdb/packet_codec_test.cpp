/*
 * Checks the text layer of the GDB remote protocol without a server or a connection. Most tests
 * walk a table of inputs and expected results through the encoding, expansion and reply-parsing
 * functions. The decoder tests feed a byte stream in pieces and compare the resulting frames as
 * one line of text, so a case shows both the kinds and the order. Limits and recovery after
 * damaged input are covered along with the normal forms.
 */
#include "vimo/backends/gdb/packet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vimo::backends::gdb {
namespace {

using Kind = Frame::Kind;

// A view without a copy: the text has to outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Feeds the input in pieces of chunk bytes, the last one possibly shorter, and checks the buffer
// limit after each piece. chunk must not be 0, or the loop would not advance.
std::vector<Frame> Decode(std::string_view input, std::size_t maxPacket, std::size_t chunk) {
    PacketDecoder decoder(maxPacket);
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        decoder.Feed(Bytes(input.substr(at, chunk)), frames);
        EXPECT_LE(decoder.Buffered(), maxPacket);
    }
    return frames;
}

std::string Describe(const std::vector<Frame>& frames) {
    // Indexed by the numeric value of Frame::Kind, so the order must match the enum, and a new
    // kind needs an entry here before Describe can meet it.
    static const char* const kNames[] = {"Packet",      "Notification", "Ack",      "Nak",
                                         "BadChecksum", "Overlong",     "Malformed"};
    std::string text;
    for (const Frame& frame : frames) {
        // Each frame ends in a space, the last one too, which is why the expected strings do.
        text += std::string(kNames[static_cast<int>(frame.kind)]) + "(" + frame.payload + ") ";
    }
    return text;
}

TEST(PacketCodec, EncodePacketEscapesAndSumsTheEscapedBody) {
    struct Case {
        std::string payload, framed;
    };
    // Checksums worked out by hand: the byte sum of what goes between '$' and '#', mod 256.
    for (const Case& c : {
             // An escaped byte is '}' followed by the byte XOR 0x20, and both are summed: '}'
             // becomes 7d 5d with the sum da. For "#*" the sum 7d + 03 + 7d + 0a is 0x107, of
             // which 07 remains.
             Case{"OK", "$OK#9a"},
             Case{"m1000,4", "$m1000,4#8e"},
             Case{"", "$#00"},
             Case{"}", "$}]#da"},
             Case{"a$b", std::string("$a}\x04"
                                     "b#44")},
             Case{"#*", std::string("$}\x03}\x0a#07")},
         }) {
        EXPECT_EQ(EncodePacket(c.payload), c.framed) << c.payload;
    }
    // The ten characters add up to 0x437; the low byte is kept.
    EXPECT_EQ(Checksum("qSupported"), 0x37);
}

TEST(PacketCodec, BinaryAndHexForms) {
    const std::vector<std::uint8_t> raw = {'#', '$', '}', '*', 'a', 0x00, 0xff};
    // The length 11 is given because the zero byte would otherwise end the string early: four
    // escaped pairs plus three plain bytes. The literal is split since "\x0a" would swallow the
    // following 'a' as another hex digit.
    EXPECT_EQ(EscapeBinary(raw), std::string("}\x03}\x04}]}\x0a"
                                             "a\0\xff",
                                             11));
    EXPECT_EQ(EncodeHex(raw), "23247d2a6100ff");

    struct Case {
        std::string text;
        std::optional<std::vector<std::uint8_t>> bytes;
    };
    // Empty text is valid and gives no bytes, whereas an odd length or a character that is not a
    // hex digit gives nullopt. Both letter cases are accepted.
    for (const Case& c : {
             Case{"00ABff", std::vector<std::uint8_t>{0x00, 0xab, 0xff}},
             Case{"", std::vector<std::uint8_t>{}},
             Case{"0", std::nullopt},
             Case{"zz", std::nullopt},
             Case{"0x", std::nullopt},
         }) {
        EXPECT_EQ(DecodeHex(c.text), c.bytes) << c.text;
    }
}

TEST(PacketCodec, ExpandPayloadRunsAndEscapes) {
    struct Case {
        std::string raw;
        std::optional<std::string> expanded;
    };
    // For '}' as the count, 125 - 29 = 96 further copies and the original make 97. In "}]*!" the
    // escape is resolved first, then '!' adds 33 - 29 = 4 copies to that one '}'.
    for (const Case& c : {
             // A run's count character is the number of further copies plus 29.
             Case{"0* ", "0000"},                // ' ' = 32: three more
             Case{"x*\"", "xxxxxx"},             // '"' = 34: five more
             Case{"0*}", std::string(97, '0')},  // the count is never an escape
             Case{"a*\x1d"
                  "b",
                  "ab"},                                          // 29: no further copy
             Case{"}]*!", "}}}}}"},                               // a run repeats an escaped byte
             Case{"}\x03}\x04", "#$"}, Case{"*!", std::nullopt},  // a run of nothing
             Case{"a*", std::nullopt},                            // a run without its count
             Case{"a*\x1c", std::nullopt},                        // a negative count
             Case{"a}", std::nullopt},                            // a dangling escape
         }) {
        EXPECT_EQ(ExpandPayload(c.raw), c.expanded) << c.raw;
    }
}

TEST(PacketDecoder, FramesOfAStreamAtEveryChunking) {
    struct Case {
        std::string input;
        std::size_t maxPacket;
        std::string frames;
    };
    for (const Case& c : {
             // The checksum covers the bytes as sent, before expansion: "0* " sums to 30 + 2a + 20
             // = 7a although it stands for "0000". "*!" has a correct sum as well, yet is
             // Malformed because its run has nothing to repeat. A new '$' drops an unfinished
             // frame, even between its checksum digits, while an oversized one is still reported
             // once as Overlong.
             Case{"+-", 64, "Ack() Nak() "},
             Case{"$OK#9a", 64, "Packet(OK) "},
             Case{"$OK#9A", 64, "Packet(OK) "},
             Case{"$OK#00", 64, "BadChecksum(OK) "},
             Case{"$OK#zz", 64, "BadChecksum(OK) "},
             Case{"junk\x03\r\n$OK#9a", 64, "Packet(OK) "},
             Case{"$O$OK#9a", 64, "Packet(OK) "},  // a start inside a frame resynchronises
             Case{"$OK#9$OK#9a", 64, "Packet(OK) "},
             Case{"$OK#9a%Stop:S05#98", 64, "Packet(OK) Notification(Stop:S05) "},
             Case{"$a%b#e8", 64, "Packet(a%b) "},  // '%' is data inside a packet
             Case{"$O%Stop:S05#98", 64, "BadChecksum(O%Stop:S05) "},
             Case{"$0* #7a", 64, "Packet(0000) "},
             Case{"$}]#da", 64, "Packet(}) "},
             Case{"$*!#4b", 64, "Malformed() "},
             Case{"+$OK#9a-$}\x03#80", 64, "Ack() Packet(OK) Nak() Packet(#) "},
             // The limit counts the payload as framed: four fit, five do not.
             Case{"$1234#ca", 4, "Packet(1234) "},
             Case{"$12345#ff$OK#9a", 4, "Overlong() Packet(OK) "},
             Case{"$12345$OK#9a", 4, "Overlong() Packet(OK) "},
             Case{"$12345#f$OK#9a", 4, "Overlong() Packet(OK) "},
         }) {
        // The frames have to be the same for each piece size, so the decoder must carry its state
        // across calls, including a cut inside an escape or a checksum.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.input.size()}) {
            EXPECT_EQ(Describe(Decode(c.input, c.maxPacket, chunk)), c.frames)
                << c.input << " in chunks of " << chunk;
        }
    }
}

TEST(PacketDecoder, BuffersNoMoreThanTheLimitAndResets) {
    PacketDecoder decoder(16);
    std::vector<Frame> frames;
    // Far more than the limit of 16 and without an end mark, so the decoder has to discard data
    // and not just report it later.
    const std::string flood(100000, 'a');
    decoder.Feed(Bytes("$"), frames);
    decoder.Feed(Bytes(flood), frames);
    EXPECT_LE(decoder.Buffered(), 16u);
    EXPECT_TRUE(frames.empty());
    decoder.Reset();
    EXPECT_EQ(decoder.Buffered(), 0u);
    // After the reset "#00" lies outside a frame and is skipped; without it, it would end the
    // flood and add an Overlong frame.
    decoder.Feed(Bytes("#00$OK#9a"), frames);
    EXPECT_EQ(Describe(frames), "Packet(OK) ");

    frames.clear();
    // The new limit applies to the next packet: the two bytes of "OK" no longer fit.
    decoder.SetMaxPacket(1);
    decoder.Feed(Bytes("$OK#9a"), frames);
    EXPECT_EQ(Describe(frames), "Overlong() ");
}

TEST(PacketCodec, ParseSupportedOfBothServers) {
    struct Case {
        std::string reply;
        SupportedFeatures features;
    };
    // Compares field by field; a field added to SupportedFeatures goes unchecked until it is
    // listed here.
    const auto same = [](const SupportedFeatures& a, const SupportedFeatures& b) {
        return a.packetSize == b.packetSize && a.noAckMode == b.noAckMode &&
               a.nonStop == b.nonStop && a.vContSupported == b.vContSupported;
    };
    // The expected fields are packet size, no-ack mode, non-stop and vCont. The size is
    // hexadecimal, and an unreadable one gives 0 without spoiling the features after it. Unknown
    // entries are skipped.
    for (const Case& c : {
             Case{"PacketSize=47ff;QPassSignals+;qXfer:auxv:read+;QStartNoAckMode+;QNonStop+;"
                  "qXfer:threads:read+;vContSupported+;QThreadEvents+;no-resumed+",
                  {0x47ff, true, true, true}},
             Case{"PacketSize=1000;qXfer:features:read+", {0x1000, false, false, false}},
             Case{"QNonStop-;QStartNoAckMode-;vContSupported-", {0, false, false, false}},
             Case{"PacketSize=zz;QNonStop+", {0, false, true, false}},
             Case{"", {}},
         }) {
        EXPECT_TRUE(same(ParseSupported(c.reply), c.features)) << c.reply;
    }
}

TEST(PacketCodec, ParseErrorReply) {
    struct Case {
        std::string reply;
        std::optional<std::uint8_t> error;
    };
    // An error is exactly 'E' and two hex digits; a shorter or longer text is not taken for one.
    for (const Case& c :
         {Case{"E01", 1}, Case{"Eff", 0xff}, Case{"E1", std::nullopt}, Case{"E012", std::nullopt},
          Case{"OK", std::nullopt}, Case{"E0g", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(ParseErrorReply(c.reply), c.error) << c.reply;
    }
}

TEST(PacketCodec, ParseStopReply) {
    using K = StopReply::Kind;
    // The defaults let a rejected payload be written with just ok = false, as its other fields are
    // not compared.
    struct Case {
        std::string payload;
        bool ok;
        K kind = K::Signal;
        std::uint8_t code = 0;
        std::string thread = {};
        std::string output = {};
    };
    // From the pairs after a T reply the thread is kept; the others, register values among them,
    // are passed over, but text without a colon is refused. Output is hex, so 48 69 0a reads "Hi"
    // and a newline, and "OK" is no output because 'K' is not a hex digit.
    for (const Case& c : {
             Case{"S05", true, K::Signal, 5},
             Case{"T0506:0*,;07:b0e*\"7f0* ;10:d0;thread:p1f.1f;core:0;", true, K::Signal, 5,
                  "p1f.1f"},
             Case{"T02thread:1a;", true, K::Signal, 2, "1a"},
             Case{"T05swbreak:;", true, K::Signal, 5},
             Case{"W00", true, K::Exited, 0},
             Case{"W01;process:1234", true, K::Exited, 1},
             Case{"X09", true, K::Terminated, 9},
             Case{"O48690a", true, K::Output, 0, "", "Hi\n"},
             Case{"OK", false},
             Case{"O", false},
             Case{"", false},
             Case{"S5", false},
             Case{"S05x", false},
             Case{"T05junk", false},
             Case{"W00x", false},
             Case{"Q05", false},
         }) {
        const auto reply = ParseStopReply(c.payload);
        // Asserted, so that a mismatch ends the test before the fields are compared.
        ASSERT_EQ(reply.has_value(), c.ok) << c.payload;
        if (reply) {
            EXPECT_EQ(reply->kind, c.kind) << c.payload;
            EXPECT_EQ(reply->code, c.code) << c.payload;
            EXPECT_EQ(reply->thread, c.thread) << c.payload;
            EXPECT_EQ(reply->output, c.output) << c.payload;
        }
    }
}

}  // namespace
}  // namespace vimo::backends::gdb
