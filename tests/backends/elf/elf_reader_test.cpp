/*
 * Checks what ReadElfProgram reports about compiled test programs against two sources: tables
 * written from their C code, and the ELF symbol table and section bytes that ElfFile reads on its
 * own through libelf. The ElfReader tests run once for each of two builds, DWARF 4 and DWARF 5,
 * and expect the same answers from both. SetUp reads the program, and the tests then look at its
 * symbols, resolve names through a SymbolTable, and check the dropped items and writable ranges. A
 * separate test covers files that must be refused.
 */
#include <gelf.h>
#include <libelf.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "vimo/backends/common/symbol_table.h"
#include "vimo/backends/elf/elf_program.h"

namespace vimo::backends::elf {
namespace {

namespace tc = vimo::host::type_code;
namespace sc = vimo::host::storage_class;
using ::testing::HasSubstr;

std::string Program(const std::string& name) {
    return std::string(VIMO_TEST_PROGRAMS) + "/" + name;
}

// The program's own ELF symbol table and initialised bytes, read with libelf: what the debug
// information must agree with.
class ElfFile {
  public:
    explicit ElfFile(const std::string& path) {
        // libelf requires this call before elf_begin; without it elf_begin fails.
        elf_version(EV_CURRENT);
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
        Elf_Scn* section = nullptr;
        while ((section = elf_nextscn(elf_, section)) != nullptr) {
            GElf_Shdr header;
            gelf_getshdr(section, &header);
            Elf_Data* data = elf_getdata(section, nullptr);
            if (header.sh_type == SHT_SYMTAB && data != nullptr) {
                // A symbol table section has no count of its own: it is the section size over the
                // entry size. The names lie in the string table that sh_link points to.
                for (std::size_t i = 0; i < header.sh_size / header.sh_entsize; ++i) {
                    GElf_Sym symbol;
                    gelf_getsym(data, static_cast<int>(i), &symbol);
                    const char* name = elf_strptr(elf_, header.sh_link, symbol.st_name);
                    if (name != nullptr && *name != '\0') {
                        // GCC names a function's static "calls.0".
                        std::string plain = name;
                        // "calls.0" becomes "calls", the name the debug information uses. Names
                        // without a dot are kept whole, since find then gives npos.
                        plain = plain.substr(0, plain.find('.'));
                        // A multimap, because two units may each have a static of the same name
                        // and both addresses are needed.
                        symbols_.emplace(plain, static_cast<std::uint32_t>(symbol.st_value));
                    }
                }
            } else if (header.sh_type == SHT_PROGBITS && (header.sh_flags & SHF_ALLOC) != 0 &&
                       data != nullptr && data->d_buf != nullptr) {
                // Only loaded sections with bytes in the file get here. Debug sections are
                // PROGBITS too but are not allocated, and .bss is NOBITS, so Read finds no value
                // for a variable in .bss.
                const auto* bytes = static_cast<const std::uint8_t*>(data->d_buf);
                sections_[header.sh_addr] = std::vector<std::uint8_t>(bytes, bytes + data->d_size);
            }
        }
    }
    ~ElfFile() {
        // The handle goes first, as libelf may still use the descriptor until elf_end.
        elf_end(elf_);
        close(fd_);
    }

    std::set<std::uint32_t> AddressesOf(const std::string& name) const {
        std::set<std::uint32_t> addresses;
        const auto [first, last] = symbols_.equal_range(name);
        for (auto it = first; it != last; ++it) {
            addresses.insert(it->second);
        }
        return addresses;
    }

    // A little-endian value of the file's initialised data.
    std::optional<std::uint32_t> Read(std::uint32_t address, std::uint32_t size) const {
        for (const auto& [start, bytes] : sections_) {
            // The whole value must lie in one section; one that runs over the end is not read in
            // part.
            if (address >= start && address + size <= start + bytes.size()) {
                std::uint64_t value = 0;
                // Goes from the highest byte down, so 78 56 34 12 gives 0x12345678. An 8-byte
                // pointer is gathered in 64 bits and its low 32 bits are returned.
                for (std::uint32_t i = size; i-- > 0;) {
                    value = value << 8 | bytes[address - start + i];
                }
                return static_cast<std::uint32_t>(value);
            }
        }
        return std::nullopt;
    }

