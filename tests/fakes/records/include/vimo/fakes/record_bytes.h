#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vimo::fakes {

// The little-endian value of width bytes at offset of an encoded record, read by hand so that a
// record test does not check the codec with the codec.
inline std::uint64_t LittleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                    std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint64_t{bytes.at(offset + i)} << (8 * i);
    }
    return value;
}

// One row of a record table: where a field lies, its width in bytes and the value it holds.
struct RecordField {
    std::size_t offset;
    std::size_t width;
    std::uint64_t value;
};

// Expects every field of fields to hold its value in bytes; a failure names the field's offset.
inline void ExpectRecordFields(const std::vector<std::uint8_t>& bytes,
                               std::span<const RecordField> fields) {
    for (const RecordField& f : fields) {
        EXPECT_EQ(LittleEndianAt(bytes, f.offset, f.width), f.value) << "at offset " << f.offset;
    }
}

}  // namespace vimo::fakes
