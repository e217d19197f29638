/*
 * Checks the symbol catalogue against a scripted symbol table. Program builds a small table whose
 * entries each bring up a rule of loading, decoding, tree building or look-up, and the tests alter
 * it before or between calls. Data goes from the host's enumeration into the catalogue's entries,
 * from there into a symbol tree, and back through Resolve, which asks the host for a full name.
 * CheckStoredSymbol and ReadValue then compare a kept binding with the current table or memory.
 */
#include "vimo/target/symbol_catalogue.h"

#include <gtest/gtest.h>

#include "vimo/fakes/fake_symbols.h"
#include "vimo/support/strings.h"

namespace vimo::target {
namespace {

using fakes::FakeSymbolHost;
using fakes::Symbol;

namespace tc = host::type_code;

// The bits are written out as numbers, so changing a flag's value in the catalogue makes these
// tests fail even if its name stays.
constexpr std::uint32_t kFlagUnresolved = 0x4;
constexpr std::uint32_t kFlagMember = 0x8;
constexpr std::uint32_t kFlagRegister = 0x10;
constexpr std::uint32_t kFlagCoreRegister = 0x20;
constexpr std::uint32_t kFlagResolved = 0x40;
constexpr std::uint32_t kFlagChanged = 0x400;

// The reason for an unresolved binding is the low 32 bits of value; the cast drops the upper half,
// which a failed look-up leaves as it was.
std::uint32_t Reason(const VariableBinding& binding) {
    return static_cast<std::uint32_t>(binding.value);
}

// For a member the address field carries the offset inside the structure, not a place in memory.
// The absolute address comes from the table of found names.
host::SymbolInfo Member(std::string name, std::uint32_t offset, std::uint32_t typeCode,
                        std::uint32_t size) {
    host::SymbolInfo member = Symbol(std::move(name), offset, typeCode, size);
    member.storageClass = host::storage_class::kStructMember;
    return member;
}

// The kind decides how the catalogue marks the register; the word-access flag is set later, in
// Program.
host::SymbolInfo Register(std::string name, std::uint32_t address, std::uint32_t typeCode,
                          std::uint32_t size, std::uint32_t kind) {
    host::SymbolInfo r = Symbol(std::move(name), address, typeCode, size);
    r.registerKind = kind;
    return r;
}

// A small program on a family-4 device (2-byte int), data memory 0x0000..0x0FFF:
//   s      struct {int a; int b;}             0x900
//   p      pointer to struct {int x; int y;}  0x904, pointing to 0xA00
//   m      int[2][3]                          0x910
//   axes   struct {int pos; int vel;}[2]      0x920
//   g      struct {int y;}[2][2]              0x930
//   bad    int[10] in 4 bytes                 0x940
//   mode   enum, 1 byte as the host says      0x944
//   __SP_init untyped                         0x946
//   flags  bit fields in a word               0x948
//   main (function), _sect (type 22), far (program memory), hidden (another scope),
//   gone (listed, not found again), a second s, and the registers TMR1, CORCON, ACCA, ACCB.
struct Program {
    FakeSymbolHost fake{0x0000, 0x1000};
    // A reference into fake, so fake must stay declared before it.
    fakes::FakeSymbolServices& symbols = *fake.symbols;

