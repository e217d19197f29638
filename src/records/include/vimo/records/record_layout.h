#pragma once

// A record states its layout once, in a static member template of its data class:
//
//     template <class Layout, class Self>
//     static void DescribeLayout(Layout& layout, Self& r) {
//         layout.Field("comPort", 0, r.comPort);        // integer: width from its type
//         layout.Field("reserved8", 8, r.reserved8);    // std::array<std::uint8_t, N>: N bytes
//         layout.Text("symbolName", 0, 32, r.symbolName);
//         layout.Array("events", 105, 136, r.events, EventEntry::DescribeLayout<...>);
//     }
//
// Self is the record type, const or not. Every visitor below walks that one description: the
// encoder and decoder between the data class and its bytes, the JSON view that works on the bytes
// alone (so no byte of a damaged record is lost on its way through JSON), and the field list.
// Offsets are relative to the record (or array element); integers are little-endian.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "vimo/records/byte_io.h"
#include "vimo/records/record_json.h"
#include "vimo/records/result.h"

namespace vimo::records {

template <class T>
concept IntegerField = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
struct IsByteArray : std::false_type {};
template <std::size_t N>
struct IsByteArray<std::array<std::uint8_t, N>> : std::true_type {};

// One field of a layout, as the field list reports it.
struct FieldInfo {
    std::string name;  // with the element index for array members: "events[3].delay"
    std::size_t offset;
    std::size_t width;
};

// Record data class -> bytes.
class LayoutEncoder {
  public:
    LayoutEncoder(ByteWriter& writer, std::size_t base) : writer_(writer), base_(base) {}

    template <class T>
    void Field(const char*, std::size_t offset, const T& value) {
        if constexpr (IsByteArray<std::remove_cv_t<T>>::value) {
            writer_.PutBytes(base_ + offset, value);
        } else {
            static_assert(IntegerField<std::remove_cv_t<T>>, "a field is an integer or bytes");
            writer_.Put(base_ + offset, value);
        }
    }
    void Text(const char*, std::size_t offset, std::size_t width, const std::string& text) {
        writer_.PutText(base_ + offset, width, text);
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char*, std::size_t offset, std::size_t stride, const std::array<E, N>& items,
               Describe describe) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutEncoder element(writer_, base_ + offset + i * stride);
            describe(element, items[i]);
        }
    }

  private:
    ByteWriter& writer_;
    std::size_t base_;
};

// Bytes -> record data class. Texts stop at their zero or at width - 1 bytes.
class LayoutDecoder {
  public:
    LayoutDecoder(ByteReader& reader, std::size_t base) : reader_(reader), base_(base) {}

    template <class T>
    void Field(const char*, std::size_t offset, T& value) {
        if constexpr (IsByteArray<T>::value) {
            const auto bytes = reader_.Bytes(base_ + offset, value.size());
            value.fill(0);
            std::copy(bytes.begin(), bytes.end(), value.begin());
        } else {
            static_assert(IntegerField<T>, "a field is an integer or bytes");
            value = reader_.Get<T>(base_ + offset);
        }
    }
    void Text(const char*, std::size_t offset, std::size_t width, std::string& text) {
        text = reader_.Text(base_ + offset, width);
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& items,
               Describe describe) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutDecoder element(reader_, base_ + offset + i * stride);
            describe(element, items[i]);
        }
    }

  private:
    ByteReader& reader_;
    std::size_t base_;
};

// Bytes -> JSON object of named fields, in layout order. Uses only the field types of the
// description, never decoded values, so texts that are not clean keep every byte (as hex).
class LayoutToJson {
  public:
    LayoutToJson(ByteReader& reader, std::size_t base, Json& out)
        : reader_(reader), base_(base), out_(out) {}

    template <class T>
    void Field(const char* name, std::size_t offset, const T& value) {
        if constexpr (IsByteArray<std::remove_cv_t<T>>::value) {
            out_[name] = HexLines(reader_.Bytes(base_ + offset, value.size()));
        } else {
            out_[name] = reader_.Get<std::remove_cv_t<T>>(base_ + offset);
        }
    }
    void Text(const char* name, std::size_t offset, std::size_t width, const std::string&) {
        out_[name] = TextFieldToJson(reader_.Bytes(base_ + offset, width));
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char* name, std::size_t offset, std::size_t stride,
               const std::array<E, N>& items, Describe describe) {
        Json list = Json::array();
        for (std::size_t i = 0; i < N; ++i) {
            Json element = Json::object();
            LayoutToJson visitor(reader_, base_ + offset + i * stride, element);
            describe(visitor, items[i]);
            list.push_back(std::move(element));
        }
        out_[name] = std::move(list);
    }

  private:
    ByteReader& reader_;
    std::size_t base_;
    Json& out_;
};

// JSON object of named fields -> bytes, over bytes that already hold the record's defaults:
// fields the object leaves out keep their bytes. Names the layout does not have are refused.
// The first failure is kept in status(); later fields are skipped.
class LayoutFromJson {
  public:
    LayoutFromJson(ByteWriter& writer, std::size_t base, const Json& in, std::string path)
        : writer_(writer), base_(base), in_(in), path_(std::move(path)) {}

