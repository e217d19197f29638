/*
 * Turns record bytes into a JSON object of named fields and back, by sending a visitor through the
 * record's layout walk. One visitor reads through a ByteReader and fills the object; the other
 * looks up the walked names in the object and writes what it finds through a ByteWriter. Both add
 * a base to the offsets they are given, and start a nested visitor with a new base for an array
 * element. The writing direction has to end with Finish, which reports the kept failure or a name
 * the walk did not meet. The functions after the visitors convert single values: doubles, hex
 * lines and texts.
 */
#include "vimo/records/record_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "vimo/support/hex_digit.h"

namespace vimo::records {
namespace {

constexpr std::size_t kBytesPerLine = 32;
constexpr char kDigits[] = "0123456789abcdef";

// Calls f with a zero of the integer type of width bytes and the signedness given (width 1, 2,
// 4 or 8, as a layout's fields have).
template <class F>
auto WithIntegerType(std::size_t width, bool isSigned, F f) {
    // The return type is deduced, so f must return the same type for all eight integer types; the
    // callers return a Json or a plain 0 for that reason. A width other than 1, 2 or 4 is handled
    // as 8.
    switch (width) {
        case 1:
            return isSigned ? f(std::int8_t{}) : f(std::uint8_t{});
        case 2:
            return isSigned ? f(std::int16_t{}) : f(std::uint16_t{});
        case 4:
            return isSigned ? f(std::int32_t{}) : f(std::uint32_t{});
        default:
            return isSigned ? f(std::int64_t{}) : f(std::uint64_t{});
    }
}

// Builds the JSON object for one record or one array element; the two differ in base_ and in the
// object that out_ refers to.
class ToJsonVisitor final : public FieldVisitor {
  public:
    ToJsonVisitor(ByteReader& reader, std::size_t base, Json& out)
        : reader_(reader), base_(base), out_(out) {}

    void Integer(const char* name, std::size_t offset, std::size_t width, bool isSigned) override {
        // The type of the zero selects how many bytes are read and whether the top bit is a sign:
        // a byte 0xFF becomes 255 when unsigned and -1 when signed.
        out_[name] = WithIntegerType(width, isSigned, [&](auto zero) {
            return Json(reader_.Get<decltype(zero)>(base_ + offset));
        });
    }
    void Float64(const char* name, std::size_t offset) override {
        out_[name] = Float64ToJson(reader_.GetDouble(base_ + offset));
    }
    void Bytes(const char* name, std::size_t offset, std::size_t size) override {
        out_[name] = HexLines(reader_.Bytes(base_ + offset, size));
    }
    void Text(const char* name, std::size_t offset, std::size_t width) override {
        out_[name] = TextFieldToJson(reader_.Bytes(base_ + offset, width));
    }
    void Array(const char* name, std::size_t offset, std::size_t stride, std::size_t count,
               const ElementWalk& element) override {
        Json list = Json::array();
        for (std::size_t i = 0; i < count; ++i) {
            Json object = Json::object();
            // The nested visitor fills object by reference, so the element must be walked before
            // object is moved into the list. With offset 105 and stride 136, element 3 gets base
            // 105 + 3 * 136 = 513 in a record that starts at 0.
            ToJsonVisitor visitor(reader_, base_ + offset + i * stride, object);
            element(visitor, i);
            list.push_back(std::move(object));
        }
        out_[name] = std::move(list);
    }

  private:
    ByteReader& reader_;
    std::size_t base_;
    Json& out_;
};

// The first failure is kept; later fields are skipped.
class FromJsonVisitor final : public FieldVisitor {
  public:
    // in is held by reference and must outlive the visitor. path is the prefix of the error texts
    // and grows with nesting, as in "events[3]" followed by ".delay".
    FromJsonVisitor(ByteWriter& writer, std::size_t base, const Json& in, std::string path)
        : writer_(writer), base_(base), in_(in), path_(std::move(path)) {}

