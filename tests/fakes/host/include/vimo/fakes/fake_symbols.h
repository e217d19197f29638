#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vimo/fakes/fake_host.h"
#include "vimo/host/symbol_services.h"

namespace vimo::fakes {

// A symbol table given as plain tables: what EnumSymbols lists, and what every look-up answers
// for a full name. Compound names ("s.x", "p->x", "m[1,2]") are answered only when a test
// entered them. Not thread-safe.
class FakeSymbolServices : public host::ISymbolServices {
  public:
    std::vector<host::SymbolInfo> listed;                          // EnumSymbols, in order
    std::map<std::string, host::SymbolInfo> found;                 // FindSymbol by full name
    std::set<std::string> notInScope;                              // FindSymbol: kSymbolNotInScope
    std::map<std::string, std::vector<std::uint32_t>> dimensions;  // GetArrayDimensions
    std::map<std::string, std::vector<host::SymbolInfo>> members;  // GetMembers (offsets)
    std::vector<host::SymbolInfo> registers;                       // GetRegisters
    std::uint32_t floatOption = 0;
    support::HResult enumResult = support::S_OK;

    // Lists symbol and makes FindSymbol find it under its name.
    void Add(const host::SymbolInfo& symbol);

    // Every name FindSymbol was asked for, in order, and the arguments of the last GetRegisters
    // and EnumSymbols.
    std::vector<std::string> lookups;
    std::uint32_t registerWidth = 0;
    std::uint32_t registerFamily = 0;
    std::uint32_t enumFilterA = 0;
    std::uint32_t enumFilterB = 0;

    support::HResult EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                 std::vector<host::SymbolInfo>& symbols) override;
    support::HResult FindSymbol(const std::string& name, std::uint32_t scope,
                                host::SymbolInfo& symbol) override;
    support::HResult GetArrayDimensions(const std::string& name, std::array<std::uint32_t, 4>& dims,
                                        std::uint32_t& count) override;
    support::HResult GetMembers(const std::string& name,
                                std::vector<host::SymbolInfo>& list) override;
    support::HResult GetRegisters(std::uint32_t dataWidthBits, std::uint32_t deviceFamily,
                                  std::vector<host::SymbolInfo>& list) override;
    support::HResult GetFloatOption(std::uint32_t& option) override;
};

// Debugger services of a FakeHost that also offer a symbol table (nullptr: not offered).
class FakeSymbolDebugger : public FakeDebuggerServices {
  public:
    std::shared_ptr<host::ISymbolServices> symbols;

    support::HResult GetSymbolServices(std::shared_ptr<host::ISymbolServices>& out) override;
};

// A FakeHost whose debugger offers symbols.
struct FakeSymbolHost {
    FakeSymbolHost(std::uint32_t dataStart, std::uint32_t dataSize);

    FakeHost host;
    std::shared_ptr<FakeSymbolServices> symbols = std::make_shared<FakeSymbolServices>();
    std::shared_ptr<FakeSymbolDebugger> debugger = std::make_shared<FakeSymbolDebugger>();
};

// A symbol as the host describes it; size defaults to elementSize.
host::SymbolInfo Symbol(std::string name, std::uint32_t address, std::uint32_t typeCode,
                        std::uint32_t elementSize, std::uint32_t size = 0);

}  // namespace vimo::fakes
