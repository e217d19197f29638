#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vimo::app {

// What the command line asks of the program: `vimo [PANEL.vimo]`, `--help`, `--version`.
struct CommandLine {
    enum class Action { kStart, kHelp, kVersion, kError };

    Action action = Action::kStart;
    std::optional<std::string> panelPath;
    std::string error;  // for kError: what was wrong
};

// Qt's own options (-platform, -style, ...) are left to the application object.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace vimo::app
