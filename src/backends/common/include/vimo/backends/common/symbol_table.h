#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/common/program_image.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/status.h"

namespace vimo::backends::common {

// A full name resolved against a program: where it lies and what it is.
struct ResolvedSymbol {
    std::string name;           // the name as asked
    std::uint32_t address = 0;  // physical data address (or program address)
    TypeDecl type;              // what remains of the type after indices and members
    std::uint32_t storageClass = 0;
    std::uint32_t bitMask = 0;
    std::uint32_t memorySpace = vimo::host::kDataMemorySpace;
    std::uint32_t registerKind = 0;
    std::uint32_t flags = 0;
    std::uint32_t size = 0;  // bytes, as the host reports them
};

// Reads the value of a pointer (size bytes, little-endian) at a physical data address; nullopt
// when it cannot be read.
using PointerReader =
    std::function<std::optional<std::uint32_t>(std::uint32_t address, std::uint32_t size)>;

// The host's view of a program's symbol table: listing by kind and space, look-up of full names
// ("s.x", "p->x", "buf[3]", "m[1,2]", "m[1][2]", "axes[1].position"), dimensions and members.
// Addresses handed to the host are host addresses of the device (DeviceProfile::ToHostAddress).
// Pure: the caller guards the program and memory it refers to.
class SymbolTable {
  public:
    SymbolTable(const ProgramImage& program, const DeviceProfile& device)
        : program_(program), device_(device) {}

    support::HResult Enumerate(std::uint32_t filterA, std::uint32_t filterB,
                               std::vector<vimo::host::SymbolInfo>& symbols) const;
    // S_OK, kSymbolNotInScope or E_FAIL (unknown name, bad syntax, index out of range, a member
    // of something that is no structure, a pointer that cannot be read).
    support::HResult Resolve(const std::string& name, std::uint32_t scope,
                             const PointerReader& readPointer, ResolvedSymbol& symbol) const;
    vimo::host::SymbolInfo ToInfo(const ResolvedSymbol& symbol) const;
    std::vector<vimo::host::SymbolInfo> Members(const ResolvedSymbol& symbol) const;
    std::vector<vimo::host::SymbolInfo> Registers() const;

    // The answers of ISymbolServices::FindSymbol, GetArrayDimensions and GetMembers (global
    // scope for the last two); out-parameters are left empty on failure.
    support::HResult Find(const std::string& name, std::uint32_t scope,
                          const PointerReader& readPointer, vimo::host::SymbolInfo& info) const;
    support::HResult Dimensions(const std::string& name, const PointerReader& readPointer,
                                std::array<std::uint32_t, 4>& dimensions,
                                std::uint32_t& count) const;
    support::HResult MembersOf(const std::string& name, const PointerReader& readPointer,
                               std::vector<vimo::host::SymbolInfo>& members) const;

  private:
    vimo::host::SymbolInfo InfoOf(const SymbolDecl& decl) const;

    const ProgramImage& program_;
    const DeviceProfile& device_;
};

}  // namespace vimo::backends::common
