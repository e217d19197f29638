/*
 * Runs nm on a firmware, waits for it to end and turns each address, kind and name triple of its
 * output into a map entry.
 */
#include "vimo/peers/firmware_symbols.h"

#include <sstream>

#include "vimo/peers/child_process.h"

namespace vimo::peers {

std::map<std::string, std::uint32_t> FirmwareSymbols(const std::string& nm,
                                                     const std::string& firmware) {
    std::map<std::string, std::uint32_t> symbols;
    auto listing = ChildProcess::Start({nm, firmware});
    if (!listing.ok() || !listing.value()->WaitForExit(kPeerTimeout).ok()) {
        return symbols;
    }
    std::istringstream lines(listing.value()->Output());
    std::string address;
    std::string kind;
    std::string name;
    while (lines >> address >> kind >> name) {
        // Base 16 needs no prefix: "00000400" gives 1024. A name listed twice keeps its last
        // address.
        symbols[name] = static_cast<std::uint32_t>(std::stoul(address, nullptr, 16));
    }
    return symbols;
}

}  // namespace vimo::peers
