/*
 * Turns the program's arguments into a CommandLine and produces the texts shown for usage, a
 * missing display and a missing help folder. ParseCommandLine() walks the arguments once:
 * simulator options are read straight into the result, while GDB options are gathered in a map
 * that ReadGdbOptions() checks after the loop, because they depend on each other and may come in
 * any order. The helpers return an error text, or nothing on success, and the first error ends the
 * parse. Nothing is printed here; callers get the strings.
 */
#include "command_line.h"

#include <charconv>
#include <map>
#include <utility>

#include "vimo/backends/sim/probe_entries.h"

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
    // -1 means the option is not one of Qt's. It must differ from 0, which tells the caller to
    // skip the option alone.
    return argument == "-reverse" ? 0 : -1;
}

struct ValuedOption {
    const char* name;
    const char* value;  // for "needs ..."
};

// Being listed here is what makes an option take a value, so "--all-stop" is absent. A name that
// is neither "--help-dir" nor a simulator option lands in the GDB map, so a new GDB option also
// needs reading in ReadGdbOptions(), or it is accepted without effect.
constexpr ValuedOption kValuedOptions[] = {
    {"--help-dir", "a folder"},
    {"--gdb", "a target (HOST:PORT or a serial device)"},
    {"--baud", "a speed"},
    {"--elf", "a program file"},
    {"--svd", "a device file"},
    {"--reset", "a monitor command"},
    {"--debug-tool", "a debug tool (simulator or probe)"},
    {"--capture", "a capture entry (SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL)"},
    {"--watch", "a symbol name"},
};

// Keep these names in step with ReadSimulatorOption(), whose last branch treats whatever is left
// as "--watch".
bool IsSimulatorOption(const std::string& name) {
    return name == "--debug-tool" || name == "--capture" || name == "--watch";
}

// One option of the simulated target into line; what is wrong with its value otherwise.
std::optional<std::string> ReadSimulatorOption(const std::string& name, const std::string& value,
                                               CommandLine& line) {
    if (name == "--debug-tool") {
        // Only one tool can be chosen, so a repeat is refused, whereas "--capture" and "--watch"
        // add to their lists.
        if (line.debugTool) {
            return "option '--debug-tool' is given twice";
        }
        line.debugTool = backends::sim::ParseDebugToolName(value);
        if (!line.debugTool) {
            return "--debug-tool: unknown debug tool '" + value +
                   "'; the tools are simulator and probe";
        }
    } else if (name == "--capture") {
        const std::optional<backends::sim::CaptureEntryConfig> entry =
            backends::sim::ParseCaptureEntry(value);
        if (!entry) {
            return "--capture: '" + value + "' is not " + backends::sim::kCaptureEntryForm;
        }
        // The list is created by the first "--capture", so an unset optional means the option was
        // not given at all. The same holds for watch below.
        if (!line.capture) {
            line.capture.emplace();
        }
        line.capture->push_back(*entry);
    } else {
        if (!line.watch) {
            line.watch.emplace();
        }
        line.watch->push_back(value);
    }
    return std::nullopt;
}

