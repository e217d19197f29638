#include "vimo/backends/common/device_profile.h"

namespace vimo::backends::common {
namespace {

constexpr std::uint32_t kRamStart = 0x0800;
constexpr std::uint32_t kDataSize = 0x8000;

}  // namespace

std::uint32_t DeviceProfile::ToHostAddress(std::uint32_t physical) const {
    if (!segmented) {
        return physical;
    }
    for (const AddressWindow* window : {&regionA, &regionB}) {
        if (window->ContainsPhysical(physical)) {
            return window->hostStart + (physical - window->physicalStart);
        }
    }
    return physical;
}

std::optional<std::uint32_t> DeviceProfile::ToPhysical(std::uint32_t host) const {
    if (!segmented) {
        return host;
    }
    for (const AddressWindow* window : {&regionA, &regionB}) {
        if (window->ContainsHost(host)) {
            return window->physicalStart + (host - window->hostStart);
        }
    }
    return std::nullopt;
}

DeviceProfile DemoDevice() {
    DeviceProfile d;
    d.name = "VIMO-DSC16 simulated controller";
    d.family = 4;
    d.dataStart = 0x0000;
    d.dataSize = kDataSize;
    d.dataByteProperty = 1;
    d.programStart = 0x0000;
    d.programSize = 0x10000;
    d.programByteProperty = 2;
    d.properties = {
        {0x43, 4},          // device family
        {0x5B, 0x0000},     // data memory start
        {0x5C, 0x7FFF},     // data memory end
        {0x61, kDataSize},  // data memory size
        {0x5D, 2},          // data word width in bytes (default data element size)
        {0x5E, 1},          // data addressing unit in bytes
        {0x5F, 2},          // default data size in bytes
        {6, 2},             // program word width in bytes (default program element size)
        {2, 1},             // program addressing unit in bytes
        {8, 3},             // bytes of one instruction word
        {0x153, 0},         // not segment-mapped
        {0x128, 0},         // no region A
        {0x129, 0},
        {0x12B, 0},
        {0x12D, 0},
        {0x154, 0},
        {0x155, 0},
        {0x158, 0},
    };
    return d;
}

DeviceProfile SegmentedDemoDevice() {
    DeviceProfile d = DemoDevice();
    d.name = "VIMO-DSC16S simulated controller with segments";
    d.family = 5;
    d.segmented = true;
    d.regionA = AddressWindow{0xA0000000u + kRamStart, kRamStart, kDataSize - kRamStart};
    d.regionB = AddressWindow{0xBF800000u, 0x0000, kRamStart};
    d.properties[0x43] = 5;
    d.properties[0x153] = 1;
    d.properties[0x128] = 1;
    d.properties[0x129] = d.regionA.hostStart;                       // region A start
    d.properties[0x12B] = d.regionA.size;                            // region A size
    d.properties[0x12D] = 0;                                         // region A attributes
    d.properties[0x154] = d.regionB.hostStart;                       // region B start
    d.properties[0x155] = d.regionB.hostStart + d.regionB.size - 1;  // region B end
    d.properties[0x158] = 0;                                         // region B attributes
    return d;
}

}  // namespace vimo::backends::common