  private:
    int fd_ = -1;
    Elf* elf_ = nullptr;
    std::multimap<std::string, std::uint32_t> symbols_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> sections_;
};

common::DeviceProfile ByteAddressed32() {
    common::DeviceProfile device;
    device.name = "test";
    device.family = 7;
    // The widest data space the field can express, so that the programs' variables fall inside it.
    device.dataSize = 0xFFFFFFFFu;
    return device;
}

class ElfReader : public ::testing::TestWithParam<const char*> {
  protected:
    // Done here and not in a constructor because ASSERT_TRUE needs a void function; when it fails,
    // gtest does not run the test body.
    void SetUp() override {
        auto read = ReadElfProgram(Program(GetParam()));
        ASSERT_TRUE(read.ok()) << read.error().message;
        program_ = std::move(read).value();
    }

    // The pointer leads into program_ and is null when the name is not listed, so callers assert
    // on it or compare it with nullptr.
    const common::SymbolDecl* Symbol(const std::string& name) const {
        return program_.image.FindSymbol(name);
    }

    ElfProgram program_;
    common::DeviceProfile device_ = ByteAddressed32();
};

// Written from globals.c and globals_second.c for x86-64 (8-byte long and pointers).
TEST_P(ElfReader, ListsEveryVariableAndFunctionAsTheSourceDeclaresIt) {
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint32_t elementSize;
        std::uint32_t size;
        std::uint32_t storageClass;
        std::vector<std::uint32_t> dimensions;
    };
    // Codes follow size and not the C keyword: an 8-byte long is kLongLong and a 4-byte int is
    // kLong. In an array, elementSize is that of one element and size the product, as in g_cube, 2
    // * 3 * 4 * 1 = 24. The 0x100 in g_pppoint and g_ptrs is a pointer in the second derivation
    // slot, below the outer pointer or array.
    const Case cases[] = {
        {"g_schar", tc::kChar, 1, 1, sc::kExternal, {}},
        {"g_uchar", tc::kUnsignedChar, 1, 1, sc::kExternal, {}},
        {"g_char", tc::kChar, 1, 1, sc::kExternal, {}},  // signed on x86
        {"g_short", tc::kShort, 2, 2, sc::kExternal, {}},
        {"g_ushort", tc::kUnsignedShort, 2, 2, sc::kExternal, {}},
        {"g_int", tc::kLong, 4, 4, sc::kExternal, {}},
        {"g_uint", tc::kUnsignedLong, 4, 4, sc::kExternal, {}},
        {"g_long", tc::kLongLong, 8, 8, sc::kExternal, {}},
        {"g_ulong", tc::kUnsignedLongLong, 8, 8, sc::kExternal, {}},
        {"g_llong", tc::kLongLong, 8, 8, sc::kExternal, {}},
        {"g_ullong", tc::kUnsignedLongLong, 8, 8, sc::kExternal, {}},
        {"g_bool", tc::kUnsignedChar, 1, 1, sc::kExternal, {}},
        {"g_float", tc::kFloat, 4, 4, sc::kExternal, {}},
        {"g_double", tc::kDouble, 8, 8, sc::kExternal, {}},
        {"g_mode", tc::kEnum, 4, 4, sc::kExternal, {}},
        {"g_const", tc::kLong, 4, 4, sc::kExternal, {}},
        {"g_s", tc::kStruct, 24, 24, sc::kExternal, {}},
        {"g_flags", tc::kStruct, 8, 8, sc::kExternal, {}},
        {"g_vector", tc::kArray | tc::kLong, 4, 32, sc::kExternal, {8}},
        {"g_matrix", tc::kArray | tc::kShort, 2, 24, sc::kExternal, {3, 4}},
        {"g_cube", tc::kArray | tc::kUnsignedChar, 1, 24, sc::kExternal, {2, 3, 4}},
        {"g_points", tc::kArray | tc::kStruct, 8, 24, sc::kExternal, {3}},
        {"g_ppoint", tc::kPointer | tc::kStruct, 8, 8, sc::kExternal, {}},
        {"g_pppoint", tc::kPointer | 0x100 | tc::kStruct, 8, 8, sc::kExternal, {}},
        {"g_ptrs", tc::kArray | 0x100 | tc::kStruct, 8, 16, sc::kExternal, {2}},
        {"g_counter", tc::kUnsignedLong, 4, 4, sc::kExternal, {}},
        {"g_phase", tc::kFloat, 4, 4, sc::kExternal, {}},
        {"g_second_s", tc::kStruct, 4, 4, sc::kExternal, {}},
        {"calls", tc::kUnsignedLong, 4, 4, sc::kStatic, {}},
        {"main", tc::kFunction | tc::kLong, 0, 0, sc::kExternal, {}},
        {"Step", tc::kFunction, 0, 0, sc::kStatic, {}},
        {"SecondUnit", tc::kFunction | tc::kLong, 0, 0, sc::kExternal, {}},
    };
    const ElfFile elf(Program(GetParam()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const common::SymbolDecl* s = Symbol(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type.typeCode, c.code);
        EXPECT_EQ(s->type.elementSize, c.elementSize);
        // Functions have no size to compare, and their rows carry 0.
        if (tc::Derived(c.code) != tc::kFunction) {
            EXPECT_EQ(s->Size(), c.size);
        }
        EXPECT_EQ(s->storageClass, c.storageClass);
        EXPECT_EQ(s->type.dimensions, c.dimensions);
        EXPECT_EQ(s->memorySpace, tc::Derived(c.code) == tc::kFunction
                                      ? vimo::host::kProgramMemorySpace
                                      : vimo::host::kDataMemorySpace);
        // Comparing sets also demands that the ELF file knows the name at exactly one address, the
        // one the reader gave.
        EXPECT_EQ(elf.AddressesOf(c.name), std::set<std::uint32_t>{s->address});
    }
    // The scope of a function's static is the address of that function, which is what Resolve is
    // given further on to reach it.
    EXPECT_EQ(Symbol("calls")->scope, Symbol("Step")->address);

    // The two units' file statics of one name are both listed, each at its own address.
    std::set<std::uint32_t> statics;
    // Walks the whole list, since a lookup by name gives back a single symbol.
    for (const auto& s : program_.image.symbols) {
        if (s.name == "g_file_static") {
            EXPECT_EQ(s.storageClass, sc::kStatic);
            statics.insert(s.address);
        }
    }
    // Without this count the next comparison would also pass if both sets were empty.
    EXPECT_EQ(statics.size(), 2u);
    EXPECT_EQ(statics, elf.AddressesOf("g_file_static"));
    EXPECT_EQ(program_.pointerSize, 8u);
    EXPECT_EQ(program_.image.floatOption, 0u);
    EXPECT_EQ(program_.image.name, GetParam());
}

TEST_P(ElfReader, MembersAndNamesResolveAsInC) {
    struct Member {
        std::string name;
        // Counted from the start of the structure that holds the member, also for members of an
        // anonymous union: raw and asFloat are both at 8 in g_s.
        std::uint32_t offset;
        std::uint32_t code;
        std::uint32_t size;
        std::uint32_t storageClass;
        // Zero for a plain member. For a bit field the mask applies to the unit of size bytes at
        // offset: delta has bits 25 to 28 of the word, so it is read from byte 3, where they are
        // bits 1 to 4, mask 0x1E. count has bits 16 to 24, nine bits, so it needs two bytes at
        // offset 2 and has mask 0x1FF.
        std::uint32_t bitMask;
    };
    const common::SymbolTable table(program_.image, device_);
    auto members = [&](const std::string& name) {
        common::ResolvedSymbol r;
        // No pointer reader is passed, as the names given here follow no pointer.
        EXPECT_EQ(table.Resolve(name, 0, nullptr, r), support::S_OK) << name;
        std::vector<Member> out;
        for (const auto& m : table.Members(r)) {
            out.push_back({m.name, m.address, m.typeCode, m.size, m.storageClass, m.bitMask});
        }
        return out;
    };
    auto same = [](const std::vector<Member>& actual, const std::vector<Member>& expected) {
        // Fatal, because the loop indexes actual by the length of expected.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(actual[i].name, expected[i].name);
            EXPECT_EQ(actual[i].offset, expected[i].offset);
            EXPECT_EQ(actual[i].code, expected[i].code);
            EXPECT_EQ(actual[i].size, expected[i].size);
            EXPECT_EQ(actual[i].storageClass, expected[i].storageClass);
            EXPECT_EQ(actual[i].bitMask, expected[i].bitMask);
        }
    };
    // The anonymous union's members are the structure's own, as C names them.
    same(members("g_s"), {{"id", 0, tc::kLong, 4, sc::kStructMember, 0},
                          {"in", 4, tc::kStruct, 4, sc::kStructMember, 0},
                          {"raw", 8, tc::kUnsignedLong, 4, sc::kUnionMember, 0},
                          {"asFloat", 8, tc::kFloat, 4, sc::kUnionMember, 0},
                          {"gain", 16, tc::kDouble, 8, sc::kStructMember, 0}});
    same(members("g_s.in"), {{"a", 0, tc::kShort, 2, sc::kStructMember, 0},
                             {"b", 2, tc::kUnsignedChar, 1, sc::kStructMember, 0}});
    // Bits 0, 1-3, 4-15, 16-24, 25-28 of the first word; tail; 5 bits of the next byte.
    same(members("g_flags"), {{"ready", 0, tc::kUnsignedChar, 1, sc::kBitField, 0x1},
                              {"mode", 0, tc::kUnsignedChar, 1, sc::kBitField, 0xE},
                              {"level", 0, tc::kUnsignedShort, 2, sc::kBitField, 0xFFF0},
                              {"count", 2, tc::kUnsignedShort, 2, sc::kBitField, 0x1FF},
                              {"delta", 3, tc::kChar, 1, sc::kBitField, 0x1E},
                              {"tail", 4, tc::kUnsignedChar, 1, sc::kStructMember, 0},
                              {"small", 5, tc::kUnsignedChar, 1, sc::kBitField, 0x1F}});
    // 30 bits need the full four-byte unit, mask 0x3FFFFFFF. The list has one entry because the
    // member across is dropped, as the next test checks.
    same(members("g_wide"), {{"low", 0, tc::kUnsignedLong, 4, sc::kBitField, 0x3FFFFFFF}});
    // The second unit's struct s is another structure than the first's.
    same(members("g_second_s"), {{"kind", 0, tc::kUnsignedShort, 2, sc::kStructMember, 0},
                                 {"length", 2, tc::kUnsignedShort, 2, sc::kStructMember, 0}});

