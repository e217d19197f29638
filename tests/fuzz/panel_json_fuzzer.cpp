// Feeds arbitrary text to the reading path of `vimo-cli pack`: the panel's JSON reader, then the
// builder of panel file bytes with every registered record kind. Nothing may throw. A panel that is
// built and can be dumped again must pack from its dump to the same bytes, as dump and pack promise
// each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "panel_registry.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_json.h"
#include "vimo/support/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace config = vimo::config;
    const auto panel =
        config::ParsePanelJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!panel.ok()) {
        return 0;
    }
    const auto& registry = vimo::fuzz::PanelRegistry();
    const std::string version = vimo::support::ProgramVersionText();
    auto packed = config::PackPanel(panel.value(), registry, version);
    if (!packed.ok()) {
        return 0;
    }
    config::MemoryFile file(packed.value(), true);
    auto dump = config::DumpPanel(file, registry);
    if (!dump.ok()) {
        return 0;
    }
    // What `vimo-cli dump` prints: a text field of the record must not make it throw.
    (void)dump.value().dump(2);
    auto again = config::PackPanel(dump.value(), registry, version);
    if (!again.ok() || again.value() != packed.value()) {
        std::abort();
    }
    return 0;
}
