/*
 * Builds the monitor's request frames and judges the bytes that come back. Each encoder starts
 * with Begin, appends its fields low byte first and ends in Finish, which seals the frame with the
 * end mark and CRC. JudgeResponse picks the positive or negative judge by the first byte; both
 * test the early bytes, then length, end mark and CRC. Nothing is remembered between calls, so a
 * caller can judge again from the start as more bytes arrive.
 */
#include "vimo/remote/monitor_protocol.h"

#include <algorithm>

namespace vimo::remote {
namespace {

constexpr std::uint8_t kStart = '$';
constexpr std::uint8_t kEnd = '#';
constexpr std::uint8_t kPositive = '+';
constexpr std::uint8_t kNegative = '-';
constexpr std::uint8_t kErrorMark = 'E';

// Sends the lowest bytes first and drops those above the given count: 1024 in 2 bytes becomes 00
// 04.
void AppendLittleEndian(std::vector<std::uint8_t>& frame, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        frame.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Closes a frame: "#" and the CRC of everything before it, low byte first.
std::vector<std::uint8_t> Finish(const Crc16Modbus& crc, std::vector<std::uint8_t> frame) {
    frame.push_back(kEnd);
    // The CRC is computed before the append starts, so it covers "#" but not itself.
    AppendLittleEndian(frame, crc.Compute(frame), 2);
    return frame;
}

std::vector<std::uint8_t> Begin(MonitorCommand command, std::size_t payload) {
    std::vector<std::uint8_t> frame;
    // The 5 is "$", the command, "#" and two CRC bytes.
    frame.reserve(payload + 5);
    frame.push_back(kStart);
    frame.push_back(static_cast<std::uint8_t>(command));
    return frame;
}

// Needs at least two bytes: the subtraction is unsigned and would wrap on a shorter frame.
bool CrcMatches(const Crc16Modbus& crc, std::span<const std::uint8_t> frame) {
    const std::size_t covered = frame.size() - 2;
    const std::uint16_t sent =
        static_cast<std::uint16_t>(frame[covered] | (frame[covered + 1] << 8));
    return crc.Compute(frame.first(covered)) == sent;
}

MonitorResponse Verdict(ResponseVerdict verdict, std::size_t size, std::uint8_t code = 0) {
    return {verdict, code, size};
}

MonitorResponse JudgeNegative(const Crc16Modbus& crc, std::span<const std::uint8_t> received) {
    // Tested before the length, so that a wrong second or third byte ends the wait at once instead
    // of after seven bytes.
    if ((received.size() > 1 && received[1] != kStart) ||
        (received.size() > 2 && received[2] != kErrorMark)) {
        return Verdict(ResponseVerdict::kInvalid, received.size());
    }
    if (received.size() < kNegativeResponseSize) {
        return Verdict(ResponseVerdict::kIncomplete, kNegativeResponseSize);
    }
    const auto answer = received.first(kNegativeResponseSize);
    // The end mark is looked for at its fixed place, so a code at index 3 that equals "#" does no
    // harm.
    if (answer[4] != kEnd) {
        return Verdict(ResponseVerdict::kInvalid, kNegativeResponseSize);
    }
    if (!CrcMatches(crc, answer)) {
        return Verdict(ResponseVerdict::kBadCrc, kNegativeResponseSize);
    }
    return Verdict(ResponseVerdict::kNegative, kNegativeResponseSize, answer[3]);
}

// The payload of a positive answer that is not data: the tag, or "OK".
bool PayloadIsExpected(MonitorCommand command, std::span<const std::uint8_t> payload) {
    switch (command) {
        case MonitorCommand::kHandshake:
            // The four-iterator form compares lengths too, so a payload of another size is a
            // mismatch and not an overrun.
            return std::equal(payload.begin(), payload.end(), kMonitorTag.begin(),
                              kMonitorTag.end());
        case MonitorCommand::kWriteMemory:
            return payload.size() == 2 && payload[0] == 'O' && payload[1] == 'K';
        case MonitorCommand::kLimits:
        case MonitorCommand::kReadMemory:
            return true;
    }
    return false;
}

MonitorResponse JudgePositive(const Crc16Modbus& crc, MonitorCommand command,
                              std::span<const std::uint8_t> received, std::size_t count) {
    // For a read of 4 bytes size is 9: "+$", data at 2 to 5, "#" at 6 (size - 3) and the CRC at 7
    // and 8.
    const std::size_t size = PositiveResponseSize(command, count);
    if (received.size() > 1 && received[1] != kStart) {
        return Verdict(ResponseVerdict::kInvalid, received.size());
    }
    if (received.size() < size) {
        return Verdict(ResponseVerdict::kIncomplete, size);
    }
    const auto answer = received.first(size);
    if (answer[size - 3] != kEnd) {
        return Verdict(ResponseVerdict::kInvalid, size);
    }
    if (!CrcMatches(crc, answer)) {
        return Verdict(ResponseVerdict::kBadCrc, size);
    }
    // Comes after the CRC test, so a garbled "OK" counts as kBadCrc; kInvalid here means an intact
    // frame with the wrong content.
    if (!PayloadIsExpected(command, answer.subspan(2, size - 5))) {
        return Verdict(ResponseVerdict::kInvalid, size);
    }
    return Verdict(ResponseVerdict::kPositive, size);
}

}  // namespace

Crc16Modbus::Crc16Modbus() {
    // Entry i is what eight single-bit steps make of byte i. For 0x80, seven plain shifts leave 1
    // and the eighth gives 0xA001.
    for (std::uint32_t i = 0; i < table_.size(); ++i) {
        std::uint16_t value = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) != 0 ? static_cast<std::uint16_t>((value >> 1) ^ 0xA001)
                                     : static_cast<std::uint16_t>(value >> 1);
        }
        table_[i] = value;
    }
}

