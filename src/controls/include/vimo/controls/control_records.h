#pragma once

#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::controls {

// Registers the records this layer owns (kind 1 sliders, kind 2 booleans, sections 0xAA and
// 0xBB) with the panel-file container's registry.
records::Status RegisterControlRecords(records::RecordRegistry& registry);

}  // namespace vimo::controls
