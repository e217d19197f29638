#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vimo/inputs/input_codes.h"
#include "vimo/target/binding.h"
#include "vimo/target/binding_settings.h"

namespace vimo::inputs {

inline constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;
inline constexpr std::size_t kEnumEntryCount = 32;

// Bytes of a data size code: 8 bits 1, 16 bits 2, 32 bits 4, 24 bits 3; 0 for another code.
std::uint32_t ByteCountOf(std::uint32_t dataSize);
// The data size code of a symbol of that many bytes (1, 2, 3, 4); false for another size.
bool DataSizeOfBytes(std::uint32_t bytes, std::uint32_t& dataSize);

// One row of an enumerated list: 128 bytes within the input record.
struct EnumEntry {
    static constexpr std::size_t kSize = 128;
    static constexpr std::size_t kLabelSize = 32;
    static constexpr std::size_t kValueTextSize = 16;

    std::string label;      // "Enum Label", at most 31 bytes
    std::string valueText;  // "Enum Value" as typed, at most 15 bytes; empty when invalid
    std::int64_t value = 0;
    std::uint8_t enabled = 0;  // the row's check box
    std::array<std::uint8_t, 71> reserved57{};

    // The row of index 0..31 at its defaults ("Enum0" .. "Enum31", disabled).
    static EnumEntry Defaults(std::size_t index);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& e) {
        layout.Text("label", 0, kLabelSize, e.label);
        layout.Text("valueText", 32, kValueTextSize, e.valueText);
        layout.Field("value", 48, e.value);
        layout.Field("enabled", 56, e.enabled);
        layout.Field("reserved57", 57, e.reserved57);
    }
};

// What CommitText did with a typed text.
enum class CommitOutcome {
    kIgnored,   // nothing checked: empty text, Enum List, combo box, or not configured
    kAccepted,  // value, valueText and the binding's value hold the typed number
    kRejected,  // outside the range: nothing changed (the caller shows the range question)
};

// One item of a combo box's generated sequence.
struct SequenceItem {
    std::string text;  // "%d", or "0x%X" for Hex
    std::int64_t data = 0;
};

// The configuration of one user input: owned by its place in the "Dynamic Data Input" pane and
// stored as record kind 5 (key = inputId) of a panel file. 5868 bytes, little-endian, no
// alignment padding, written in pieces of 92, 112, 1560 and 4104 bytes; a file written before
// enumerated lists holds only the first 1764 (then hasEnumBlock is 0). The members after the
// layout are held in memory only. A plain value without locking of its own: the pane guards it.
//
// The reserved areas travel with the record (CopyFrom copies them), so a panel loaded and saved
// again keeps their bytes.
struct UserInputConfig {
    static constexpr std::uint32_t kKind = 5;
    static constexpr std::size_t kSize = 5868;
    static constexpr const char* kName = "UserInputConfig";
    static constexpr std::array<std::size_t, 4> kPieces{92, 112, 1560, 4104};
    static constexpr std::size_t kEnumBlockOffset = 1764;
    static constexpr std::size_t kTextSize = 260;

    std::uint32_t inputId = 0;  // group × 100 + position 1..5; the directory key
    std::uint32_t controlId = 0;
    std::uint32_t kind = input_code::kEditField;
    std::uint32_t enabled = 0;
    std::uint32_t configured = 0;
    std::uint32_t changed = 0;
    std::uint32_t keepCaption = 1;
    std::uint8_t allowRefresh = 1;  // "Allow Refresh Update"
    std::uint8_t hasEnumBlock = 1;
    std::array<std::uint8_t, 62> reserved30{};
    std::uint32_t address = kNoAddress;
    std::uint32_t source = input_code::kSymbol;
    std::uint32_t dataSize = input_code::kBits16;
    std::uint32_t dataRange = input_code::kSigned;
    std::uint32_t displayFormat = input_code::kDecimal;
    std::uint32_t incrementIndex = 0;
    std::uint32_t sequenceType = input_code::kSequential;
    std::uint32_t sequenceLengthIndex = 1;
    std::uint32_t comboSelection = 0;
    std::uint32_t reserved128 = 0;
    std::int64_t value = 0;  // raw target integer, sign-extended
    std::array<std::uint8_t, 64> reserved140{};
    std::string symbolName;
    std::string label;
    std::string caption;
    std::string addressText;
    std::string valueText = "0";
    std::array<std::uint8_t, kTextSize> reserved1504{};
    std::uint8_t showLabels = 1;  // 1 "Display Labels", 0 "Display Values"
    std::uint8_t enumIndex = 0;
    std::array<std::uint8_t, 6> reserved1766{};
    std::array<EnumEntry, kEnumEntryCount> enumEntries;

