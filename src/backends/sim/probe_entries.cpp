/*
 * Converts a capture entry between its text form, either symbol:channel or 0xADDRESS/size:channel,
 * and its configuration, and maps tool names to their kind. Malformed text gives none, not a
 * partly filled entry. Whether the symbol or address exists is not checked here; that needs a
 * loaded program.
 */
#include "vimo/backends/sim/probe_entries.h"

#include <charconv>
#include <cstdio>

namespace vimo::backends::sim {
namespace {

constexpr std::uint32_t kLargestChannel = 254;
constexpr std::uint32_t kLargestSize = 8;

// The whole of text as a number in base, within largest; none otherwise.
std::optional<std::uint32_t> Number(std::string_view text, int base, std::uint32_t largest) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // With an unsigned value, from_chars takes no spaces, sign or 0x prefix and stops at the first
    // foreign character, so 12a fails because stop is not end.
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end || value > largest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<DebugToolKind> ParseDebugToolName(std::string_view name) {
    if (name == "simulator") {
        return DebugToolKind::Simulator;
    }
    if (name == "probe") {
        return DebugToolKind::Probe;
    }
    return std::nullopt;
}

std::optional<CaptureEntryConfig> ParseCaptureEntry(std::string_view text) {
    // The last colon marks the channel, so a symbol may contain colons itself: ns::speed:3 gives
    // the target ns::speed and channel 3.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> channel =
        Number(text.substr(colon + 1), 10, kLargestChannel);
    if (!channel) {
        return std::nullopt;
    }
    const std::string_view target = text.substr(0, colon);
    CaptureEntryConfig entry;
    entry.channel = static_cast<std::uint8_t>(*channel);
    if (!target.starts_with("0x") && !target.starts_with("0X")) {
        entry.symbol = std::string(target);
        return entry;
    }
    const std::size_t slash = target.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    // In 0x20000010/4:3 the slash is at index 10, so the 8 characters from index 2 are read as
    // hex.
    const std::optional<std::uint32_t> address =
        Number(target.substr(2, slash - 2), 16, 0xFFFFFFFFu);
    const std::optional<std::uint32_t> size = Number(target.substr(slash + 1), 10, kLargestSize);
    if (!address || !size || *size == 0) {
        return std::nullopt;
    }
    entry.address = *address;
    entry.size = *size;
    return entry;
}

std::string CaptureEntryText(const CaptureEntryConfig& entry) {
    if (!entry.symbol.empty()) {
        return entry.symbol + ":" + std::to_string(entry.channel);
    }
    // The longest result, 0xFFFFFFFF/4294967295:255, takes 25 characters and the terminator.
    char text[48];
    std::snprintf(text, sizeof text, "0x%X/%u:%u", entry.address, entry.size,
                  static_cast<unsigned>(entry.channel));
    return text;
}

}  // namespace vimo::backends::sim
