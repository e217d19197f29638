#include "vimo/target/type_decoding.h"

#include <gtest/gtest.h>

#include "vimo/host/project_services.h"

namespace vimo::target {
namespace {

constexpr std::uint32_t kSignedBit = 0x100;
constexpr std::uint32_t kFormatBit = 0x80;
constexpr std::uint32_t kArray = 0x60;
constexpr std::uint32_t kPointer = 0x20;

struct Decoded {
    std::uint32_t size;
    bool isSigned;
    std::uint32_t typeClass;
    std::uint32_t flags;
};

Decoded Decode(std::uint32_t typeCode, std::uint32_t family = 4, std::uint32_t hostSize = 0,
               std::uint32_t floatOption = 0, std::uint32_t flags = 0x81,
               std::uint32_t space = host::kDataMemorySpace) {
    VariableBinding binding;
    binding.typeCode = typeCode;
    binding.flags = flags;
    TypeContext context;
    context.deviceFamily = family;
    context.floatOption = floatOption;
    context.dataElementSize = 2;
    context.programElementSize = 3;
    DecodeType(binding, hostSize, space, context);
    return {binding.elementSize, (binding.flags & kSignedBit) != 0, binding.typeClass,
            binding.flags};
}

// The base-type table of the catalogue, row by row (family 4 unless noted).
TEST(TypeDecoding, BaseTypesGiveSizeSignednessAndClass) {
    struct Row {
        std::uint32_t typeCode;
        std::uint32_t family;
        std::uint32_t size;
        bool isSigned;
        std::uint32_t typeClass;
    };
    const Row rows[] = {
        {2, 4, 1, true, 1},             // char
        {2 | kArray, 4, 1, true, 4},    // array of char
        {3, 4, 2, true, 1},             // short
        {4, 4, 2, true, 1},             // int
        {4, 7, 4, true, 1},             // int, family 7
        {5, 4, 4, true, 1},             // long
        {7, 4, 8, false, 9},            // double
        {12, 4, 1, false, 1},           // unsigned char
        {12 | kArray, 4, 1, false, 4},  // array of unsigned char
        {13, 4, 2, false, 1},           // unsigned short
        {14, 4, 2, false, 1},           // unsigned int
        {14, 7, 4, false, 1},           // unsigned int, family 7
        {15, 4, 4, false, 1},           // unsigned long
        {17, 4, 3, true, 1},            // short long
        {18, 4, 3, false, 1},           // unsigned short long
        {23, 4, 8, true, 1},            // long long
        {24, 4, 8, false, 1},           // unsigned long long
        {3 | kArray, 4, 2, true, 1},    // an array of short keeps the element's decoding
    };
    for (const Row& row : rows) {
        const Decoded d = Decode(row.typeCode, row.family);
        EXPECT_EQ(d.size, row.size) << row.typeCode << " family " << row.family;
        EXPECT_EQ(d.isSigned, row.isSigned) << row.typeCode;
        EXPECT_EQ(d.typeClass, row.typeClass) << row.typeCode;
    }
}

TEST(TypeDecoding, OtherBaseTypesKeepTheHostSize) {
    EXPECT_EQ(Decode(8, 4, 6).size, 6u);  // structure
    EXPECT_EQ(Decode(9, 4, 2).size, 2u);  // union
    EXPECT_EQ(Decode(11, 4, 0).size, 0u);
    EXPECT_EQ(Decode(8, 4, 6).typeClass, 1u);
    EXPECT_FALSE(Decode(8, 4, 6).isSigned);
    // An enumeration outside the families 4, 5 and 8 is such an other type.
    EXPECT_EQ(Decode(10, 7, 1).size, 1u);
    EXPECT_EQ(Decode(10, 7, 1, 0, 0x01).flags & kFormatBit, 0u);
}

TEST(TypeDecoding, FloatingPointKindsFollowTheFloatOption) {
    struct Row {
        std::uint32_t option;
        std::uint32_t base;
        std::uint32_t size;
        std::uint32_t typeClass;
        int formatBit;  // 1 set, 0 cleared, -1 as before
    };
    const Row rows[] = {
        {0, 19, 3, 6, -1}, {0, 20, 4, 5, 1},  {0, 21, 4, 5, 0},  {0, 6, 4, 6, -1},
        {2, 6, 3, 6, -1},  {2, 19, 3, 6, -1}, {2, 20, 3, 6, -1}, {2, 21, 3, 6, -1},
        {3, 6, 4, 5, 1},   {3, 21, 4, 5, 1},  {4, 6, 4, 5, 0},   {4, 20, 4, 5, 0},
    };
    for (const Row& row : rows) {
        for (const std::uint32_t before : {0x01u, 0x81u}) {
            const Decoded d = Decode(row.base, 4, 0, row.option, before);
            EXPECT_EQ(d.size, row.size) << "option " << row.option << " type " << row.base;
            EXPECT_EQ(d.typeClass, row.typeClass)
                << "option " << row.option << " type " << row.base;
            EXPECT_FALSE(d.isSigned);
            const std::uint32_t expected = row.formatBit < 0 ? before & kFormatBit
                                           : row.formatBit   ? kFormatBit
                                                             : 0;
            EXPECT_EQ(d.flags & kFormatBit, expected)
                << "option " << row.option << " type " << row.base << " before " << before;
        }
    }
}

TEST(TypeDecoding, UntypedAndEnumerationsTakeTheDeviceDefault) {
    for (const std::uint32_t family : {4u, 5u, 8u}) {
        const Decoded e = Decode(10, family, 1, 0, 0x01);
        EXPECT_EQ(e.size, 2u) << family;  // the default data element size
        EXPECT_EQ(e.typeClass, 1u);
        EXPECT_EQ(e.flags & kFormatBit, kFormatBit);
    }
    const Decoded untyped = Decode(0, 7, 0, 0, 0x01);
    EXPECT_EQ(untyped.size, 2u);
    EXPECT_EQ(untyped.flags & kFormatBit, kFormatBit);
    // In program memory the default program element size applies.
    EXPECT_EQ(Decode(0, 4, 0, 0, 0x01, host::kProgramMemorySpace).size, 3u);
}

TEST(TypeDecoding, PointerKindsAreAddressSizedIntegers) {
    for (const std::uint32_t derived : {1u, 4u, 5u}) {
        const std::uint32_t code = (derived << 5) | 6;  // pointer to float
        const Decoded d = Decode(code, 4, 2);
        EXPECT_EQ(d.typeClass, 1u) << derived;
        EXPECT_EQ(d.size, 2u) << "the pointer's own size, not the float's";
        EXPECT_FALSE(d.isSigned);
    }
    // A pointer-derived untyped symbol keeps the default size without the format bit.
    const Decoded untypedPointer = Decode(kPointer, 4, 0, 0, 0x01);
    EXPECT_EQ(untypedPointer.size, 2u);
    EXPECT_EQ(untypedPointer.flags & kFormatBit, 0u);
}

TEST(TypeDecoding, DescriptorHelpers) {
    EXPECT_TRUE(IsPointerKind(0x28));
    EXPECT_TRUE(IsPointerKind(0x88));
    EXPECT_TRUE(IsPointerKind(0xA4));
    EXPECT_FALSE(IsPointerKind(0x48));
    EXPECT_FALSE(IsPointerKind(0x68));
    EXPECT_TRUE(IsArrayType(0x68));
    EXPECT_TRUE(IsStructureType(0x08));
    EXPECT_TRUE(IsStructureType(0x29));
    EXPECT_FALSE(IsStructureType(0x68));
    EXPECT_EQ(ElementTypeOf(0x68), 0x08u);
    // An array of pointers to structures: its element is a pointer to a structure.
    EXPECT_EQ(ElementTypeOf(0x168), 0x28u);
}

}  // namespace
}  // namespace vimo::target
