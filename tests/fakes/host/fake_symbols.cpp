/*
 * Answers symbol look-ups from public tables that a test fills before the code under test runs,
 * and records arguments of the queries so the test can check them afterwards. Queries that return
 * a record or list clear their output or overwrite it whole, so no stale result survives a
 * failure. FakeSymbolHost ties one such table to a debugger that shares the device and data
 * registry of its FakeHost.
 */
#include "vimo/fakes/fake_symbols.h"

namespace vimo::fakes {

void FakeSymbolServices::Add(const host::SymbolInfo& symbol) {
    // Adding a name twice lists both symbols, but FindSymbol then returns only the later one.
    listed.push_back(symbol);
    found[symbol.name] = symbol;
}

support::HResult FakeSymbolServices::EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                                 std::vector<host::SymbolInfo>& symbols) {
    // The filters are recorded, not applied, and are stored before the failure check so a failing
    // call still shows them.
    enumFilterA = filterA;
    enumFilterB = filterB;
    symbols.clear();
    if (support::Failed(enumResult)) {
        return enumResult;
    }
    symbols = listed;
    return support::S_OK;
}

support::HResult FakeSymbolServices::FindSymbol(const std::string& name, std::uint32_t,
                                                host::SymbolInfo& symbol) {
    lookups.push_back(name);
    symbol = {};
    // Checked before the table, so a name in both gives kSymbolNotInScope.
    if (notInScope.count(name) != 0) {
        return host::kSymbolNotInScope;
    }
    const auto it = found.find(name);
    if (it == found.end()) {
        return support::E_FAIL;
    }
    symbol = it->second;
    return support::S_OK;
}

support::HResult FakeSymbolServices::GetArrayDimensions(const std::string& name,
                                                        std::array<std::uint32_t, 4>& dims,
                                                        std::uint32_t& count) {
    dims = {};
    count = 0;
    const auto it = dimensions.find(name);
    if (it == dimensions.end()) {
        // A known symbol without a dimensions entry succeeds with count 0, while an unknown name
        // fails.
        return found.count(name) != 0 ? support::S_OK : support::E_FAIL;
    }
    // A table may list more than four to show that the tool keeps four.
    count = static_cast<std::uint32_t>(it->second.size());
    for (std::size_t i = 0; i < it->second.size() && i < dims.size(); ++i) {
        dims[i] = it->second[i];
    }
    return support::S_OK;
}

support::HResult FakeSymbolServices::GetMembers(const std::string& name,
                                                std::vector<host::SymbolInfo>& list) {
    list.clear();
    const auto it = members.find(name);
    // An entry with an empty list still succeeds; only an absent name fails.
    if (it == members.end()) {
        return support::E_FAIL;
    }
    list = it->second;
    return support::S_OK;
}

support::HResult FakeSymbolServices::GetRegisters(std::uint32_t dataWidthBits,
                                                  std::uint32_t deviceFamily,
                                                  std::vector<host::SymbolInfo>& list) {
    registerWidth = dataWidthBits;
    registerFamily = deviceFamily;
    list = registers;
    return support::S_OK;
}

support::HResult FakeSymbolServices::GetFloatOption(std::uint32_t& option) {
    option = floatOption;
    return support::S_OK;
}

support::HResult FakeSymbolDebugger::GetSymbolServices(
    std::shared_ptr<host::ISymbolServices>& out) {
    out = symbols;
    return symbols ? support::S_OK : support::E_NOTIMPL;
}

FakeSymbolHost::FakeSymbolHost(std::uint32_t dataStart, std::uint32_t dataSize)
    : host(dataStart, dataSize) {
    // Only this debugger offers the symbols; host.debugger stays a separate object without them.
    // The pointers are copied once, so replacing host.device later does not reach it.
    debugger->device = host.device;
    debugger->registry = host.dataRegistry;
    debugger->symbols = symbols;
}

host::SymbolInfo Symbol(std::string name, std::uint32_t address, std::uint32_t typeCode,
                        std::uint32_t elementSize, std::uint32_t size) {
    host::SymbolInfo symbol;
    symbol.name = std::move(name);
    symbol.address = address;
    symbol.typeCode = typeCode;
    symbol.storageClass = host::storage_class::kExternal;
    symbol.elementSize = elementSize;
    // With elementSize 2, size 0 gives 2, while an array of ten passes 20 and keeps it.
    symbol.size = size != 0 ? size : elementSize;
    return symbol;
}

}  // namespace vimo::fakes
