#pragma once

#include <string>
#include <string_view>

namespace vimo::support {

// "V" followed by the program's version, upper-cased: "V1.10.0.5".
std::string ProgramVersionText();

// The number compared by panel files: a leading "V" is dropped, the first four dot-separated
// numbers are weighted 1000, 100, 10 and 1 without carrying, any further number adds 1.
// "1.10.0.5" gives 2005, "V1.2.0.6" 1206, "1.2" 1200.
unsigned VersionNumber(std::string_view text);

}  // namespace vimo::support
