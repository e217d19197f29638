/*
 * Builds the monitor's request and answer frames by hand, so the tests compare against bytes the
 * monitor's own code had no part in. Numbers are laid out low byte first, the request and answer
 * builders put marks around a payload, and WithCrc comes last because the CRC covers every byte
 * before it, marks included.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vimo::zeph::testing {

using Bytes = std::vector<std::uint8_t>;

// CRC-16/MODBUS bit by bit, independent of the monitor's table.
inline std::uint16_t Crc16(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The reflected form: the low bit leaves first. After a first byte 0x01 the CRC is
            // 0xFFFE; its low bit is 0, so it becomes 0x7FFF, and the next step gives 0x3FFF ^
            // 0xA001 = 0x9FFE.
            crc = (crc & 1u) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                                  : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

inline Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline Bytes Concat(Bytes first, const Bytes& second) {
    Append(first, second);
    return first;
}

inline void AppendU16(Bytes& to, std::uint16_t value) {
    to.push_back(static_cast<std::uint8_t>(value & 0xFF));
    to.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendU32(Bytes& to, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        to.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// bytes followed by their CRC, low byte first.
inline Bytes WithCrc(Bytes bytes) {
    AppendU16(bytes, Crc16(bytes));
    return bytes;
}

// A request "$" command payload "#" crc; end replaces the "#" for frames that lack it.
inline Bytes Request(char command, const Bytes& payload = {}, std::uint8_t end = '#') {
    Bytes frame{'$', static_cast<std::uint8_t>(command)};
    Append(frame, payload);
    // The end byte goes in before the CRC is taken, so a frame with a wrong end still carries a
    // matching CRC and fails for its end alone.
    frame.push_back(end);
    return WithCrc(frame);
}

inline Bytes MemoryFields(std::uint32_t address, std::uint16_t count) {
    Bytes fields;
    AppendU32(fields, address);
    AppendU16(fields, count);
    return fields;
}

inline Bytes WriteRequest(std::uint32_t address, const Bytes& data) {
    // The count is cut to 16 bits: data of 65536 bytes or more would no longer match it.
    Bytes payload = MemoryFields(address, static_cast<std::uint16_t>(data.size()));
    Append(payload, data);
    return Request('M', payload);
}

inline Bytes ReadRequest(std::uint32_t address, std::uint16_t count) {
    return Request('m', MemoryFields(address, count));
}

// "+$" payload "#" crc.
inline Bytes Positive(const Bytes& payload) {
    Bytes frame{'+', '$'};
    Append(frame, payload);
    frame.push_back('#');
    return WithCrc(frame);
}

inline Bytes Negative(std::uint8_t code) {
    // Seven bytes, as long as an "OK" answer.
    return WithCrc({'-', '$', 'E', code, '#'});
}

inline Bytes Limits(std::uint16_t write_size, std::uint16_t read_size) {
    Bytes payload;
    AppendU16(payload, write_size);
    AppendU16(payload, read_size);
    return Positive(payload);
}

}  // namespace vimo::zeph::testing
