#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vimo::records {

// The panel file stores doubles as IEEE 754 binary64, bit for bit.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

// Reads little-endian values at byte offsets of a borrowed buffer. Every read is bounds-checked:
// a value that would reach past the end reads as 0 (0.0) and clears ok(), so a damaged or short
// buffer can never be read out of bounds. Not thread-safe; the buffer must outlive the reader.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <class T>
    requires std::is_integral_v<T> T Get(std::size_t offset) {
        if (!Fits(offset, sizeof(T))) {
            return T{};
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(bytes_[offset + i]) << (8 * i);
        }
        return static_cast<T>(value);
    }

    // An IEEE 754 binary64 stored as the little-endian bytes of its bit pattern; any pattern
    // (NaN payloads, -0.0) comes back as stored.
    double GetDouble(std::size_t offset) {
        return std::bit_cast<double>(Get<std::uint64_t>(offset));
    }

    // The width bytes at offset; empty (and ok() cleared) when they do not fit.
    std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t width);

    // A zero-terminated text in a field of width bytes: the bytes before the first zero, at most
    // width - 1 of them (a field without its terminating zero gives its first width - 1 bytes).
    std::string Text(std::size_t offset, std::size_t width);

    std::size_t size() const { return bytes_.size(); }
    bool ok() const { return ok_; }

  private:
    bool Fits(std::size_t offset, std::size_t width);

    std::span<const std::uint8_t> bytes_;
    bool ok_ = true;
};

// Writes little-endian values at byte offsets of a borrowed buffer, with the same bounds rule:
// a value that would reach past the end is not written and clears ok().
class ByteWriter {
  public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

    template <class T>
    requires std::is_integral_v<T>
    void Put(std::size_t offset, T value) {
        if (!Fits(offset, sizeof(T))) {
            return;
        }
        const auto bits = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes_[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }

    // The little-endian bytes of value's bit pattern, as GetDouble reads them.
    void PutDouble(std::size_t offset, double value) {
        Put(offset, std::bit_cast<std::uint64_t>(value));
    }

    void PutBytes(std::size_t offset, std::span<const std::uint8_t> bytes);

    // Writes text zero-terminated and zero-padded into a field of width bytes, cut to width - 1
    // bytes when longer.
    void PutText(std::size_t offset, std::size_t width, std::string_view text);

    std::size_t size() const { return bytes_.size(); }
    bool ok() const { return ok_; }

  private:
    bool Fits(std::size_t offset, std::size_t width);

    std::span<std::uint8_t> bytes_;
    bool ok_ = true;
};

}  // namespace vimo::records
