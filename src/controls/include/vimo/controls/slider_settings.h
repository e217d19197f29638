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

// The codes a slider stores for its binding (the combo order of its property page).
namespace slider_code = target::slider_code;

// Run-time methods of "Apply Run-Time Changes:".
constexpr std::uint8_t kHaltResetWriteRun = 0;
constexpr std::uint8_t kHaltWriteRun = 1;

// The settings of one slider: owned by its column of the control pane and stored as record kind
// 1 (key = slider number) of a panel file. 1492 bytes, little-endian, no alignment padding,
// written in pieces of 88, 104 and 1300 bytes; DescribeLayout below is its layout. The members
// after the layout are held in memory only. A plain value without locking of its own.
//
// `position` holds the slider's value (what it writes to the target), not a trackbar position:
// the trackbar position is always derived from it (SliderPosition), so a refresh shows the value
// read and a reloaded file shows the slider where it was saved, for signed sliders too.
struct SliderSettings {
    static constexpr std::uint32_t kKind = 1;
    static constexpr std::size_t kSize = 1492;
    static constexpr const char* kName = "SliderSettings";
    static constexpr std::array<std::size_t, 3> kPieces{88, 104, 1300};
    static constexpr std::size_t kTextSize = 260;
    static constexpr std::size_t kLabelSize = 16;

    std::uint32_t number = 0;     // 1..9, also the key of the directory entry
    std::uint32_t controlId = 0;  // trackbar identifier; batch operations select by it
    std::uint32_t enabled = 0;    // the column's check box is checked
    std::uint32_t configured = 0;
    std::uint32_t changed = 0;  // the user moved the slider or changed its settings
    std::uint32_t reserved20 = 1;
    std::uint8_t allowRefresh = 1;           // "Allow Refresh Update"
    std::uint8_t disableRealtimeNotify = 0;  // "Disable Real-Time Change Notification"
    std::array<std::uint8_t, 62> reserved26{};
    std::int32_t position = -1;         // the slider's value (see above)
    std::uint32_t variableAddress = 0;  // as last accepted on the property page
    std::uint32_t addressSource = slider_code::kSymbol;
    std::uint32_t dataSize = slider_code::kBits16;
    std::uint32_t dataRange = slider_code::kSigned;
    std::uint32_t displayFormat = slider_code::kDecimal;
    // The trackbar's top and bottom; for an unsigned 16/32-bit slider beyond 32767 in position
    // space (upper = 32767 - lowest value, lower = 32767 - highest value).
    std::int64_t upperLimit = 32767;
    std::int64_t lowerLimit = -32768;
    std::uint8_t applyRunTimeChanges = 0;  // "Apply Run-Time Changes:"
    std::uint8_t runTimeMethod = kHaltResetWriteRun;
    std::uint16_t arrowIncrement = 0;  // 0: the trackbar's line size 1
    std::uint16_t pageIncrement = 0;   // 0: the trackbar's page size 5
    std::array<std::uint8_t, 58> reserved134{};
    std::string symbolName;
    std::string upperLimitText;  // as typed on the property page
    std::string lowerLimitText;
    std::string addressText;
    std::string alternateLabel;  // at most 15 bytes
    std::array<std::uint8_t, 244> reserved1248{};

    // In memory only.
    std::int64_t maxValue = 32767;
    std::int64_t minValue = -32768;
    std::int64_t fractionScale = target::kDefaultFractionScale;
    target::VariableBinding binding;
    target::MemoryLimits memory;  // copied by the property page

    // The record of a slider number at its defaults (its trackbar identifier from the pane's
    // table; 0 for a number outside 1..9).
    static SliderSettings Defaults(std::uint32_t number);

    // Every field to its default; the number and identifier given.
    void ResetSettings(std::uint32_t trackbarId, std::uint32_t sliderNumber);

    // Copies every stored and in-memory field of from (the binding by the binding's copy rule).
    // A record whose identifier is 0 is no slider: nothing is copied and false returned.
    bool CopySettings(const SliderSettings& from);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& s) {
        layout.Field("number", 0x000, s.number);
        layout.Field("controlId", 0x004, s.controlId);
        layout.Field("enabled", 0x008, s.enabled);
        layout.Field("configured", 0x00C, s.configured);
        layout.Field("changed", 0x010, s.changed);
        layout.Field("reserved20", 0x014, s.reserved20);
        layout.Field("allowRefresh", 0x018, s.allowRefresh);
        layout.Field("disableRealtimeNotify", 0x019, s.disableRealtimeNotify);
        layout.Field("reserved26", 0x01A, s.reserved26);
        layout.Field("position", 0x058, s.position);
        layout.Field("variableAddress", 0x05C, s.variableAddress);
        layout.Field("addressSource", 0x060, s.addressSource);
        layout.Field("dataSize", 0x064, s.dataSize);
        layout.Field("dataRange", 0x068, s.dataRange);
        layout.Field("displayFormat", 0x06C, s.displayFormat);
        layout.Field("upperLimit", 0x070, s.upperLimit);
        layout.Field("lowerLimit", 0x078, s.lowerLimit);
        layout.Field("applyRunTimeChanges", 0x080, s.applyRunTimeChanges);
        layout.Field("runTimeMethod", 0x081, s.runTimeMethod);
        layout.Field("arrowIncrement", 0x082, s.arrowIncrement);
        layout.Field("pageIncrement", 0x084, s.pageIncrement);
        layout.Field("reserved134", 0x086, s.reserved134);
        layout.Text("symbolName", 0x0C0, kTextSize, s.symbolName);
        layout.Text("upperLimitText", 0x1C4, kTextSize, s.upperLimitText);
        layout.Text("lowerLimitText", 0x2C8, kTextSize, s.lowerLimitText);
        layout.Text("addressText", 0x3CC, kTextSize, s.addressText);
        layout.Text("alternateLabel", 0x4D0, kLabelSize, s.alternateLabel);
        layout.Field("reserved1248", 0x4E0, s.reserved1248);
    }
};

}  // namespace vimo::controls
