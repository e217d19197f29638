#pragma once

// The name of the JSON value type, for headers that only mention it. Code that builds, reads or
// prints JSON includes record_json.h, the one header that brings the JSON library itself.

#include <nlohmann/json_fwd.hpp>

namespace vimo::records {

// The JSON form of panel files keeps the order of a record's layout, so dumps read like the
// record tables and compare line by line.
using Json = nlohmann::ordered_json;

}  // namespace vimo::records
