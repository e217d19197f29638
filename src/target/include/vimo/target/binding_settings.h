#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vimo/target/codec.h"

namespace vimo::target {

// The data-memory limits that a property page copies from the data memory's description
// when it is last used.
struct MemoryLimits {
    std::uint32_t memoryStart = 0;
    std::uint32_t memoryEnd = 0;        // last valid address
    std::uint32_t memoryProperty1 = 0;  // first of the description's three memory properties
    std::uint32_t memoryProperty2 = 0;  // second of them

    friend bool operator==(const MemoryLimits&, const MemoryLimits&) = default;
};

// At most 15 characters of an alternate label (the file field is 16 bytes with its terminator).
constexpr std::size_t kMaxAlternateLabelLength = 15;

// The label as stored: cut to 15 bytes without splitting a UTF-8 character; a label of blanks
// only (spaces, tabs, line breaks) becomes empty. Other labels keep their blanks.
std::string NormalizeAlternateLabel(std::string_view typed);

// What every control keeps besides its stored codes ("Per-control binding settings").
// Each control's settings record (SliderSettings, BooleanSettings, GraphSettings, UserInputConfig)
// holds one; it is a plain value, owned by its control, with no locking of its own.
struct BindingSettings {
    // Valid range for the data size and range; the defaults are those of a signed 16-bit value.
    std::int64_t minValue = -32768;
    std::int64_t maxValue = 32767;
    // Divisor with which Fractional values are shown: 2^(bits-1).
    std::int64_t fractionScale = kDefaultFractionScale;
    // Shown in place of the symbol name or address; set it through SetAlternateLabel.
    std::string alternateLabel;
    bool allowRefresh = true;  // "Allow Refresh Update"
    bool configured = false;   // the property page was accepted with complete settings
    // What the configuration file stores: the symbol name for Symbol and SfrSymbol, the address
    // text for DataAddress and ProgramAddress.
    std::string symbolName;
    std::string addressText;
    MemoryLimits memory;

    void SetAlternateLabel(std::string_view typed) {
        alternateLabel = NormalizeAlternateLabel(typed);
    }

    // Takes minValue, maxValue and fractionScale from a computed range.
    void ApplyRange(const ValidRange& range) {
        minValue = range.minValue;
        maxValue = range.maxValue;
        fractionScale = range.fractionScale;
    }

    friend bool operator==(const BindingSettings&, const BindingSettings&) = default;
};

}  // namespace vimo::target
