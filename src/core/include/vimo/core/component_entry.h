#pragma once

#include <functional>
#include <memory>

#include "vimo/core/quorix_ui.h"

namespace vimo::core {

// The registry entry through which a host creates the tool by name.
struct ComponentEntry {
    const char* progId;                    // "QUORIX.CoQUORIXUI.1"
    const char* versionIndependentProgId;  // "QUORIX.CoQUORIXUI"
    const char* description;               // "CoQUORIXUI Class"
    host::ToolId classId;
    // Makes a new plug-in object with the services the program chose.
    std::function<std::shared_ptr<host::IToolPlugin>()> create;
};

// The entry of the plug-in object. The program registers it under both names with its host;
// makeServices is called for every object created.
ComponentEntry QuorixComponentEntry(std::function<ToolServices()> makeServices);

}  // namespace vimo::core
