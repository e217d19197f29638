#pragma once

#include <cstdint>
#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IMemory;

// Memory space codes the tool asks for.
constexpr std::uint32_t kProgramMemorySpace = 1;
constexpr std::uint32_t kDataMemorySpace = 2;
// The two regions of a device with segment-mapped addresses.
constexpr std::uint32_t kUpperRegionSpace = 0x200000;
constexpr std::uint32_t kLowerRegionSpace = 0x40000;

// The project side of the host: the target's memory spaces. Obtained from the host site.
class IProjectServices : public virtual IHostObject {
  public:
    // On failure memory is left empty.
    virtual support::HResult GetMemory(std::uint32_t spaceCode,
                                       std::shared_ptr<IMemory>& memory) = 0;
};

}  // namespace vimo::host
