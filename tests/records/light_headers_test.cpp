// The record headers that every layer holding a record includes name the JSON type but do not
// bring the JSON library: only record_json.h does, for the code that works with JSON. This file
// fails to compile when one of them pulls the library in again.

#include "vimo/records/json_fwd.h"
#include "vimo/records/record_codec.h"
#include "vimo/records/record_layout.h"

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
#error "a record header other than record_json.h includes nlohmann/json.hpp"
#endif
