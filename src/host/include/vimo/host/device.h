#pragma once

#include <cstdint>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// The target device selected in the host. Its properties are numbered by the host.
class IDevice : public virtual IHostObject {
  public:
    // On failure value is unchanged, so a caller's default stays.
    virtual support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value) = 0;
};

}  // namespace vimo::host
