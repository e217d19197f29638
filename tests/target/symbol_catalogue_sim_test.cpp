// The symbol catalogue on the simulated target's demo program: its real symbol table, live
// memory and a program reload.
#include <gtest/gtest.h>

#include <string>

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/target/memory_access.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::target {
namespace {

namespace sim = backends::sim;
namespace common = backends::common;

// Without segmented the simulator's default device stays in place.
sim::SimulatorConfig Config(bool segmented) {
    sim::SimulatorConfig config;
    if (segmented) {
        config.device = common::SegmentedDemoDevice();
    }
    return config;
}

// The SimTarget base is built first, so the simulator exists when the catalogue member asks it for
// its services. The memory space is opened in the constructor body, after both members exist.
struct Demo : fakes::SimTarget {
    explicit Demo(bool segmented = false) : SimTarget(Config(segmented)) {
        EXPECT_TRUE(OpenMemorySpace(data, simulator.DebuggerServices().get(),
                                    simulator.ProjectServices().get(), host::kDataMemorySpace)
                        .ok());
    }

    SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
    MemorySpaceInfo data;

    // A failed look-up is recorded but does not stop the test, and the binding is still returned,
    // so later checks may fail as a consequence.
    VariableBinding Resolved(const std::string& name) {
        VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding;
    }

    // Takes the binding by value, so the caller's copy keeps its old value and flags when memory
    // is read.
    std::uint64_t Read(VariableBinding binding) {
        EXPECT_TRUE(ReadVariable(&data, binding, path::kReadHostHalted)) << binding.fullName;
        return binding.value;
    }
};

TEST(SymbolCatalogueOnTheDemo, LoadsTheProgramsDataSymbols) {
    Demo demo;
    ASSERT_EQ(demo.catalogue.LoadCatalogue(0, 0), support::S_OK);
    const auto& entries = demo.catalogue.Entries();

    // Functions, section markers, program memory and another scope's static are not there.
    for (const char* name :
         {"main", "control_step", "_data_begin", "coeff_table", "filter_state"}) {
        EXPECT_EQ(entries.count(name), 0u) << name;
    }
    for (const char* name : {"gains", "active_gains", "axes", "grid", "raw_word", "TMR1", "ACCA",
                             "__SP_init", "mode", "temperature", "energy", "tick_count"}) {
        EXPECT_EQ(entries.count(name), 1u) << name;
    }

    // The first of the two statics named debug_level stays (its initial value is 1).
    const VariableBinding& level = entries.at("debug_level");
    EXPECT_EQ(demo.Read(level), 1u);

    // int[4][8] listed with 32 bytes.
    const VariableBinding& lookup = entries.at("lookup");
    // With 2-byte ints the dimensions need 4 * 8 * 2 = 64 bytes, twice the listed 32. The entry
    // stays in the catalogue but is marked unresolved, with the reason in the low word of value.
    EXPECT_EQ(lookup.flags & kBindingUnresolved, kBindingUnresolved);
    EXPECT_EQ(static_cast<std::uint32_t>(lookup.value), unresolved_reason::kBadDimensions);

    struct Decoded {
        const char* name;
        std::uint32_t size;
        bool isSigned;
        std::uint32_t typeClass;
    };
    // The size is that of one element, not of the whole symbol: grid is int[2][3] and gives 2,
    // banner gives 1. For the pointer active_gains it is the 2 bytes of the pointer, not the size
    // of the structure it points to.
    const Decoded decoded[] = {
        {"setpoint", 2, true, 1},     {"integrator", 4, true, 1}, {"mode", 2, false, 1},
        {"temperature", 4, false, 6}, {"energy", 8, false, 9},    {"total_error", 8, true, 1},
        {"tick_count", 8, false, 1},  {"position24", 3, true, 1}, {"distance24", 3, false, 1},
        {"banner", 1, true, 4},       {"grid", 2, true, 1},       {"active_gains", 2, false, 1},
        {"led_flags", 1, false, 1},   {"__SP_init", 2, false, 1}, {"sample_tail", 2, false, 1},
    };
    for (const Decoded& d : decoded) {
        const VariableBinding& binding = entries.at(d.name);
        EXPECT_EQ(binding.elementSize, d.size) << d.name;
        EXPECT_EQ((binding.flags & kBindingSigned) != 0, d.isSigned) << d.name;
        EXPECT_EQ(binding.typeClass, d.typeClass) << d.name;
    }
    EXPECT_EQ(entries.at("mode").flags & binding_flag::kPlainFormat, binding_flag::kPlainFormat);
    // Dimensions the array does not have are 0.
    EXPECT_EQ(entries.at("grid").arrayInfo, (std::array<std::uint32_t, 4>{2, 3, 0, 0}));
}

TEST(SymbolCatalogueOnTheDemo, RegistersCarryTheirKindsAndTheAccumulatorRule) {
    Demo demo;
    ASSERT_EQ(demo.catalogue.LoadRegisters(), support::S_OK);
    const auto& registers = demo.catalogue.Registers();
    const VariableBinding& acca = registers.at("ACCA");
    // The demo's core control register has bit 0x10 clear: the accumulators read 4 bytes.
    EXPECT_EQ(acca.typeClass, type_class::kAccumulator);
    EXPECT_EQ(acca.elementSize, 4u);
    EXPECT_EQ(acca.flags & (binding_flag::kRegister | binding_flag::kCoreRegister),
              binding_flag::kCoreRegister);
    EXPECT_EQ(acca.nestingLevel2, kCoreRegisterMemoryByte);
    EXPECT_EQ(registers.at("ACCB").typeClass, type_class::kAccumulator);

    const VariableBinding& timer = registers.at("TMR1");
    EXPECT_EQ(timer.flags & binding_flag::kRegister, binding_flag::kRegister);
    EXPECT_EQ(timer.flags & binding_flag::kReadAs16Bits, binding_flag::kReadAs16Bits);
    // Compares pointers: the search by address must return the very entry held in the register
    // table, not a copy.
    EXPECT_EQ(demo.catalogue.FindRegisterAt(0x44), &registers.at("CORCON"));
    EXPECT_EQ(demo.Resolved("TMR1").flags & binding_flag::kReadAs16Bits,
              binding_flag::kReadAs16Bits)
        << "a fresh binding takes the mark from the look-up";

    // With bit 0x10 set they keep the host's size.
    ASSERT_TRUE(demo.simulator.PokeData(0x44, {0x30, 0x00}).ok());
    ASSERT_EQ(demo.catalogue.LoadRegisters(), support::S_OK);
    EXPECT_EQ(demo.catalogue.Registers().at("ACCA").elementSize, 6u);
}

// Runs the same rule on the segmented device: 0x20 leaves bit 0x10 clear and gives 4 bytes, 0x30
// sets it and gives 6.
TEST(SymbolCatalogueOnTheDemo, TheCoreControlRegisterIsReadOnASegmentedDeviceToo) {
    for (const std::uint8_t control : {0x20, 0x30}) {
        Demo demo(true);
        ASSERT_TRUE(demo.simulator.PokeData(0x44, {control, 0x00}).ok());
        ASSERT_EQ(demo.catalogue.LoadRegisters(), support::S_OK);
        const VariableBinding& acca = demo.catalogue.Registers().at("ACCA");
        EXPECT_EQ(acca.typeClass, type_class::kAccumulator);
        EXPECT_EQ(acca.elementSize, control == 0x30 ? 6u : 4u) << int{control};
    }
}

// The pointers belong to the tree and are valid only until it is filled again or destroyed.
std::vector<const SymbolTreeItem*> Items(const SymbolTree& tree) {
    std::vector<const SymbolTreeItem*> items;
    tree.ForEach([&](const SymbolTreeItem& item) { items.push_back(&item); });
    return items;
}

TEST(SymbolCatalogueOnTheDemo, TheTreeShowsWhatTheHostFindsAgain) {
    for (const bool segmented : {false, true}) {
        SCOPED_TRACE(segmented ? "segmented device" : "plain device");
        Demo demo(segmented);
        SymbolTree tree;
        demo.catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
        const auto items = Items(tree);
        // Keeps the loops below from passing on an empty or barely filled tree.
        ASSERT_GT(items.size(), 250u);

        // The top level leaves out registers, names beginning with "__SP" and lookup, whose
        // dimensions do not fit its size, although the catalogue itself holds them.
        for (const auto& top : tree.TopItems()) {
            const std::string& name = top->Text();
            EXPECT_EQ(demo.catalogue.Registers().count(name), 0u) << name << " is a register";
            EXPECT_NE(name.rfind("__SP", 0), 0u) << name;
            EXPECT_NE(name, "lookup");
        }

        // Every item is selected again by its full name, and the host resolves that name to
        // readable memory.
        for (const SymbolTreeItem* item : items) {
            // ForEach hands out const items while Select wants a mutable one; the cast does not
            // lead to a change of the item here.
            tree.Select(const_cast<SymbolTreeItem*>(item));
            const std::string name = SelectedName(tree);
            // Clears the selection so that SelectByName has to find the item itself and cannot
            // pass on the old selection.
            tree.Select(nullptr);
            EXPECT_TRUE(SelectByName(tree, name)) << name;
            EXPECT_EQ(tree.Selected(), item) << name;
            VariableBinding binding;
            ASSERT_TRUE(demo.catalogue.Resolve(name, binding)) << name;
            // ReadValue returns false both for a failed read and for an unchanged value. A
            // previous value that memory is not expected to hold makes false mean that the read
            // failed.
            binding.previousValue = 0xDEADBEEFDEADBEEF;
            EXPECT_TRUE(ReadValue(binding, demo.data)) << name << " could not be read";
        }
    }
}

TEST(SymbolCatalogueOnTheDemo, ArraysOfStructuresPointerMembersAndMatrixElements) {
    Demo demo;
    SymbolTree tree;
    demo.catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);

    struct Case {
        const char* name;
        const char* base;             // the symbol the address is counted from
        std::uint32_t offset;         // bytes from it
        std::uint32_t baseAddressOf;  // 1: baseAddress is the base symbol's address
    };
    // Offsets follow from the 4-byte axis structure: axes[1].velocity is 1 * 4 + 2 = 6. For
    // active_gains->ki the base is gains, not the pointer, since the member lies 2 bytes into the
    // structure pointed to.
    const Case cases[] = {
        {"axes[1].velocity", "axes", 6, 0},  // struct axis {int position; int velocity;}[2]
        {"axes[1]", "axes", 4, 1},
        {"grid[1,2]", "grid", 10, 1},  // int[2][3]: (1 * 3 + 2) * 2
        {"grid[1]", "grid", 6, 1},
        {"raw_word.bytes[1]", "raw_word", 1, 0},
        {"telemetry.last.velocity", "telemetry", 6, 0},
        {"active_gains->ki", "gains", 2, 0},  // through the pointer to gains
        {"status.saturated", "status", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectByName(tree, c.name)) << c.name;
        EXPECT_EQ(SelectedName(tree), c.name);
        const VariableBinding binding = demo.Resolved(c.name);
        // Find works without a load call in this test because FillSymbolTree has already loaded
        // the catalogue.
        const std::uint32_t base = demo.catalogue.Find(c.base)->startAddress;
        EXPECT_EQ(binding.startAddress, base + c.offset) << c.name;
        // Rows with 0 leave baseAddress unchecked.
        if (c.baseAddressOf) {
            EXPECT_EQ(binding.baseAddress, base) << c.name;
        }
    }
    const VariableBinding saturated = demo.Resolved("status.saturated");
    EXPECT_EQ(saturated.storageClass, host::storage_class::kBitField);
    // The bit field has the address of status itself, offset 0 in the table; the mask 0x0002 picks
    // out its bit.
    EXPECT_EQ(saturated.bitMask, 0x0002u);
}

// Guards against writing to the pointer's own address plus the member offset, which would damage
// the pointer or its neighbours.
TEST(SymbolCatalogueOnTheDemo, AMemberThroughAPointerIsWrittenWhereThePointerPoints) {
    Demo demo;
    ASSERT_EQ(demo.catalogue.LoadCatalogue(0, 0), support::S_OK);
    const VariableBinding pointer = *demo.catalogue.Find("active_gains");
    const std::uint64_t pointerBefore = demo.Read(pointer);

    VariableBinding ki = demo.Resolved("active_gains->ki");
    ki.value = 0x1234;
    ASSERT_TRUE(WriteVariable(&demo.data, ki, path::kWriteHost));
    // Reads back under another name for the same memory, so the check does not depend on the path
    // used for the write.
    EXPECT_EQ(demo.Read(demo.Resolved("gains.ki")), 0x1234u);
    EXPECT_EQ(demo.Read(pointer), pointerBefore) << "the pointer itself is untouched";

    // Pointed elsewhere, the member follows the pointer.
    const std::uint32_t setpoint = demo.catalogue.Find("setpoint")->startAddress;
    // The pointer is stored low byte first, so an address such as 0x0812 would be poked as 0x12,
    // 0x08.
    ASSERT_TRUE(demo.simulator
                    .PokeData(pointer.startAddress, {static_cast<std::uint8_t>(setpoint),
                                                     static_cast<std::uint8_t>(setpoint >> 8)})
                    .ok());
    // The member offset of ki is 2, so the result is the new target plus 2. Resolve must follow
    // the pointer's current content and not a stored address.
    EXPECT_EQ(demo.Resolved("active_gains->ki").startAddress, setpoint + 2);
}

TEST(SymbolCatalogueOnTheDemo, ReadValueSeesTheRunningProgram) {
    Demo demo;
    VariableBinding ticks = demo.Resolved("tick_count");
    // The first read sets the baseline, so its result does not matter. With the flag cleared, the
    // second read shows that unchanged memory returns false.
    ReadValue(ticks, demo.data);
    ticks.flags &= ~binding_flag::kValueChanged;
    EXPECT_FALSE(ReadValue(ticks, demo.data));

    demo.RunFor(50);
    EXPECT_TRUE(ReadValue(ticks, demo.data));
    EXPECT_EQ(ticks.flags & binding_flag::kValueChanged, binding_flag::kValueChanged);
    EXPECT_GT(ticks.value, 0u);
    // A read that finds a change also moves previousValue along, which makes the next comparison
    // start from this value.
    EXPECT_EQ(ticks.value, ticks.previousValue);
}

// Bindings resolved before the reload are compared with the relinked program. A symbol that moved
// or changed type is Changed, one that is gone is Vanished, and registers stay Unchanged.
TEST(SymbolCatalogueOnTheDemo, AReloadShowsMovedChangedAndVanishedSymbols) {
    Demo demo;
    ASSERT_EQ(demo.catalogue.LoadCatalogue(0, 0), support::S_OK);
    ASSERT_EQ(demo.catalogue.LoadRegisters(), support::S_OK);
    struct Stored {
        const char* name;
        VariableBinding binding;
        SymbolCheck afterReload;
    };
    std::vector<Stored> stored = {
        {"setpoint", demo.Resolved("setpoint"), SymbolCheck::Changed},            // moved
        {"manual_output", demo.Resolved("manual_output"), SymbolCheck::Changed},  // int to long
        {"trim", demo.Resolved("trim"), SymbolCheck::Vanished},
        {"axes[1].velocity", demo.Resolved("axes[1].velocity"), SymbolCheck::Changed},
        {"TMR1", demo.catalogue.Registers().at("TMR1"), SymbolCheck::Unchanged},
        {"ACCA", demo.catalogue.Registers().at("ACCA"), SymbolCheck::Unchanged},
    };
    // Confirms that the bindings match before the reload, so that the outcomes after it come from
    // the new program alone.
    for (Stored& s : stored) {
        EXPECT_EQ(demo.catalogue.CheckStoredSymbol(s.name, s.binding).outcome,
                  SymbolCheck::Unchanged)
            << s.name;
    }

    demo.simulator.LoadProgram(sim::MakeDemoProgram(sim::DemoBuild::Relinked));
    demo.dispatch->RunAll();
    for (Stored& s : stored) {
        EXPECT_EQ(demo.catalogue.CheckStoredSymbol(s.name, s.binding).outcome, s.afterReload)
            << s.name;
    }

    SymbolTree tree;
    // Filling replaces the tree's contents from the new symbol table, so trim must be gone from
    // it.
    demo.catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
    EXPECT_FALSE(SelectByName(tree, "trim"));
    EXPECT_TRUE(SelectByName(tree, "debug_trace[31]"));
}

TEST(SymbolCatalogueOnTheDemo, RegisterTreeAndFileRegisterItems) {
    Demo demo;
    SymbolTree tree;
    demo.catalogue.FillSymbolTree(tree, SymbolTreeKind::Registers);
    ASSERT_FALSE(tree.Empty());
    EXPECT_EQ(SelectedName(tree), "ACCA") << "the first in name order is selected";
    EXPECT_TRUE(SelectByName(tree, "WREG15"));

    demo.catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
    // No symbol is found at 0x0600, so an item named after the address is shown, with the
    // requested width as its size.
    const VariableBinding item = demo.catalogue.ShowAddressItem(tree, 0x0600, 2);
    EXPECT_EQ(SelectedName(tree), "File reg. address = 0x0600");
    EXPECT_EQ(item.elementSize, 2u);
    const std::uint32_t setpoint = demo.catalogue.Find("setpoint")->startAddress;
    // Here a symbol starts at the address, so its own item is selected in place of a file register
    // item.
    demo.catalogue.ShowAddressItem(tree, setpoint, 2);
    EXPECT_EQ(SelectedName(tree), "setpoint");
}

}  // namespace
}  // namespace vimo::target
