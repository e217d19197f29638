/*
 * Hands EventSequence to the caller's registry and returns that registration's status unchanged.
 */
#include "vimo/automation/event_sequence.h"

namespace vimo::automation {

records::Status RegisterAutomationRecords(records::RecordRegistry& registry) {
    return registry.Register<EventSequence>();
}

}  // namespace vimo::automation