    const ElfFile elf(Program(GetParam()));
    // Pointers get their initial values from the file, so a name with an arrow resolves without a
    // running program. The lambda refers to elf, which must outlive it.
    const common::PointerReader readFile = [&](std::uint32_t address, std::uint32_t size) {
        return elf.Read(address, size);
    };
    const std::uint32_t points = Symbol("g_points")->address;
    struct Name {
        const char* name;
        std::uint32_t address;
        std::uint32_t code;
    };
    // Offsets are worked out by hand: g_matrix[2][1] is (2 * 4 + 1) * 2 = 18, and g_cube[1,2,3] is
    // 1 * 12 + 2 * 4 + 3, which also shows that indices may be separated by commas. g_s.in.b is 4
    // for in plus 2 for b. g_ptrs[0] gives the address of the array slot, not of what it points
    // to.
    const Name names[] = {
        {"g_s.in.b", Symbol("g_s")->address + 6, tc::kUnsignedChar},
        {"g_matrix[2][1]", Symbol("g_matrix")->address + 18, tc::kShort},
        {"g_cube[1,2,3]", Symbol("g_cube")->address + 12 + 8 + 3, tc::kUnsignedChar},
        {"g_points[2].y", points + 20, tc::kLong},
        {"g_ppoint->y", points + 12, tc::kLong},  // initialised to &g_points[1]
        {"g_ptrs[1]->x", points + 16, tc::kLong},
        {"g_ptrs[0]", Symbol("g_ptrs")->address, tc::kPointer | tc::kStruct},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        common::ResolvedSymbol r;
        ASSERT_EQ(table.Resolve(n.name, 0, readFile, r), support::S_OK);
        EXPECT_EQ(r.address, n.address);
        EXPECT_EQ(r.type.typeCode, n.code);
    }
    common::ResolvedSymbol r;
    // One arrow on a pointer to a pointer still leaves a pointer, so there is no member x.
    EXPECT_EQ(table.Resolve("g_pppoint->x", 0, readFile, r), support::E_FAIL);
    // A static known only inside a function has its own result, distinct from the E_FAIL of a name
    // that cannot be resolved; with the address of Step as scope the same name is found.
    EXPECT_EQ(table.Resolve("calls", 0, readFile, r), vimo::host::kSymbolNotInScope);
    EXPECT_EQ(table.Resolve("calls", Symbol("Step")->address, readFile, r), support::S_OK);
}

TEST_P(ElfReader, LeavesOutWhatTheHostCannotDescribeWithALineEach) {
    std::vector<std::string> subjects;
    for (const std::string& line : program_.dropped) {
        // Each line begins with the name it is about, followed by a colon; a line without a colon
        // would be taken whole.
        subjects.push_back(line.substr(0, line.find(':')));
    }
    // Sorted so that the test does not depend on the order in which the reader drops things.
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"g_five", "g_ldouble", "wide.across"}));
    EXPECT_EQ(Symbol("g_ldouble"), nullptr);
    EXPECT_EQ(Symbol("g_five"), nullptr);
    EXPECT_THAT(program_.dropped, ::testing::Contains(HasSubstr("long double")));
    EXPECT_THAT(program_.dropped, ::testing::Contains(HasSubstr("at most four")));
}

