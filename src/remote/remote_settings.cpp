/*
 * Keeps a device path as zero-terminated text in a reserved byte area of the settings record, and
 * registers that record type with a registry.
 */
#include "vimo/remote/remote_settings.h"

#include <algorithm>

namespace vimo::remote {

std::string StoredDevicePath(const RemoteSettings& settings) {
    if (!HoldsDevicePath(settings)) {
        return {};
    }
    const auto& area = settings.reserved72;
    return std::string(area.begin(), std::find(area.begin(), area.end(), std::uint8_t{0}));
}

void StoreDevicePath(RemoteSettings& settings, const std::string& path) {
    auto& area = settings.reserved72;
    area.fill(0);
    // A path that fills the whole area would leave no closing zero, so it is dropped, not cut
    // short, and the area stays all zeros.
    if (path.size() < area.size() && path.find('\0') == std::string::npos) {
        std::copy(path.begin(), path.end(), area.begin());
    }
}

bool HoldsDevicePath(const RemoteSettings& settings) {
    const auto& area = settings.reserved72;
    // Whatever follows the first zero must be zeros too. An all-zero area passes and reads back as
    // an empty path.
    const auto end = std::find(area.begin(), area.end(), std::uint8_t{0});
    return end != area.end() && std::all_of(end, area.end(), [](std::uint8_t b) { return b == 0; });
}

records::Status RegisterRemoteRecords(records::RecordRegistry& registry) {
    return registry.Register<RemoteSettings>();
}

}  // namespace vimo::remote
