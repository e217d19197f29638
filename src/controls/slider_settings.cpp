/*
 * Sets up slider settings: Defaults derives the control id from the slider number, while
 * ResetSettings takes both from its caller.
 */
#include "vimo/controls/slider_settings.h"

#include "vimo/controls/control_ids.h"

namespace vimo::controls {

SliderSettings SliderSettings::Defaults(std::uint32_t number) {
    SliderSettings s;
    s.number = number;
    s.controlId = SliderControlId(number);
    return s;
}

void SliderSettings::ResetSettings(std::uint32_t trackbarId, std::uint32_t sliderNumber) {
    *this = SliderSettings{};
    number = sliderNumber;
    controlId = trackbarId;
}

bool SliderSettings::CopySettings(const SliderSettings& from) {
    // Refused before the assignment, so a source without a control id leaves the destination
    // unchanged.
    if (from.controlId == 0) {
        return false;
    }
    *this = from;
    return true;
}

}  // namespace vimo::controls
