#pragma once

// The JSON view of records: the one header that brings the JSON library, for the code that
// builds, reads or prints JSON (the panel JSON of config/, vimo-cli, the tests). Everything else
// sees records through record_layout.h and record_codec.h, which only name the Json type.

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "vimo/records/json_fwd.h"
#include "vimo/records/record_codec.h"
#include "vimo/records/record_layout.h"
#include "vimo/records/result.h"

namespace vimo::records {

// Bytes as hexadecimal text, 32 bytes (64 digits) a line, trailing zero bytes left out: a field
// or record of zeros is an empty array. The lines keep a dump short and let diff point at the
// part of a record that changed.
Json HexLines(std::span<const std::uint8_t> bytes);

// Fills out from hex lines (one string or an array of strings); bytes not given are zero.
// Fails with kBadHex naming `what` when a digit is malformed or there are more bytes than fit.
Status ParseHexLines(const Json& hex, std::span<std::uint8_t> out, const std::string& what);

bool IsValidUtf8(std::string_view text);

// A zero-terminated text field as JSON: a string when the field holds valid UTF-8 followed by
// zeros only; otherwise {"hex": [...]} with every byte of the field, so nothing is lost.
Json TextFieldToJson(std::span<const std::uint8_t> field);

// Writes a text field from its JSON form (string or {"hex": ...}); a string must leave room for
// the terminating zero.
Status TextFieldFromJson(const Json& value, std::span<std::uint8_t> field, const std::string& what);

// A double as JSON: a number when it is finite; NaN and infinities, which JSON has no number
// for, as {"hex": [...]} with the 8 little-endian bytes of the bit pattern, so a dump packs back
// to the same bytes.
Json Float64ToJson(double value);

// Reads a double from its JSON form: any JSON number (whole numbers too) or {"hex": ...} with
// at most 8 bytes. Fails naming `what` with kWrongType for anything else (null, strings) and
// kOutOfRange for a number that is not finite.
Status Float64FromJson(const Json& value, double& out, const std::string& what);

// Reads an integer of type T from JSON, refusing other types and values that do not fit.
template <class T>
Status IntegerFromJson(const Json& value, T& out, const std::string& what) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (!std::in_range<T>(v)) {
            return Error{ErrorCode::kOutOfRange, what + ": " + value.dump() + " is out of range " +
                                                     std::to_string(std::numeric_limits<T>::min()) +
                                                     ".." +
                                                     std::to_string(std::numeric_limits<T>::max())};
        }
        out = static_cast<T>(v);
        return {};
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (!std::in_range<T>(v)) {
            return Error{ErrorCode::kOutOfRange, what + ": " + value.dump() + " is out of range " +
                                                     std::to_string(std::numeric_limits<T>::min()) +
                                                     ".." +
                                                     std::to_string(std::numeric_limits<T>::max())};
        }
        out = static_cast<T>(v);
        return {};
    }
    return Error{ErrorCode::kWrongType, what + ": expected a whole number, got " + value.dump()};
}

// A layout given as a walk over its fields (RecordCodec::Walk, or WalkLayout of a sample).
using LayoutWalk = std::function<void(FieldVisitor&)>;

// Bytes -> JSON object of named fields, in layout order. Uses only the field types of the
// layout, never decoded values, so texts that are not clean keep every byte (as hex).
Json LayoutBytesToJson(std::span<const std::uint8_t> bytes, const LayoutWalk& walk);

// JSON object of named fields -> bytes, over bytes that already hold the record's defaults:
// fields the object leaves out keep their bytes. Names the layout does not have are refused;
// path names the object in errors. The first failure is returned; later fields are skipped.
Status LayoutBytesFromJson(const Json& fields, std::span<std::uint8_t> bytes,
                           const LayoutWalk& walk, const std::string& path);

// The named fields of bytes laid out as T; sample only gives the walk something to walk.
template <class T>
Json LayoutToJsonObject(std::span<const std::uint8_t> bytes, const T& sample) {
    return LayoutBytesToJson(bytes, [&](FieldVisitor& visitor) { WalkLayout(sample, visitor); });
}

// Overlays the named fields of an object on bytes laid out as T; path names it in errors.
template <class T>
Status LayoutFromJsonObject(const Json& fields, std::span<std::uint8_t> bytes, const T& sample,
                            std::string path) {
    return LayoutBytesFromJson(
        fields, bytes, [&](FieldVisitor& visitor) { WalkLayout(sample, visitor); }, path);
}

}  // namespace vimo::records
