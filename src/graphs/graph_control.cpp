/*
 * Creates graph controls with the identifiers, colour and initial buffer that belong to their
 * chart, and answers which settings count as configured and how large a plotted element is. Both
 * answers choose between the circular and the standard fields.
 */
#include "vimo/graphs/graph_control.h"

namespace vimo::graphs {

GraphControl GraphControl::Create(std::int32_t chartIdentifier) {
    GraphControl graph;
    if (const std::uint32_t number = GraphNumberOfChart(chartIdentifier); number != 0) {
        const auto index = static_cast<std::int32_t>(number) - 1;
        graph.index = static_cast<std::uint32_t>(index);
        // Graph numbers start at 1 and indexes at 0, so number 3 gives index 2, the third frame,
        // check box and caption, and the left half page, because 2 is even.
        graph.number = index + 1;
        graph.chartId = chartIdentifier;
        graph.frameId = static_cast<std::int32_t>(kFirstFrameId) + index;
        graph.enableBoxId = static_cast<std::int32_t>(kFirstEnableBoxId) + index;
        graph.captionTextId = kFirstCaptionTextId + graph.index;
        graph.halfPageFrameId =
            static_cast<std::int32_t>(index % 2 == 0 ? kLeftHalfFrameId : kRightHalfFrameId);
        graph.settings.Reset(static_cast<std::uint32_t>(chartIdentifier),
                             static_cast<std::uint32_t>(graph.number));
    } else {
        // Not bound to a chart: the settings stay without identity.
        graph.settings.Reset(0, 0);
    }
    graph.plot.Reset();
    graph.plot.header.colour = kGraphColours[graph.index];
    // Allocating a fresh buffer cannot fail for 2 KiB short of memory exhaustion.
    (void)graph.plot.Allocate(kInitialElementCount, ElementSizeOf(data_size::kBits16));
    return graph;
}

bool GraphControl::SetSettings(const GraphSettings& from) {
    settings = from;
    return IsConfigured(settings);
}

// A circular graph needs its array and its tail configured; one alone is not enough to plot.
bool IsConfigured(const GraphSettings& settings) {
    if (settings.Circular()) {
        return settings.circular.configured != 0 && settings.circular.tailConfigured != 0;
    }
    return settings.standardConfigured != 0;
}

std::uint32_t PlottedElementSize(const GraphSettings& settings) {
    return ElementSizeOf(settings.Circular() ? settings.circular.dataSize : settings.dataSize);
}

}  // namespace vimo::graphs
