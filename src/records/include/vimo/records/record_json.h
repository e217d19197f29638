#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "vimo/records/result.h"

namespace vimo::records {

// The JSON form of panel files keeps the order of a record's layout, so dumps read like the
// record tables and compare line by line.
using Json = nlohmann::ordered_json;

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

}  // namespace vimo::records
