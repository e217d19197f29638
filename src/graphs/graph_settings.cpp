#include "vimo/graphs/graph_settings.h"

namespace vimo::graphs {

GraphSettings GraphSettings::Defaults(std::uint32_t number) {
    GraphSettings s;
    const bool known = number >= 1 && number <= kGraphCount;
    s.Reset(known ? kFirstChartId + number - 1 : 0, number);
    return s;
}

void GraphSettings::Reset(std::uint32_t chartIdentifier, std::uint32_t number) {
    // Moved from a fresh value, so the slots drop their bindings whole (watch items included):
    // a copy would keep the old flags and watch handle by the binding's copy rule.
    *this = GraphSettings{};
    chartId = chartIdentifier;
    graphNumber = number;
}

}  // namespace vimo::graphs
