#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vimo/host/debugger_services.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory.h"
#include "vimo/host/project_services.h"
#include "vimo/support/result.h"

namespace vimo::target {

// Device properties read while describing a memory space (numbers fixed by the host).
namespace device_property {
constexpr std::uint32_t kDeviceClass = 0x43;
constexpr std::uint32_t kHasRegionA = 0x128;
constexpr std::uint32_t kRegionAStart = 0x129;
constexpr std::uint32_t kRegionASize = 0x12B;
constexpr std::uint32_t kRegionAExtra = 0x12D;
constexpr std::uint32_t kSegmented = 0x153;
constexpr std::uint32_t kRegionBStart = 0x154;
constexpr std::uint32_t kRegionBEnd = 0x155;
constexpr std::uint32_t kRegionBExtra = 0x158;
constexpr std::uint32_t kDataMemoryStart = 0x5B;
constexpr std::uint32_t kDataMemoryEnd = 0x5C;
constexpr std::uint32_t kDataMemoryProperty1 = 0x5D;
constexpr std::uint32_t kDataMemoryProperty2 = 0x5E;
constexpr std::uint32_t kDataMemoryProperty3 = 0x5F;
constexpr std::uint32_t kDataMemorySize = 0x61;
constexpr std::uint32_t kProgramMemoryProperty1 = 6;
constexpr std::uint32_t kProgramMemoryProperty2 = 2;
constexpr std::uint32_t kProgramMemoryProperty3 = 8;
}  // namespace device_property

// The device class whose watch items need the clean-up of a failed open skipped.
constexpr std::uint32_t kDeviceClassNoHandOverOnFailedOpen = 7;

// Addresses with one of these bits set are segment-mapped on a segmented device.
constexpr std::uint32_t kSegmentMappedBits = 0xA0000000;

// The description of one memory space of the target (data memory, code 2, or program memory,
// code 1) as the host reports it. Created empty, filled by OpenMemorySpace, used for one batch of
// transfers and released by CloseMemorySpace. Not thread-safe: one batch on one thread.
struct MemorySpaceInfo {
    std::shared_ptr<host::IMemory> space;
    // The two regions of a segment-mapped device: lowerRegionSpace serves region A, the upper
    // region every other segment-mapped address.
    std::shared_ptr<host::IMemory> upperRegionSpace;
    std::shared_ptr<host::IMemory> lowerRegionSpace;
    std::uint32_t segmented = 0;
    std::uint32_t hasRegionA = 0;
    std::uint32_t deviceClass = 3;
    std::uint32_t regionAStart = 0;
    std::uint32_t regionAEnd = 0;  // start + size: one past the region
    std::uint32_t regionASize = 0;
    std::uint32_t regionAExtra = 0;
    std::uint32_t regionBStart = 0;
    std::uint32_t regionBEnd = 0;  // last address of the region
    std::uint32_t regionBExtra = 0;
    std::uint32_t translatedFlag = 0;  // 1 after a translator mapped the last address
    std::uint32_t memoryEnd = 0;       // last valid address; memoryStart when memorySize is 0
    std::uint32_t memoryStart = 0;
    std::uint32_t memorySize = 0;  // bytes
    std::uint32_t byteProperty = 0;
    std::array<std::uint32_t, 3> memoryProperties{2, 1, 0};
    // printf format of an address: upper-case hexadecimal, zero-filled to addressDigits digits
    // (AddressDigitCount of memorySize). The range text is FormatAddressRange of the codec.
    std::string addressFormat;
    int addressDigits = 4;
};

// Stable codes of why OpenMemorySpace failed.
enum class MemorySpaceError {
    kNoStart = 1,         // the memory start cannot be read
    kNoSize = 2,          // the memory size cannot be read
    kNoByteProperty = 3,  // the memory byte property cannot be read
};

using MemorySpaceStatus = support::Status<MemorySpaceError>;

// Fills info from the host for spaceCode (host::kDataMemorySpace or host::kProgramMemorySpace),
// releasing whatever info held before. Missing services (nullptr) count as failed queries.
// A failure to read the space's start, size or byte property gives code 1, 2 or 3 and leaves
// info without memory objects, so no transfer can run on it. Device properties that cannot be
// read keep their defaults.
MemorySpaceStatus OpenMemorySpace(MemorySpaceInfo& info, host::IDebuggerServices* debugger,
                                  host::IProjectServices* project, std::uint32_t spaceCode);

// Releases the host objects of info.
void CloseMemorySpace(MemorySpaceInfo& info);

// Without segments: memoryStart <= address <= memoryEnd (never for a memory of size 0). With
// segments: inside region A [regionAStart, regionAEnd) or region B [regionBStart, regionBEnd].
bool IsAddressValid(const MemorySpaceInfo& info, std::uint32_t address);

// Writes min(address, memoryEnd) in the address format to *text. False only when text is null.
bool FormatAddress(const MemorySpaceInfo& info, std::uint32_t address, std::string* text);

// The address to use for a transfer. Only a segment-mapped address on a segmented device is
// translated, by the translator of its region's memory object; when that object, its
// translator or the translation is missing, the address is returned unchanged.
std::uint32_t TranslateAddress(MemorySpaceInfo& info, std::uint32_t address);

// The memory object that serves a transfer at address (given untranslated): info's space without
// segments; with segments the region-A object for addresses in region A and the upper-region
// object otherwise, the same object whose translator TranslateAddress used. nullptr when info
// holds none.
std::shared_ptr<host::IMemory> MemoryForAddress(const MemorySpaceInfo& info, std::uint32_t address);

// The memory of one batch of a pane's host transfers: ready when the host has a device and its
// data memory opened; program memory is opened too when asked for (a failure there only fails
// the transfers on program addresses). Released when the batch ends. One thread.
struct HostMemoryBatch {
    MemorySpaceInfo data;
    MemorySpaceInfo program;
    bool ready = false;

    explicit HostMemoryBatch(const std::shared_ptr<host::IHostSite>& site,
                             bool withProgram = false);
    ~HostMemoryBatch();
    HostMemoryBatch(const HostMemoryBatch&) = delete;
    HostMemoryBatch& operator=(const HostMemoryBatch&) = delete;

    MemorySpaceInfo& For(bool programAddress) { return programAddress ? program : data; }
};

}  // namespace vimo::target