    // In memory only.
    target::VariableBinding binding;  // its value is the value to be written
    target::MemoryLimits memory;      // the device's data memory, from the host
    std::int64_t minValue = -32768;
    std::int64_t maxValue = 32767;

    UserInputConfig();

    // The record of an input id at its defaults: the pane's control id and kind for it (0 and
    // an empty label and caption for an id that is none of the 35).
    static UserInputConfig Defaults(std::uint32_t inputId);

    // Every field to its default, the run-time part included (binding, memory bounds, range),
    // the ids and kind given; label and caption by the position inputId mod 100 (empty for an id
    // that is none of the 35); the 32 entries "Enum0" .. "Enum31", disabled.
    void ResetInput(std::uint32_t controlIdOf, std::uint32_t inputIdOf, std::uint32_t kindOf);

    // Copies every stored field (reserved areas included), the binding (by its copy rule), the
    // memory bounds and the value range. Refuses (copies nothing, returns 0) a source whose
    // controlId is 0 or whose inputId is not positive as a signed 32-bit number; keeps the own
    // kind when the source's is kKindUnknown. Returns the source's `configured`.
    std::uint32_t CopyFrom(const UserInputConfig& from);

    // The binding's value set to `value`, and minValue/maxValue from dataSize and dataRange
    // (unsigned 32 bits: 0 .. 2147483647); false (range unchanged) for an unknown data size.
    // (Looking the symbol up again is the pane's.)
    bool ApplyRange();

    // The text of `value`'s low 32 bits, as read from the target, into valueText: Hex "0x" and
    // 2 × bytes digits, Decimal "%d" (signed data sign-extended from its width), Fractional the
    // sign-extended value / 128 ("%0.2f", 8 bits) or / 32768 ("%0.4f") when it lies within
    // [minValue, maxValue], Enum List the enabled entry of that value within the data width
    // (FindEntryByValue from enumIndex) becomes enumIndex and valueText its EnumText. False
    // (nothing changed) when no text was produced: an unknown size or format, a fraction out of
    // range, no matching entry.
    bool FormatValue();

    // Checks and takes a typed text (at most 259 bytes of it). Decimal and Hex: automatic base;
    // unsigned data below 32 bits is masked to its width; for signed data a hexadecimal text
    // that fits the width with its sign bit set is that bit pattern (0xFF is -1 in 8 bits),
    // while a decimal text keeps its number (200 is out of an 8-bit range). Fractional: the text
    // × 127 (8 bits) or × 32767, truncated, within -128 .. 127 or -32768 .. 32767. Accepted:
    // valueText, value and the binding's value (the raw integer) take it, and `changed` is set
    // when either differs.
    CommitOutcome CommitText(const std::string& text);

    // The text after `steps` spin steps from text; the caller commits it. Decimal wraps signed
    // data at its ends and clamps unsigned data at 2^w - 1; Hex adds (unsigned) or subtracts
    // (signed) and masks; Fractional steps from `value` by steps × 0.0001 × scale, truncated,
    // and stores the sum clamped to [-divisor, scale] in it. Enum List moves enumIndex to the
    // next enabled entry in the direction of steps (none: it stays), takes that entry's value
    // into value and the binding's value, and returns EnumText.
    std::string StepText(const std::string& text, std::int64_t steps);

    // The shown text rebuilt from the field's content, with value and the binding's value set
    // from it (the pane's refresh); valueText, the last accepted text, is left alone. A signed
    // Hex input's value is its bit pattern sign-extended.
    std::string NormaliseText(const std::string& text);

    // The step of an increment index: index + 1 for "1" .. "16"; fractional 1000, 100, 10, 1
    // (units of 0.0001; 8 bits only the first two); 1 for an index out of the list.
    static std::int64_t IncrementFor(std::uint32_t index, bool fractional, std::uint32_t dataSize);
    // The "Increment Size" list for a format and size: ".1" .. ".0001" (8 bits ".1", ".01") for
    // Fractional, "1" .. "16" otherwise.
    static std::vector<std::string> IncrementList(std::uint32_t displayFormat,
                                                  std::uint32_t dataSize);
    // The step of this input's incrementIndex.
    std::int64_t Increment() const;
    // The field's tool tip about its step: "Increment/Decrement Factor = 0.1000, Target Value =
    // 0x%04X" (Fractional), "Increment/Decrement Value = 3", or for Enum List "Current Enum List
    // Value = <valueText>" when labels are shown, else "Current Enum List Name = <label>".
    std::string StepToolTip() const;

