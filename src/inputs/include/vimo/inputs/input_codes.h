#pragma once

#include <cstdint>

namespace vimo::inputs {

// The codes an input stores for its kind and binding (numbers of the panel file).
namespace input_code {
inline constexpr std::uint32_t kEditField = 0;
inline constexpr std::uint32_t kComboBox = 1;
inline constexpr std::uint32_t kKindUnknown = 2;  // a record reset while loading

inline constexpr std::uint32_t kSymbol = 0;
inline constexpr std::uint32_t kSfrSymbol = 1;
inline constexpr std::uint32_t kDataAddress = 2;

inline constexpr std::uint32_t kBits8 = 0;
inline constexpr std::uint32_t kBits16 = 1;
inline constexpr std::uint32_t kBits32 = 2;
inline constexpr std::uint32_t kBits24 = 3;  // only through a 3-byte symbol

inline constexpr std::uint32_t kSigned = 0;
inline constexpr std::uint32_t kUnsigned = 1;

inline constexpr std::uint32_t kDecimal = 0;
inline constexpr std::uint32_t kHex = 1;
inline constexpr std::uint32_t kFractional = 2;
inline constexpr std::uint32_t kEnumList = 3;

inline constexpr std::uint32_t kEven = 0;
inline constexpr std::uint32_t kEvenWithZero = 1;
inline constexpr std::uint32_t kOdd = 2;
inline constexpr std::uint32_t kOddWithZero = 3;
inline constexpr std::uint32_t kPowersOfTwo = 4;
inline constexpr std::uint32_t kPowersOfTwoWithZero = 5;
inline constexpr std::uint32_t kSequential = 6;
inline constexpr std::uint32_t kSequentialWithZero = 7;
}  // namespace input_code

}  // namespace vimo::inputs