    template <class T>
    void Field(const char* name, std::size_t offset, const T&) {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        if constexpr (IsByteArray<std::remove_cv_t<T>>::value) {
            std::remove_cv_t<T> bytes{};
            if (Keep(ParseHexLines(*given, bytes, Where(name)))) {
                writer_.PutBytes(base_ + offset, bytes);
            }
        } else {
            std::remove_cv_t<T> number{};
            if (Keep(IntegerFromJson(*given, number, Where(name)))) {
                writer_.Put(base_ + offset, number);
            }
        }
    }
    void Text(const char* name, std::size_t offset, std::size_t width, const std::string&) {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        std::vector<std::uint8_t> field(width);
        if (Keep(TextFieldFromJson(*given, field, Where(name)))) {
            writer_.PutBytes(base_ + offset, field);
        }
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char* name, std::size_t offset, std::size_t stride,
               const std::array<E, N>& items, Describe describe) {
        const Json* given = Take(name);
        if (!given) {
            return;
        }
        if (!given->is_array() || given->size() > N) {
            Keep(Error{ErrorCode::kWrongType, Where(name) + ": expected an array of at most " +
                                                  std::to_string(N) + " objects"});
            return;
        }
        for (std::size_t i = 0; i < given->size() && status_.ok(); ++i) {
            LayoutFromJson element(writer_, base_ + offset + i * stride, (*given)[i],
                                   Where(name) + "[" + std::to_string(i) + "]");
            describe(element, items[i]);
            Keep(element.Finish());
        }
    }

    // Checks that every name of the object was a field; returns the first failure.
    Status Finish() {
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
        known_.insert(name);
        if (!status_.ok() || !in_.is_object()) {
            return nullptr;
        }
        const auto it = in_.find(name);
        return it == in_.end() ? nullptr : &*it;
    }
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

// The list of fields with their offsets and widths within the record.
class LayoutFields {
  public:
    LayoutFields(std::vector<FieldInfo>& out, std::size_t base, std::string prefix)
        : out_(out), base_(base), prefix_(std::move(prefix)) {}

    template <class T>
    void Field(const char* name, std::size_t offset, const T& value) {
        if constexpr (IsByteArray<std::remove_cv_t<T>>::value) {
            out_.push_back({prefix_ + name, base_ + offset, value.size()});
        } else {
            out_.push_back({prefix_ + name, base_ + offset, sizeof(T)});
        }
    }
    void Text(const char* name, std::size_t offset, std::size_t width, const std::string&) {
        out_.push_back({prefix_ + name, base_ + offset, width});
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char* name, std::size_t offset, std::size_t stride,
               const std::array<E, N>& items, Describe describe) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutFields element(out_, base_ + offset + i * stride,
                                 prefix_ + name + "[" + std::to_string(i) + "].");
            describe(element, items[i]);
        }
    }

  private:
    std::vector<FieldInfo>& out_;
    std::size_t base_;
    std::string prefix_;
};

// Writes value into bytes at its layout's offsets (bytes past the end are not written).
template <class T>
void EncodeLayout(const T& value, std::span<std::uint8_t> bytes) {
    ByteWriter writer(bytes);
    LayoutEncoder encoder(writer, 0);
    T::DescribeLayout(encoder, value);
}

// Reads value from bytes at its layout's offsets (fields past the end read as zero).
template <class T>
void DecodeLayout(std::span<const std::uint8_t> bytes, T& value) {
    ByteReader reader(bytes);
    LayoutDecoder decoder(reader, 0);
    T::DescribeLayout(decoder, value);
}

// The named fields of bytes laid out as T; sample only gives the visitor something to walk.
template <class T>
Json LayoutToJsonObject(std::span<const std::uint8_t> bytes, const T& sample) {
    Json out = Json::object();
    ByteReader reader(bytes);
    LayoutToJson visitor(reader, 0, out);
    T::DescribeLayout(visitor, sample);
    return out;
}

// Overlays the named fields of an object on bytes laid out as T; path names it in errors.
template <class T>
Status LayoutFromJsonObject(const Json& fields, std::span<std::uint8_t> bytes, const T& sample,
                            std::string path) {
    ByteWriter writer(bytes);
    LayoutFromJson visitor(writer, 0, fields, std::move(path));
    T::DescribeLayout(visitor, sample);
    return visitor.Finish();
}

template <class T>
std::vector<FieldInfo> LayoutFieldList(const T& sample) {
    std::vector<FieldInfo> fields;
    LayoutFields visitor(fields, 0, "");
    T::DescribeLayout(visitor, sample);
    return fields;
}

// A record data class R with R::kKind, R::kSize, R::kName, R::kPieces (the sizes in which it is
// written, summing to kSize), R::Defaults(key) and R::DescribeLayout.
template <class R>
concept LayoutRecord = requires(std::uint32_t key) {
    { R::kKind } -> std::convertible_to<std::uint32_t>;
    { R::kSize } -> std::convertible_to<std::size_t>;
    { R::kName } -> std::convertible_to<const char*>;
    { R::Defaults(key) } -> std::same_as<R>;
    R::kPieces.size();
};

// The R::kSize bytes of a record.
template <LayoutRecord R>
std::vector<std::uint8_t> EncodeRecord(const R& record) {
    std::vector<std::uint8_t> bytes(R::kSize);
    EncodeLayout(record, bytes);
    return bytes;
}

// Decodes exactly R::kSize bytes into record; false (record untouched) for any other length.
template <LayoutRecord R>
bool DecodeRecord(std::span<const std::uint8_t> bytes, R& record) {
    if (bytes.size() != R::kSize) {
        return false;
    }
    DecodeLayout(bytes, record);
    return true;
}

}  // namespace vimo::records