    void Integer(const char* name, std::size_t offset, std::size_t width, bool isSigned) override {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        WithIntegerType(width, isSigned, [&](auto zero) {
            decltype(zero) number{};
            // The value goes into a local first and reaches the record after it has passed the
            // check, so 300 for a one-byte unsigned field fails and leaves that field's bytes
            // alone.
            if (Keep(IntegerFromJson(*given, number, Where(name)))) {
                writer_.Put(base_ + offset, number);
            }
            return 0;
        });
    }
    void Float64(const char* name, std::size_t offset) override {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        double number = 0.0;
        if (Keep(Float64FromJson(*given, number, Where(name)))) {
            writer_.PutDouble(base_ + offset, number);
        }
    }
    void Bytes(const char* name, std::size_t offset, std::size_t size) override {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        // The buffer covers the whole field, so hex shorter than the field sets the remaining
        // bytes to zero; they do not keep their defaults.
        std::vector<std::uint8_t> bytes(size);
        if (Keep(ParseHexLines(*given, bytes, Where(name)))) {
            writer_.PutBytes(base_ + offset, bytes);
        }
    }
    void Text(const char* name, std::size_t offset, std::size_t width) override {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        std::vector<std::uint8_t> field(width);
        if (Keep(TextFieldFromJson(*given, field, Where(name)))) {
            writer_.PutBytes(base_ + offset, field);
        }
    }
    void Array(const char* name, std::size_t offset, std::size_t stride, std::size_t count,
               const ElementWalk& element) override {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        // Fewer objects than count are accepted, and the elements beyond them keep their bytes.
        // Objects match elements by position, so changing element 3 alone takes three empty
        // objects before it.
        if (!given->is_array() || given->size() > count) {
            Keep(Error{ErrorCode::kWrongType, Where(name) + ": expected an array of at most " +
                                                  std::to_string(count) + " objects"});
            return;
        }
        for (std::size_t i = 0; i < given->size() && status_.ok(); ++i) {
            FromJsonVisitor visitor(writer_, base_ + offset + i * stride, (*given)[i],
                                    Where(name) + "[" + std::to_string(i) + "]");
            element(visitor, i);
            // Finish runs per element, so an unknown name is reported with the element's index in
            // its path. Keeping its status here also ends the loop at the first bad element.
            Keep(visitor.Finish());
        }
    }

    // Checks that every name of the object was a field; returns the first failure.
    Status Finish() {
        // Must run after the walk, which fills known_. A value that is no object passes through
        // the walk without an error, because Take finds nothing in it, and is refused here. When
        // an unknown name is found, the known fields have already been written.
        if (status_.ok() && !in_.is_object()) {
            return Error{ErrorCode::kWrongType, path_ + ": expected an object of fields"};
        }
        if (status_.ok()) {
            for (const auto& item : in_.items()) {
                if (!known_.contains(item.key())) {
                    return Error{ErrorCode::kUnknownField,
                                 path_ + ": the record has no field \"" + item.key() + "\""};
                }
            }
        }
        return status_;
    }

  private:
    const Json* Take(const char* name) {
        // The name is recorded before the lookup, so known_ holds the layout's names whether or
        // not the object gives them.
        known_.insert(name);
        if (!status_.ok() || !in_.is_object()) {
            return nullptr;
        }
        const auto it = in_.find(name);
        // Null means that the name is absent or that an earlier field failed, and the caller then
        // leaves the bytes as they are. A JSON null that is present is returned like another value
        // and fails its type check.
        return it == in_.end() ? nullptr : &*it;
    }
    // Returns whether the visitor as a whole is still without failure. Take yields nothing after a
    // failure, so for a field being converted this equals the success of its own conversion.
    bool Keep(Status status) {
        if (status_.ok() && !status.ok()) {
            status_ = std::move(status);
        }
        return status_.ok();
    }
    std::string Where(const char* name) const { return path_ + "." + name; }