    Program() {
        // Property 0x43 is the device family, 0x5D the default size of a data element and 6 the
        // default size of a program element, here 4, 2 and 3.
        fake.host.device->properties[0x43] = 4;
        fake.host.device->properties[0x5D] = 2;
        fake.host.device->properties[6] = 3;

        // Add both lists a symbol and makes it findable by name. Members serve the tree, while
        // found answers look-ups, so a member such as s.b needs its own entry there with an
        // absolute address.
        symbols.Add(Symbol("s", 0x900, tc::kStruct, 4));
        symbols.members["s"] = {Member("a", 0, tc::kInt, 2), Member("b", 2, tc::kInt, 2)};
        symbols.found["s.b"] = Symbol("s.b", 0x902, tc::kInt, 2);

        symbols.Add(Symbol("p", 0x904, tc::kPointer | tc::kStruct, 2));
        symbols.members["p"] = {Member("x", 0, tc::kInt, 2), Member("y", 2, tc::kInt, 2)};
        // The pointer lies at 0x904, but its member is found at 0xA00. Adding the offset to the
        // pointer's address would give 0x904, so the two ways can be told apart.
        symbols.found["p->x"] = Symbol("p->x", 0xA00, tc::kInt, 2);

        symbols.Add(Symbol("m", 0x910, tc::kArray | tc::kInt, 2, 12));
        symbols.dimensions["m"] = {2, 3};
        // Element [1,2] of int[2][3] is number 1 * 3 + 2 = 5, which puts it at 0x910 + 5 * 2 =
        // 0x91A.
        symbols.found["m[1,2]"] = Symbol("m[1,2]", 0x91A, tc::kInt, 2);

        symbols.Add(Symbol("axes", 0x920, tc::kArray | tc::kStruct, 4, 8));
        symbols.dimensions["axes"] = {2};
        // Members are asked for by element name, so the structure's members are entered once for
        // each element. axes[1].vel lies at 0x920 + 4 + 2 = 0x926.
        for (const char* element : {"axes[0]", "axes[1]"}) {
            symbols.members[element] = {Member("pos", 0, tc::kInt, 2),
                                        Member("vel", 2, tc::kInt, 2)};
        }
        symbols.found["axes[1].vel"] = Symbol("axes[1].vel", 0x926, tc::kInt, 2);

        symbols.Add(Symbol("g", 0x930, tc::kArray | tc::kStruct, 2, 8));
        symbols.dimensions["g"] = {2, 2};
        for (const char* element : {"g[0,0]", "g[0,1]", "g[1,0]", "g[1,1]"}) {
            symbols.members[element] = {Member("y", 0, tc::kInt, 2)};
        }

        // Ten 2-byte ints need 20 bytes, but the symbol has 4, so its dimensions cannot be right.
        symbols.Add(Symbol("bad", 0x940, tc::kArray | tc::kInt, 2, 4));
        symbols.dimensions["bad"] = {10};

        symbols.Add(Symbol("mode", 0x944, tc::kEnum, 1));
        symbols.Add(Symbol("__SP_init", 0x946, tc::kUntyped, 0));

        symbols.Add(Symbol("flags", 0x948, tc::kStruct, 2));
        // The member has offset 0, whereas the found entry needs the full name and the absolute
        // address 0x948; storage class and mask are the same in both.
        host::SymbolInfo ready = Member("ready", 0, tc::kUnsignedInt, 2);
        ready.storageClass = host::storage_class::kBitField;
        ready.bitMask = 0x0004;
        symbols.members["flags"] = {ready};
        host::SymbolInfo readyFound = ready;
        readyFound.name = "flags.ready";
        readyFound.address = 0x948;
        symbols.found["flags.ready"] = readyFound;

        symbols.Add(Symbol("main", 0x200, tc::kFunction | tc::kInt, 0));
        symbols.Add(Symbol("_sect", 0x900, 22, 0));
        host::SymbolInfo far = Symbol("far", 0x4000, tc::kUntyped, 0);
        far.memorySpace = host::kProgramMemorySpace;
        symbols.Add(far);
        symbols.Add(Symbol("hidden", 0x950, tc::kInt, 2));
        // The symbol stays listed and findable, but the scope check turns it down.
        symbols.notInScope.insert("hidden");
        symbols.Add(Symbol("gone", 0x952, tc::kInt, 2));
        // Removes the name from the look-up only; the enumeration still lists it.
        symbols.found.erase("gone");
        // Goes straight into the list, so that a look-up of s still finds the first one at 0x900.
        symbols.listed.push_back(Symbol("s", 0x960, tc::kStruct, 4));  // the duplicate

        const host::SymbolInfo registers[] = {
            Register("TMR1", 0x100, tc::kUnsignedInt, 2, host::kRegisterKindPeripheral),
            Register("CORCON", 0x44, tc::kUnsignedLong, 4, host::kRegisterKindPeripheral),
            Register("ACCA", 0x22, tc::kUnsignedLongLong, 6, host::kRegisterKindCore),
            Register("ACCB", 0x28, tc::kUnsignedLongLong, 6, host::kRegisterKindCore),
        };
        // Takes a copy of each register because the flags are filled in here. Registers are
        // entered twice: among the ordinary symbols and in the separate register list read by
        // LoadRegisters.
        for (host::SymbolInfo r : registers) {
            r.flags = r.name == "CORCON" ? host::kRegisterWordAccess : 0;
            symbols.Add(r);
            symbols.registers.push_back(r);
        }
    }

    // Gives a new catalogue on the same fake host, so changes made to the table afterwards are
    // seen by its next load or look-up.
    SymbolCatalogue Catalogue() { return SymbolCatalogue(fake.debugger, fake.host.project); }
};

// The map is sorted by character code, so capitals come first, then names with an underscore, then
// small letters. The expected lists follow that order.
std::vector<std::string> Names(const std::map<std::string, VariableBinding>& entries) {
    std::vector<std::string> names;
    for (const auto& [name, binding] : entries) {
        names.push_back(name);
    }
    return names;
}

TEST(SymbolCatalogue, LoadsDataSymbolsByName) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    // The first filter is passed on to the host unchanged. With 0 as the second, the catalogue
    // leaves out program memory and looks each data symbol up by name before keeping it.
    ASSERT_EQ(catalogue.LoadCatalogue(7, 0), support::S_OK);
    EXPECT_EQ(program.symbols.enumFilterA, 7u);
    EXPECT_EQ(program.symbols.enumFilterB, 0u);
    // Functions, type 22, program memory, other scopes and names not found again are dropped.
    const std::vector<std::string> expected = {"ACCA", "ACCB", "CORCON", "TMR1", "__SP_init",
                                               "axes", "bad",  "flags",  "g",    "m",
                                               "mode", "p",    "s"};
    EXPECT_EQ(Names(catalogue.Entries()), expected);

