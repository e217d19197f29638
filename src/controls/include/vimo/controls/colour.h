#pragma once

#include <cstdint>

namespace vimo::controls {

// Colours are kept as Windows colour values, 0x00BBGGRR: 0x0000FF is red, 0xFF0000 blue.
using WinColour = std::uint32_t;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The one conversion for painting. The top byte is ignored.
constexpr Rgb ToRgb(WinColour colour) {
    return Rgb{static_cast<std::uint8_t>(colour & 0xFF),
               static_cast<std::uint8_t>((colour >> 8) & 0xFF),
               static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

}  // namespace vimo::controls
