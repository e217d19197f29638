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
    std::string error;           // for kError: what was wrong
    bool platformGiven = false;  // -platform on the command line
};

// Qt's own options (-platform, -style, ...) are left to the application object.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

// Without a display Qt aborts the program; this says so in one line first, with the ways to run
// without one. Empty when a display, or a platform of the user's choice, is there. `getenv`
// looks up the environment.
std::string MissingDisplayText(const CommandLine& line, const char* (*getenv)(const char*));

}  // namespace vimo::app
