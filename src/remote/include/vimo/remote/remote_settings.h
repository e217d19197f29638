#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::remote {

// The remote link settings: held by the serial link and stored as record kind 8 (key 1) of a
// panel file. A plain value. 2120 bytes, little-endian, no alignment padding (so baud is not
// aligned), written in two pieces of 72 and 2048 bytes; DescribeLayout below is its layout.
// Member initialisers are the defaults.
struct RemoteSettings {
    static constexpr std::uint32_t kKind = 8;
    static constexpr std::size_t kSize = 2120;
    static constexpr const char* kName = "RemoteSettings";
    static constexpr std::array<std::size_t, 2> kPieces{72, 2048};

    std::uint8_t comPort = 1;     // port number n of "COM%d"
    std::uint32_t baud = 115200;  // baud rate
    std::uint8_t reserved5 = 0;
    std::uint8_t transmitOnChange = 1;     // "Transmit Individual Control Settings On Change"
    std::uint8_t enableCommunication = 0;  // "Enable Communication"
    std::array<std::uint8_t, 64> reserved8{};
    std::array<std::uint8_t, 2048> reserved72{};

    static RemoteSettings Defaults(std::uint32_t) { return {}; }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("comPort", 0, r.comPort);
        layout.Field("baud", 1, r.baud);
        layout.Field("reserved5", 5, r.reserved5);
        layout.Field("transmitOnChange", 6, r.transmitOnChange);
        layout.Field("enableCommunication", 7, r.enableCommunication);
        layout.Field("reserved8", 8, r.reserved8);
        layout.Field("reserved72", 72, r.reserved72);
    }

    bool operator==(const RemoteSettings&) const = default;
};

// The device path of the settings' port, kept in the large reserved area as NUL-terminated text
// followed by zeros, so a panel finds its adapter when the port numbers shift. Older panels have
// zeros there (no path).
std::string StoredDevicePath(const RemoteSettings& settings);
// Stores path (cleared when it does not fit with its NUL).
void StoreDevicePath(RemoteSettings& settings, const std::string& path);
// Whether the area is free for a path: all zeros, or a path stored as above. Anything else is
// someone else's data, which a save keeps.
bool HoldsDevicePath(const RemoteSettings& settings);

// Registers the records this layer owns (kind 8) with the panel-file container's registry.
records::Status RegisterRemoteRecords(records::RecordRegistry& registry);

}  // namespace vimo::remote
