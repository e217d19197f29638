/*
 * Gives a program model bounds-checked access to its data memory. Every access ends in
 * ReadUnsigned or Write, which ask Inside first and then move the value byte by byte, so neither
 * the host's byte order nor alignment matters. The float and double forms only reinterpret the
 * bits.
 */
#include "vimo/backends/common/program_model.h"

#include <bit>

namespace vimo::backends::common {

bool TargetMemory::Inside(std::uint32_t address, std::uint32_t size) const {
    if (size == 0 || size > 8 || address < start_) {
        return false;
    }
    // address is at least start_ here, so the subtraction cannot wrap; the 64-bit sum below cannot
    // either.
    const std::uint64_t offset = address - start_;
    return offset + size <= bytes_.size();
}

std::uint64_t TargetMemory::ReadUnsigned(std::uint32_t address, std::uint32_t size) const {
    if (!Inside(address, size)) {
        return 0;
    }
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        value |= std::uint64_t{bytes_[address - start_ + i]} << (8 * i);
    }
    return value;
}

std::int64_t TargetMemory::ReadSigned(std::uint32_t address, std::uint32_t size) const {
    const std::uint64_t value = ReadUnsigned(address, size);
    // Size 0 would make the shift below negative, and 8 bytes need no extension.
    if (size == 0 || size >= 8) {
        return static_cast<std::int64_t>(value);
    }
    // For one byte the sign bit is 0x80: 0xFF becomes 0x7F - 0x80 = -1, while 0x7F becomes 0xFF -
    // 0x80 = 0x7F.
    const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

void TargetMemory::Write(std::uint32_t address, std::uint32_t size, std::uint64_t value) {
    if (!Inside(address, size)) {
        return;
    }
    for (std::uint32_t i = 0; i < size; ++i) {
        bytes_[address - start_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

float TargetMemory::ReadFloat(std::uint32_t address) const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(ReadUnsigned(address, 4)));
}

void TargetMemory::WriteFloat(std::uint32_t address, float value) {
    Write(address, 4, std::bit_cast<std::uint32_t>(value));
}

double TargetMemory::ReadDouble(std::uint32_t address) const {
    return std::bit_cast<double>(ReadUnsigned(address, 8));
}

void TargetMemory::WriteDouble(std::uint32_t address, double value) {
    Write(address, 8, std::bit_cast<std::uint64_t>(value));
}

}  // namespace vimo::backends::common
