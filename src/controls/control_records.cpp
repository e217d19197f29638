/*
 * Registers the slider record type and then the boolean one, returning the first failing status
 * without trying the second type.
 */
#include "vimo/controls/control_records.h"

#include "vimo/controls/boolean_settings.h"
#include "vimo/controls/slider_settings.h"

namespace vimo::controls {

records::Status RegisterControlRecords(records::RecordRegistry& registry) {
    if (auto status = registry.Register<SliderSettings>(); !status.ok()) {
        return status;
    }
    return registry.Register<BooleanSettings>();
}

}  // namespace vimo::controls