// The pointer refers to the constant table, so it stays valid. Null means the name takes no value
// here, not that it is unknown: "--all-stop" also gives null.
const ValuedOption* FindValuedOption(const std::string& name) {
    for (const ValuedOption& option : kValuedOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// The target of --gdb and its options, or what is wrong with them; without --gdb none of them
// may be given.
std::optional<std::string> ReadGdbOptions(const std::map<std::string, std::string>& options,
                                          std::optional<backends::gdb::GdbTargetConfig>& gdb) {
    // Returns a pointer so that an absent option (null) differs from one stored with an empty
    // value, as "--all-stop" is. The pointer is good as long as the map is.
    const auto given = [&options](const char* name) -> const std::string* {
        const auto found = options.find(name);
        return found == options.end() ? nullptr : &found->second;
    };
    const std::string* target = given("--gdb");
    if (target == nullptr) {
        // The map is sorted, so the option named is the first by name, not by position: "--elf a
        // --baud 9600" complains about "--baud".
        if (!options.empty()) {
            return "option '" + options.begin()->first + "' is only for --gdb";
        }
        return std::nullopt;
    }
    const std::string* elf = given("--elf");
    if (elf == nullptr) {
        return "--gdb needs the program's ELF file: --elf PROGRAM.elf";
    }
    backends::gdb::GdbTargetConfig config;
    config.target = *target;
    config.elfPath = *elf;
    if (const std::string* baud = given("--baud")) {
        const char* end = baud->data() + baud->size();
        // from_chars stops at the first character that does not fit, so the end must be compared
        // too: "9600x" reads 9600 but stops at the "x" and is refused. A number too large for the
        // field comes back as an error. Without "--baud" the configuration keeps its default
        // speed.
        const auto [stop, error] = std::from_chars(baud->data(), end, config.baud);
        if (error != std::errc() || stop != end || config.baud == 0) {
            return "--baud: '" + *baud +
                   "' is not a speed in bits per second (a whole number above 0)";
        }
    }
    if (const std::string* svd = given("--svd")) {
        config.svdPath = *svd;
    }
    if (const std::string* reset = given("--reset")) {
        config.resetCommand = *reset;
    }
    // Presence alone counts, since the stored value is empty.
    config.forceAllStop = given("--all-stop") != nullptr;
    // Set only after every check has passed, so a refusal leaves gdb untouched.
    gdb = std::move(config);
    return std::nullopt;
}

}  // namespace

// The arguments must not include the program's own name: reading starts at index 0, and a plain
// word there would be taken as the panel file.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // Returns a copy of the result so far, including fields set by earlier arguments, so a caller
    // has to look at action before using the rest.
    const auto refuse = [&result](std::string error) {
        result.action = CommandLine::Action::kError;
        result.error = std::move(error);
        return result;
    };
    // The options of a GDB remote target, as given; checked together once all are read.
    std::map<std::string, std::string> gdbOptions;
    // The first option of the simulated target, which --gdb refuses.
    std::optional<std::string> simulatorOption;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help and version end the parse at once, so later arguments are not looked at: "--help
        // --bogus" shows help, while "--bogus --help" is an error.
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::kHelp;
            return result;
        }
        if (argument == "--version" || argument == "-V") {
            result.action = CommandLine::Action::kVersion;
            return result;
        }
        // Only the first "=" splits, so "--reset=a=b" gives the value "a=b". Without one, find()
        // returns npos, name is the whole argument and the value comes from the next argument.
        const std::string name = argument.substr(0, argument.find('='));
        if (const ValuedOption* option = FindValuedOption(name)) {
            std::string value;
            if (name != argument) {
                value = argument.substr(name.size() + 1);
            } else if (i + 1 < arguments.size()) {
                // The increment consumes the value, so the loop does not read it again as an
                // argument. It is taken as it stands, even when it begins with "-".
                value = arguments[++i];
            }
            // Covers "--baud=", an empty next argument and an option that ends the command line.
            if (value.empty()) {
                return refuse("option '" + name + "' needs " + option->value);
            }
            if (name == "--help-dir") {
                result.helpFolder = value;
            } else if (IsSimulatorOption(name)) {
                // Kept only to name the option in the conflict message after the loop, since
                // "--gdb" may still follow.
                if (!simulatorOption) {
                    simulatorOption = name;
                }
                if (std::optional<std::string> refused = ReadSimulatorOption(name, value, result)) {
                    return refuse(*refused);
                }
            } else if (!gdbOptions.emplace(name, value).second) {
                return refuse("option '" + name + "' is given twice");
            }
            continue;
        }
        // Compared as a whole, so "--all-stop=1" does not match and ends as an unknown option.
        if (argument == "--all-stop") {
            if (!gdbOptions.emplace(argument, "").second) {
                return refuse("option '--all-stop' is given twice");
            }
            continue;
        }
        const int qtValues = QtOptionValues(argument);
        if (argument == "-platform") {
            result.platformGiven = true;
        }
        if (qtValues >= 0) {
            // Steps over the option's value so it is not mistaken for a panel file: for "-platform
            // offscreen" this adds 1 and the loop adds the other 1. The options themselves are
            // accepted without being stored.
            i += static_cast<std::size_t>(qtValues);
            continue;
        }
        // The length test lets a lone "-" through as a panel path.
        if (argument.size() > 1 && argument[0] == '-') {
            return refuse("unknown option '" + argument + "'");
        }
        if (result.panelPath) {
            return refuse("more than one panel file given");
        }
        result.panelPath = argument;
    }
    if (std::optional<std::string> refused = ReadGdbOptions(gdbOptions, result.gdb)) {
        return refuse(*refused);
    }
    // gdb has a value only when "--gdb" was given and its options were accepted, so by now the
    // order of the two kinds of option no longer matters.
    if (result.gdb && simulatorOption) {
        return refuse("option '" + *simulatorOption +
                      "' is only for the simulated target (without --gdb)");
    }
    return result;
}

