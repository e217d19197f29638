#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimo/host/symbol_services.h"
#include "vimo/support/status.h"

namespace vimo::backends::common {

// What a target's symbol services forward to: the target that holds the program.
class SymbolTarget {
  public:
    virtual ~SymbolTarget() = default;
    virtual support::HResult EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                         std::vector<vimo::host::SymbolInfo>& out) = 0;
    virtual support::HResult FindSymbol(const std::string& name, std::uint32_t scope,
                                        vimo::host::SymbolInfo& out) = 0;
    virtual support::HResult GetArrayDimensions(const std::string& name,
                                                std::array<std::uint32_t, 4>& dimensions,
                                                std::uint32_t& count) = 0;
    virtual support::HResult GetMembers(const std::string& name,
                                        std::vector<vimo::host::SymbolInfo>& out) = 0;
    virtual support::HResult GetRegisters(std::vector<vimo::host::SymbolInfo>& out) = 0;
    virtual support::HResult GetFloatOption(std::uint32_t& option) = 0;

  protected:
    SymbolTarget() = default;
};

// The host's symbol services of a target.
class SymbolServicesObject final : public vimo::host::ISymbolServices {
  public:
    explicit SymbolServicesObject(std::shared_ptr<SymbolTarget> target)
        : target_(std::move(target)) {}
    support::HResult EnumSymbols(std::uint32_t filterA, std::uint32_t filterB,
                                 std::vector<vimo::host::SymbolInfo>& symbols) override {
        return target_->EnumSymbols(filterA, filterB, symbols);
    }
    support::HResult FindSymbol(const std::string& name, std::uint32_t scope,
                                vimo::host::SymbolInfo& symbol) override {
        return target_->FindSymbol(name, scope, symbol);
    }
    support::HResult GetArrayDimensions(const std::string& name,
                                        std::array<std::uint32_t, 4>& dimensions,
                                        std::uint32_t& count) override {
        return target_->GetArrayDimensions(name, dimensions, count);
    }
    support::HResult GetMembers(const std::string& name,
                                std::vector<vimo::host::SymbolInfo>& members) override {
        return target_->GetMembers(name, members);
    }
    // The register list does not depend on the width and family asked for.
    support::HResult GetRegisters(std::uint32_t, std::uint32_t,
                                  std::vector<vimo::host::SymbolInfo>& registers) override {
        return target_->GetRegisters(registers);
    }
    support::HResult GetFloatOption(std::uint32_t& option) override {
        return target_->GetFloatOption(option);
    }

  private:
    std::shared_ptr<SymbolTarget> target_;
};

}  // namespace vimo::backends::common
