/*
 * Checks how a graph's stored settings are turned into addresses, size and range codes, sample
 * buffers and titles. Tests that need a target build a Program, whose fake debugger, catalogue and
 * project are joined in one GraphHost, and hand that host to the function under test.
 * RebuildBindings writes its results into the source slots of the settings it is given, and
 * AllocateSampleBuffers into the plot of the graph, so those tests read the same object back. The
 * title tests need no host, as their text comes from the settings alone.
 */
#include "vimo/graphs/graph_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vimo/fakes/fake_symbols.h"
#include "vimo/host/symbol_services.h"

namespace vimo::graphs {
namespace {

namespace tc = host::type_code;

// Built as a plain 2-byte unsigned int and then given its register kind. That kind decides whether
// a lookup by address accepts it: TMR1 is found, W0 is passed over.
host::SymbolInfo Register(std::string name, std::uint32_t address, std::uint32_t kind) {
    host::SymbolInfo r = fakes::Symbol(std::move(name), address, tc::kUnsignedInt, 2);
    r.registerKind = kind;
    return r;
}

// A program with data memory 0x0000..0x0FFF whose first memory property is 64:
//   wave  int[32]            0x0200
//   ring  unsigned int[16]   0x0300
//   head  unsigned char      0x0320
//   registers TMR1 at 0x0100 and the core register W0 at 0x0000.
struct Program {
    // The order of these three members matters: catalogue and host are initialised from fake, and
    // host points at catalogue. Because those pointers lead back into this same object, a Program
    // is used in place and not copied.
    fakes::FakeSymbolHost fake{0x0000, 0x1000};
    target::SymbolCatalogue catalogue{fake.debugger, fake.host.project};
    GraphHost host{&catalogue, fake.debugger.get(), fake.host.project.get()};

