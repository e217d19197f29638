#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vimo/records/record_codec.h"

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

// Expects the codec's fields to follow each other without a gap from byte 0 to byte size, so that
// every byte of the record belongs to a field (and a record read as fields keeps all of it).
inline void ExpectFieldsCoverRecord(const records::RecordCodec& codec, std::size_t size) {
    std::size_t next = 0;
    for (const auto& f : codec.Fields()) {
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + f.width;
    }
    EXPECT_EQ(next, size);
}

}  // namespace vimo::fakes
