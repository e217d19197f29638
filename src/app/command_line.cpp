#include "command_line.h"

namespace vimo::app {
namespace {

// Options Qt reads itself, with the number of values each takes.
int QtOptionValues(const std::string& argument) {
    static const char* const withValue[] = {"-platform",  "-style",           "-display",
                                            "-geometry",  "-qwindowgeometry", "-qwindowtitle",
                                            "-stylesheet"};
    for (const char* option : withValue) {
        if (argument == option) {
            return 1;
        }
    }
    return argument == "-reverse" ? 0 : -1;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::kHelp;
            return result;
        }
        if (argument == "--version" || argument == "-V") {
            result.action = CommandLine::Action::kVersion;
            return result;
        }
        if (argument == "--help-dir" || argument.starts_with("--help-dir=")) {
            std::string folder;
            if (argument != "--help-dir") {
                folder = argument.substr(argument.find('=') + 1);
            } else if (i + 1 < arguments.size()) {
                folder = arguments[++i];
            }
            if (folder.empty()) {
                result.action = CommandLine::Action::kError;
                result.error = "option '--help-dir' needs a folder";
                return result;
            }
            result.helpFolder = folder;
            continue;
        }
        const int qtValues = QtOptionValues(argument);
        if (argument == "-platform") {
            result.platformGiven = true;
        }
        if (qtValues >= 0) {
            i += static_cast<std::size_t>(qtValues);
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            result.action = CommandLine::Action::kError;
            result.error = "unknown option '" + argument + "'";
            return result;
        }
        if (result.panelPath) {
            result.action = CommandLine::Action::kError;
            result.error = "more than one panel file given";
            return result;
        }
        result.panelPath = argument;
    }
    return result;
}

std::string UsageText() {
    return "Usage: vimo [--help] [--version] [--help-dir DIR] [PANEL.vimo]\n"
           "\n"
           "Live monitor-and-control panel for programs running on microcontrollers. Starts on\n"
           "the built-in simulated target; the last panel and window layout come back from\n"
           "$XDG_CONFIG_HOME/vimo (default ~/.config/vimo).\n"
           "\n"
           "Arguments:\n"
           "  PANEL.vimo     load this panel file at start instead of the last one\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  print the program version and exit\n"
           "  --help-dir DIR  show the help pages of DIR (default: the pages installed with\n"
           "                 the program, ../share/vimo/help beside its folder)\n"
           "\n"
           "Environment:\n"
           "  VIMO_HELP_DIR     the help pages' folder when --help-dir is not given\n"
           "  VIMO_LOG          append the tool's errors and every message it gives to this file\n"
           "  VIMO_LOG_HEADER   first line of a new log file (default: \"VIMO - Vimolux error "
           "log\")\n"
           "  DISPLAY, WAYLAND_DISPLAY  the display the window opens on; without one run vimo\n"
           "                    under xvfb-run, or with QT_QPA_PLATFORM=offscreen\n";
}

std::string MissingDisplayText(const CommandLine& line, const char* (*getenv)(const char*)) {
    const auto set = [getenv](const char* name) {
        const char* value = getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (line.platformGiven || set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) {
        return {};
    }
    return "vimo: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen to run without showing it";
}

std::string MissingHelpText(const support::HelpLocation& help) {
    if (help.found || help.source == support::HelpLocation::Source::kShipped) {
        return {};
    }
    const char* given =
        help.source == support::HelpLocation::Source::kCommandLine ? "--help-dir" : "VIMO_HELP_DIR";
    return "vimo: the help folder " + help.folder.string() + " (" + given +
           ") is not there; Help shows nothing";
}

}  // namespace vimo::app
