#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "monitor_session.h"
#include "vimo/support/result.h"

namespace vimo::zeph_sim {

// The command line of zeph-sim.
struct Options {
    bool help = false;
    std::uint32_t baud = 0;  // 0: answers go out as fast as the terminal takes them
    MonitorIdentity identity;
    std::string link;  // empty: no symbolic link
    FaultPlan faults;
};

enum class UsageError { Invalid = 1 };

// Reads the arguments after the program's name; Invalid says which one is wrong.
support::Result<Options, UsageError> ParseOptions(const std::vector<std::string>& args);

// The text of --help.
void PrintHelp(std::FILE* to);

}  // namespace vimo::zeph_sim
