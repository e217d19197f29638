#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/support/help.h"

namespace vimo::app {

// What the command line asks of the program: `vimo [--help-dir DIR] [--gdb HOST:PORT|DEVICE
// [--baud N] --elf PROGRAM.elf [--svd FILE.svd] [--all-stop] [--reset CMD]] [--debug-tool TOOL]
// [--capture ENTRY]... [--watch NAME]... [PANEL.vimo]`, `--help`, `--version`. The simulated
// target's options (--debug-tool, --capture, --watch) are refused with --gdb.
struct CommandLine {
    enum class Action { kStart, kHelp, kVersion, kError };

    Action action = Action::kStart;
    std::optional<std::string> panelPath;
    std::optional<std::filesystem::path> helpFolder;  // --help-dir DIR or --help-dir=DIR
    std::string error;                                // for kError: what was wrong
    bool platformGiven = false;                       // -platform on the command line
    // --gdb and its options: the program behind that server instead of the simulator.
    std::optional<backends::gdb::GdbTargetConfig> gdb;
    // --debug-tool simulator|probe: the simulated target's debug tool at start.
    std::optional<backends::sim::DebugToolKind> debugTool;
    // Every --capture SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL, in order: the probe's capture
    // entries in place of the workspace's. None when no --capture was given.
    std::optional<std::vector<backends::sim::CaptureEntryConfig>> capture;
    // Every --watch NAME, in order: the Watch window's names (the probe's runtime-watch entries)
    // in place of the workspace's. None when no --watch was given.
    std::optional<std::vector<std::string>> watch;
};

// Qt's own options (-platform, -style, ...) are left to the application object.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

// The warning printed at start when the help folder the user named is not there; empty when it
// is, or when the pages shipped with the program are missing (that is only logged).
std::string MissingHelpText(const support::HelpLocation& help);

// Without a display Qt aborts the program; this says so in one line first, with the ways to run
// without one. Empty when a display, or a platform of the user's choice, is there. `getenv`
// looks up the environment.
std::string MissingDisplayText(const CommandLine& line, const char* (*getenv)(const char*));

}  // namespace vimo::app