    const VariableBinding& s = *catalogue.Find("s");
    // The second s is listed at 0x960 and must not overwrite the entry.
    EXPECT_EQ(s.startAddress, 0x900u) << "the first of a name stays";
    EXPECT_EQ(s.totalSize, 4u);

    const VariableBinding& m = *catalogue.Find("m");
    EXPECT_EQ(m.elementSize, 2u);
    EXPECT_EQ(m.totalSize, 12u);
    EXPECT_EQ(m.arrayInfo, (std::array<std::uint32_t, 4>{2, 3, 0, 0}));
    EXPECT_EQ(m.flags & kFlagUnresolved, 0u);

    const VariableBinding& bad = *catalogue.Find("bad");
    EXPECT_EQ(bad.flags & kFlagUnresolved, kFlagUnresolved);
    // Reason 1 means that the dimensions do not fit the size: 10 * 2 = 20 bytes against 4. The
    // entry is kept and marked, not dropped.
    EXPECT_EQ(Reason(bad), 1u);

    // Untyped symbols and enumerations on family 4 take the default data element size (0x5D).
    EXPECT_EQ(catalogue.Find("__SP_init")->elementSize, 2u);
    EXPECT_EQ(catalogue.Find("mode")->elementSize, 2u);
    EXPECT_EQ(catalogue.Find("mode")->flags & 0x80u, 0x80u);
}

// With 2 as the second filter the name look-up and the scope check are skipped, so gone and hidden
// stay, as does far in program memory. Functions and type 22 are dropped even so, because their
// type code alone rules them out.
TEST(SymbolCatalogue, OtherFiltersKeepProgramMemoryAndSkipTheLookUp) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    ASSERT_EQ(catalogue.LoadCatalogue(0, 2), support::S_OK);
    ASSERT_NE(catalogue.Find("far"), nullptr);
    EXPECT_EQ(catalogue.Find("far")->elementSize, 3u) << "the default program element size";
    EXPECT_NE(catalogue.Find("gone"), nullptr);
    EXPECT_NE(catalogue.Find("hidden"), nullptr);
    EXPECT_EQ(catalogue.Find("main"), nullptr);
    EXPECT_EQ(catalogue.Find("_sect"), nullptr);
}

// Sizes depend on the device family and the compiler's float option as well as on the type code.
// The same catalogue is loaded twice, so the settings must be read again at each load.
TEST(SymbolCatalogue, DeviceAndCompilerSettingsReachTheDecoding) {
    Program program;
    program.symbols.Add(Symbol("level", 0x9B0, tc::kFloat, 4));
    program.symbols.Add(Symbol("count", 0x9B4, tc::kInt, 2));
    program.fake.host.device->properties[0x43] = 7;
    program.symbols.floatOption = 4;
    SymbolCatalogue catalogue = program.Catalogue();
    ASSERT_EQ(catalogue.LoadCatalogue(0, 2), support::S_OK);
    EXPECT_EQ(catalogue.Find("count")->elementSize, 4u) << "family 7 has a 4-byte int";
    EXPECT_EQ(catalogue.Find("level")->typeClass, 5u) << "float option 4";
    EXPECT_EQ(catalogue.Find("mode")->elementSize, 1u) << "no enumeration default on family 7";

    // Without the device properties their defaults apply: family 4, data 1, program 2.
    program.fake.host.device->properties.clear();
    program.symbols.floatOption = 2;
    ASSERT_EQ(catalogue.LoadCatalogue(0, 2), support::S_OK);
    EXPECT_EQ(catalogue.Find("count")->elementSize, 2u);
    EXPECT_EQ(catalogue.Find("level")->elementSize, 3u) << "float option 2";
    EXPECT_EQ(catalogue.Find("__SP_init")->elementSize, 1u);
    EXPECT_EQ(catalogue.Find("mode")->elementSize, 1u);
    EXPECT_EQ(catalogue.Find("far")->elementSize, 2u);
    EXPECT_EQ(catalogue.Context().deviceFamily, 4u);
}

