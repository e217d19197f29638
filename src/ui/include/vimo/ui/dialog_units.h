#pragma once

#include <QRect>

#include <cmath>

namespace vimo::ui {

// The panes and pages are laid out in dialog units of their small font: this many pixels each.
inline constexpr double kPixelsPerUnitX = 1.5;
inline constexpr double kPixelsPerUnitY = 1.625;

// A rectangle of a layout table, in dialog units.
struct UnitRect {
    double x, y, width, height;
};

// A length across or down, in whole pixels.
inline int UnitsAcross(double units) {
    return static_cast<int>(std::lround(units * kPixelsPerUnitX));
}
inline int UnitsDown(double units) {
    return static_cast<int>(std::lround(units * kPixelsPerUnitY));
}

// r in pixels, its units stretched by scaleX across and scaleY down. Edges are rounded, not
// sizes, so that neighbours keep their gaps at every scale.
inline QRect ToPixels(const UnitRect& r, double scaleX = 1.0, double scaleY = 1.0) {
    const double fx = kPixelsPerUnitX * scaleX;
    const double fy = kPixelsPerUnitY * scaleY;
    const int left = static_cast<int>(std::lround(r.x * fx));
    const int top = static_cast<int>(std::lround(r.y * fy));
    const int right = static_cast<int>(std::lround((r.x + r.width) * fx));
    const int bottom = static_cast<int>(std::lround((r.y + r.height) * fy));
    return {left, top, right - left, bottom - top};
}

}  // namespace vimo::ui
