/*
 * Checks a run length typed on the command line and hands it back in milliseconds; ms is written
 * only on success, so the caller's default survives a refusal.
 */
#include "run_time.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vimo::cli {

std::optional<std::string> ParseRunMs(std::string_view option, const std::string& text,
                                      long long& ms) {
    const std::string limit = std::to_string(kMaxRunMs);
    std::string message(option);
    message.append(": ");
    const bool negative = text.starts_with('-');
    const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    // The parameter is unsigned because std::isdigit is undefined for negative char values. The
    // sign is already cut off here, so "-x" is reported as no number and "-5", or even "-0", as
    // negative.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return message.append("'" + text + "' is not a whole number of milliseconds (0 to " +
                              limit + ")");
    }
    if (negative) {
        return message.append("'" + text + "' is negative; a run takes 0 to " + limit +
                              " milliseconds");
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too long for long long sets error and gets the same message as 3600001.
    if (error != std::errc() || end != digits.data() + digits.size() || value > kMaxRunMs) {
        return message.append(text + " is past the limit of " + limit + " milliseconds (one hour)");
    }
    ms = value;
    return std::nullopt;
}

}  // namespace vimo::cli