// Covers a missing host, a symbol table that goes away after a good load, and one that refuses the
// enumeration.
TEST(SymbolCatalogue, WithoutHostOrSymbolTableEverythingStaysEmpty) {
    SymbolCatalogue none(nullptr, nullptr);
    EXPECT_EQ(none.LoadCatalogue(0, 0), support::E_POINTER);
    EXPECT_EQ(none.LoadRegisters(), support::E_POINTER);

    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    // Fills the entries first, so that the failed load that follows can be seen to empty them and
    // not leave the old program's symbols behind.
    ASSERT_EQ(catalogue.LoadCatalogue(0, 0), support::S_OK);
    program.fake.debugger->symbols = nullptr;
    EXPECT_TRUE(support::Failed(catalogue.LoadCatalogue(0, 0)));
    EXPECT_TRUE(catalogue.Entries().empty());

    SymbolTree tree;
    // The old item shows that the tree is cleared even when there is nothing to fill it with.
    tree.AddItem(nullptr, "stale", 0);
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
    EXPECT_TRUE(tree.Empty());
    VariableBinding binding;
    EXPECT_FALSE(catalogue.Resolve("s", binding));
    EXPECT_EQ(catalogue.CheckStoredSymbol("s", binding).outcome, SymbolCheck::Vanished);

    Program failing;
    failing.symbols.enumResult = support::E_FAIL;
    SymbolCatalogue refused = failing.Catalogue();
    // The host's own error code is handed on to the caller.
    EXPECT_EQ(refused.LoadCatalogue(0, 0), support::E_FAIL);
    EXPECT_TRUE(refused.Entries().empty());
}

TEST(SymbolCatalogue, RegistersAreMarkedByKind) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    ASSERT_EQ(catalogue.LoadRegisters(), support::S_OK);
    // The default data element size is 2 bytes, and the host is asked for registers of 2 * 8 = 16
    // bits.
    EXPECT_EQ(program.symbols.registerWidth, 16u) << "property 0x5D in bits";
    EXPECT_EQ(program.symbols.registerFamily, 4u);

    const auto& registers = catalogue.Registers();
    ASSERT_EQ(registers.size(), 4u);
    const VariableBinding& tmr1 = registers.at("TMR1");
    // The two marks exclude each other: a peripheral register has 0x10 and a core register 0x20.
    EXPECT_EQ(tmr1.flags & (kFlagRegister | kFlagCoreRegister), kFlagRegister);
    EXPECT_EQ(tmr1.nestingLevel2, 0u);
    const VariableBinding& acca = registers.at("ACCA");
    EXPECT_EQ(acca.flags & (kFlagRegister | kFlagCoreRegister), kFlagCoreRegister);
    EXPECT_EQ(acca.nestingLevel2, 1u);

    // The result points into the register table itself, so it is valid only as long as that table
    // is not loaded again.
    EXPECT_EQ(catalogue.FindRegisterAt(0x100), &tmr1);
    EXPECT_EQ(tmr1.flags & 0x1000u, 0u);
    const VariableBinding& corcon = registers.at("CORCON");
    EXPECT_EQ(corcon.flags & 0x1000u, 0x1000u) << "the host's word-access mark";
    EXPECT_EQ(corcon.elementSize, 4u);
    // ACCA does start at 0x22, but the search by address passes over core registers, so it finds
    // nothing.
    EXPECT_EQ(catalogue.FindRegisterAt(0x22), nullptr) << "core registers do not count";
}

// The accumulators' size depends on family and on bit 0x10 of the register at 0x44. For example
// 0x00F0 has the bit set and keeps the host's 6 bytes, while 0x0020 has it clear and gives 4.
// Families 0 and 3 ignore the bit and decode the type code, which gives 8.
TEST(SymbolCatalogue, AccumulatorsFollowTheCoreControlRegister) {
    struct Case {
        std::uint32_t family;
        std::uint16_t coreControl;
        std::uint32_t typeClass;
        std::uint32_t size;
    };
    const Case cases[] = {
        {4, 0x0000, 8, 4},  // bit 0x10 clear: 4 bytes
        {4, 0x0020, 8, 4},
        {4, 0x0010, 8, 6},  // bit 0x10 set: the host's size stays
        {5, 0x00F0, 8, 6},
        {3, 0x0000, 1, 8},  // families 0 to 3 have no accumulators: plain decoding
        {0, 0x0000, 1, 8},
    };
    for (const Case& c : cases) {
        Program program;
        program.fake.host.device->properties[0x43] = c.family;
        // Low byte first, as the device stores it. The value must be in memory before
        // LoadRegisters, which reads it to choose the size.
        program.fake.host.data->Poke(0x44, {static_cast<std::uint8_t>(c.coreControl),
                                            static_cast<std::uint8_t>(c.coreControl >> 8)});
        SymbolCatalogue catalogue = program.Catalogue();
        ASSERT_EQ(catalogue.LoadRegisters(), support::S_OK);
        for (const char* name : {"ACCA", "ACCB"}) {
            const VariableBinding& acc = catalogue.Registers().at(name);
            EXPECT_EQ(acc.typeClass, c.typeClass) << name << " family " << c.family;
            EXPECT_EQ(acc.elementSize, c.size) << name << " control " << c.coreControl;
        }
        // An ordinary register keeps its plain decoding whatever the control value is.
        EXPECT_EQ(catalogue.Registers().at("TMR1").typeClass, 1u);
    }
}

// Lists parents before their children, in the order ForEach visits them.
std::vector<std::string> FullNames(const SymbolTree& tree) {
    std::vector<std::string> names;
    tree.ForEach([&](const SymbolTreeItem& item) { names.push_back(FullNameOf(item)); });
    return names;
}

