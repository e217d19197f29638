/*
 * Reads a little-endian, fixed-address ELF executable with DWARF data into an ElfProgram: its
 * writable segments, its functions and fixed-address variables, and the structures their types
 * use. ReadElfProgram checks the ELF header first, then collects segments, then gives each
 * compilation unit to a UnitWalker. The walker descends through namespaces, functions and blocks
 * and appends symbols straight to the program, while its type reader gathers structures across all
 * units until Finish hands them over. File-level problems end the read with an error; a single
 * symbol or segment that cannot be represented is left out, mostly with a line in dropped.
 */
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dwarf_type_reader.h"
#include "vimo/backends/elf/elf_program.h"

namespace vimo::backends::elf {
namespace {

namespace tc = vimo::host::type_code;
namespace sc = vimo::host::storage_class;

// The first address beyond 32 bits, 4 GiB. Addresses are held as uint64_t until they have been
// compared with it, because the descriptors store them in 32 bits.
constexpr std::uint64_t kAddressLimit = 0x100000000ull;

ElfResult<ElfProgram> Failed(ElfError code, std::string message) {
    return support::Error<ElfError>{code, std::move(message)};
}

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name an entry has, through DW_AT_specification and DW_AT_abstract_origin.
std::string Name(Dwarf_Die* die) {
    // The integrating lookup matters for a definition outside its class or namespace and for the
    // code of a function that is also inlined: such entries often carry only a reference to the
    // entry with the name.
    Dwarf_Attribute attr;
    const char* name =
        dwarf_attr_integrate(die, DW_AT_name, &attr) != nullptr ? dwarf_formstring(&attr) : nullptr;
    return name != nullptr ? name : "";
}

// A missing flag counts as false, as does one that cannot be read.
bool Flag(Dwarf_Die* die, unsigned int name) {
    Dwarf_Attribute attr;
    bool value = false;
    return dwarf_attr_integrate(die, name, &attr) != nullptr &&
           dwarf_formflag(&attr, &value) == 0 && value;
}

// Whether die's declaration lies inside a namespace, class or structure: its name then needs a
// "::" the host's name grammar does not have.
bool DeclaredInScope(Dwarf_Die* die) {
    // Uses the plain lookup, since only the entry's own DW_AT_specification leads to its separate
    // declaration. An entry without one is judged by the walker's qualifier instead.
    Dwarf_Attribute attr;
    Dwarf_Die declaration;
    if (dwarf_attr(die, DW_AT_specification, &attr) == nullptr ||
        dwarf_formref_die(&attr, &declaration) == nullptr) {
        return false;
    }
    Dwarf_Die* scopes = nullptr;
    const int count = dwarf_getscopes_die(&declaration, &scopes);
    bool scoped = false;
    // Element 0 is the declaration itself, so the enclosing scopes start at 1. If the lookup
    // fails, the count is not positive, the loop is skipped and freeing the null pointer does
    // nothing.
    for (int i = 1; i < count; ++i) {
        const int tag = dwarf_tag(&scopes[i]);
        scoped = scoped || tag == DW_TAG_namespace || tag == DW_TAG_class_type ||
                 tag == DW_TAG_structure_type || tag == DW_TAG_union_type;
    }
    // libdw allocates the array with malloc and leaves it to the caller to free.
    std::free(scopes);
    return scoped;
}

// The single fixed address a location expression names, if that is all it is.
std::optional<std::uint64_t> FixedAddress(Dwarf_Attribute* location) {
    Dwarf_Op* ops = nullptr;
    std::size_t count = 0;
    // More than one operation means the address is computed, for example relative to a register or
    // to a thread's storage, so there is no single number to record.
    if (dwarf_getlocation(location, &ops, &count) != 0 || count != 1) {
        return std::nullopt;
    }
    if (ops[0].atom == DW_OP_addr) {
        return ops[0].number;
    }
    // These forms hold an index into the address table instead of the address, so libdw has to
    // resolve it.
    if (ops[0].atom == DW_OP_addrx || ops[0].atom == DW_OP_GNU_addr_index) {
        Dwarf_Attribute result;
        Dwarf_Addr address = 0;
        if (dwarf_getlocation_attr(location, &ops[0], &result) == 0 &&
            dwarf_formaddr(&result, &address) == 0) {
            return address;
        }
    }
    return std::nullopt;
}

// Walks the entries of every compilation unit into one program description.
class UnitWalker {
  public:
    // The type reader copies the pointer size here, so program.pointerSize must be set before the
    // walker is built. The program is held by reference and must outlive the walker.
    UnitWalker(ElfProgram& program) : program_(program), types_(program.pointerSize) {}

    void Unit(Dwarf_Die* unit) { Children(unit, Scope{}); }

    // Call once, after the last unit: structures stay in the type reader until then, so that
    // entries referred to from several places are converted once.
    void Finish() {
        program_.image.structs = types_.TakeStructs();
        for (std::string& line : types_.TakeDropped()) {
            program_.dropped.push_back(std::move(line));
        }
    }