    Program() {
        // This 64 comes back twice below: as the third value of the standard slot's memory limits,
        // and behind the 256-byte element of a runtime watch graph.
        fake.host.device->properties[0x5D] = 64;
        // The last two arguments are the element size and the whole array's size in bytes: 32
        // elements of 2 bytes make 64. In the same way ring takes 32 bytes from 0x300, so head at
        // 0x320 lies directly after it.
        fake.symbols->Add(fakes::Symbol("wave", 0x200, tc::kArray | tc::kInt, 2, 64));
        fake.symbols->dimensions["wave"] = {32};
        fake.symbols->Add(fakes::Symbol("ring", 0x300, tc::kArray | tc::kUnsignedInt, 2, 32));
        fake.symbols->dimensions["ring"] = {16};
        fake.symbols->Add(fakes::Symbol("head", 0x320, tc::kUnsignedChar, 1));
        // No variable added above starts at 0x100 or 0x000, so a match at those addresses can come
        // only from this list.
        fake.symbols->registers = {Register("TMR1", 0x100, host::kRegisterKindPeripheral),
                                   Register("W0", 0x000, host::kRegisterKindCore)};
    }
};

// The fields are set directly, so the plot still has the buffers made by Create, 1024 elements of
// 2 bytes, when a test calls AllocateSampleBuffers.
GraphControl ConfiguredGraph(std::uint32_t sampleCount, std::uint32_t dataSize,
                             StreamingKind kind = StreamingKind::None) {
    GraphControl graph = GraphControl::Create(10000);
    graph.settings.standardConfigured = 1;
    graph.settings.sampleCount = sampleCount;
    graph.settings.dataSize = dataSize;
    graph.settings.streamingKind = kind;
    return graph;
}

TEST(GraphBinding, CodesComeFromTheBindingsSignFloatTypeAndSize) {
    struct Row {
        std::uint32_t flags, typeCode, elementSize;
        bool ok;
        std::uint32_t size, range;
    };
    // Flag 0x100 is decisive for the range and gives 0. Without it the low five bits of the type
    // code pick 2 for the float kinds, and the other kinds give 1. The size code comes from the
    // element size alone: 1, 2, 4 and 8 bytes give 0, 1, 2 and 3, another non-zero size gives 5
    // and a false result.
    const Row rows[] = {
        {0x100, tc::kInt, 2, true, 1, 0},
        {0x100, tc::kFloat, 4, true, 2, 0},  // signed wins over the float kind
        {0, tc::kUnsignedChar, 1, true, 0, 1},
        {0, tc::kUnsignedLong, 4, true, 2, 1},
        {0, tc::kUnsignedLongLong, 8, true, 3, 1},
        {0, tc::kFloat, 4, true, 2, 2},
        {0, tc::kDouble, 8, true, 3, 2},
        {0, 16, 4, true, 2, 2},
        {0, 19, 3, false, 5, 2},  // a 3-byte float: no size code
        {0, 20, 4, true, 2, 2},
        {0, tc::kArray | 21, 4, true, 2, 2},  // the low five bits only
        {0, tc::kUnsignedShortLong, 3, false, 5, 1},
        {0, tc::kStruct, 6, false, 5, 1},
        {0, tc::kUnsignedInt, 0, false, 99, 1},  // no size: the code stays
    };
    for (const Row& row : rows) {
        target::VariableBinding binding;
        binding.flags = row.flags;
        binding.typeCode = row.typeCode;
        binding.elementSize = row.elementSize;
        // No row expects 99 as a derived code, so a value that DeriveCodes leaves alone can be
        // told from one it writes. The last row depends on this.
        std::uint32_t size = 99;
        std::uint32_t range = 99;
        EXPECT_EQ(DeriveCodes(binding, size, range), row.ok) << row.typeCode;
        EXPECT_EQ(size, row.size) << row.typeCode;
        // The range is checked on the failing rows too, since a false result concerns the size
        // only and the range is still written.
        EXPECT_EQ(range, row.range) << row.typeCode;
    }
}

TEST(GraphBinding, FileRegisterNamesAreRecognisedWithoutRegardToCase) {
    // Both the wording and a hexadecimal number are needed. The third name holds 256, the same
    // address as 0x0100, yet is refused for lacking the 0x prefix.
    EXPECT_TRUE(IsFileRegisterName("File reg. address = 0x0100"));
    EXPECT_TRUE(IsFileRegisterName("FILE REG. ADDRESS = 0X0100"));
    EXPECT_FALSE(IsFileRegisterName("File reg. address = 256"));
    EXPECT_FALSE(IsFileRegisterName("0x0100"));
    EXPECT_FALSE(IsFileRegisterName("wave"));
}

TEST(GraphBinding, StoredNamesResolveThroughTheCatalogueOrTheRegisterAtTheirAddress) {
    Program p;
    target::VariableBinding binding;
    ASSERT_TRUE(ResolveStoredName(p.host, "wave", binding));
    EXPECT_EQ(binding.startAddress, 0x200u);
    EXPECT_EQ(binding.elementSize, 2u);

    target::VariableBinding reg;
    // The address is taken out of the text and matched against the registers, so the binding ends
    // up with the register's own name and not with the text that was looked up.
    ASSERT_TRUE(ResolveStoredName(p.host, "File reg. address = 0x0100", reg));
    EXPECT_EQ(reg.name, "TMR1");
    EXPECT_EQ(reg.startAddress, 0x100u);

    // No peripheral register there (W0 is a core register): resolved, the binding as it was.
    target::VariableBinding kept;
    kept.startAddress = 0x777;
    kept.name = "before";
    const std::uint32_t flags = kept.flags;
    // A true result therefore doesn't prove that the binding was filled. A caller that needs to
    // know must look at the binding itself, as the next checks do.
    EXPECT_TRUE(ResolveStoredName(p.host, "File reg. address = 0x0000", kept));
    EXPECT_EQ(kept.startAddress, 0x777u);
    EXPECT_EQ(kept.name, "before");
    EXPECT_EQ(kept.flags, flags);

    target::VariableBinding missing;
    EXPECT_FALSE(ResolveStoredName(p.host, "nothing", missing));
    // The name exists in the program, so this failure comes from the empty host alone.
    EXPECT_FALSE(ResolveStoredName(GraphHost{}, "wave", missing));

    // Without the host's symbol service nothing resolves, file-register names neither.
    p.fake.debugger->symbols = nullptr;
    EXPECT_FALSE(ResolveStoredName(p.host, "File reg. address = 0x0100", missing));
}

TEST(GraphBinding, AnAbsoluteGraphTakesItsStoredAddressWithoutASymbol) {
    Program p;
    GraphSettings s = GraphSettings::Defaults(1);
    s.addressMode = kAddressAbsolute;
    s.absoluteAddress = 0x0840;
    s.dataSize = data_size::kBits32;
    // No such symbol exists in the Program. The rebuild must still work, because in absolute mode
    // the name isn't looked up.
    s.symbolName = "gone";
    RebuildBindings(p.host, s);
    const GraphSource& slot = s.sources[kStandardSlot];
    EXPECT_EQ(slot.binding.startAddress, 0x0840u);
    EXPECT_EQ(slot.binding.baseAddress, 0x0840u);
    // Without a symbol the element size can come only from the stored size code: 32 bits are 4
    // bytes.
    EXPECT_EQ(slot.binding.elementSize, 4u);
    // The fraction scale is 2 to the power of bits minus one, here 2 to the 31st.
    EXPECT_EQ(slot.fractionScale, 0x80000000u);
    // The data memory's limits and first two properties in the first slot.
    EXPECT_EQ(slot.memory, (target::MemoryLimits{0x0000, 0x0FFF, 64, 1}));
}

TEST(GraphBinding, ACircularGraphResolvesItsArrayAndTail) {
    Program p;
    GraphSettings s = GraphSettings::Defaults(2);
    s.circularMode = 1;
    s.circular.symbolName = "ring";
    // The stored sizes differ from the symbols' on purpose: ring has 2-byte elements but is stored
    // as 8 bits, and head is one byte but is stored as 32 bits. The scales checked below show
    // which of the two counts.
    s.circular.dataSize = data_size::kBits8;
    s.circular.tailSymbolName = "head";
    s.circular.tailDataSize = data_size::kBits32;
    RebuildBindings(p.host, s);
    EXPECT_EQ(s.sources[kCircularSlot].binding.startAddress, 0x300u);
    EXPECT_EQ(s.sources[kCircularSlot].binding.baseAddress, 0x300u);
    // 0x80 is the scale for 8 bits, so it follows the stored size code. The symbol's 2-byte
    // elements would have given 0x8000.
    EXPECT_EQ(s.sources[kCircularSlot].fractionScale, 0x80u);
    EXPECT_EQ(s.sources[kTailSlot].binding.startAddress, 0x320u);
    EXPECT_EQ(s.sources[kTailSlot].fractionScale, 0x80000000u);
    // The memory limits go into the standard slot even when the graph plots its circular array.
    EXPECT_EQ(s.sources[kStandardSlot].memory.memoryEnd, 0x0FFFu);

    // Absolute: both from the stored addresses and size codes.
    s.circular.addressMode = kAddressAbsolute;
    // One address mode governs both the array and its tail. The symbol names are still set, but
    // 0x400 and 0x480 must win over 0x300 and 0x320.
    s.circular.absoluteAddress = 0x400;
    s.circular.tailAbsoluteAddress = 0x480;
    // The second rebuild runs on slots that already hold results, so it also shows that old
    // bindings are replaced.
    RebuildBindings(p.host, s);
    EXPECT_EQ(s.sources[kCircularSlot].binding.startAddress, 0x400u);
    EXPECT_EQ(s.sources[kCircularSlot].binding.baseAddress, 0x400u);
    EXPECT_EQ(s.sources[kCircularSlot].binding.elementSize, 1u);
    EXPECT_EQ(s.sources[kTailSlot].binding.startAddress, 0x480u);
    EXPECT_EQ(s.sources[kTailSlot].binding.elementSize, 4u);
}

TEST(GraphBinding, MemoryValuesStayWhenTheMemoryCannotBeDescribed) {
    Program p;
    p.fake.host.data->FailQuery(1);
    GraphSettings s = GraphSettings::Defaults(1);
    // These values match nothing the Program could supply, so a partial overwrite would be
    // noticed.
    s.sources[kStandardSlot].memory = {1, 2, 3, 4};
    RebuildBindings(p.host, s);
    EXPECT_EQ(s.sources[kStandardSlot].memory, (target::MemoryLimits{1, 2, 3, 4}));
    // An empty host must be accepted as well, and leave the memory values as they were.
    RebuildBindings(GraphHost{}, s);
    EXPECT_EQ(s.sources[kStandardSlot].memory, (target::MemoryLimits{1, 2, 3, 4}));
}

TEST(GraphBinding, BuffersAreSizedForTheGraphsSource) {
    struct Row {
        const char* what;
        GraphControl graph;
        std::uint32_t pointLimit, count, size;
    };
    // The standard count of 7 and size of 32 bits are decoys. A circular graph must take its 50
    // elements of 1 byte from the circular settings.
    GraphControl circular = ConfiguredGraph(7, data_size::kBits32);
    circular.settings.circularMode = 1;
    circular.settings.circular.configured = 1;
    circular.settings.circular.tailConfigured = 1;
    circular.settings.circular.sampleCount = 50;
    circular.settings.circular.dataSize = data_size::kBits8;
    // The point limit is 2048 for array graphs and 8000 for streaming ones. The last row asks for
    // 0xFFFFFFFF elements of 8 bytes, 34359738360 bytes in all, which doesn't fit in 32 bits.
    Row rows[] = {
        {"standard", ConfiguredGraph(100, data_size::kBits32), 2048, 100, 4},
        {"circular", circular, 2048, 50, 1},
        {"data capture", ConfiguredGraph(8000, data_size::kBits16, StreamingKind::DataCapture),
         8000, 8000, 2},
        {"simulator",
         ConfiguredGraph(300, data_size::kBits8, StreamingKind::SimulatorRealtimeUpdate), 8000, 300,
         1},
        // The first memory property is 64: one element of 256 bytes.
        {"runtime watch", ConfiguredGraph(8000, data_size::kBits16, StreamingKind::RuntimeWatch),
         8000, 1, 256},
        // A count that cannot be held: the simulator's graph falls back to one block.
        {"simulator, too many",
         ConfiguredGraph(0xFFFFFFFF, data_size::kBits64, StreamingKind::SimulatorRealtimeUpdate),
         8000, 1, 256},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh Program, so nothing a former row did to the fake host can reach
        // the next.
        Program p;
        ASSERT_TRUE(AllocateSampleBuffers(p.host, row.graph));
        EXPECT_EQ(row.graph.plot.header.pointLimit, row.pointLimit);
        EXPECT_EQ(row.graph.plot.elementCount, row.count);
        EXPECT_EQ(row.graph.plot.elementSize, row.size);
        // The count is widened before the multiplication, so the expected product can't wrap at 32
        // bits.
        EXPECT_EQ(row.graph.plot.samples.size(), std::size_t{row.count} * row.size);
    }
}

TEST(GraphBinding, AnUnconfiguredGraphGetsNoBuffers) {
    Program p;
    GraphControl graph = ConfiguredGraph(10, data_size::kBits8);
    graph.settings.circularMode = 1;
    graph.settings.circular.configured = 1;  // but no tail pointer
    EXPECT_FALSE(AllocateSampleBuffers(p.host, graph));
    // The refusal comes before anything is written: the element count is still the one from Create
    // and the point limit is still 0.
    EXPECT_EQ(graph.plot.elementCount, 1024u);
    EXPECT_EQ(graph.plot.header.pointLimit, 0u);

    // A count that cannot be held fails the array graph.
    GraphControl huge = ConfiguredGraph(0xFFFFFFFF, data_size::kBits64);
    EXPECT_FALSE(AllocateSampleBuffers(p.host, huge));
    // This graph is configured, so the failure comes later than the one above and leaves a count
    // of 0 in place of the 1024 from Create.
    EXPECT_EQ(huge.plot.elementCount, 0u);
}

TEST(GraphBinding, AnUnchangedSizeInBytesKeepsTheContents) {
    Program p;
    GraphControl graph = ConfiguredGraph(512, data_size::kBits32);  // 2048 bytes, as created
    graph.plot.samples[5] = 7;
    graph.plot.dataValid = true;
    ASSERT_TRUE(AllocateSampleBuffers(p.host, graph));
    // The count does change, from 1024 to 512, while the bytes stay. 512 times 4 and 1024 times 2
    // are both 2048, and that product decides whether the contents are kept.
    EXPECT_EQ(graph.plot.elementCount, 512u);
    EXPECT_EQ(graph.plot.samples[5], 7);
    EXPECT_TRUE(graph.plot.dataValid);
}

TEST(GraphBinding, AutoTitlesFollowTheSource) {
    struct Row {
        StreamingKind kind;
        std::uint8_t circular;
        std::uint32_t mode;
        const char* title;
    };
    // Circular mode is combined here with no streaming only. Data capture names the symbol even in
    // absolute mode, and a runtime watch gets an empty title.
    const Row rows[] = {
        {StreamingKind::None, 0, kAddressBySymbol, "Symbol: wave"},
        {StreamingKind::None, 0, kAddressAbsolute, "Absolute Address: 0x200"},
        {StreamingKind::SimulatorRealtimeUpdate, 0, kAddressBySymbol, "Symbol: wave"},
        {StreamingKind::DataCapture, 0, kAddressAbsolute, "Data Capture: wave"},
        {StreamingKind::RuntimeWatch, 0, kAddressBySymbol, ""},
        {StreamingKind::None, 1, kAddressBySymbol, "Symbol: ring"},
        {StreamingKind::None, 1, kAddressAbsolute, "Absolute Address: 0x0A0C"},
    };
    for (const Row& row : rows) {
        GraphSettings s = GraphSettings::Defaults(1);
        s.streamingKind = row.kind;
        s.circularMode = row.circular;
        // The same mode goes into the standard and the circular settings, so circularMode alone
        // decides which source the title describes.
        s.addressMode = row.mode;
        s.circular.addressMode = row.mode;
        s.symbolName = "wave";
        s.addressText = "0x200";  // as typed: the title shows the text
        s.circular.symbolName = "ring";
        // There is no typed text for the circular array, so its title is formatted from the number
        // and padded to four digits: 0xA0C becomes 0x0A0C.
        s.circular.absoluteAddress = 0xA0C;
        EXPECT_EQ(AutoTitle(s), row.title);
    }
}

TEST(GraphBinding, TheSourceDescriptionNamesWhatIsPlotted) {
    GraphSettings s = GraphSettings::Defaults(1);
    EXPECT_EQ(SourceDescription(s),
              "Right click mouse in graph display area to configure data source...");
    s.standardConfigured = 1;
    s.symbolName = "wave";
    EXPECT_EQ(SourceDescription(s), "Source Symbol: wave");
    s.addressMode = kAddressAbsolute;
    // Unlike the automatic title, the description formats the number itself, padding 0x84 to
    // 0x0084.
    s.absoluteAddress = 0x84;
    EXPECT_EQ(SourceDescription(s), "Source Address: 0x0084");

    // The standard source stays configured from here on, so the texts below also show that
    // circular mode takes precedence over it.
    s.circularMode = 1;
    s.circular.configured = 1;
    s.circular.tailConfigured = 1;
    s.circular.symbolName = "ring";
    s.circular.tailSymbolName = "head";
    EXPECT_EQ(SourceDescription(s), "Circular Array: ring Tail: head");
    s.circular.addressMode = kAddressAbsolute;
    s.circular.absoluteAddress = 0x300;
    s.circular.tailAbsoluteAddress = 0x1320;
    EXPECT_EQ(SourceDescription(s), "Circular Array Address: 0x0300 Tail Address: 0x1320");

    // At most 259 bytes.
    s.circular.addressMode = kAddressBySymbol;
    s.circular.symbolName = std::string(300, 'r');
    // The whole text would be 16 bytes of lead, 300 of name and 11 for the tail, 327 in all. It is
    // shortened and not refused.
    EXPECT_EQ(SourceDescription(s).size(), 259u);
}

}  // namespace
}  // namespace vimo::graphs