// FillSymbolTree loads the catalogue itself, so no load call is needed first. An array of two
// dimensions gets an item for each row and below it the elements, whose indices share one pair of
// brackets: g[0], then g[0,1], then g[0,1].y.
TEST(SymbolCatalogue, TheGlobalTreeExpandsStructuresAndArrays) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);

    // No registers, no "__SP" names, no array whose dimensions do not fit; an array of
    // structures has elements that are structures; members through a pointer use "->".
    const std::vector<std::string> expected = {
        "axes",        "axes[0]",  "axes[0].pos", "axes[0].vel", "axes[1]", "axes[1].pos",
        "axes[1].vel", "flags",    "flags.ready", "g",           "g[0]",    "g[0,0]",
        "g[0,0].y",    "g[0,1]",   "g[0,1].y",    "g[1]",        "g[1,0]",  "g[1,0].y",
        "g[1,1]",      "g[1,1].y", "m",           "m[0]",        "m[0,0]",  "m[0,1]",
        "m[0,2]",      "m[1]",     "m[1,0]",      "m[1,1]",      "m[1,2]",  "mode",
        "p",           "p->x",     "p->y",        "s",           "s.a",     "s.b"};
    EXPECT_EQ(FullNames(tree), expected);

    // Item data is the type descriptor of what the item shows.
    const SymbolTreeItem& axes = *tree.TopItems().front();
    // The type code loses a layer at each step down: axes is an array of structures, axes[1] a
    // structure and axes[1].pos an int.
    EXPECT_EQ(axes.TypeCode(), tc::kArray | tc::kStruct);
    EXPECT_EQ(axes.Children()[1]->TypeCode(), tc::kStruct);
    EXPECT_EQ(axes.Children()[1]->Children()[0]->TypeCode(), tc::kInt);
}

// The full name is the only link between a tree item and a stored binding, so two items with the
// same name, or a name that cannot be parsed back, would select the wrong symbol.
TEST(SymbolCatalogue, EveryTreeItemRoundTripsThroughItsName) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
    std::vector<const SymbolTreeItem*> items;
    tree.ForEach([&](const SymbolTreeItem& item) { items.push_back(&item); });
    ASSERT_GT(items.size(), 30u);
    for (const SymbolTreeItem* item : items) {
        tree.Select(const_cast<SymbolTreeItem*>(item));
        const std::string name = SelectedName(tree);
        // Without this the last check could pass on the selection made above.
        tree.Select(nullptr);
        EXPECT_TRUE(SelectByName(tree, name)) << name;
        EXPECT_EQ(tree.Selected(), item) << name;
    }
}

TEST(SymbolCatalogue, TreeKinds) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;

    catalogue.FillSymbolTree(tree, SymbolTreeKind::Scalars);
    // Only mode is left: structures, pointers and arrays belong elsewhere, and __SP_init is held
    // back because of its name.
    EXPECT_EQ(FullNames(tree), (std::vector<std::string>{"mode"}));

    // The tree is filled again without being cleared by the caller, so mode must be gone. Only top
    // items are compared because arrays also bring their elements; bad is missing because its
    // dimensions do not fit.
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Arrays);
    std::vector<std::string> tops;
    for (const auto& item : tree.TopItems()) {
        tops.push_back(item->Text());
    }
    EXPECT_EQ(tops, (std::vector<std::string>{"axes", "g", "m"}));

    catalogue.FillSymbolTree(tree, SymbolTreeKind::Registers);
    EXPECT_EQ(FullNames(tree), (std::vector<std::string>{"ACCA", "ACCB", "CORCON", "TMR1"}));
    // Filling the register tree also selects its first item.
    EXPECT_EQ(SelectedName(tree), "ACCA");
    EXPECT_EQ(tree.TopItems()[3]->TypeCode(), tc::kUnsignedInt);
}

// FillSymbolTree takes no filters of its own and must use those of the last LoadCatalogue. The
// symbol far proves it, since the second filter 0 would have dropped it.
TEST(SymbolCatalogue, TreeFollowsTheFiltersOfTheLastLoad) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    catalogue.LoadCatalogue(3, 2);
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Scalars);
    EXPECT_EQ(program.symbols.enumFilterA, 3u);
    EXPECT_EQ(program.symbols.enumFilterB, 2u);
    EXPECT_TRUE(SelectByName(tree, "far"));
}

