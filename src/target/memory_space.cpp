/*
 * Opens one of the host's memory spaces and then answers which addresses are valid, how they are
 * printed and which memory object serves them. OpenMemorySpace must come first: it fills a
 * MemorySpaceInfo from the project's memory objects and then refines it with device properties,
 * and the other functions work from that snapshot. On a segmented device, addresses in region A go
 * to the lower region object and all others to the upper one. HostMemoryBatch opens the data
 * space, and on request the program space, for its own lifetime.
 */
#include "vimo/target/memory_space.h"

#include <algorithm>
#include <cstdio>

#include "vimo/host/device.h"
#include "vimo/target/codec.h"

namespace vimo::target {
namespace {

// The call works on a local copy, so a property that cannot be read leaves field at the value it
// had before.
void ReadProperty(host::IDevice& device, std::uint32_t id, std::uint32_t& field) {
    std::uint32_t value = field;
    if (support::Succeeded(device.GetDeviceProperty(id, value))) {
        field = value;
    }
}

// Last address of a space of size bytes from start; a size of 0 has none, and a space that
// would run past the 32-bit address range ends at its top.
std::uint32_t LastAddress(std::uint32_t start, std::uint32_t size) {
    if (size == 0) {
        return start;
    }
    // Widened to 64 bits before the sum: start 0xFFFFFF00 with size 0x200 gives 0x1000000FF, which
    // is cut to 0xFFFFFFFF.
    const std::uint64_t last = std::uint64_t{start} + size - 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(last, 0xFFFFFFFFu));
}

bool InRegionA(const MemorySpaceInfo& info, std::uint32_t address) {
    // regionAEnd is start + size, one past the region.
    const std::uint64_t end = std::uint64_t{info.regionAStart} + info.regionASize;
    return info.hasRegionA != 0 && address >= info.regionAStart && address < end;
}

bool InRegionB(const MemorySpaceInfo& info, std::uint32_t address) {
    // regionBEnd is the last address of the region and belongs to it, unlike regionAEnd.
    return address >= info.regionBStart && address <= info.regionBEnd;
}

void BuildAddressFormat(MemorySpaceInfo& info) {
    info.addressDigits = AddressDigitCount(info.memorySize);
    // The %c prints the percent sign, so the result is itself a format string: 4 digits give %04X.
    char format[16];
    std::snprintf(format, sizeof format, "%c0%iX", '%', info.addressDigits);
    info.addressFormat = format;
}

MemorySpaceStatus Fail(MemorySpaceInfo& info, MemorySpaceError code, const char* message) {
    // Releases the memory objects obtained so far, so a failed open leaves none behind in info.
    CloseMemorySpace(info);
    return {code, message};
}

}  // namespace

MemorySpaceStatus OpenMemorySpace(MemorySpaceInfo& info, host::IDebuggerServices* debugger,
                                  host::IProjectServices* project, std::uint32_t spaceCode) {
    CloseMemorySpace(info);
    // Starts from defaults so that nothing from an earlier open survives where a property cannot
    // be read this time.
    info = MemorySpaceInfo{};
    if (project != nullptr) {
        // The results are not tested here: a missing main space is caught below, while missing
        // region objects do not fail the open and show up later as a null memory or an
        // untranslated address.
        project->GetMemory(spaceCode, info.space);
        project->GetMemory(host::kUpperRegionSpace, info.upperRegionSpace);
        project->GetMemory(host::kLowerRegionSpace, info.lowerRegionSpace);
    }

    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint32_t byteProperty = 0;
    if (!info.space || support::Failed(info.space->GetStart(start))) {
        return Fail(info, MemorySpaceError::kNoStart, "the memory start cannot be read");
    }
    if (support::Failed(info.space->GetSize(size))) {
        return Fail(info, MemorySpaceError::kNoSize, "the memory size cannot be read");
    }
    if (support::Failed(info.space->GetByteProperty(byteProperty))) {
        return Fail(info, MemorySpaceError::kNoByteProperty,
                    "the memory byte property cannot be read");
    }
    info.memoryStart = start;
    info.memorySize = size;
    info.byteProperty = byteProperty;
    info.memoryEnd = LastAddress(start, size);

    // The device is optional. Without one the open still succeeds, with the range reported by the
    // space itself.
    std::shared_ptr<host::IDevice> device;
    if (debugger != nullptr) {
        debugger->GetDevice(device);
    }
    if (device) {
        namespace p = device_property;
        // Read before the branches below because segmented and hasRegionA decide which region
        // properties are requested.
        ReadProperty(*device, p::kSegmented, info.segmented);
        ReadProperty(*device, p::kHasRegionA, info.hasRegionA);
        ReadProperty(*device, p::kDeviceClass, info.deviceClass);
        if (spaceCode == host::kProgramMemorySpace) {
            ReadProperty(*device, p::kProgramMemoryProperty1, info.memoryProperties[0]);
            ReadProperty(*device, p::kProgramMemoryProperty3, info.memoryProperties[2]);
            ReadProperty(*device, p::kProgramMemoryProperty2, info.memoryProperties[1]);
        } else if (spaceCode == host::kDataMemorySpace) {
            if (info.segmented != 0) {
                ReadProperty(*device, p::kRegionBStart, info.regionBStart);
                ReadProperty(*device, p::kRegionBEnd, info.regionBEnd);
                ReadProperty(*device, p::kRegionBExtra, info.regionBExtra);
            }
            if (info.hasRegionA != 0) {
                ReadProperty(*device, p::kRegionAStart, info.regionAStart);
                ReadProperty(*device, p::kRegionASize, info.regionASize);
                info.regionAEnd = info.regionAStart + info.regionASize;
                ReadProperty(*device, p::kRegionAExtra, info.regionAExtra);
            }
            ReadProperty(*device, p::kDataMemoryStart, info.memoryStart);
            ReadProperty(*device, p::kDataMemoryEnd, info.memoryEnd);
            ReadProperty(*device, p::kDataMemorySize, info.memorySize);
            ReadProperty(*device, p::kDataMemoryProperty1, info.memoryProperties[0]);
            ReadProperty(*device, p::kDataMemoryProperty3, info.memoryProperties[2]);
            ReadProperty(*device, p::kDataMemoryProperty2, info.memoryProperties[1]);
            // Start and size have the last word on the end, whatever end the device reported:
            // start 0x20 and size 0x100 give 0x11F.
            info.memoryEnd = LastAddress(info.memoryStart, info.memorySize);
        }
    }
    // Must follow the device properties, since the digit count depends on the final memorySize.
    BuildAddressFormat(info);
    return {};
}

