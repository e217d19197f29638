#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vimo/target/binding.h"
#include "vimo/target/binding_settings.h"
#include "vimo/target/codec.h"
#include "vimo/target/control_codes.h"

namespace vimo::controls {

// The codes a boolean stores for its binding (the combo order of its property page).
namespace boolean_code = target::boolean_code;

// The settings of one ON/OFF button: owned by its column of the control pane and stored as
// record kind 2 (key = boolean number) of a panel file. 1504 bytes, little-endian, written in
// pieces of 92, 112 and 1300 bytes; DescribeLayout below is its layout. The members after the
// layout are held in memory only. A plain value without locking of its own.
struct BooleanSettings {
    static constexpr std::uint32_t kKind = 2;
    static constexpr std::size_t kSize = 1504;
    static constexpr const char* kName = "BooleanSettings";
    static constexpr std::array<std::size_t, 3> kPieces{92, 112, 1300};
    static constexpr std::size_t kTextSize = 260;
    static constexpr std::size_t kLabelSize = 16;

    std::uint32_t number = 0;     // 1..9, also the key of the directory entry
    std::uint32_t controlId = 0;  // button identifier, 344..352
    std::uint32_t enabled = 0;
    std::uint32_t configured = 0;
    std::uint32_t state = 0;            // 1 ON (button pressed), 0 OFF
    std::uint32_t settingsChanged = 0;  // a setting or the state changed since the last save
    std::uint32_t reserved24 = 1;
    std::uint8_t allowRefresh = 1;
    std::array<std::uint8_t, 63> reserved29{};
    // The parsed absolute address; -1 after a symbol was chosen until the binding's address is
    // copied in.
    std::uint32_t absoluteAddress = 0;
    std::uint32_t addressSource = boolean_code::kSymbol;
    std::uint32_t dataSize = boolean_code::kBits16;
    std::uint32_t dataRange = 0;      // 0 Signed, 1 Unsigned
    std::uint32_t displayFormat = 0;  // 0 Decimal, 1 Hex, 2 Fractional
    std::uint32_t maskValue = 1;      // the bit mask of a one-bit control
    std::uint32_t maskIndex = 0;      // its position in the page's mask list
    // The record's alignment gap. Always written as zero; what a file holds there is not kept
    // by the pane (it reads the record into a fresh value and clears it).
    std::uint32_t alignmentGap = 0;
    std::int64_t trueValue = 1;
    std::int64_t falseValue = 0;
    std::array<std::uint8_t, 64> reserved140{};
    std::string symbolName;
    std::string trueText = "1";
    std::string falseText = "0";
    std::string addressText;
    std::string alternateLabel;  // at most 15 bytes
    std::array<std::uint8_t, 244> reserved1260{};

    // In memory only: the property page's working values, the valid range and the binding.
    std::string pageTrueText = "1";
    std::string pageFalseText = "0";
    std::int64_t maxValue = 32767;
    std::int64_t minValue = -32768;
    std::int64_t pageTrueValue = 1;
    std::int64_t pageFalseValue = 0;
    std::int64_t fractionScale = target::kDefaultFractionScale;
    target::VariableBinding binding;
    target::MemoryLimits memory;

    // The record of a boolean number at its defaults (its button identifier from the pane's
    // table; 0 for a number outside 1..9).
    static BooleanSettings Defaults(std::uint32_t number);

    // Every field to its default; the number and identifier given.
    void ResetSettings(std::uint32_t buttonId, std::uint32_t booleanNumber);

    // Copies every stored and in-memory field of from (the binding by the binding's copy rule).
    // A record whose identifier or number is 0 is no boolean: nothing is copied and false
    // returned.
    bool CopySettings(const BooleanSettings& from);

    // The address source is a symbol (global or SFR), not an absolute address.
    bool BoundToSymbol() const {
        return addressSource == boolean_code::kSymbol || addressSource == boolean_code::kSfrSymbol;
    }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& s) {
        layout.Field("number", 0x000, s.number);
        layout.Field("controlId", 0x004, s.controlId);
        layout.Field("enabled", 0x008, s.enabled);
        layout.Field("configured", 0x00C, s.configured);
        layout.Field("state", 0x010, s.state);
        layout.Field("settingsChanged", 0x014, s.settingsChanged);
        layout.Field("reserved24", 0x018, s.reserved24);
        layout.Field("allowRefresh", 0x01C, s.allowRefresh);
        layout.Field("reserved29", 0x01D, s.reserved29);
        layout.Field("absoluteAddress", 0x05C, s.absoluteAddress);
        layout.Field("addressSource", 0x060, s.addressSource);
        layout.Field("dataSize", 0x064, s.dataSize);
        layout.Field("dataRange", 0x068, s.dataRange);
        layout.Field("displayFormat", 0x06C, s.displayFormat);
        layout.Field("maskValue", 0x070, s.maskValue);
        layout.Field("maskIndex", 0x074, s.maskIndex);
        layout.Field("alignmentGap", 0x078, s.alignmentGap);
        layout.Field("trueValue", 0x07C, s.trueValue);
        layout.Field("falseValue", 0x084, s.falseValue);
        layout.Field("reserved140", 0x08C, s.reserved140);
        layout.Text("symbolName", 0x0CC, kTextSize, s.symbolName);
        layout.Text("trueText", 0x1D0, kTextSize, s.trueText);
        layout.Text("falseText", 0x2D4, kTextSize, s.falseText);
        layout.Text("addressText", 0x3D8, kTextSize, s.addressText);
        layout.Text("alternateLabel", 0x4DC, kLabelSize, s.alternateLabel);
        layout.Field("reserved1260", 0x4EC, s.reserved1260);
    }
};

}  // namespace vimo::controls
