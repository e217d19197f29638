#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vimo::peers {

// A firmware's symbol addresses as the cross toolchain's nm lists them (where no debug
// information reader is under test); empty when nm fails.
std::map<std::string, std::uint32_t> FirmwareSymbols(const std::string& nm,
                                                     const std::string& firmware);

}  // namespace vimo::peers
