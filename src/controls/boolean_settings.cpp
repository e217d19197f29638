/*
 * Builds, clears and copies the settings record of a boolean column, refusing to copy from a
 * record whose identifier or number is 0 and leaving the target unchanged in that case.
 */
#include "vimo/controls/boolean_settings.h"

#include "vimo/controls/control_ids.h"

namespace vimo::controls {

BooleanSettings BooleanSettings::Defaults(std::uint32_t number) {
    BooleanSettings s;
    s.number = number;
    s.controlId = BooleanControlId(number);
    return s;
}

void BooleanSettings::ResetSettings(std::uint32_t buttonId, std::uint32_t booleanNumber) {
    *this = BooleanSettings{};
    number = booleanNumber;
    controlId = buttonId;
}

bool BooleanSettings::CopySettings(const BooleanSettings& from) {
    if (from.controlId == 0 || from.number == 0) {
        return false;
    }
    *this = from;
    return true;
}

}  // namespace vimo::controls
