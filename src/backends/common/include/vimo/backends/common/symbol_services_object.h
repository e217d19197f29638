#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vimo/backends/common/symbol_table.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/status.h"

namespace vimo::backends::common {

// One symbol question, answered from the program's symbol table, a reader of pointers in the
// target's memory and the program's float option.
using SymbolAnswer = std::function<support::HResult(
    const SymbolTable& table, const PointerReader& readPointer, std::uint32_t floatOption)>;

// What a target's symbol services ask: the target that holds the program.
class SymbolTarget {
  public:
    virtual ~SymbolTarget() = default;
    // Runs answer while the target holds its program and memory steady (under its lock);
    // E_FAIL, without running it, once the target is gone.
    virtual support::HResult AnswerSymbols(const SymbolAnswer& answer) = 0;

  protected:
    SymbolTarget() = default;
};

// The host's symbol services of a target. Out-parameters are emptied before each question, so
// they are empty whenever it fails.
class SymbolServicesObject final : public vimo::host::ISymbolServices {
  public:
    explicit SymbolServicesObject(std::shared_ptr<SymbolTarget> target)
        : target_(std::move(target)) {}
    support::HResult EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                 std::vector<vimo::host::SymbolInfo>& symbols) override {
        symbols.clear();
        return target_->AnswerSymbols(
            [&](const SymbolTable& table, const PointerReader&, std::uint32_t) {
                return table.Enumerate(filterA, filterB, symbols);
            });
    }
    support::HResult FindSymbol(const std::string& name, std::uint32_t scope,
                                vimo::host::SymbolInfo& symbol) override {
        symbol = {};
        return target_->AnswerSymbols(
            [&](const SymbolTable& table, const PointerReader& readPointer, std::uint32_t) {
                return table.Find(name, scope, readPointer, symbol);
            });
    }
    support::HResult GetArrayDimensions(const std::string& name,
                                        std::array<std::uint32_t, 4>& dimensions,
                                        std::uint32_t& count) override {
        dimensions = {};
        count = 0;
        return target_->AnswerSymbols(
            [&](const SymbolTable& table, const PointerReader& readPointer, std::uint32_t) {
                return table.Dimensions(name, readPointer, dimensions, count);
            });
    }
    support::HResult GetMembers(const std::string& name,
                                std::vector<vimo::host::SymbolInfo>& members) override {
        members.clear();
        return target_->AnswerSymbols(
            [&](const SymbolTable& table, const PointerReader& readPointer, std::uint32_t) {
                return table.MembersOf(name, readPointer, members);
            });
    }
    // The register list does not depend on the width and family asked for.
    support::HResult GetRegisters(std::uint32_t, std::uint32_t,
                                  std::vector<vimo::host::SymbolInfo>& registers) override {
        registers.clear();
        return target_->AnswerSymbols(
            [&](const SymbolTable& table, const PointerReader&, std::uint32_t) {
                registers = table.Registers();
                return support::S_OK;
            });
    }
    support::HResult GetFloatOption(std::uint32_t& option) override {
        return target_->AnswerSymbols(
            [&](const SymbolTable&, const PointerReader&, std::uint32_t floatOption) {
                option = floatOption;
                return support::S_OK;
            });
    }

  private:
    std::shared_ptr<SymbolTarget> target_;
};

}  // namespace vimo::backends::common
