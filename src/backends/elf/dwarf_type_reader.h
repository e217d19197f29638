#pragma once

#include <elfutils/libdw.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vimo/backends/common/program_image.h"
#include "vimo/support/result.h"

namespace vimo::backends::elf {

// Why a type was left out ("long double", "more than four dimensions", ...).
enum class TypeRefusal { Unsupported = 1 };
template <class T>
using TypeResult = support::Result<T, TypeRefusal>;

// Translates DWARF type entries of one program into the host's type descriptors, and collects
// the structures they use. A structure is converted once per entry (its key names the entry), so
// two units' same-tagged structures stay apart and a structure that points to itself ends.
// Not thread-safe; the Dwarf handle must outlive the reader.
class DwarfTypeReader {
  public:
    // pointerSize: the bytes of an address where a pointer entry does not say.
    explicit DwarfTypeReader(std::uint32_t pointerSize) : pointerSize_(pointerSize) {}

    // The type of an entry's DW_AT_type (typedefs and qualifiers stripped); an entry without
    // one is void.
    TypeResult<common::TypeDecl> TypeOf(Dwarf_Die* die);

    // Every structure converted so far, in the order first met.
    std::vector<common::StructDecl> TakeStructs();
    // "struct.member: why" for members left out of structures that were kept.
    std::vector<std::string> TakeDropped();

  private:
    TypeResult<common::TypeDecl> Convert(Dwarf_Die* type);
    TypeResult<common::TypeDecl> Base(Dwarf_Die* type);
    TypeResult<common::TypeDecl> Array(Dwarf_Die* type);
    TypeResult<common::TypeDecl> Pointer(Dwarf_Die* type);
    TypeResult<common::TypeDecl> Structure(Dwarf_Die* type);
    // Adds die's members to decl, at base bytes from its start (anonymous members flattened).
    void AddMembers(Dwarf_Die* die, std::uint32_t base, const std::string& owner,
                    common::StructDecl& decl);

    std::uint32_t pointerSize_;
    std::map<Dwarf_Off, std::size_t> structIndex_;  // entry offset -> structs_ index
    std::vector<common::StructDecl> structs_;
    std::vector<std::string> dropped_;
};

}  // namespace vimo::backends::elf
