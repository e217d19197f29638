/*
 * Builds the default, reset and copied states of the input and group records, and converts between
 * data size codes and byte counts. Defaults derives the control id and kind from the input id and
 * leaves the rest to ResetInput; CopyFrom takes over a loaded record while protecting the kind of
 * the live input.
 */
#include "vimo/inputs/user_input_config.h"

#include <cstdio>

#include "vimo/inputs/input_ids.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {

std::uint32_t ByteCountOf(std::uint32_t dataSize) {
    switch (dataSize) {
        case input_code::kBits8:
            return 1;
        case input_code::kBits16:
            return 2;
        case input_code::kBits24:
            return 3;
        case input_code::kBits32:
            return 4;
        default:
            // An unknown code gives 0 bytes rather than an error; RebuildBinding passes this
            // result on as the element size.
            return 0;
    }
}

bool DataSizeOfBytes(std::uint32_t bytes, std::uint32_t& dataSize) {
    switch (bytes) {
        case 1:
            dataSize = input_code::kBits8;
            return true;
        case 2:
            dataSize = input_code::kBits16;
            return true;
        case 3:
            dataSize = input_code::kBits24;
            return true;
        case 4:
            dataSize = input_code::kBits32;
            return true;
        default:
            // dataSize is left untouched here, so the caller's earlier value survives an
            // unsupported count such as 8.
            return false;
    }
}

EnumEntry EnumEntry::Defaults(std::size_t index) {
    EnumEntry entry;
    char label[kLabelSize];
    // Numbering starts at 0, so the first label is "Enum0"; snprintf cuts the text to the label
    // size, terminator included.
    std::snprintf(label, sizeof label, "Enum%d", static_cast<int>(index));
    entry.label = label;
    return entry;
}

UserInputConfig::UserInputConfig() {
    for (std::size_t i = 0; i < enumEntries.size(); ++i) {
        enumEntries[i] = EnumEntry::Defaults(i);
    }
}

UserInputConfig UserInputConfig::Defaults(std::uint32_t inputId) {
    UserInputConfig config;
    config.ResetInput(ControlIdOf(inputId), inputId, KindOfGroup(GroupOf(inputId)));
    return config;
}

void UserInputConfig::ResetInput(std::uint32_t controlIdOf, std::uint32_t inputIdOf,
                                 std::uint32_t kindOf) {
    *this = UserInputConfig{};
    // The ids follow the whole-object reset, which would otherwise wipe them. Being passed by
    // value, they may come from this same object, as when the loader passes its own controlId.
    inputId = inputIdOf;
    controlId = controlIdOf;
    kind = kindOf;
    // For an id outside the valid inputs, label and caption keep their constructed defaults.
    if (IsInputId(inputIdOf)) {
        label = support::LoadText(LabelTextIdOf(PositionOf(inputIdOf)));
        caption = support::LoadText(CaptionTextIdOf(PositionOf(inputIdOf)));
    }
}

std::uint32_t UserInputConfig::CopyFrom(const UserInputConfig& from) {
    // The id is a signed number in the file's original layout: one with the top bit set is
    // refused as well as 0.
    if (from.controlId == 0 || static_cast<std::int32_t>(from.inputId) <= 0) {
        // Nothing has been copied at this point. A copied but unconfigured record also returns 0,
        // so the result alone does not tell the two apart.
        return 0;
    }
    // Saved before the assignment overwrites it. The loader gives missing records an unknown kind,
    // and those must not change what the live input is.
    const std::uint32_t ownKind = kind;
    *this = from;  // the binding's copy keeps this input's own watch item and flags
    if (from.kind == input_code::kKindUnknown) {
        kind = ownKind;
    }
    return configured;
}

UserInputGroup UserInputGroup::Defaults(std::uint32_t groupNumber) {
    UserInputGroup group;
    group.groupNumber = groupNumber;
    group.boxId = BoxIdOf(groupNumber);
    if (IsGroup(groupNumber)) {
        group.name = support::LoadText(GroupNameTextIdOf(groupNumber));
    }
    return group;
}

}  // namespace vimo::inputs
