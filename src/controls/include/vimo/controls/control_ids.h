#pragma once

#include <array>
#include <cstdint>

namespace vimo::controls {

// The nine slider and nine boolean columns of the pane, numbered 1 to 9.
constexpr int kColumnCount = 9;

// Window control identifiers of one column. Batch operations select a control by its trackbar
// or button identifier (0 selects all).
struct ColumnIds {
    std::uint32_t groupBox;
    std::uint32_t enableCheck;
    std::uint32_t valueEdit;     // above the trackbar or button
    std::uint32_t control;       // the trackbar or the ON/OFF button
    std::uint32_t variableEdit;  // below
};

// Index 0 is slider 1.
constexpr std::array<ColumnIds, kColumnCount> kSliderIds{{
    {219, 218, 217, 208, 220},
    {222, 223, 221, 216, 224},
    {227, 228, 226, 225, 229},
    {231, 232, 230, 209, 233},
    {236, 237, 235, 234, 238},
    {241, 242, 240, 239, 243},
    {256, 257, 255, 254, 258},
    {261, 262, 260, 259, 263},
    {264, 265, 267, 266, 268},
}};

// Index 0 is boolean 1.
constexpr std::array<ColumnIds, kColumnCount> kBooleanIds{{
    {252, 353, 245, 344, 247},
    {253, 354, 249, 345, 251},
    {294, 355, 296, 346, 298},
    {299, 356, 301, 347, 303},
    {309, 357, 311, 348, 313},
    {314, 358, 316, 349, 318},
    {319, 359, 321, 350, 323},
    {324, 360, 326, 351, 328},
    {325, 361, 327, 352, 329},
}};

// The trackbar or button identifier of a column number 1..9; 0 for any other number.
constexpr std::uint32_t SliderControlId(std::uint32_t number) {
    return number >= 1 && number <= kColumnCount ? kSliderIds[number - 1].control : 0;
}
constexpr std::uint32_t BooleanControlId(std::uint32_t number) {
    return number >= 1 && number <= kColumnCount ? kBooleanIds[number - 1].control : 0;
}

}  // namespace vimo::controls
