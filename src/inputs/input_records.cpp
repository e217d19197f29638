/*
 * Registers the group record type, then the input record type, and returns the first status that
 * fails.
 */
#include "vimo/inputs/input_records.h"

#include "vimo/inputs/user_input_config.h"

namespace vimo::inputs {

records::Status RegisterInputRecords(records::RecordRegistry& registry) {
    if (auto status = registry.Register<UserInputGroup>(); !status.ok()) {
        return status;
    }
    return registry.Register<UserInputConfig>();
}

}  // namespace vimo::inputs
