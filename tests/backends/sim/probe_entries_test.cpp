// The probe's settings as command lines and the workspace spell them.
#include "vimo/backends/sim/probe_entries.h"

#include <gtest/gtest.h>

#include <vector>

namespace vimo::backends::sim {
namespace {

// An entry is either a symbol and a channel, or an address, a size and a channel. Each accepted
// text must also survive being written out and parsed again.
TEST(ProbeEntries, CaptureEntriesBySymbolOrAddress) {
    struct Case {
        const char* text;
        std::optional<CaptureEntryConfig> entry;
    };
    // The cases sit on both sides of the limits: channel 254 passes and 255 fails, size 8 passes
    // and sizes 0 and 9 fail, and 0x100000000 no longer fits in 32 bits. An address without a size
    // is refused.
    const std::vector<Case> cases{
        {"wave_out:1", CaptureEntryConfig{.symbol = "wave_out", .channel = 1}},
        {"axes[1].position:254", CaptureEntryConfig{.symbol = "axes[1].position", .channel = 254}},
        {"0x1036/2:0",
         CaptureEntryConfig{.symbol = "", .channel = 0, .address = 0x1036, .size = 2}},
        {"0XFFFFFFFF/8:7",
         CaptureEntryConfig{.symbol = "", .channel = 7, .address = 0xFFFFFFFF, .size = 8}},
        {"wave_out:255", std::nullopt},
        {"wave_out:-1", std::nullopt},
        {"wave_out:1x", std::nullopt},
        {"wave_out", std::nullopt},
        {":1", std::nullopt},
        {"0x1036:1", std::nullopt},
        {"0x1036/9:1", std::nullopt},
        {"0x1036/0:1", std::nullopt},
        {"0x/2:1", std::nullopt},
        {"0x100000000/2:1", std::nullopt},
        {"0xZZ/2:1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CaptureEntryConfig> entry = ParseCaptureEntry(c.text);
        EXPECT_EQ(entry, c.entry);
        if (entry) {
            // Compares parsed entries and not texts, so the written form may differ in spelling,
            // for example in the case of the hex prefix.
            EXPECT_EQ(ParseCaptureEntry(CaptureEntryText(*entry)), entry);
        }
    }
    EXPECT_EQ(CaptureEntryText({.symbol = "", .channel = 3, .address = 0x1036, .size = 2}),
              "0x1036/2:3");
}

// Names match by exact case, and an empty name gives no value instead of a default.
TEST(ProbeEntries, DebugToolNames) {
    EXPECT_EQ(ParseDebugToolName("simulator"), DebugToolKind::Simulator);
    EXPECT_EQ(ParseDebugToolName("probe"), DebugToolKind::Probe);
    EXPECT_EQ(ParseDebugToolName("Probe"), std::nullopt);
    EXPECT_EQ(ParseDebugToolName(""), std::nullopt);
}

}  // namespace
}  // namespace vimo::backends::sim
