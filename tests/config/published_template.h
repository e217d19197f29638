#pragma once

// The directory of a new panel file as published, written out by hand so that the tests check
// the program's template against it rather than against itself.
#include <cstdint>
#include <vector>

namespace vimo::config::published {

// One kind's run of entries in directory order.
struct TemplateRow {
    std::uint32_t entries;
    std::uint32_t kind;
    std::vector<std::uint32_t> keys;
    std::uint32_t size;
    std::uint64_t firstOffset;
    int sectionCode;
};

inline std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t k = first; k <= last; ++k) {
        keys.push_back(k);
    }
    return keys;
}

inline std::vector<TemplateRow> PublishedTemplate() {
    std::vector<std::uint32_t> inputKeys;
    for (std::uint32_t group = 1; group <= 7; ++group) {
        for (std::uint32_t position = 1; position <= 5; ++position) {
            inputKeys.push_back(group * 100 + position);
        }
    }
    return {
        {9, 1, Range(1, 9), 1492, 11776, 0xAA},
        {9, 2, Range(1, 9), 1504, 25204, 0xBB},
        {4, 3, Range(1, 4), 3284, 38740, 0xEE},
        {7, 4, Range(1, 7), 276, 51876, 0xDD},
        {35, 5, inputKeys, 5868, 53808, 0xDD},
        {1, 6, {1}, 972, 259188, 1},
        {4, 7, Range(1, 4), 17756, 260160, 0xEE},
        {1, 8, {1}, 2120, 331184, 2},
        {1, 9, {1}, 4457, 333304, 3},
    };
}

}  // namespace vimo::config::published