    ByteWriter& writer_;
    std::size_t base_;
    const Json& in_;
    std::string path_;
    std::set<std::string> known_;
    Status status_;
};

}  // namespace

Json LayoutBytesToJson(std::span<const std::uint8_t> bytes, const LayoutWalk& walk) {
    Json out = Json::object();
    ByteReader reader(bytes);
    ToJsonVisitor visitor(reader, 0, out);
    walk(visitor);
    return out;
}

Status LayoutBytesFromJson(const Json& fields, std::span<std::uint8_t> bytes,
                           const LayoutWalk& walk, const std::string& path) {
    ByteWriter writer(bytes);
    FromJsonVisitor visitor(writer, 0, fields, path);
    walk(visitor);
    // Returning without Finish would lose both the kept failure and the check for unknown names.
    return visitor.Finish();
}

Json RecordCodec::ToJson(std::span<const std::uint8_t> record) const {
    return LayoutBytesToJson(record, [this](FieldVisitor& visitor) { Walk(visitor); });
}

Status RecordCodec::FromJson(const Json& fields, std::span<std::uint8_t> record) const {
    // The record's name starts the path, so errors read as the name, a dot and the field.
    return LayoutBytesFromJson(
        fields, record, [this](FieldVisitor& visitor) { Walk(visitor); }, std::string(Name()));
}

Json Float64ToJson(double value) {
    if (std::isfinite(value)) {
        return value;
    }
    std::array<std::uint8_t, sizeof(double)> bytes{};
    ByteWriter(bytes).PutDouble(0, value);
    // Positive infinity gives "000000000000f07f": the low bytes come first, and the last byte is
    // not zero, so HexLines trims nothing.
    return Json{{"hex", HexLines(bytes)}};
}

Status Float64FromJson(const Json& value, double& out, const std::string& what) {
    if (value.is_number()) {
        // Whole numbers are converted too; beyond 2^53 they may be rounded to the nearest double.
        const auto number = value.get<double>();
        // JSON text has no infinity, but a Json value built in memory can hold one.
        if (!std::isfinite(number)) {
            return Error{ErrorCode::kOutOfRange,
                         what + ": " + std::to_string(number) + " is not finite"};
        }
        out = number;
        return {};
    }
    // The key is checked before value["hex"] because operator[] on a const object requires the key
    // to exist. The hex form may also carry a finite bit pattern.
    if (value.is_object() && value.size() == 1 && value.contains("hex")) {
        std::array<std::uint8_t, sizeof(double)> bytes{};
        if (Status status = ParseHexLines(value["hex"], bytes, what); !status.ok()) {
            return status;
        }
        out = ByteReader(bytes).GetDouble(0);
        return {};
    }
    return Error{ErrorCode::kWrongType,
                 what + ": expected a number or {\"hex\": ...}, got " + value.dump()};
}

Json HexLines(std::span<const std::uint8_t> bytes) {
    std::size_t used = bytes.size();
    // Zeros are trimmed from the end alone; zeros between used bytes stay, since they hold the
    // later bytes in position. For 40 bytes whose last nonzero one is at index 33, used is 34,
    // giving one line of 64 digits and one of 4.
    while (used > 0 && bytes[used - 1] == 0) {
        --used;
    }
    Json lines = Json::array();
    for (std::size_t start = 0; start < used; start += kBytesPerLine) {
        std::string line;
        for (std::size_t i = start; i < std::min(used, start + kBytesPerLine); ++i) {
            line += kDigits[bytes[i] >> 4];
            line += kDigits[bytes[i] & 0xF];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

Status ParseHexLines(const Json& hex, std::span<std::uint8_t> out, const std::string& what) {
    // Clearing first supplies the zeros that HexLines left out. It also means that out is changed
    // even on failure, which is why the visitor passes scratch buffers.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    Json lines = hex.is_string() ? Json::array({hex}) : hex;
    if (!lines.is_array()) {
        return Error{ErrorCode::kWrongType, what + ": expected hex text or an array of hex lines"};
    }
    std::size_t count = 0;
    for (const auto& line : lines) {
        if (!line.is_string()) {
            return Error{ErrorCode::kWrongType,
                         what + ": hex line " + line.dump() + " is not a string"};
        }
        // Lines are joined without regard to their length, so they need not hold 32 bytes, but a
        // byte may not be split across two lines.
        const auto& text = line.get_ref<const std::string&>();
        if (text.size() % 2 != 0) {
            return Error{ErrorCode::kBadHex,
                         what + ": hex line \"" + text + "\" has an odd number of digits"};
        }
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int high = support::HexDigitValue(text[i]);
            const int low = support::HexDigitValue(text[i + 1]);
            if (high < 0 || low < 0) {
                return Error{ErrorCode::kBadHex,
                             what + ": \"" + text.substr(i, 2) + "\" is not a hex byte"};
            }
            // Tested before the store, so exactly out.size() bytes are accepted and the next one
            // fails, even if it is zero.
            if (count == out.size()) {
                return Error{ErrorCode::kBadHex,
                             what + ": more than " + std::to_string(out.size()) + " bytes given"};
            }
            out[count++] = static_cast<std::uint8_t>(high * 16 + low);
        }
    }
    return {};
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The lead byte gives the sequence length and the top bits of the code point. A
        // continuation byte (0x80 to 0xBF) or 0xF8 and above cannot lead and is refused.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Keeps the loop below from reading past the end when the text stops inside a sequence.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80, and is refused as overlong; surrogates such as ED A0 80
        // (0xD800) are refused as well.
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

Json TextFieldToJson(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const bool terminated = end != field.end();
    // Bytes after the terminator would vanish from a plain string, so 41 42 00 43 is given as hex
    // "41420043" and not as "AB".
    const bool zeroTail =
        terminated && std::all_of(end, field.end(), [](auto b) { return b == 0; });
    const std::string text(field.begin(), end);
    if (zeroTail && IsValidUtf8(text)) {
        return text;
    }
    return Json{{"hex", HexLines(field)}};
}

Status TextFieldFromJson(const Json& value, std::span<std::uint8_t> field,
                         const std::string& what) {
    if (value.is_object()) {
        if (value.size() != 1 || !value.contains("hex")) {
            return Error{ErrorCode::kWrongType, what + ": expected a string or {\"hex\": ...}"};
        }
        return ParseHexLines(value["hex"], field, what);
    }
    if (!value.is_string()) {
        return Error{ErrorCode::kWrongType, what + ": expected a string, got " + value.dump()};
    }
    const auto& text = value.get_ref<const std::string&>();
    // Counts bytes, not characters, and keeps one for the terminator: a 32-byte field takes at
    // most 31.
    if (text.size() >= field.size()) {
        return Error{ErrorCode::kTextTooLong, what + ": \"" + text + "\" is " +
                                                  std::to_string(text.size()) +
                                                  " bytes long; the field holds at most " +
                                                  std::to_string(field.size() - 1)};
    }
    // A zero inside the text would end it early when the field is read back.
    if (text.find('\0') != std::string::npos) {
        return Error{ErrorCode::kWrongType, what + ": a text cannot hold a zero byte"};
    }
    // Clears what a longer earlier text left behind; otherwise the tail would not be zero and
    // TextFieldToJson would return hex.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy(text.begin(), text.end(), field.begin());
    return {};
}

}  // namespace vimo::records