// A structure that points to itself would expand without end, so the tree stops at
// kMaxNestingLevel.
TEST(SymbolCatalogue, SelfReferringStructuresStopExpanding) {
    Program program;
    program.symbols.Add(Symbol("node", 0x970, tc::kPointer | tc::kStruct, 2));
    std::string name = "node";
    // The fake offers 20 nested levels under names such as node->next->next, so a limit below 20
    // is what ends the expansion, not a lack of members.
    for (int i = 0; i < 20; ++i) {
        program.symbols.members[name] = {Member("next", 0, tc::kPointer | tc::kStruct, 2)};
        name += "->next";
    }
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);
    ASSERT_TRUE(SelectByName(tree, "node"));
    int depth = 0;
    // Follows the first child down to an item without children, counting the levels below node.
    for (const SymbolTreeItem* item = tree.Selected(); !item->Children().empty();
         item = item->Children()[0].get()) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxNestingLevel);
}

TEST(SymbolCatalogue, HugeArraysShowNoElements) {
    Program program;
    program.symbols.Add(Symbol("huge", 0x980, tc::kArray | tc::kUnsignedChar, 1, 0x10000000));
    // Five dimensions are given and four are kept. 0x100 * 0x100 * 0x100 * 0x10 is 0x10000000,
    // equal to the listed size, so the symbol is sound but has far too many elements to list.
    program.symbols.dimensions["huge"] = {0x100, 0x100, 0x100, 0x10, 5};
    // Four dimensions of 2^16 do not even fit 64 bits.
    program.symbols.Add(Symbol("wrap", 0x990, tc::kArray | tc::kUnsignedChar, 1, 0xFFFFFFFF));
    // The product is 2^64, which wraps to 0 in 64 bits. A check on the wrapped product could take
    // the dimensions for fitting, so the multiplication itself must notice the overflow.
    program.symbols.dimensions["wrap"] = {0x10000, 0x10000, 0x10000, 0x10000};
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Arrays);
    ASSERT_EQ(catalogue.Find("huge")->arrayInfo,
              (std::array<std::uint32_t, 4>{0x100, 0x100, 0x100, 0x10}))
        << "four dimensions at most";
    EXPECT_FALSE(SelectByName(tree, "huge[0]"));
    // When the element is not found, SelectByName returns false but leaves the nearest item it
    // reached, the array, selected.
    EXPECT_EQ(SelectedName(tree), "huge");
    EXPECT_EQ(Reason(*catalogue.Find("wrap")), 1u);
    EXPECT_FALSE(SelectByName(tree, "wrap"));
}

TEST(SymbolCatalogue, ResolveAsksTheHostForMembersAndElements) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    ASSERT_EQ(catalogue.LoadCatalogue(0, 0), support::S_OK);

    // A member through a pointer lies where the pointer points, not at &p + offset.
    VariableBinding x;
    // p is stored at 0x904, so a result of 0xA00 can only have come from the host's look-up of the
    // full name.
    ASSERT_TRUE(catalogue.Resolve("p->x", x));
    EXPECT_EQ(x.startAddress, 0xA00u);
    EXPECT_EQ(x.elementSize, 2u);
    EXPECT_EQ(x.flags & (kFlagResolved | kFlagMember | kFlagUnresolved),
              kFlagResolved | kFlagMember);
    EXPECT_EQ(x.fullName, "p->x");
    EXPECT_EQ(program.symbols.lookups.back(), "p->x");

    VariableBinding element;
    ASSERT_TRUE(catalogue.Resolve("m[1,2]", element));
    EXPECT_EQ(element.startAddress, 0x91Au);
    // The element starts at 0x91A, but baseAddress names the start of m, so that the element's
    // place in the array can still be told.
    EXPECT_EQ(element.baseAddress, 0x910u) << "the first element of the whole array";

    VariableBinding whole;
    ASSERT_TRUE(catalogue.Resolve("m", whole));
    EXPECT_EQ(whole.baseAddress, 0x910u);
    EXPECT_EQ(whole.arrayInfo[1], 3u);
    // A name without member or index does not get the member mark, unlike p->x above.
    EXPECT_EQ(whole.flags & kFlagMember, 0u);

    VariableBinding bit;
    ASSERT_TRUE(catalogue.Resolve("flags.ready", bit));
    EXPECT_EQ(bit.storageClass, host::storage_class::kBitField);
    EXPECT_EQ(bit.bitMask, 0x0004u);
}

// Reason 0 stands for a symbol outside the current scope and reason 4 for a name the host does not
// find.
TEST(SymbolCatalogue, ResolveFailuresCarryTheirReason) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    struct Case {
        const char* name;
        std::uint32_t reason;
    };
    for (const Case& c : {Case{"hidden", 0}, Case{"gone", 4}, Case{"p->nothing", 4}}) {
        VariableBinding binding;
        // The filled upper half shows what a failure overwrites: 0xAAAABBBB00000077 becomes
        // 0xAAAABBBB00000004 for reason 4. The resolved mark is set beforehand, so the failure
        // starts from a binding that was good once.
        binding.value = 0xAAAABBBB00000077;
        binding.flags |= kFlagResolved;
        EXPECT_FALSE(catalogue.Resolve(c.name, binding)) << c.name;
        EXPECT_EQ(binding.flags & kFlagUnresolved, kFlagUnresolved);
        EXPECT_EQ(binding.value, 0xAAAABBBB00000000 | c.reason) << "the low word only";
        // Found again later: the mark goes.
        program.symbols.found[c.name] = Symbol(c.name, 0x990, tc::kInt, 2);
        // Needed for hidden, which would still be refused for its scope although the name is now
        // found.
        program.symbols.notInScope.clear();
        EXPECT_TRUE(catalogue.Resolve(c.name, binding));
        EXPECT_EQ(binding.flags & kFlagUnresolved, 0u);
    }
}

