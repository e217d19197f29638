#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vimo/backends/sim/simulator.h"

namespace vimo::backends::sim {

// The probe's settings as the command lines and the workspace spell them.

// "simulator" or "probe"; none for another name.
std::optional<DebugToolKind> ParseDebugToolName(std::string_view name);

// A capture entry as text: "SYMBOL:CHANNEL", or "0xADDRESS/SIZE:CHANNEL" for a data address
// and a size of 1 to 8 bytes; the channel 0 to 254. None when the text is neither.
std::optional<CaptureEntryConfig> ParseCaptureEntry(std::string_view text);
// The text ParseCaptureEntry reads back as entry.
std::string CaptureEntryText(const CaptureEntryConfig& entry);

// What a refused capture entry's message says it must be.
constexpr const char* kCaptureEntryForm =
    "SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL with a channel from 0 to 254";

}  // namespace vimo::backends::sim
