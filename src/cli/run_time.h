#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vimo::cli {

// The longest run one command may ask for: an hour of target time.
constexpr long long kMaxRunMs = 3'600'000;
// A run's simulated clock advances in slices of this many milliseconds, as the desktop's pacer
// does.
constexpr int kSliceMs = 10;

// Reads text, the value of option ("--ms"), as a whole number of milliseconds from 0 to
// kMaxRunMs in decimal. The usage message, saying what is wrong, otherwise.
std::optional<std::string> ParseRunMs(std::string_view option, const std::string& text,
                                      long long& ms);

}  // namespace vimo::cli
