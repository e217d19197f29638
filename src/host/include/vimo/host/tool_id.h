#pragma once

#include <array>
#include <cstdint>

namespace vimo::host {

// The 16-byte identity of a debug tool or a tool class (the host's GUID). The all-zero value is
// the null identity, given whenever the identity cannot be read.
struct ToolId {
    std::array<std::uint8_t, 16> bytes{};

    constexpr bool IsNull() const {
        for (std::uint8_t b : bytes) {
            if (b != 0) {
                return false;
            }
        }
        return true;
    }

    friend constexpr bool operator==(const ToolId&, const ToolId&) = default;
};

constexpr ToolId kNullToolId{};

// The two debug tools whose identity the tool recognises. The values are this system's own.
// The simulator: graphs of kind Simulator Realtime Update are fed from its memory-change events.
constexpr ToolId kSimulatorToolId{{0x56, 0x49, 0x4D, 0x4F, 0x2D, 0x53, 0x49, 0x4D, 0x2D, 0x54, 0x4F,
                                   0x4F, 0x4C, 0x00, 0x00, 0x01}};
// The runtime-watch debugger: graphs of kind Runtime Watch are fed from its memory-change events.
constexpr ToolId kRuntimeWatchDebuggerToolId{{0x56, 0x49, 0x4D, 0x4F, 0x2D, 0x52, 0x54, 0x57, 0x2D,
                                              0x50, 0x52, 0x4F, 0x42, 0x45, 0x00, 0x01}};

}  // namespace vimo::host