TEST(SymbolCatalogue, ResolveKeepsFixedAddressesAndDecodesOnlyChangedTypes) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    ASSERT_EQ(catalogue.LoadRegisters(), support::S_OK);

    // Either flag fixes the address: the host reports 0x902 for s.b, yet 0x123 stays. The look-up
    // must still succeed.
    for (const std::uint32_t fixed : {0x10000u, 0x20000u}) {
        VariableBinding binding;
        binding.flags |= fixed;
        binding.startAddress = 0x123;
        ASSERT_TRUE(catalogue.Resolve("s.b", binding));
        EXPECT_EQ(binding.startAddress, 0x123u);
    }

    // An accumulator keeps the catalogue's decoding while its descriptor stays.
    VariableBinding acca = catalogue.Registers().at("ACCA");
    ASSERT_TRUE(catalogue.Resolve("ACCA", acca));
    EXPECT_EQ(acca.elementSize, 4u);
    EXPECT_EQ(acca.typeClass, 8u);

    // A new descriptor is decoded.
    program.symbols.found["ACCA"].typeCode = tc::kUnsignedInt;
    ASSERT_TRUE(catalogue.Resolve("ACCA", acca));
    EXPECT_EQ(acca.elementSize, 2u);
    EXPECT_EQ(acca.typeClass, 1u);
}

// Compares a kept binding with what the host finds now, first as it was, then moved, then with
// another type, then gone.
TEST(SymbolCatalogue, StoredSymbolCheckHasThreeOutcomes) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    VariableBinding stored;
    ASSERT_TRUE(catalogue.Resolve("s.b", stored));
    // The value is data and not part of the description, so it must not make the symbol count as
    // changed.
    stored.value = 0x1234;

    EXPECT_EQ(catalogue.CheckStoredSymbol("s.b", stored).outcome, SymbolCheck::Unchanged);

    program.symbols.found["s.b"].address = 0x904;
    EXPECT_EQ(catalogue.CheckStoredSymbol("s.b", stored).outcome, SymbolCheck::Changed);
    EXPECT_EQ(stored.startAddress, 0x902u) << "the stored binding is not touched";

    // Back at the stored address 0x902, so that the new type and size are the only difference.
    program.symbols.found["s.b"] = Symbol("s.b", 0x902, tc::kLong, 4);
    EXPECT_EQ(catalogue.CheckStoredSymbol("s.b", stored).outcome, SymbolCheck::Changed);

    program.symbols.found.erase("s.b");
    EXPECT_EQ(catalogue.CheckStoredSymbol("s.b", stored).outcome, SymbolCheck::Vanished);
}

// Both shapes have 16 one-byte elements, 2 * 2 * 2 * 2 and 2 * 2 * 4 * 1, so address, type and
// size agree and only the dimensions differ. That is reported as Unchanged, but the stored
// dimensions are brought up to date.
TEST(SymbolCatalogue, AChangedDescriptionWordRefreshesTheStoredBinding) {
    Program program;
    program.symbols.Add(Symbol("cube", 0x9A0, tc::kArray | tc::kUnsignedChar, 1, 16));
    program.symbols.dimensions["cube"] = {2, 2, 2, 2};
    SymbolCatalogue catalogue = program.Catalogue();
    VariableBinding stored;
    ASSERT_TRUE(catalogue.Resolve("cube", stored));
    stored.value = 0x55;

    program.symbols.dimensions["cube"] = {2, 2, 4, 1};
    program.symbols.found["cube"].size = 16;
    const SymbolCheckResult result = catalogue.CheckStoredSymbol("cube", stored);
    EXPECT_EQ(result.outcome, SymbolCheck::Unchanged);
    EXPECT_TRUE(result.refreshed);
    EXPECT_EQ(stored.arrayInfo, (std::array<std::uint32_t, 4>{2, 2, 4, 1}));
    EXPECT_EQ(stored.value, 0x55u);
    // The first check has already copied the new dimensions, so a second one finds nothing to
    // refresh.
    EXPECT_FALSE(catalogue.CheckStoredSymbol("cube", stored).refreshed);
}

