/*
 * Holds the state of an on/off control and turns it into the texts, tooltips and binding value
 * shown for it. The state in settings selects the true or false value through CurrentValue; clicks
 * set it directly, and values read back are mapped to it by StateFromValue. WriteKind decides how
 * such a value is compared.
 */
#include "vimo/controls/boolean_control.h"

#include "vimo/controls/control_texts.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/strings.h"

namespace vimo::controls {
namespace {

int SizeToolTipId(std::uint32_t dataSize) {
    switch (dataSize) {
        case boolean_code::kBit1:
            return kText1BitValue;
        case boolean_code::kBits8:
            return kText8BitValue;
        case boolean_code::kBits16:
            return kText16BitValue;
        case boolean_code::kBits32:
            return kText32BitValue;
        case boolean_code::kBits24:
            return kText24BitValue;
        default:
            return kTextConfiguredBooleanValue;
    }
}

}  // namespace

// Numbers count from 1: number 3 loads the text with id kTextBoolean1 + 2.
BooleanControl::BooleanControl(std::uint32_t number)
    : settings(BooleanSettings::Defaults(number)),
      caption(support::LoadText(kTextBoolean1 + static_cast<int>(number) - 1)) {}

// Rebuilds the displayed fields from settings, so it has to run after settings are replaced. An
// alternate label takes precedence over the symbol name or address.
void BooleanControl::ApplySettings() {
    const BooleanSettings& s = settings;
    if (!s.alternateLabel.empty()) {
        variableText = s.alternateLabel;
    } else {
        variableText = BoundToSymbol() ? s.symbolName : s.addressText;
    }
    pressed = s.state == 1;
    buttonText = support::LoadText(pressed ? kTextOn : kTextOff);
    ++redraws;
    const BooleanValue current = CurrentValue();
    valueText = current.text;
    settings.binding.value = static_cast<std::uint64_t>(current.value);
    valueToolTip = support::LoadText(s.configured != 0 ? SizeToolTipId(s.dataSize)
                                                       : kTextConfiguredBooleanValue);
    buttonToolTip = support::LoadText(kTextConfigureHint);
}

// Returns whether the state changed. The texts and binding value are refreshed even if it did not,
// but settingsChanged is only raised, never cleared.
bool BooleanControl::OnButtonClicked(bool nowPressed) {
    const std::uint32_t state = nowPressed ? 1 : 0;
    const bool changed = state != settings.state;
    settings.state = state;
    unread = false;
    if (changed) {
        settings.settingsChanged = 1;
    }
    pressed = nowPressed;
    buttonText = support::LoadText(pressed ? kTextOn : kTextOff);
    const BooleanValue current = CurrentValue();
    valueText = current.text;
    settings.binding.value = static_cast<std::uint64_t>(current.value);
    return changed;
}

BooleanValue BooleanControl::CurrentValue() const {
    return settings.state == 1 ? BooleanValue{settings.trueValue, settings.trueText}
                               : BooleanValue{settings.falseValue, settings.falseText};
}

std::optional<std::uint32_t> BooleanControl::StateFromValue(std::uint64_t value) const {
    if (WriteKind() == BooleanWrite::BitField) {
        const std::uint64_t mask = settings.binding.bitMask;
        // All mask bits must be set: with mask 0x0C, 0x0D counts as set and 0x04 as clear. A zero
        // mask counts as clear.
        const bool fieldSet = mask != 0 && (value & mask) == mask;
        if ((settings.trueValue > 0) == fieldSet) {
            return 1;
        }
        if ((settings.falseValue > 0) == fieldSet) {
            return 0;
        }
        return std::nullopt;
    }
    // The comparison is signed, so 64 one bits match a configured -1. If both values are equal,
    // the true state wins.
    const auto read = static_cast<std::int64_t>(value);
    if (read == settings.trueValue) {
        return 1;
    }
    if (read == settings.falseValue) {
        return 0;
    }
    return std::nullopt;
}

// A value matching neither state changes nothing, and unread keeps its setting. On a match only
// the state is updated, not the displayed texts.
bool BooleanControl::TakeReadValue(std::uint64_t value) {
    const auto state = StateFromValue(value);
    if (!state) {
        return false;
    }
    settings.state = *state;
    unread = false;
    return true;
}

BooleanWrite BooleanControl::WriteKind() const {
    // The 1-bit size is tested first, so it takes precedence over a bit-field storage class.
    if (settings.dataSize == boolean_code::kBit1) {
        return BooleanWrite::BitMerge;
    }
    return settings.binding.storageClass == host::storage_class::kBitField ? BooleanWrite::BitField
                                                                           : BooleanWrite::Plain;
}

}  // namespace vimo::controls