TEST_P(ElfReader, WritableSegmentsHoldTheVariables) {
    // With an empty list the two checks for false below would pass without showing anything.
    ASSERT_FALSE(program_.writable.empty());
    auto writable = [&](std::uint32_t address) {
        return std::any_of(program_.writable.begin(), program_.writable.end(), [&](const auto& w) {
            // The subtraction comes after the lower bound check, so it cannot wrap, and unlike
            // w.address + w.size it cannot overflow for a range at the top of the address space.
            return address >= w.address && address - w.address < w.size;
        });
    };
    // .bss has no bytes in the file, so this holds only if a range has its size in memory and not
    // its size in the file.
    EXPECT_TRUE(writable(Symbol("g_counter")->address));  // .bss
    EXPECT_TRUE(writable(Symbol("g_vector")->address));   // .data
    EXPECT_FALSE(writable(Symbol("g_const")->address));   // .rodata
    EXPECT_FALSE(writable(Symbol("main")->address));
}

// Each value is a file name under VIMO_TEST_PROGRAMS and also the image name the tests expect.
INSTANTIATE_TEST_SUITE_P(BothDwarfVersions, ElfReader,
                         ::testing::Values("globals_dwarf4", "globals_dwarf5"));

TEST(ElfReaderRefusals, SayWhyAFileCannotBeRead) {
    struct Case {
        std::string path;
        ElfError code;
        const char* says;
    };
    // The SVD file is a readable file of another format, which tells NotElf apart from Unreadable.
    // Each row checks the error code and a piece of the message that tells the user what is wrong.
    const Case cases[] = {
        {Program("no_such_program"), ElfError::Unreadable, "cannot open"},
        {std::string(VIMO_TEST_DATA_DIR) + "/svd/mps2_an385_uart.svd", ElfError::NotElf,
         "not an ELF file"},
        {Program("globals_pie"), ElfError::PositionIndependent, "-no-pie"},
        {Program("globals_nodebug"), ElfError::NoDebugInfo, "no DWARF"},
        {Program("globals_big_endian.o"), ElfError::Unsupported, "big-endian"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.code == ElfError::Unsupported && !std::filesystem::exists(c.path)) {
            // GTEST_SKIP leaves the whole test, not just this case, so the big-endian row has to
            // stay last or the rows after it would not run.
            GTEST_SKIP() << "no big-endian compiler (arm-none-eabi-gcc) was found";
        }
        const auto read = ReadElfProgram(c.path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_THAT(read.error().message, HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace vimo::backends::elf
