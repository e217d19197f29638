#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vimo/host/symbol_services.h"

namespace vimo::cli {

// A variable's bytes (little endian, symbol.size of them) as vimo-cli prints them: integers in
// decimal, floating point with "%g", pointers in hexadecimal, a bit field as its field's value,
// character arrays as text, other arrays in brackets, structures as their bytes in hexadecimal.
std::string FormatValue(const host::SymbolInfo& symbol, const std::vector<std::uint8_t>& bytes);

}  // namespace vimo::cli
