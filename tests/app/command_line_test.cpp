#include <gtest/gtest.h>

#include "command_line.h"

namespace vimo::app {
namespace {

TEST(CommandLine, HelpExplainsTheLogVariables) {
    const CommandLine line = ParseCommandLine({"--help"});
    EXPECT_EQ(line.action, CommandLine::Action::kHelp);
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("\n  VIMO_LOG "), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  VIMO_LOG_HEADER "), std::string::npos) << usage;
}

}  // namespace
}  // namespace vimo::app
