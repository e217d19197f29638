#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/controls/boolean_settings.h"

namespace vimo::controls {

// How a boolean's value reaches its variable.
enum class BooleanWrite {
    BitMerge,  // Bit1: only the bits of maskValue change (watch-wrapped on the host path)
    BitField,  // a bit field: the field's own mask is set (value > 0) or cleared
    Plain,     // the value's first elementSize bytes
};

// The value and text the button stands for in its current state.
struct BooleanValue {
    std::int64_t value = 0;
    std::string text;
};

// One ON/OFF column: its settings and what the column shows. Owned by the control pane, which
// guards it with its lock; no locking of its own.
class BooleanControl {
  public:
    explicit BooleanControl(std::uint32_t number);

    BooleanSettings settings;
    std::string caption;       // "Boolean 3"
    std::string buttonText;    // "ON" or "OFF"
    bool pressed = false;      // the push button is down
    std::string valueText;     // the edit above the button
    std::string variableText;  // the edit below: label, symbol name or address text
    std::string valueToolTip;
    std::string buttonToolTip;
    std::uint32_t redraws = 0;  // how often the button was asked to repaint
    // Not yet read: bound on the property sheet while its variable could not be read (or held a
    // value that is neither the TRUE nor the FALSE value), so the state shown is not the
    // program's. Never written until the user presses the button or a read finds its state.
    // Held in memory only (never in the panel file).
    bool unread = false;

    // Shows the settings in the column (texts, button state, tool tips) and sets the binding's
    // value to the current one.
    void ApplySettings();

    // The user pressed (pressed true) or released the button. Updates state, value text and the
    // binding's value and clears `unread`; settingsChanged is set only when the state changed.
    // Returns whether it did.
    bool OnButtonClicked(bool nowPressed);

    // trueValue and trueText when ON, falseValue and falseText when OFF.
    BooleanValue CurrentValue() const;

    // The state a value read from the variable stands for; no value when it stands for
    // neither (the state then stays). Bit1 and plain variables compare the 64-bit value with
    // trueValue, then falseValue. A bit field compares what was read of its field (all mask
    // bits set or not) with what each value writes (a value > 0 sets the field).
    std::optional<std::uint32_t> StateFromValue(std::uint64_t value) const;
    // A value read from the variable: the state follows StateFromValue and `unread` is cleared
    // when the value stands for a state; otherwise nothing changes. Returns whether it did.
    bool TakeReadValue(std::uint64_t value);

    BooleanWrite WriteKind() const;
    // Reads with the bit merge (Bit1 and bit fields).
    bool ReadsMerged() const { return WriteKind() != BooleanWrite::Plain; }

    bool TakesPart() const { return settings.enabled != 0 && settings.configured != 0; }
    bool BoundToSymbol() const { return settings.BoundToSymbol(); }
};

}  // namespace vimo::controls
