#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vimo/backends/common/program_image.h"
#include "vimo/support/result.h"

// Readers of a real program's debug information (ELF/DWARF through libdw) and of a device's
// register description (CMSIS-SVD), into the program description every backend resolves names
// against.
namespace vimo::backends::elf {

enum class ElfError {
    Unreadable = 1,           // the file cannot be opened or read
    NotElf = 2,               // not an ELF file
    Unsupported = 3,          // big-endian, or a machine or class the reader does not take
    PositionIndependent = 4,  // a PIE whose load address is not known
    NoDebugInfo = 5,          // no DWARF in the file
    BadSvd = 6,               // the SVD file is not well-formed or has no device
};
template <class T>
using ElfResult = support::Result<T, ElfError>;

// A loadable segment the program writes (RAM): where a cache may read ahead without touching
// peripherals.
struct WritableSegment {
    std::uint32_t address = 0;
    std::uint32_t size = 0;  // bytes in memory
};

struct ElfProgram {
    // Variables, functions, structures; image.name is the file's name, image.model null.
    common::ProgramImage image;
    std::vector<WritableSegment> writable;
    std::uint16_t machine = 0;      // e_machine (EM_ARM 40, EM_X86_64 62, ...)
    std::uint32_t pointerSize = 4;  // bytes of an address of the target
    // One line per symbol or shape that was left out: "name: why".
    std::vector<std::string> dropped;
};

// Reads the globals, file and function statics and functions of every compilation unit.
ElfResult<ElfProgram> ReadElfProgram(const std::string& path);

struct SvdDevice {
    std::string name;  // <device><name>
    // Peripheral registers (registerKind 0x81), named PERIPHERAL_REGISTER, in file order.
    std::vector<common::SymbolDecl> registers;
    std::vector<std::string> dropped;
};

ElfResult<SvdDevice> ReadSvdFile(const std::string& path);
// The same from the file's text (the fuzz target's entry).
ElfResult<SvdDevice> ParseSvd(std::string_view xml);

}  // namespace vimo::backends::elf