std::uint16_t Crc16Modbus::Compute(std::span<const std::uint8_t> bytes) const {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        // One lookup replaces eight bit steps: the low CRC byte XOR the input byte picks the
        // entry. A single 0x00 picks entry 0xFF and yields 0x40BF.
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table_[(crc ^ byte) & 0xFF]);
    }
    return crc;
}

std::vector<std::uint8_t> EncodeHandshake(const Crc16Modbus& crc) {
    return Finish(crc, Begin(MonitorCommand::kHandshake, 0));
}

std::vector<std::uint8_t> EncodeLimitsQuery(const Crc16Modbus& crc) {
    return Finish(crc, Begin(MonitorCommand::kLimits, 0));
}

std::vector<std::uint8_t> EncodeWriteMemory(const Crc16Modbus& crc, std::uint32_t address,
                                            std::span<const std::uint8_t> bytes) {
    auto frame = Begin(MonitorCommand::kWriteMemory, kMemoryRequestHeader + bytes.size());
    AppendLittleEndian(frame, address, 4);
    // Only 16 bits go out: 0x10000 bytes would be announced as 0 with all the data still
    // following, hence the limit on bytes.size().
    AppendLittleEndian(frame, static_cast<std::uint32_t>(bytes.size()), 2);
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    return Finish(crc, std::move(frame));
}

std::vector<std::uint8_t> EncodeReadMemory(const Crc16Modbus& crc, std::uint32_t address,
                                           std::uint16_t count) {
    auto frame = Begin(MonitorCommand::kReadMemory, kMemoryRequestHeader);
    AppendLittleEndian(frame, address, 4);
    AppendLittleEndian(frame, count, 2);
    return Finish(crc, std::move(frame));
}

std::size_t PositiveResponseSize(MonitorCommand command, std::size_t count) {
    switch (command) {
        case MonitorCommand::kHandshake:
        case MonitorCommand::kLimits:
            return 9;
        case MonitorCommand::kWriteMemory:
            return 7;
        case MonitorCommand::kReadMemory:
            return count + 5;
    }
    return 0;
}

// For a read, count must be the one put in the request, since the expected length comes from it
// and not from the answer.
MonitorResponse JudgeResponse(const Crc16Modbus& crc, MonitorCommand command,
                              std::span<const std::uint8_t> received, std::size_t count) {
    if (received.empty()) {
        return Verdict(ResponseVerdict::kIncomplete, 1);
    }
    switch (received[0]) {
        case kPositive:
            return JudgePositive(crc, command, received, count);
        case kNegative:
            return JudgeNegative(crc, received);
        default:
            return Verdict(ResponseVerdict::kInvalid, received.size());
    }
}

MonitorLimits DecodeLimits(std::span<const std::uint8_t> answer) {
    // Skips "+$"; the write size comes first, then the read size.
    return {static_cast<std::uint16_t>(answer[2] | (answer[3] << 8)),
            static_cast<std::uint16_t>(answer[4] | (answer[5] << 8))};
}

std::span<const std::uint8_t> ReadAnswerData(std::span<const std::uint8_t> answer) {
    // Drops "+$" in front and "#" with the CRC behind. The end is counted from the span's own
    // size, so bytes beyond the answer, which JudgeResponse tolerates, must be cut off first using
    // MonitorResponse::size.
    return answer.subspan(2, answer.size() - 5);
}

}  // namespace vimo::remote
