#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vimo::backends::common {

// A window of segment-mapped addresses onto the data memory: the host addresses
// [hostStart, hostStart + size) are the physical addresses [physicalStart, physicalStart + size).
struct AddressWindow {
    std::uint32_t hostStart = 0;
    std::uint32_t physicalStart = 0;
    std::uint32_t size = 0;

    bool ContainsHost(std::uint32_t address) const {
        return address >= hostStart && address - hostStart < size;
    }
    bool ContainsPhysical(std::uint32_t address) const {
        return address >= physicalStart && address - physicalStart < size;
    }
};

// The device the simulator poses as: its memories and its numbered device properties.
//
// A segment-mapped device shows its data memory to the host through two windows: region A (the
// RAM, memory object kLowerRegionSpace) and region B (the special function registers, memory
// object kUpperRegionSpace). Symbols are listed with their host addresses; each region's
// translator maps its host addresses to physical ones, and every transfer takes physical
// addresses. Without segments host and physical addresses are the same.
struct DeviceProfile {
    std::string name;
    std::uint32_t family = 4;  // as device property 0x43 reports it
    std::uint32_t dataStart = 0;
    std::uint32_t dataSize = 0;  // bytes
    std::uint32_t dataByteProperty = 1;
    std::uint32_t programStart = 0;
    std::uint32_t programSize = 0;  // bytes
    std::uint32_t programByteProperty = 2;
    bool segmented = false;
    AddressWindow regionA;
    AddressWindow regionB;
    std::map<std::uint32_t, std::uint32_t> properties;  // an absent property fails

    // The address the host shows for a physical data address.
    std::uint32_t ToHostAddress(std::uint32_t physical) const;
    // The physical data address of a host address (an address outside both windows of a
    // segment-mapped device has none).
    std::optional<std::uint32_t> ToPhysical(std::uint32_t host) const;
};

// The default device: family 4 (2-byte int and pointers), not segment-mapped, 32 KiB of data
// memory at 0x0000 with the special function registers below 0x0800 and the program's globals
// from 0x1000, 64 KiB of program memory.
DeviceProfile DemoDevice();

// The same memory behind segments: region A shows the RAM 0x0800..0x7FFF at 0xA0000800, region
// B the registers 0x0000..0x07FF at 0xBF800000. Family 5 (2-byte int).
DeviceProfile SegmentedDemoDevice();

}  // namespace vimo::backends::common