void CloseMemorySpace(MemorySpaceInfo& info) {
    info.space.reset();
    info.upperRegionSpace.reset();
    info.lowerRegionSpace.reset();
}

bool IsAddressValid(const MemorySpaceInfo& info, std::uint32_t address) {
    // On a segmented device only the two regions count; memoryStart and memoryEnd are not
    // consulted.
    if (info.segmented != 0) {
        return InRegionA(info, address) || InRegionB(info, address);
    }
    // The size test is needed because an empty space has memoryEnd equal to memoryStart, which
    // would otherwise make that one address valid.
    return info.memorySize != 0 && address >= info.memoryStart && address <= info.memoryEnd;
}

bool FormatAddress(const MemorySpaceInfo& info, std::uint32_t address, std::string* text) {
    if (text == nullptr) {
        return false;
    }
    char buffer[16];
    // Addresses above memoryEnd are printed as memoryEnd: with an end of 0x0FFF and 4 digits,
    // 0x2000 gives 0FFF.
    std::snprintf(buffer, sizeof buffer, "%0*X", info.addressDigits,
                  std::min(address, info.memoryEnd));
    *text = buffer;
    return true;
}

std::uint32_t TranslateAddress(MemorySpaceInfo& info, std::uint32_t address) {
    // Addresses that need no mapping return before translatedFlag is touched, so the flag
    // describes the last call that got past this test. Every later failure returns the address
    // unchanged with the flag at 0.
    if (info.segmented == 0 || (address & kSegmentMappedBits) == 0) {
        return address;
    }
    info.translatedFlag = 0;
    const std::shared_ptr<host::IMemory>& region =
        InRegionA(info, address) ? info.lowerRegionSpace : info.upperRegionSpace;
    if (!region) {
        return address;
    }
    const std::shared_ptr<host::IAddressTranslator> translator = region->GetAddressTranslator();
    if (!translator) {
        return address;
    }
    std::uint32_t translated = address;
    if (support::Failed(translator->Translate(address, translated))) {
        return address;
    }
    info.translatedFlag = 1;
    return translated;
}

// Expects the address before translation. The result may be null when the project supplied no such
// object, so callers must test it.
std::shared_ptr<host::IMemory> MemoryForAddress(const MemorySpaceInfo& info,
                                                std::uint32_t address) {
    if (info.segmented == 0) {
        return info.space;
    }
    return InRegionA(info, address) ? info.lowerRegionSpace : info.upperRegionSpace;
}

HostMemoryBatch::HostMemoryBatch(const std::shared_ptr<host::IHostSite>& site, bool withProgram) {
    const auto debugger = site ? site->GetDebuggerServices() : nullptr;
    const auto project = site ? site->GetProjectServices() : nullptr;
    std::shared_ptr<host::IDevice> device;
    if (!debugger || !project || support::Failed(debugger->GetDevice(device)) || !device) {
        return;
    }
    // ready reflects the data space alone. If the program space cannot be opened, ready stays true
    // and program holds no memory object.
    ready = OpenMemorySpace(data, debugger.get(), project.get(), host::kDataMemorySpace).ok();
    if (ready && withProgram) {
        (void)OpenMemorySpace(program, debugger.get(), project.get(), host::kProgramMemorySpace);
    }
}

HostMemoryBatch::~HostMemoryBatch() {
    CloseMemorySpace(data);
    CloseMemorySpace(program);
}

}  // namespace vimo::target
