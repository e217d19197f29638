#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vimo/records/json_fwd.h"
#include "vimo/records/record_layout.h"
#include "vimo/records/result.h"

namespace vimo::records {

// What the panel-file container knows of one record kind, handed to it by the subsystem that owns
// the record. The container itself names no record; it moves their bytes. Implementations are
// immutable and may be used from any thread.
class RecordCodec {
  public:
    virtual ~RecordCodec() = default;

    virtual std::uint32_t Kind() const = 0;
    virtual std::string_view Name() const = 0;
    // The record's size in bytes; a directory entry of another size is not this record.
    virtual std::size_t Size() const = 0;
    // The sizes of the pieces in which the record is written, in order, summing to Size().
    virtual std::span<const std::size_t> Pieces() const = 0;
    // The Size() bytes of the record of this key at its defaults.
    virtual std::vector<std::uint8_t> Defaults(std::uint32_t key) const = 0;
    virtual std::vector<FieldInfo> Fields() const = 0;
    // Walks the record's layout (record_layout.h).
    virtual void Walk(FieldVisitor& visitor) const = 0;

    // The JSON view, from the layout Walk gives; callers include record_json.h.
    // The record's named fields from its bytes (Size() of them; shorter input reads as zeros).
    Json ToJson(std::span<const std::uint8_t> record) const;
    // Overlays the named fields of an object on record (Size() bytes, usually the defaults).
    // Fails, naming the field, on an unknown name, a wrong type or a value that does not fit;
    // record may then be partly written.
    Status FromJson(const Json& fields, std::span<std::uint8_t> record) const;
};

// The codec of a data class that states its layout with DescribeLayout (record_layout.h).
template <LayoutRecord R>
class LayoutCodec final : public RecordCodec {
  public:
    std::uint32_t Kind() const override { return R::kKind; }
    std::string_view Name() const override { return R::kName; }
    std::size_t Size() const override { return R::kSize; }
    std::span<const std::size_t> Pieces() const override { return R::kPieces; }
    std::vector<std::uint8_t> Defaults(std::uint32_t key) const override {
        return EncodeRecord(R::Defaults(key));
    }
    std::vector<FieldInfo> Fields() const override { return LayoutFieldList(R::Defaults(0)); }
    void Walk(FieldVisitor& visitor) const override { WalkLayout(R::Defaults(0), visitor); }
};

// The record kinds known to one program, filled by the explicit registration function of each
// owning layer (for example core::RegisterWorkspaceRecords) when the program is assembled, so
// nothing depends on static initialisers that a linker may drop. Filled once, then read-only:
// reads are thread-safe, registration is not.
class RecordRegistry {
  public:
    // Takes the codec; fails with kDuplicateKind when its kind is already registered.
    Status Register(std::unique_ptr<const RecordCodec> codec);

    template <LayoutRecord R>
    Status Register() {
        return Register(std::make_unique<LayoutCodec<R>>());
    }

    // The codec of a kind, or null when nobody registered it. Owned by the registry.
    const RecordCodec* Find(std::uint32_t kind) const;

    // The registered kinds in ascending order.
    std::vector<std::uint32_t> Kinds() const;

  private:
    std::vector<std::unique_ptr<const RecordCodec>> codecs_;
};

}  // namespace vimo::records
