/*
 * Checks how the symbol services list, type and resolve the symbols of the simulated program. The
 * tests either take a table from EnumSymbols and pick rows with Named, or resolve a single name
 * and compare it with its base symbol plus an offset, which keeps data addresses out of the
 * expectations. The target is not started in these tests. Refused filters, malformed names and
 * names outside their scope are checked along with the valid ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "sim_fixture.h"

namespace vimo::backends::sim::testing {
namespace {

namespace tc = vimo::host::type_code;
namespace sf = vimo::host::symbol_filter;
using ::testing::ElementsAre;

// Keeps the listing order and any duplicates, so an ElementsAre on the result checks the order as
// well.
std::vector<std::string> Names(const std::vector<vimo::host::SymbolInfo>& symbols) {
    std::vector<std::string> names;
    for (const auto& s : symbols) {
        names.push_back(s.name);
    }
    return names;
}

// Returns the first match, or null when there is none. The pointer refers into symbols and is
// valid only while that vector lives and is not changed.
const vimo::host::SymbolInfo* Named(const std::vector<vimo::host::SymbolInfo>& symbols,
                                    const std::string& name) {
    auto it =
        std::find_if(symbols.begin(), symbols.end(), [&](const auto& s) { return s.name == name; });
    return it == symbols.end() ? nullptr : &*it;
}

TEST(SimSymbols, TheTwoFiltersSelectKindsAndMemorySpaces) {
    SimFixture f;
    std::vector<vimo::host::SymbolInfo> all, data, program, registers, functions;
    ASSERT_EQ(f.Symbols()->EnumSymbols(sf::kAllKinds, sf::kAnySpace, all), support::S_OK);
    ASSERT_EQ(f.Symbols()->EnumSymbols(sf::kObjects, sf::kDataSpace, data), support::S_OK);
    ASSERT_EQ(f.Symbols()->EnumSymbols(sf::kAllKinds, sf::kProgramSpace, program), support::S_OK);
    ASSERT_EQ(f.Symbols()->EnumSymbols(sf::kRegisters, sf::kAnySpace, registers), support::S_OK);
    ASSERT_EQ(f.Symbols()->EnumSymbols(sf::kFunctions, sf::kAnySpace, functions), support::S_OK);

    // The three lists must split the full table without gaps or overlaps: data objects, everything
    // in program space and registers. Program space is asked for all kinds because it holds
    // coeff_table as well as the functions.
    EXPECT_EQ(all.size(), data.size() + program.size() + registers.size());
    EXPECT_THAT(Names(program), ElementsAre("main", "control_step", "coeff_table"));
    EXPECT_THAT(Names(functions), ElementsAre("main", "control_step"));
    EXPECT_NE(Named(registers, "ACCA"), nullptr);
    // Registers are a kind of their own and must not show up among the data objects.
    EXPECT_EQ(Named(data, "ACCA"), nullptr);
    EXPECT_NE(Named(data, "__SP_init"), nullptr);  // an untyped label is an object
    // Two statics of one name are both listed.
    EXPECT_EQ(std::count_if(data.begin(), data.end(),
                            [](const auto& s) { return s.name == "debug_level"; }),
              2);

    std::vector<vimo::host::SymbolInfo> none;
    // A filter value that matches no kind or no space is refused, rather than answered with an
    // empty list.
    EXPECT_EQ(f.Symbols()->EnumSymbols(0x8, sf::kAnySpace, none), support::E_INVALIDARG);
    EXPECT_EQ(f.Symbols()->EnumSymbols(sf::kAllKinds, 3, none), support::E_INVALIDARG);
}

TEST(SimSymbols, TheTableHoldsEveryKindOfSymbolTheCatalogueDecodes) {
    SimFixture f;
    std::vector<vimo::host::SymbolInfo> all;
    f.Symbols()->EnumSymbols(sf::kAllKinds, sf::kAnySpace, all);
    struct Case {
        const char* name;
        std::uint32_t typeCode;
        std::uint32_t size;
    };
    // Type codes combine a base type with pointer, array or function bits. A pointer takes 2 bytes
    // whatever it points to, functions and labels have size 0, and an array lists its total: grid
    // has 2 * 3 ints of 2 bytes, hence 12.
    const Case cases[] = {
        {"gains", tc::kStruct, 6},
        {"raw_word", tc::kUnion, 2},
        {"active_gains", tc::kPointer | tc::kStruct, 2},
        {"mode", tc::kEnum, 2},
        {"__SP_init", tc::kUntyped, 0},
        {"main", tc::kFunction | tc::kInt, 0},
        {"_data_begin", 22, 0},
        {"coeff_table", tc::kArray | tc::kUnsignedInt, 16},
        {"temperature", tc::kFloat, 4},
        {"energy", tc::kDouble, 8},
        {"total_error", tc::kLongLong, 8},
        {"uptime_ms", tc::kUnsignedLong, 4},
        {"grid", tc::kArray | tc::kInt, 12},
        {"lookup", tc::kArray | tc::kInt, 32},  // int[4][8] would need 64
        {"position24", tc::kShortLong, 3},
    };
    for (const Case& c : cases) {
        const auto* s = Named(all, c.name);
        // Stops at a missing symbol, since the checks after it read through s.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->typeCode, c.typeCode) << c.name;
        EXPECT_EQ(s->size, c.size) << c.name;
    }
    EXPECT_EQ(Named(all, "coeff_table")->memorySpace, vimo::host::kProgramMemorySpace);
    const auto* bit = Named(all, "led_heartbeat");
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->storageClass, vimo::host::storage_class::kBitField);
    EXPECT_EQ(bit->bitMask, 0x1u);
    // A bit field has no address of its own: it carries that of the word it lies in, and bitMask
    // picks out its bits. Symbols that are not bit fields have a mask of 0.
    EXPECT_EQ(bit->address, Named(all, "led_flags")->address);
    EXPECT_EQ(Named(all, "gains")->bitMask, 0u);
}

TEST(SimSymbols, CompoundNamesResolveToTheirElementsAndMembers) {
    SimFixture f;
    const auto gains = f.Find("gains");
    const auto samples = f.Find("samples");
    const auto grid = f.Find("grid");
    const auto axes = f.Find("axes");
    struct Case {
        const char* name;
        std::uint32_t address;
        std::uint32_t typeCode;
        std::uint32_t size;
    };
    // Offsets follow row-major order with 2-byte ints. grid[1,2] is (1 * 3 + 2) * 2 = 10 bytes in,
    // in either index notation, and grid[1] is a whole row of 6 bytes. axes[1].velocity is one
    // 4-byte element plus 2, hence 6.
    const Case cases[] = {
        {"gains.ki", gains.address + 2, tc::kInt, 2},
        {"active_gains->ki", gains.address + 2, tc::kInt, 2},
        {"samples[3]", samples.address + 6, tc::kInt, 2},
        {"grid[1,2]", grid.address + 10, tc::kInt, 2},
        {"grid[1][2]", grid.address + 10, tc::kInt, 2},
        {"grid[1]", grid.address + 6, tc::kArray | tc::kInt, 6},
        {"axes[1].velocity", axes.address + 6, tc::kInt, 2},
        {"axes[1]", axes.address + 4, tc::kStruct, 4},
        {"telemetry.last.position", f.Find("telemetry").address + 4, tc::kInt, 2},
        {"raw_word.bytes[1]", f.Find("raw_word").address + 1, tc::kUnsignedChar, 1},
    };
    for (const Case& c : cases) {
        const auto info = f.Find(c.name);
        // The result carries the full name as it was asked for, not just that of the last member.
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.address, c.address) << c.name;
        EXPECT_EQ(info.typeCode, c.typeCode) << c.name;
        EXPECT_EQ(info.size, c.size) << c.name;
    }
    const auto enabled = f.Find("status.enabled");
    EXPECT_EQ(enabled.storageClass, vimo::host::storage_class::kBitField);
    EXPECT_EQ(enabled.bitMask, 0x1u);
    // 0x18 is bits 3 and 4, so the field is two bits wide.
    EXPECT_EQ(f.Find("status.spare").bitMask, 0x18u);

    // The pointer is followed as it is now.
    const auto axesAddress = common::LittleEndian(axes.address, 2);
    // Points active_gains at axes. kp has offset 0, so it now resolves to the start of axes; the
    // member is looked up by the pointer's declared type, not by what lies at the target.
    ASSERT_TRUE(f.sim.PokeData(f.Find("active_gains").address, axesAddress).ok());
    EXPECT_EQ(f.Find("active_gains->kp").address, axes.address);
}

TEST(SimSymbols, BadNamesAndScopesAreAnswered) {
    SimFixture f;
    vimo::host::SymbolInfo info;
    // Besides unknown names and broken syntax, these cover an index past the end (grid has rows 0
    // and 1), more indexes than dimensions, an arrow on a struct and a dot on a pointer.
    for (const char* name : {"nope", "", "samples[128]", "grid[2,0]", "grid[0,0,0]", "gains->kp",
                             "active_gains.kp", "gains.nope", "setpoint.x", "samples[",
                             "samples[x]", "axes.position", "gains.", "9lives"}) {
        EXPECT_EQ(f.Symbols()->FindSymbol(name, vimo::host::kGlobalScope, info), support::E_FAIL)
            << name;
    }
    // The symbol exists but is visible only inside a function, which gets its own answer instead
    // of E_FAIL. Passing the address of control_step as the scope makes the same name resolve.
    EXPECT_EQ(f.Symbols()->FindSymbol("filter_state", vimo::host::kGlobalScope, info),
              vimo::host::kSymbolNotInScope);
    const auto step = f.Find("control_step");
    EXPECT_EQ(f.Symbols()->FindSymbol("filter_state", step.address, info), support::S_OK);
    EXPECT_EQ(info.storageClass, vimo::host::storage_class::kStatic);

    // Of two symbols of one name, the first listed is found.
    std::vector<vimo::host::SymbolInfo> all;
    f.Symbols()->EnumSymbols(sf::kObjects, sf::kDataSpace, all);
    EXPECT_EQ(f.Find("debug_level").address, Named(all, "debug_level")->address);
}

TEST(SimSymbols, DimensionsMembersRegistersAndFloatOption) {
    SimFixture f;
    std::array<std::uint32_t, 4> dims{};
    // Starts at a value that is not expected, so a call that leaves count untouched is noticed.
    std::uint32_t count = 9;
    ASSERT_EQ(f.Symbols()->GetArrayDimensions("grid", dims, count), support::S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(dims[0], 2u);
    EXPECT_EQ(dims[1], 3u);
    ASSERT_EQ(f.Symbols()->GetArrayDimensions("lookup", dims, count), support::S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(dims[0] * dims[1] * 2, 64u);  // more than the 32 bytes listed
    ASSERT_EQ(f.Symbols()->GetArrayDimensions("gain_map", dims, count), support::S_OK);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(dims, (std::array<std::uint32_t, 4>{2, 3, 2, 2}));
    // Two of the four indexes are used up, so the remaining 2 x 2 part is described.
    ASSERT_EQ(f.Symbols()->GetArrayDimensions("gain_map[1,2]", dims, count), support::S_OK);
    EXPECT_EQ(count, 2u);
    // For dimensions 2, 3, 2, 2 the row-major strides are 12, 4, 2 and 1 elements, so [1,2,1,0] is
    // 12 + 8 + 2 + 0 = 22 elements in. The sum serves directly as a byte offset, so an element is
    // one byte.
    EXPECT_EQ(f.Find("gain_map[1,2,1,0]").address, f.Find("gain_map").address + 12 + 8 + 2);
    // A scalar succeeds with a count of 0, while an unknown name fails.
    ASSERT_EQ(f.Symbols()->GetArrayDimensions("setpoint", dims, count), support::S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(f.Symbols()->GetArrayDimensions("nope", dims, count), support::E_FAIL);

    std::vector<vimo::host::SymbolInfo> members;
    ASSERT_EQ(f.Symbols()->GetMembers("gains", members), support::S_OK);
    EXPECT_THAT(Names(members), ElementsAre("kp", "ki", "limit"));
    EXPECT_EQ(members[1].address, 2u);  // the offset
    // A pointer to a struct lists the members of that struct, and an array of structs, as with
    // axes below, lists those of one element.
    ASSERT_EQ(f.Symbols()->GetMembers("active_gains", members), support::S_OK);
    EXPECT_EQ(members.size(), 3u);
    ASSERT_EQ(f.Symbols()->GetMembers("axes", members), support::S_OK);
    EXPECT_THAT(Names(members), ElementsAre("position", "velocity"));
    ASSERT_EQ(f.Symbols()->GetMembers("status", members), support::S_OK);
    EXPECT_EQ(members[3].storageClass, vimo::host::storage_class::kBitField);
    // members still holds the fields of status here, so the empty result also shows that the call
    // clears the list it is given.
    ASSERT_EQ(f.Symbols()->GetMembers("setpoint", members), support::S_OK);
    EXPECT_TRUE(members.empty());

    std::vector<vimo::host::SymbolInfo> registers;
    ASSERT_EQ(f.Symbols()->GetRegisters(16, 4, registers), support::S_OK);
    const auto* acca = Named(registers, "ACCA");
    ASSERT_NE(acca, nullptr);
    ASSERT_NE(Named(registers, "ACCB"), nullptr);
    EXPECT_EQ(acca->registerKind, vimo::host::kRegisterKindCore);
    EXPECT_EQ(Named(registers, "CORCON")->address, 0x44u);
    EXPECT_EQ(Named(registers, "TMR1")->flags, vimo::host::kRegisterWordAccess);
    EXPECT_EQ(Named(registers, "PR1")->registerKind, vimo::host::kRegisterKindPeripheral);

    // Preset to 9 so that the expected 0 must come from the call.
    std::uint32_t option = 9;
    ASSERT_EQ(f.Symbols()->GetFloatOption(option), support::S_OK);
    EXPECT_EQ(option, 0u);
}

}  // namespace
}  // namespace vimo::backends::sim::testing
