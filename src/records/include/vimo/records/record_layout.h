#pragma once

// A record states its layout once, in a static member template of its data class:
//
//     template <class Layout, class Self>
//     static void DescribeLayout(Layout& layout, Self& r) {
//         layout.Field("comPort", 0, r.comPort);        // integer: width from its type
//         layout.Field("yMinimum", 0, r.yMinimum);      // double: 8 bytes, IEEE 754 binary64
//         layout.Field("reserved8", 8, r.reserved8);    // std::array<std::uint8_t, N>: N bytes
//         layout.Text("symbolName", 0, 32, r.symbolName);
//         layout.Array("events", 105, 136, r.events, EventEntry::DescribeLayout<...>);
//     }
//
// Self is the record type, const or not. Every visitor below walks that one description: the
// encoder and decoder between the data class and its bytes, the field list, and LayoutWalker,
// which hands the description to a FieldVisitor that is no template. The JSON view
// (record_json.h) is such a visitor, so that only its users compile the JSON library.
// Offsets are relative to the record (or array element); integers and the bit patterns of
// doubles are little-endian.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "vimo/records/byte_io.h"

namespace vimo::records {

template <class T>
concept IntegerField = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
concept Float64Field = std::is_same_v<T, double>;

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
        } else if constexpr (Float64Field<std::remove_cv_t<T>>) {
            writer_.PutDouble(base_ + offset, value);
        } else {
            static_assert(IntegerField<std::remove_cv_t<T>>,
                          "a field is an integer, a double or bytes");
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
        } else if constexpr (Float64Field<T>) {
            value = reader_.GetDouble(base_ + offset);
        } else {
            static_assert(IntegerField<T>, "a field is an integer, a double or bytes");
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

// A layout as code that is no template sees it: one call per field, in layout order. Offsets
// are relative to what the visitor was made for (a record, or one element of an array).
class FieldVisitor {
  public:
    // Walks one element's layout with a visitor for that element.
    using ElementWalk = std::function<void(FieldVisitor& element, std::size_t index)>;

    virtual ~FieldVisitor() = default;
    // An integer of width bytes (1, 2, 4 or 8).
    virtual void Integer(const char* name, std::size_t offset, std::size_t width,
                         bool isSigned) = 0;
    // An IEEE 754 binary64 of 8 bytes, little-endian.
    virtual void Float64(const char* name, std::size_t offset) = 0;
    virtual void Bytes(const char* name, std::size_t offset, std::size_t size) = 0;
    virtual void Text(const char* name, std::size_t offset, std::size_t width) = 0;
    // count elements, stride bytes apart from offset on.
    virtual void Array(const char* name, std::size_t offset, std::size_t stride, std::size_t count,
                       const ElementWalk& element) = 0;
};

// Hands a DescribeLayout description to a FieldVisitor.
class LayoutWalker {
  public:
    explicit LayoutWalker(FieldVisitor& visitor) : visitor_(visitor) {}

    template <class T>
    void Field(const char* name, std::size_t offset, const T& value) {
        using Plain = std::remove_cv_t<T>;
        if constexpr (IsByteArray<Plain>::value) {
            visitor_.Bytes(name, offset, value.size());
        } else if constexpr (Float64Field<Plain>) {
            visitor_.Float64(name, offset);
        } else {
            static_assert(IntegerField<Plain>, "a field is an integer, a double or bytes");
            visitor_.Integer(name, offset, sizeof(Plain), std::is_signed_v<Plain>);
        }
    }
    void Text(const char* name, std::size_t offset, std::size_t width, const std::string&) {
        visitor_.Text(name, offset, width);
    }
    template <class E, std::size_t N, class Describe>
    void Array(const char* name, std::size_t offset, std::size_t stride,
               const std::array<E, N>& items, Describe describe) {
        visitor_.Array(name, offset, stride, N, [&](FieldVisitor& element, std::size_t i) {
            LayoutWalker walker(element);
            describe(walker, items[i]);
        });
    }

  private:
    FieldVisitor& visitor_;
};

// Walks the layout of T with visitor; sample only gives the description something to walk.
template <class T>
void WalkLayout(const T& sample, FieldVisitor& visitor) {
    LayoutWalker walker(visitor);
    T::DescribeLayout(walker, sample);
}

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