// Plain text that is not built from kValuedOptions, so a change to the options has to be made here
// by hand as well.
std::string UsageText() {
    return "Usage: vimo [--help] [--version] [--help-dir DIR]\n"
           "            [--gdb HOST:PORT|DEVICE [--baud N] --elf PROGRAM.elf\n"
           "             [--svd FILE.svd] [--all-stop] [--reset CMD]]\n"
           "            [--debug-tool TOOL] [--capture ENTRY]... [--watch NAME]...\n"
           "            [PANEL.vimo]\n"
           "\n"
           "Live monitor-and-control panel for programs running on microcontrollers.\n"
           "Starts on the built-in simulated target, or with --gdb on the program behind a\n"
           "GDB remote server; the last panel and window layout come back from\n"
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
           "  --gdb TARGET   run on the program behind the GDB remote server TARGET:\n"
           "                 HOST:PORT of a TCP server (gdbserver 127.0.0.1:2331, QEMU's\n"
           "                 -gdb tcp:127.0.0.1:1234), or the serial device it answers on\n"
           "  --baud N       with --gdb: the serial device's speed in bits per second\n"
           "                 (default 115200)\n"
           "  --elf PROGRAM.elf  with --gdb (required): the program's ELF file with its\n"
           "                 debug information, as the server runs it\n"
           "  --svd FILE.svd  with --gdb: the device's SVD file; its peripheral registers\n"
           "                 become symbols named PERIPH_REG\n"
           "  --all-stop     with --gdb: all-stop mode even where the server offers\n"
           "                 non-stop; nothing is read or written while the program runs\n"
           "  --reset CMD    with --gdb: the monitor command that resets the target (QEMU:\n"
           "                 system_reset); without it Reset is not available\n"
           "  --debug-tool TOOL  without --gdb: the simulated target's debug tool at start,\n"
           "                 simulator (default) or probe (data capture, runtime watch and\n"
           "                 real-time memory); Debugger > Debug Tool changes it\n"
           "  --capture ENTRY  without --gdb: a capture entry of the probe, SYMBOL:CHANNEL\n"
           "                 or 0xADDRESS/SIZE:CHANNEL (SIZE bytes, 1 to 8, at that data\n"
           "                 address; CHANNEL 0 to 254), for the Data Capture graphs; may\n"
           "                 be repeated; replaces the entries kept in the workspace\n"
           "  --watch NAME   without --gdb: a variable of the Watch window, which the probe\n"
           "                 also watches at run time; may be repeated; replaces the names\n"
           "                 kept in the workspace\n"
           "\n"
           "Exit status: 0 after the window closed, 2 for wrong usage; with --gdb, when\n"
           "the target cannot be opened (no window is shown): 3 when the server cannot be\n"
           "reached or does not answer, 4 when it answers with an error, 1 otherwise (a\n"
           "program file that cannot be used).\n"
           "\n"
           "Environment:\n"
           "  VIMO_HELP_DIR     the help pages' folder when --help-dir is not given\n"
           "  VIMO_LOG          append the tool's errors and every message it gives to\n"
           "                    this file\n"
           "  VIMO_LOG_HEADER   first line of a new log file (default: \"VIMO - Vimolux\n"
           "                    error log\")\n"
           "  DISPLAY, WAYLAND_DISPLAY  the display the window opens on; without one run\n"
           "                    vimo under xvfb-run, or with QT_QPA_PLATFORM=offscreen\n";
}

// Returns an empty string when there is nothing to report. The lookup is passed in, so the result
// depends only on the arguments. std::getenv returns char* and does not convert to this pointer
// type; a small wrapper function does.
std::string MissingDisplayText(const CommandLine& line, const char* (*getenv)(const char*)) {
    const auto set = [getenv](const char* name) {
        const char* value = getenv(name);
        // A variable set to nothing counts as unset, so DISPLAY="" alone still gives the message.
        return value != nullptr && *value != '\0';
    };
    // One of the four is enough. Naming a platform, by option or variable, counts even without a
    // display because "offscreen" needs none.
    if (line.platformGiven || set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) {
        return {};
    }
    return "vimo: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen to run without showing it";
}

std::string MissingHelpText(const support::HelpLocation& help) {
    // Only a folder the user named is worth a message; missing shipped pages pass silently.
    if (help.found || help.source == support::HelpLocation::Source::kShipped) {
        return {};
    }
    // Every source other than the command line is reported as the variable, so a new Source value
    // needs its own case here.
    const char* given =
        help.source == support::HelpLocation::Source::kCommandLine ? "--help-dir" : "VIMO_HELP_DIR";
    return "vimo: the help folder " + help.folder.string() + " (" + given +
           ") is not there; Help shows nothing";
}

}  // namespace vimo::app
