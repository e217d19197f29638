/*
 * Bounds-checked access to fields in borrowed byte buffers: every access passes through Fits,
 * which also records failure in ok_, so callers can handle many fields and test ok() once at the
 * end.
 */
#include "vimo/records/byte_io.h"

#include <algorithm>

#include "vimo/support/strings.h"

namespace vimo::records {

bool ByteReader::Fits(std::size_t offset, std::size_t width) {
    // Subtracting instead of adding avoids wraparound for huge offsets. With 8 bytes, offset 6 and
    // width 4 fail because 4 > 2.
    const bool fits = offset <= bytes_.size() && width <= bytes_.size() - offset;
    // Once false, ok_ stays false; later successful accesses do not restore it.
    ok_ = ok_ && fits;
    return fits;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t offset, std::size_t width) {
    return Fits(offset, width) ? bytes_.subspan(offset, width) : std::span<const std::uint8_t>();
}

std::string ByteReader::Text(std::size_t offset, std::size_t width) {
    const auto field = Bytes(offset, width);
    // Covers a zero width as well as a failed check; without it, width - 1 would wrap around.
    if (field.empty()) {
        return {};
    }
    const auto limit = field.first(width - 1);
    const auto end = std::find(limit.begin(), limit.end(), std::uint8_t{0});
    return std::string(limit.begin(), end);
}

bool ByteWriter::Fits(std::size_t offset, std::size_t width) {
    const bool fits = offset <= bytes_.size() && width <= bytes_.size() - offset;
    ok_ = ok_ && fits;
    return fits;
}

void ByteWriter::PutBytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
    if (Fits(offset, bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

void ByteWriter::PutText(std::size_t offset, std::size_t width, std::string_view text) {
    if (width == 0 || !Fits(offset, width)) {
        return;
    }
    // A cut never splits a UTF-8 character, so the stored text stays valid.
    const std::string kept = support::CutUtf8Bytes(std::string(text), width - 1);
    auto field = bytes_.subspan(offset, width);
    // Clears old bytes and supplies the terminator, since kept is at most width - 1 bytes long.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy(kept.begin(), kept.end(), field.begin());
}

}  // namespace vimo::records
