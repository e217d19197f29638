// Weak stand-ins for the two settings functions the graph picture and the snapshots ask, so this
// executable links before graph_control.cpp and graph_binding.cpp are built; the library's own
// definitions replace them as soon as they exist. Remove this file then.
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_control.h"

namespace vimo::graphs {

[[gnu::weak]] bool IsConfigured(const GraphSettings& settings) {
    return settings.Circular()
               ? settings.circular.configured != 0 && settings.circular.tailConfigured != 0
               : settings.standardConfigured != 0;
}

[[gnu::weak]] std::string SourceDescription(const GraphSettings& settings) {
    return "Source Symbol: " + settings.symbolName;
}

}  // namespace vimo::graphs