  private:
    // Passed down by const reference and copied before a change, so leaving a function or
    // namespace restores the outer scope by itself.
    struct Scope {
        bool inFunction = false;
        std::uint32_t function = vimo::host::kGlobalScope;  // the function's low_pc
        std::string qualifier;                              // "ns::" inside a namespace
    };

    void Children(Dwarf_Die* parent, const Scope& scope) {
        Dwarf_Die child;
        if (dwarf_child(parent, &child) != 0) {
            return;
        }
        do {
            switch (dwarf_tag(&child)) {
                case DW_TAG_variable:
                    Variable(&child, scope);
                    break;
                case DW_TAG_subprogram:
                    Function(&child, scope);
                    break;
                case DW_TAG_lexical_block:
                    // Blocks keep the scope of the function around them, so a static variable in a
                    // nested block is still filed under the function's address.
                    if (scope.inFunction) {
                        Children(&child, scope);
                    }
                    break;
                case DW_TAG_namespace: {
                    Scope inner = scope;
                    // Grows with each level, as in "a::b::". Its being non-empty is what makes
                    // Qualified reject the names inside.
                    inner.qualifier += (Name(&child).empty() ? "(anonymous)" : Name(&child)) + "::";
                    Children(&child, inner);
                    break;
                }
                default:
                    break;
            }
        } while (dwarf_siblingof(&child, &child) == 0);
    }

    void Drop(const std::string& name, const std::string& why) {
        program_.dropped.push_back(name + ": " + why);
    }

    // Returns true when the name cannot be used, and has then already recorded the reason; callers
    // just return.
    bool Qualified(Dwarf_Die* die, const Scope& scope, const std::string& name) {
        if (scope.qualifier.empty() && !DeclaredInScope(die)) {
            return false;
        }
        Drop(scope.qualifier + name, "a C++ name that needs \"::\"");
        return true;
    }

    // The order of the tests decides what is reported. Declarations and ordinary locals leave
    // silently, since they are expected in large numbers; a global without a fixed address, a
    // scoped name or a type that cannot be described gets a dropped line.
    void Variable(Dwarf_Die* die, const Scope& scope) {
        Dwarf_Attribute location;
        if (dwarf_attr(die, DW_AT_location, &location) == nullptr) {
            return;  // a declaration, or optimised away
        }
        const std::string name = Name(die);
        const auto address = FixedAddress(&location);
        if (name.empty() || (!address && scope.inFunction)) {
            return;  // a function's own variable on the stack or in registers
        }
        if (!address) {
            Drop(name, "not at one fixed address");
            return;
        }
        if (Qualified(die, scope, name)) {
            return;
        }
        auto type = types_.TypeOf(die);
        if (!type.ok()) {
            Drop(name, type.error().message);
            return;
        }
        common::SymbolDecl decl;
        decl.name = name;
        decl.type = std::move(type).value();
        // Tests the end and not just the start: 8 bytes at 0xFFFFFFFC would end at 0x100000004 and
        // are dropped, while 4 bytes there end exactly at the limit and are kept.
        if (*address + decl.type.Size() > kAddressLimit) {
            Drop(name, "at " + Hex(*address) + ", above 32 bits");
            return;
        }
        decl.address = static_cast<std::uint32_t>(*address);
        // A variable inside a function is static whatever its flag says, because it got here by
        // having a fixed address.
        decl.storageClass =
            !scope.inFunction && Flag(die, DW_AT_external) ? sc::kExternal : sc::kStatic;
        decl.scope = scope.function;
        program_.image.symbols.push_back(std::move(decl));
    }

    // Adds the function as a symbol and then walks its body for static variables. Each early
    // return skips the body as well, so the statics of a dropped function are not listed either.
    void Function(Dwarf_Die* die, const Scope& scope) {
        Dwarf_Addr low = 0;
        if (dwarf_lowpc(die, &low) != 0) {
            return;  // a declaration or an inline-only function: no code of its own
        }
        const std::string name = Name(die);
        if (name.empty() || Qualified(die, scope, name)) {
            return;
        }
        if (low >= kAddressLimit) {
            Drop(name, "at " + Hex(low) + ", above 32 bits");
            return;
        }
        common::SymbolDecl decl;
        decl.name = name;
        decl.address = static_cast<std::uint32_t>(low);
        const auto result = types_.TypeOf(die);
        // An unsupported result type does not cost the function its symbol; the result is just
        // recorded as untyped.
        decl.type =
            common::FunctionType(result.ok() ? tc::Base(result.value().typeCode) : tc::kUntyped);
        decl.storageClass = Flag(die, DW_AT_external) ? sc::kExternal : sc::kStatic;
        decl.memorySpace = vimo::host::kProgramMemorySpace;
        Dwarf_Addr high = 0;
        // The size is set only for a plausible range. Low 0x1000 and high 0x1040 give 64 bytes;
        // otherwise the field keeps its default and the function is still listed.
        if (dwarf_highpc(die, &high) == 0 && high > low && high - low < kAddressLimit) {
            decl.reportedSize = static_cast<std::uint32_t>(high - low);
        }
        // Saved before the move below, because decl must not be read afterwards and the inner
        // scope needs the address.
        const std::uint32_t address = decl.address;
        program_.image.symbols.push_back(std::move(decl));

        Scope inner = scope;
        inner.inFunction = true;
        inner.function = address;
        Children(die, inner);
    }

