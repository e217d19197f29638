#pragma once

#include "vimo/records/record_codec.h"

namespace vimo::inputs {

// Registers the records this layer owns (kinds 4 and 5) with the panel-file container's registry.
records::Status RegisterInputRecords(records::RecordRegistry& registry);

}  // namespace vimo::inputs
