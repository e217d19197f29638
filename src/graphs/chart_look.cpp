/*
 * Converts a chart's appearance between ChartLook and the numbered custom fields of a plot data
 * header, and checks a user's customisation. LookOf reads leniently, replacing each unusable field
 * by its default, while StoreLook limits the numeric values to the ranges LookOf accepts.
 */
#include "vimo/graphs/chart_look.h"

#include <algorithm>
#include <cmath>

namespace vimo::graphs {
namespace {

constexpr int kLargestLineWidth = 5;
constexpr int kSmallestTitle = 6;
constexpr int kLargestTitle = 36;
constexpr std::uint32_t kColourMask = 0x00FFFFFF;

template <typename Enum>
Enum Checked(std::uint32_t stored, Enum last, Enum fallback) {
    return stored <= static_cast<std::uint32_t>(last) ? static_cast<Enum>(stored) : fallback;
}

}  // namespace

ChartLook LookOf(const PlotDataHeader& header) {
    const ChartLook defaults;
    ChartLook look;
    look.line = Checked(header.custom2703, LineStyle::Impulses, defaults.line);
    look.marker = Checked(header.custom3215, PointMarker::Diamond, defaults.marker);
    look.grid = Checked(header.custom2943, GridLines::Both, defaults.grid);
    // A stored 0 becomes width 1 and 1 to 5 are kept, but 6 or more gives the default width, not
    // 5.
    look.lineWidth = header.custom3110 <= kLargestLineWidth
                         ? std::max(1, static_cast<int>(header.custom3110))
                         : defaults.lineWidth;
    const std::int32_t background = header.custom40[0];
    // Only a plain 24-bit colour is accepted: 0x00FFFFFF passes, 0x01000000 does not. A negative
    // number, such as the -1 StoreLook writes for no background, leaves the background as it was
    // initialised.
    if (background >= 0 && (static_cast<std::uint32_t>(background) & ~kColourMask) == 0) {
        look.background = static_cast<std::uint32_t>(background);
    }
    look.titlePoints = header.custom2672 >= kSmallestTitle && header.custom2672 <= kLargestTitle
                           ? static_cast<int>(header.custom2672)
                           : defaults.titlePoints;
    look.enlarged = header.custom2435 == 1;
    return look;
}

// Clamps where LookOf would fall back, so a title size of 40 is stored as 36 and read back as 36.
void StoreLook(const ChartLook& look, PlotDataHeader& header) {
    header.custom2703 = static_cast<std::uint32_t>(look.line);
    header.custom3215 = static_cast<std::uint32_t>(look.marker);
    header.custom2943 = static_cast<std::uint32_t>(look.grid);
    header.custom3110 =
        static_cast<std::uint32_t>(std::clamp(look.lineWidth, 1, kLargestLineWidth));
    header.custom40[0] =
        look.background ? static_cast<std::int32_t>(*look.background & kColourMask) : -1;
    header.custom2672 =
        static_cast<std::uint32_t>(std::clamp(look.titlePoints, kSmallestTitle, kLargestTitle));
    header.custom2435 = look.enlarged ? 1 : 0;
}

// The range is checked in every scale mode, automatic included, and equal limits are refused. A
// logarithmic axis also needs a minimum above zero: 0 to 10 passes for the automatic mode but not
// for the logarithmic one.
bool ValidCustomisation(const ChartCustomisation& c) {
    const bool range =
        std::isfinite(c.yMinimum) && std::isfinite(c.yMaximum) && c.yMaximum > c.yMinimum;
    const bool mode = c.yScaleMode >= y_scale::kAutomatic && c.yScaleMode <= y_scale::kLogarithmic;
    const bool logarithmic = c.yScaleMode != y_scale::kLogarithmic || c.yMinimum > 0.0;
    return range && mode && logarithmic && (c.colour & ~kColourMask) == 0;
}

}  // namespace vimo::graphs
