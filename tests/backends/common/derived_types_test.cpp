/*
 * Checks how pointer and array types are built up from simpler ones and how names are resolved
 * through them. The first test looks at type codes and sizes alone. The fixture then builds a
 * small program image whose pointers are held in a map standing for target memory, and each lookup
 * makes a fresh SymbolTable over that image and reads pointers from the map. Two structures share
 * the tag point, so the lookups also show that the key tells them apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "vimo/backends/common/program_image.h"
#include "vimo/backends/common/symbol_table.h"

namespace vimo::backends::common {
namespace {

namespace tc = vimo::host::type_code;
using ::testing::ElementsAre;

constexpr std::uint32_t kPointerSize = 4;

// A 4-byte int carries the long code, 0x05, which is the base of the codes in the table below.
TypeDecl Int() {
    return ScalarType(tc::kLong, 4);
}

// Derivations sit above the five base bits in slots of three bits, the outermost lowest: a pointer
// is 1 and an array 3. For int*[3] that is 0x05 + (3 << 5) + (1 << 8) = 0x165. Taking the element
// drops the lowest slot and moves the others down, which leaves 0x25, int*. An array of arrays
// uses one slot and joins its dimensions.
TEST(DerivedTypes, StackInTheDescriptorSlotsFromTheOutermostOut) {
    struct Case {
        const char* what;
        TypeDecl type;
        std::uint32_t code;
        std::uint32_t elementCode;
        std::vector<std::uint32_t> dimensions;
    };
    const TypeDecl p = PointerType(Int(), kPointerSize);
    const Case cases[] = {
        {"int*", p, 0x25, 0x05, {}},
        {"int**", PointerType(p, kPointerSize), 0x125, 0x25, {}},
        {"int*[3]", ArrayType(p, {3}), 0x165, 0x25, {3}},
        {"int*(*)[3]", PointerType(ArrayType(p, {3}), kPointerSize), 0xB25, 0x165, {}},
        {"int[2][3] as arrays of arrays",
         ArrayType(ArrayType(Int(), {3}), {2}),
         0x65,
         0x05,
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.type.typeCode, c.code);
        EXPECT_EQ(ElementTypeCode(c.type.typeCode), c.elementCode);
        EXPECT_EQ(c.type.dimensions, c.dimensions);
    }
    EXPECT_EQ(ArrayType(p, {3}).Size(), 12u);
    EXPECT_EQ(ArrayType(p, {3}).elementSize, kPointerSize);

    TypeDecl deep = Int();
    int levels = 0;
    while (CanDerive(deep)) {
        deep = PointerType(deep, kPointerSize);
        ++levels;
    }
    // 32 bits less 5 for the base type leave 27, room for nine slots of three bits; after that
    // CanDerive must say no.
    EXPECT_EQ(levels, 9);
}

// struct point { int x, y; } in one unit, struct point { short kind; } in another, an anonymous
// structure, and pointers to them.
class DerivedTypesTable : public ::testing::Test {
  protected:
    DerivedTypesTable() {
        StructDecl point =
            StructBuilder("point", false, 4).Field("x", Int()).Field("y", Int()).Build();
        point.key = "a.c:point";
        StructDecl other =
            StructBuilder("point", false, 4).Field("kind", ScalarType(tc::kShort, 2)).Build();
        other.key = "b.c:point";
        StructDecl anonymous = StructBuilder("", false, 4).Field("z", Int()).Build();
        anonymous.key = "a.c:#3";

        ImageBuilder b("derived", 0x1000, 4);
        b.AddStruct(point);
        b.AddStruct(other);
        b.AddStruct(anonymous);
        points_ = b.Global("points", ArrayType(point.Type(), {3}));
        b.Global("other", other.Type());
        b.Global("anon", anonymous.Type());
        ptrs_ = b.Global("ptrs", ArrayType(PointerType(point.Type(), kPointerSize), {2}));
        pp_ = b.Global("pp", PointerType(PointerType(point.Type(), kPointerSize), kPointerSize));
        image_ = b.Build();
        // ptrs[0] points at points[1] and ptrs[1] at points[2], as a point takes 8 bytes; pp
        // points at ptrs[0].
        memory_[ptrs_] = points_ + 8;
        memory_[ptrs_ + 4] = points_ + 16;
        memory_[pp_] = ptrs_;
        device_.dataSize = 0x10000;
    }

    support::HResult Resolve(const std::string& name, ResolvedSymbol& out) const {
        SymbolTable table(image_, device_);
        return table.Resolve(
            name, vimo::host::kGlobalScope,
            [this](std::uint32_t address, std::uint32_t) -> std::optional<std::uint32_t> {
                // An address with no entry reads as nullopt, so only the three pointers set up by
                // the fixture can be followed.
                const auto it = memory_.find(address);
                return it == memory_.end() ? std::nullopt : std::optional(it->second);
            },
            out);
    }

    std::vector<std::string> MemberNames(const std::string& name) const {
        ResolvedSymbol r;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so needs a
        // void function.
        EXPECT_EQ(Resolve(name, r), support::S_OK) << name;
        std::vector<std::string> names;
        for (const auto& m : SymbolTable(image_, device_).Members(r)) {
            names.push_back(m.name);
        }
        return names;
    }

    ProgramImage image_;
    DeviceProfile device_;
    std::map<std::uint32_t, std::uint32_t> memory_;
    std::uint32_t points_ = 0;
    std::uint32_t ptrs_ = 0;
    std::uint32_t pp_ = 0;
};

TEST_F(DerivedTypesTable, NamesResolveThroughArraysOfPointersAndPointersToPointers) {
    struct Case {
        const char* name;
        support::HResult result;
        std::uint32_t address;  // from points_ when ok
        std::uint32_t code;
        std::uint32_t size;
    };
    // The first three rows end in a member of a point; ptrs[1]->y and points[2].y are the same
    // place. In the failing rows, pp->x and ptrs->x still have a pointer after one step, ptrs[1].x
    // uses a dot on a pointer, and ptrs[2] is past the two elements.
    const Case cases[] = {
        {"ptrs[1]->y", support::S_OK, 16 + 4, tc::kLong, 4},
        {"ptrs[0]->x", support::S_OK, 8, tc::kLong, 4},
        {"points[2].y", support::S_OK, 16 + 4, tc::kLong, 4},
        {"pp", support::S_OK, 0, 0x128, kPointerSize},
        {"ptrs[1]", support::S_OK, 0, 0x28, kPointerSize},
        {"pp->x", support::E_FAIL, 0, 0, 0},
        {"ptrs->x", support::E_FAIL, 0, 0, 0},
        {"ptrs[1].x", support::E_FAIL, 0, 0, 0},
        {"ptrs[2]->x", support::E_FAIL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedSymbol r;
        ASSERT_EQ(Resolve(c.name, r), c.result);
        if (c.result != support::S_OK) {
            continue;
        }
        // Zero marks the rows whose result is a pointer variable itself, which does not lie in
        // points; their address is not compared.
        if (c.address != 0) {
            EXPECT_EQ(r.address, points_ + c.address);
        }
        EXPECT_EQ(r.type.typeCode, c.code);
        EXPECT_EQ(r.size, c.size);
    }
}

TEST_F(DerivedTypesTable, StructuresAreFoundByTheirKeyNotTheirTag) {
    // Members are listed for an array's element type and, with ptrs[0], for the structure a
    // pointer leads to, without an index or arrow in the name.
    EXPECT_THAT(MemberNames("points"), ElementsAre("x", "y"));
    EXPECT_THAT(MemberNames("other"), ElementsAre("kind"));
    EXPECT_THAT(MemberNames("anon"), ElementsAre("z"));
    EXPECT_THAT(MemberNames("ptrs[0]"), ElementsAre("x", "y"));
    // A pointer to a pointer has no members of its own.
    EXPECT_TRUE(MemberNames("pp").empty());

    ResolvedSymbol r;
    EXPECT_EQ(Resolve("other.kind", r), support::S_OK);
    EXPECT_EQ(r.type.typeCode, tc::kShort);
    // x belongs only to the other structure tagged point, so a lookup by tag could find it here by
    // mistake.
    EXPECT_EQ(Resolve("other.x", r), support::E_FAIL);
    EXPECT_EQ(Resolve("anon.z", r), support::S_OK);
}

}  // namespace
}  // namespace vimo::backends::common