    ElfProgram& program_;
    DwarfTypeReader types_;
};

// Closes what the reader opened, in reverse order.
struct Handles {
    int fd = -1;
    Elf* elf = nullptr;
    Dwarf* dwarf = nullptr;
    // The order matters: the Dwarf handle reads through the Elf handle, which in turn uses the
    // descriptor. Being a destructor, it covers all the early returns in ReadElfProgram, and a
    // handle that was not opened is skipped.
    ~Handles() {
        if (dwarf != nullptr) {
            dwarf_end(dwarf);
        }
        if (elf != nullptr) {
            elf_end(elf);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
};

}  // namespace

ElfResult<ElfProgram> ReadElfProgram(const std::string& path) {
    Handles h;
    h.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h.fd < 0) {
        return Failed(ElfError::Unreadable, "cannot open " + path + ": " + std::strerror(errno));
    }
    // libelf requires this call before elf_begin, which fails without it.
    elf_version(EV_CURRENT);
    h.elf = elf_begin(h.fd, ELF_C_READ_MMAP, nullptr);
    // elf_begin also accepts archives and unknown data, so the kind has to be checked separately.
    if (h.elf == nullptr || elf_kind(h.elf) != ELF_K_ELF) {
        return Failed(ElfError::NotElf, path + " is not an ELF file");
    }
    const char* ident = elf_getident(h.elf, nullptr);
    GElf_Ehdr header;
    if (ident == nullptr || gelf_getehdr(h.elf, &header) == nullptr) {
        return Failed(ElfError::NotElf, path + " has no readable ELF header");
    }
    // The bit-field arithmetic in the type reader depends on this too: it numbers bits from the
    // low end of a unit, which matches byte order only on little-endian programs.
    if (ident[EI_DATA] != ELFDATA2LSB) {
        return Failed(ElfError::Unsupported,
                      path + " is a big-endian program; only little-endian programs are read");
    }
    if (header.e_type == ET_DYN) {
        return Failed(ElfError::PositionIndependent,
                      path +
                          " is position-independent (a PIE or shared object): where it is "
                          "loaded is not known; build it with -no-pie");
    }
    // Relocatable object files and core dumps end here.
    if (header.e_type != ET_EXEC) {
        return Failed(ElfError::Unsupported, path + " is no executable (ELF type " +
                                                 std::to_string(header.e_type) +
                                                 "): its addresses are not final");
    }

    ElfProgram program;
    program.image.name = FileName(path);
    program.machine = header.e_machine;
    program.pointerSize = ident[EI_CLASS] == ELFCLASS64 ? 8 : 4;

    std::size_t segments = 0;
    // If the program headers cannot be counted, the list of writable ranges stays empty and
    // reading goes on.
    if (elf_getphdrnum(h.elf, &segments) == 0) {
        for (std::size_t i = 0; i < segments; ++i) {
            GElf_Phdr segment;
            if (gelf_getphdr(h.elf, static_cast<int>(i), &segment) == nullptr ||
                segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) {
                continue;
            }
            if (segment.p_vaddr + segment.p_memsz > kAddressLimit) {
                program.dropped.push_back("segment at " + Hex(segment.p_vaddr) + ": above 32 bits");
                continue;
            }
            // Uses the size in memory, not in the file, so that zero-initialised data behind the
            // file's contents belongs to the range.
            program.writable.push_back({static_cast<std::uint32_t>(segment.p_vaddr),
                                        static_cast<std::uint32_t>(segment.p_memsz)});
        }
    }

    h.dwarf = dwarf_begin_elf(h.elf, DWARF_C_READ, nullptr);
    if (h.dwarf == nullptr) {
        return Failed(ElfError::NoDebugInfo,
                      path + " has no DWARF debug information; build it with -g");
    }
    UnitWalker walker(program);
    int units = 0;
    Dwarf_CU* cu = nullptr;
    Dwarf_Half version = 0;
    std::uint8_t unitType = 0;
    Dwarf_Die unit;
    // Passing cu in and out moves the iteration on; null starts it at the first unit. Other kinds,
    // such as type units, are not walked on their own, as their types are reached by reference
    // from the entries that use them.
    while (dwarf_get_units(h.dwarf, cu, &cu, &version, &unitType, &unit, nullptr) == 0) {
        if (unitType == DW_UT_compile || unitType == DW_UT_partial) {
            walker.Unit(&unit);
            ++units;
        }
    }
    // Debug sections can exist without any unit to walk, which leaves as little to report as
    // having no debug information.
    if (units == 0) {
        return Failed(ElfError::NoDebugInfo,
                      path + " has no DWARF debug information; build it with -g");
    }
    // Must come before the return, or the program would lack its structures and the members
    // dropped from them.
    walker.Finish();
    return program;
}

}  // namespace vimo::backends::elf
