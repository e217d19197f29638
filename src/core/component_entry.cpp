/*
 * Describes the plug-in class for registration; its create function calls makeServices anew and
 * passes the result to CQUORIXUI::Create.
 */
#include "vimo/core/component_entry.h"

namespace vimo::core {

ComponentEntry QuorixComponentEntry(std::function<ToolServices()> makeServices) {
    return {"QUORIX.CoQUORIXUI.1", "QUORIX.CoQUORIXUI", "CoQUORIXUI Class", kQuorixClassId,
            [makeServices = std::move(makeServices)]() -> std::shared_ptr<host::IToolPlugin> {
                return CQUORIXUI::Create(makeServices());
            }};
}

}  // namespace vimo::core