// The stored binding matches TMR1 in type and size but has no start address. The third argument
// then stands in for it: 0x100 fits, 0x102 does not, and without one there is no address that
// agrees.
TEST(SymbolCatalogue, BooleansCompareTheirAbsoluteAddressWhenTheBindingHasNone) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    VariableBinding stored;
    stored.typeCode = tc::kUnsignedInt;
    stored.elementSize = 2;
    EXPECT_EQ(catalogue.CheckStoredSymbol("TMR1", stored, 0x100).outcome, SymbolCheck::Unchanged);
    EXPECT_EQ(catalogue.CheckStoredSymbol("TMR1", stored, 0x102).outcome, SymbolCheck::Changed);
    EXPECT_EQ(catalogue.CheckStoredSymbol("TMR1", stored).outcome, SymbolCheck::Changed);
}

TEST(SymbolCatalogue, ReadValueDetectsChanges) {
    Program program;
    MemorySpaceInfo memory;
    ASSERT_TRUE(OpenMemorySpace(memory, program.fake.debugger.get(),
                                program.fake.host.project.get(), host::kDataMemorySpace)
                    .ok());
    // Values are put together low byte first, so two bytes from 0x900 read as 0x2211. The ninth
    // byte, 0x99, would show up if a read went past eight bytes.
    program.fake.host.data->Poke(0x900, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
    program.fake.host.data->Poke(0xA00, {0xAB, 0xCD});

    struct Case {
        std::uint32_t elementSize;
        std::uint32_t secondAddress;
        std::uint32_t flags;
        std::uint64_t value;
    };
    const Case cases[] = {
        {2, 0, 0, 0x2211},
        {0, 0, 0, 0x11},                 // at least one byte
        {12, 0, 0, 0x8877665544332211},  // at most eight
        {3, 0, 0, 0x332211},
        {1, 0xA00, 0, 0xAB},     // the second address when set
        {6, 0, 0x1000, 0x2211},  // registers marked 0x1000 read two bytes
    };
    for (const Case& c : cases) {
        VariableBinding binding;
        binding.startAddress = 0x900;
        binding.elementSize = c.elementSize;
        binding.secondAddress = c.secondAddress;
        binding.flags |= c.flags;
        EXPECT_TRUE(ReadValue(binding, memory)) << c.elementSize;
        EXPECT_EQ(binding.value, c.value) << c.elementSize;
        EXPECT_EQ(binding.previousValue, c.value);
        EXPECT_EQ(binding.flags & kFlagChanged, kFlagChanged);

        // Cleared by hand, so that the second read can be seen not to set it again.
        binding.flags &= ~kFlagChanged;
        EXPECT_FALSE(ReadValue(binding, memory)) << "unchanged";
        EXPECT_EQ(binding.flags & kFlagChanged, 0u);
    }

    VariableBinding outside;
    // A 4-byte read at 0xFFF needs bytes up to 0x1002, but the memory ends at 0xFFF. The whole
    // read is refused, and neither value nor flag is touched.
    outside.startAddress = 0xFFF;
    outside.elementSize = 4;
    outside.value = 7;
    EXPECT_FALSE(ReadValue(outside, memory));
    EXPECT_EQ(outside.value, 7u);
    EXPECT_EQ(outside.flags & kFlagChanged, 0u);
}

TEST(SymbolCatalogue, AbsoluteAddressesShowTheirSymbolOrAFileRegisterItem) {
    Program program;
    SymbolCatalogue catalogue = program.Catalogue();
    SymbolTree tree;
    catalogue.FillSymbolTree(tree, SymbolTreeKind::Globals);

    // m starts at 0x910, so the symbol is selected and its binding returned in place of a file
    // register item.
    const VariableBinding m = catalogue.ShowAddressItem(tree, 0x910, 2);
    EXPECT_EQ(m.name, "m");
    EXPECT_EQ(SelectedName(tree), "m");

    struct Case {
        std::uint32_t width;
        std::uint32_t typeCode;
        std::uint32_t size;
    };
    // The width chooses the type code as well as the size, since there is no symbol to take a type
    // from: 1, 2 and 4 bytes give codes 12, 13 and 15.
    for (const Case& c : {Case{1, 12, 1}, Case{2, 13, 2}, Case{4, 15, 4}}) {
        const std::size_t before = tree.Count();
        const VariableBinding binding = catalogue.ShowAddressItem(tree, 0x0A2, c.width);
        EXPECT_EQ(binding.typeCode, c.typeCode);
        EXPECT_EQ(binding.elementSize, c.size);
        EXPECT_EQ(binding.startAddress, 0x0A2u);
        EXPECT_EQ(binding.name, "File reg. address = 0x00A2");
        EXPECT_EQ(SelectedName(tree), "File reg. address = 0x00A2");
        // The text holds the address but not the width, so the first pass adds the item and the
        // later two reuse it.
        EXPECT_EQ(tree.Count(), before + (c.width == 1 ? 1 : 0)) << "added once";
    }
    // Four hex digits are the minimum: 0xA2 is padded to 0x00A2, while a longer address is shown
    // in full.
    EXPECT_EQ(catalogue.ItemForAddress(0x12345, 2).text, "File reg. address = 0x12345");
}

}  // namespace
}  // namespace vimo::target
