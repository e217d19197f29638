#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vimo::remote {

// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR) with its
// 256-entry table built at construction. The check value of "123456789" is 0x4B37.
class Crc16Modbus {
  public:
    Crc16Modbus();
    std::uint16_t Compute(std::span<const std::uint8_t> bytes) const;

  private:
    std::array<std::uint16_t, 256> table_{};
};

// The command characters of the four requests.
enum class MonitorCommand : std::uint8_t {
    kHandshake = 's',
    kLimits = 'L',
    kWriteMemory = 'M',
    kReadMemory = 'm',
};

// The identification tag the tool expects in the handshake answer.
inline constexpr std::string_view kMonitorTag = "ZEPH";
// A negative answer: "-", "$", "E", the code, "#" and the CRC of the five bytes before it.
inline constexpr std::size_t kNegativeResponseSize = 7;
// Frame overhead of a memory request's payload: u32 address and u16 count.
inline constexpr std::size_t kMemoryRequestHeader = 6;
// The largest count a memory request can carry (its u16 count field).
inline constexpr std::size_t kMaxRequestCount = 0xFFFF;

// Request frames: "$", command, payload, "#", CRC-16 of everything before it (low byte first).
std::vector<std::uint8_t> EncodeHandshake(const Crc16Modbus& crc);
std::vector<std::uint8_t> EncodeLimitsQuery(const Crc16Modbus& crc);
// bytes.size() must be 1..kMaxRequestCount.
std::vector<std::uint8_t> EncodeWriteMemory(const Crc16Modbus& crc, std::uint32_t address,
                                            std::span<const std::uint8_t> bytes);
// count must be 1..kMaxRequestCount.
std::vector<std::uint8_t> EncodeReadMemory(const Crc16Modbus& crc, std::uint32_t address,
                                           std::uint16_t count);

// The length of the positive answer to a request: 9 for handshake and limits, 7 for a write,
// count + 5 for a read of count bytes.
std::size_t PositiveResponseSize(MonitorCommand command, std::size_t count = 0);

// How received bytes stand as the answer to a request.
enum class ResponseVerdict {
    kIncomplete,  // a valid beginning: more bytes are due
    kPositive,    // a complete positive answer whose CRC matches (and, for a handshake, whose
                  // tag is ours; for a write, "OK")
    kNegative,    // a complete negative answer with a matching CRC; code holds the monitor's code
    kBadCrc,      // complete, but the CRC does not match
    kInvalid,     // cannot be an answer: a wrong first byte, or a frame that breaks the shape
};

struct MonitorResponse {
    ResponseVerdict verdict = ResponseVerdict::kIncomplete;
    std::uint8_t code = 0;  // the monitor's error code of a negative answer
    // How many received bytes the answer takes (complete verdicts); kIncomplete: how many are
    // needed in all once the first byte told the kind.
    std::size_t size = 0;
};

// Judges the bytes received so far as the answer to command (count: the bytes a read asked for).
// A complete answer is told by its length for its kind (positive or negative), never by a "#"
// that a data byte can imitate. Bytes beyond the answer are ignored.
MonitorResponse JudgeResponse(const Crc16Modbus& crc, MonitorCommand command,
                              std::span<const std::uint8_t> received, std::size_t count = 0);

// The write and read sizes of a positive limits answer (judged kPositive).
struct MonitorLimits {
    std::uint16_t writeSize = 0;
    std::uint16_t readSize = 0;
};
MonitorLimits DecodeLimits(std::span<const std::uint8_t> answer);
// The data bytes of a positive read answer (judged kPositive): the bytes after "+$".
std::span<const std::uint8_t> ReadAnswerData(std::span<const std::uint8_t> answer);

}  // namespace vimo::remote
