#pragma once

#include <cstdint>
#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class INotifyRegistry;

// Maps a segment-mapped address into the address to use for a transfer.
class IAddressTranslator : public virtual IHostObject {
  public:
    // On failure translated is unchanged.
    virtual support::HResult Translate(std::uint32_t address, std::uint32_t& translated) = 0;
};

// One memory space (or region) of the target as the host offers it. Addresses and counts are
// in bytes. Thread affinity: the user-interface thread or the tool's refresh worker, never both
// at once.
class IMemory : public virtual IHostObject {
  public:
    // A transfer succeeds only when it returns S_OK and done equals count; done tells how many
    // bytes moved even on failure. buffer holds at least count bytes.
    virtual support::HResult Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                                  std::uint32_t& done) = 0;
    virtual support::HResult Write(std::uint32_t address, std::uint32_t count,
                                   const std::uint8_t* buffer, std::uint32_t& done) = 0;
    virtual support::HResult GetStart(std::uint32_t& start) = 0;
    virtual support::HResult GetSize(std::uint32_t& size) = 0;
    // The byte property of the space (its addressing unit as the host defines it).
    virtual support::HResult GetByteProperty(std::uint32_t& property) = 0;

    // nullptr when the memory has no translator / no registry.
    virtual std::shared_ptr<IAddressTranslator> GetAddressTranslator() = 0;
    virtual std::shared_ptr<INotifyRegistry> GetNotifyRegistry() = 0;
};

}  // namespace vimo::host