    // The combo box's items (sequenceLengthIndex + 1 numbers of sequenceType, one more with a
    // leading 0 for "2^n (Include 0)" and "Sequential (Include 0)"; the length cut to
    // SequenceLengthCount); texts "%d" or "0x%X" for Hex, data the number as an int. A
    // comboSelection past them becomes 0, and that item's data becomes the binding's value.
    std::vector<SequenceItem> FillSequence();
    // The "Sequence Length" list length for a sequence type and data size: the width in bits
    // for the powers of two, else 32.
    static std::uint32_t SequenceLengthCount(std::uint32_t sequenceType, std::uint32_t dataSize);

    // Enumerated lists: the first enabled entry after (direction > 0) or before `from`; -1 when
    // none. FindEntryByValue searches after `from` and then before it (never `from` itself) for
    // an enabled entry whose value equals `value` within the data width (both masked to
    // ByteCount() × 8 bits).
    int NextEnabledEntry(int from, int direction) const;
    int FindEntryByValue(int from, std::int64_t value) const;
    // The shown text of entry enumIndex: its label when showLabels, else its value text.
    std::string EnumText() const;

    // The data's bytes and sign rules.
    std::uint32_t ByteCount() const { return ByteCountOf(dataSize); }
    bool IsSigned() const { return dataRange == input_code::kSigned; }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& s) {
        layout.Field("inputId", 0, s.inputId);
        layout.Field("controlId", 4, s.controlId);
        layout.Field("kind", 8, s.kind);
        layout.Field("enabled", 12, s.enabled);
        layout.Field("configured", 16, s.configured);
        layout.Field("changed", 20, s.changed);
        layout.Field("keepCaption", 24, s.keepCaption);
        layout.Field("allowRefresh", 28, s.allowRefresh);
        layout.Field("hasEnumBlock", 29, s.hasEnumBlock);
        layout.Field("reserved30", 30, s.reserved30);
        layout.Field("address", 92, s.address);
        layout.Field("source", 96, s.source);
        layout.Field("dataSize", 100, s.dataSize);
        layout.Field("dataRange", 104, s.dataRange);
        layout.Field("displayFormat", 108, s.displayFormat);
        layout.Field("incrementIndex", 112, s.incrementIndex);
        layout.Field("sequenceType", 116, s.sequenceType);
        layout.Field("sequenceLengthIndex", 120, s.sequenceLengthIndex);
        layout.Field("comboSelection", 124, s.comboSelection);
        layout.Field("reserved128", 128, s.reserved128);
        layout.Field("value", 132, s.value);
        layout.Field("reserved140", 140, s.reserved140);
        layout.Text("symbolName", 204, kTextSize, s.symbolName);
        layout.Text("label", 464, kTextSize, s.label);
        layout.Text("caption", 724, kTextSize, s.caption);
        layout.Text("addressText", 984, kTextSize, s.addressText);
        layout.Text("valueText", 1244, kTextSize, s.valueText);
        layout.Field("reserved1504", 1504, s.reserved1504);
        layout.Field("showLabels", 1764, s.showLabels);
        layout.Field("enumIndex", 1765, s.enumIndex);
        layout.Field("reserved1766", 1766, s.reserved1766);
        layout.Array("enumEntries", 1772, EnumEntry::kSize, s.enumEntries,
                     [](auto& element, auto& entry) { EnumEntry::DescribeLayout(element, entry); });
    }
};

// One group of five inputs: record kind 4 (key = groupNumber), 276 bytes.
struct UserInputGroup {
    static constexpr std::uint32_t kKind = 4;
    static constexpr std::size_t kSize = 276;
    static constexpr const char* kName = "UserInputGroup";
    static constexpr std::array<std::size_t, 2> kPieces{16, 260};

    std::uint32_t reserved0 = 0;  // written 0
    std::uint32_t reserved4 = 0;  // written 0
    std::uint32_t boxId = 0;
    std::uint32_t groupNumber = 0;  // 1..7
    std::string name;

    // The group at its defaults ("User Defined Group n", its box id); empty for another number.
    static UserInputGroup Defaults(std::uint32_t groupNumber);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& g) {
        layout.Field("reserved0", 0, g.reserved0);
        layout.Field("reserved4", 4, g.reserved4);
        layout.Field("boxId", 8, g.boxId);
        layout.Field("groupNumber", 12, g.groupNumber);
        layout.Text("name", 16, 260, g.name);
    }
};

}  // namespace vimo::inputs
