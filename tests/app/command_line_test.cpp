/*
 * Checks the command line at two levels. Parsing and the texts for the user are tested by calling
 * ParseCommandLine, UsageText, MissingHelpText and MissingDisplayText directly; other tests start
 * the built program through RunCommand and look at what it prints and its exit status.
 * MissingDisplayText takes the environment as a function, so the tests pass it small lookups of
 * their own and leave the process's environment alone. The runs of the program are all expected to
 * end by themselves: status 1 without a display, 2 for a wrong option, and 3 or 1 for a target
 * that cannot be opened.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "vimo/peers/loopback_port.h"

namespace vimo::app {
namespace {

// What a shell command printed on its standard output and error, and how it ended.
struct CommandRun {
    std::string output;
    bool exited = false;  // it exited rather than being killed (or not started)
    int status = -1;      // its exit status when it exited
};

// popen hands back standard output only, so the callers put 2>&1 in the command to catch errors as
// well, and </dev/null so that the program cannot wait for input.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (pipe == nullptr) {
        return run;
    }
    char buffer[256];
    // Reads up to the end of the output before pclose, so the command is not cut off while it
    // still writes. A line longer than 255 characters arrives in pieces, which the appending joins
    // again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    const int status = ::pclose(pipe);
    run.exited = WIFEXITED(status);
    // WEXITSTATUS has a meaning only when WIFEXITED holds; otherwise the status stays -1, which no
    // exit status equals.
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandLine, HelpExplainsTheLogVariables) {
    const CommandLine line = ParseCommandLine({"--help"});
    EXPECT_EQ(line.action, CommandLine::Action::kHelp);
    const std::string usage = UsageText();
    // The newline and indent in front and the blank behind match an entry of the list, not a
    // mention within a sentence. The blank also keeps VIMO_LOG from being found in
    // VIMO_LOG_HEADER.
    EXPECT_NE(usage.find("\n  VIMO_LOG "), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  VIMO_LOG_HEADER "), std::string::npos) << usage;
}

TEST(CommandLine, HelpDirNamesTheHelpFolder) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLine::Action action;
        std::optional<std::filesystem::path> folder;
        std::optional<std::string> panel;
    };
    // The folder may be the next argument or follow an equals sign. In the first case it is used
    // up by the option, so p.vimo is still the panel. A missing folder and an empty one are both
    // errors, and the folder then stays unset.
    const Case cases[] = {
        {{"--help-dir", "/opt/help", "p.vimo"}, CommandLine::Action::kStart, "/opt/help", "p.vimo"},
        {{"--help-dir=/opt/help"}, CommandLine::Action::kStart, "/opt/help", std::nullopt},
        {{"p.vimo"}, CommandLine::Action::kStart, std::nullopt, "p.vimo"},
        {{"--help-dir"}, CommandLine::Action::kError, std::nullopt, std::nullopt},
        {{"--help-dir="}, CommandLine::Action::kError, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments[0];
        EXPECT_EQ(line.helpFolder, c.folder) << c.arguments[0];
        EXPECT_EQ(line.panelPath, c.panel) << c.arguments[0];
    }
    EXPECT_NE(UsageText().find("\n  --help-dir DIR "), std::string::npos);
    EXPECT_NE(UsageText().find("\n  VIMO_HELP_DIR "), std::string::npos);
}

// A folder the user named but that is not there is worth a warning at start; missing shipped
// pages are only logged.
TEST(CommandLine, AMissingHelpFolderTheUserNamedIsWarnedAbout) {
    using Source = support::HelpLocation::Source;
    // The text names the way the folder was given, --help-dir or VIMO_HELP_DIR, so the user knows
    // which setting to change. The last value tells whether the folder is there.
    EXPECT_EQ(MissingHelpText({"/x", Source::kCommandLine, false}),
              "vimo: the help folder /x (--help-dir) is not there; Help shows nothing");
    EXPECT_EQ(MissingHelpText({"/x", Source::kEnvironment, false}),
              "vimo: the help folder /x (VIMO_HELP_DIR) is not there; Help shows nothing");
    EXPECT_EQ(MissingHelpText({"/x", Source::kCommandLine, true}), "");
    EXPECT_EQ(MissingHelpText({"/x", Source::kShipped, false}), "");
}

// This lookup and the ones below have the form of getenv: a null result means that the variable is
// not set.
const char* NoEnvironment(const char*) {
    return nullptr;
}

// DISPLAY is set but empty, which must count as no display. The name is compared as a string_view
// because == on two char pointers would compare addresses, not text.
const char* OnlyEmptyDisplay(const char* name) {
    return std::string_view(name) == "DISPLAY" ? "" : nullptr;
}

const char* X11Display(const char* name) {
    return std::string_view(name) == "DISPLAY" ? ":0" : nullptr;
}

const char* WaylandDisplay(const char* name) {
    return std::string_view(name) == "WAYLAND_DISPLAY" ? "wayland-0" : nullptr;
}

const char* OffscreenPlatform(const char* name) {
    return std::string_view(name) == "QT_QPA_PLATFORM" ? "offscreen" : nullptr;
}

TEST(CommandLine, ADisplayIsNeededUnlessAPlatformIsChosen) {
    struct Case {
        const char* (*environment)(const char*);
        std::vector<std::string> arguments;
        bool missing;
    };
    // -platform on the command line counts as much as QT_QPA_PLATFORM in the environment: the last
    // case passes although its lookup finds nothing.
    const Case cases[] = {
        {NoEnvironment, {}, true},      {OnlyEmptyDisplay, {}, true},
        {X11Display, {}, false},        {WaylandDisplay, {}, false},
        {OffscreenPlatform, {}, false}, {NoEnvironment, {"-platform", "offscreen"}, false},
    };
    for (const Case& c : cases) {
        const std::string text = MissingDisplayText(ParseCommandLine(c.arguments), c.environment);
        // An empty text means that nothing is missing. Otherwise it has to be a single line that
        // names both ways out, xvfb-run and the offscreen platform.
        EXPECT_EQ(!text.empty(), c.missing) << text;
        if (c.missing) {
            EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
            EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
            EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << text;
        }
    }
}

TEST(CommandLine, TheProgramWithoutADisplaySaysSoAndExits) {
    // env -u takes away the variables that would count as a display or a platform, so the result
    // does not depend on the desktop the tests run on.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + VIMO_PROGRAM +
        " 2>&1 </dev/null";
    const CommandRun run = RunCommand(command);
    const std::string& output = run.output;
    ASSERT_TRUE(run.exited) << output;
    EXPECT_EQ(run.status, 1) << output;
    // The expected text comes from the same function, for no arguments and an empty environment.
    // The exact comparison shows that the program prints this line and nothing else on either
    // stream.
    EXPECT_EQ(output, MissingDisplayText({}, NoEnvironment) + "\n");
}

// --gdb and its options: the accepted forms give the target's configuration, and each wrong use
// is refused with what is wrong.
TEST(CommandLine, GdbTakesItsTargetAndOptions) {
    struct Accepted {
        std::vector<std::string> arguments;
        std::string target;
        std::string elf;
        std::uint32_t baud;
        std::string svd;
        bool allStop;
        std::string reset;
        std::optional<std::string> panel;
    };
    // The first case shows the defaults: 115200 baud, no SVD file, no all-stop and no reset
    // command. The second uses the forms with an equals sign. The third puts the panel first and
    // --gdb last, so whether an option fits --gdb can be judged only after all the arguments are
    // read.
    const Accepted accepted[] = {
        {{"--gdb", "127.0.0.1:1234", "--elf", "fw.elf"},
         "127.0.0.1:1234",
         "fw.elf",
         115200,
         "",
         false,
         "",
         std::nullopt},
        {{"--gdb=/dev/ttyUSB0", "--baud=9600", "--elf=fw.elf", "p.vimo"},
         "/dev/ttyUSB0",
         "fw.elf",
         9600,
         "",
         false,
         "",
         "p.vimo"},
        {{"p.vimo", "--elf", "fw.elf", "--svd", "dev.svd", "--all-stop", "--reset", "system_reset",
          "--gdb", "host:1"},
         "host:1",
         "fw.elf",
         115200,
         "dev.svd",
         true,
         "system_reset",
         "p.vimo"},
    };
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.arguments[0]);
        const CommandLine line = ParseCommandLine(c.arguments);
        ASSERT_EQ(line.action, CommandLine::Action::kStart) << line.error;
        // Stops the test here, since the lines below dereference line.gdb.
        ASSERT_TRUE(line.gdb.has_value());
        EXPECT_EQ(line.gdb->target, c.target);
        EXPECT_EQ(line.gdb->elfPath, c.elf);
        EXPECT_EQ(line.gdb->baud, c.baud);
        EXPECT_EQ(line.gdb->svdPath, c.svd);
        EXPECT_EQ(line.gdb->forceAllStop, c.allStop);
        EXPECT_EQ(line.gdb->resetCommand, c.reset);
        EXPECT_EQ(line.panelPath, c.panel);
    }
    EXPECT_FALSE(ParseCommandLine({"p.vimo"}).gdb.has_value()) << "the simulator";

    // An option without its value is reported before anything that is missing as a whole: "--gdb
    // h:1 --elf" complains about the file name, not about a missing --elf. An empty value counts
    // as none. A baud of 0 is a number but is refused like a word, and giving an option twice is
    // an error even for the plain switch --all-stop.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } refused[] = {
        {{"--gdb", "h:1"}, "--gdb needs the program's ELF file: --elf PROGRAM.elf"},
        {{"--gdb"}, "option '--gdb' needs a target (HOST:PORT or a serial device)"},
        {{"--gdb=", "--elf", "p"}, "option '--gdb' needs a target (HOST:PORT or a serial device)"},
        {{"--gdb", "h:1", "--elf"}, "option '--elf' needs a program file"},
        {{"--elf", "p"}, "option '--elf' is only for --gdb"},
        {{"--baud", "9600"}, "option '--baud' is only for --gdb"},
        {{"--svd", "d.svd"}, "option '--svd' is only for --gdb"},
        {{"--all-stop"}, "option '--all-stop' is only for --gdb"},
        {{"--reset", "system_reset"}, "option '--reset' is only for --gdb"},
        {{"--gdb", "h:1", "--elf", "p", "--baud", "fast"},
         "--baud: 'fast' is not a speed in bits per second (a whole number above 0)"},
        {{"--gdb", "h:1", "--elf", "p", "--baud", "0"},
         "--baud: '0' is not a speed in bits per second (a whole number above 0)"},
        {{"--gdb", "h:1", "--gdb", "h:2", "--elf", "p"}, "option '--gdb' is given twice"},
        {{"--gdb", "h:1", "--elf", "p", "--all-stop", "--all-stop"},
         "option '--all-stop' is given twice"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments[0]);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::kError);
        EXPECT_EQ(line.error, c.error);
    }
}

// The simulated target's options: the debug tool, the probe's capture entries and the watched
// names, read with the probe's own reading; each wrong use is refused with what is wrong.
TEST(CommandLine, SimulatorOptionsTakeTheDebugToolCaptureEntriesAndWatchedNames) {
    using backends::sim::CaptureEntryConfig;
    using backends::sim::DebugToolKind;
    // nullopt stands for an option that was not given, which is not the same as an empty list.
    struct Accepted {
        std::vector<std::string> arguments;
        std::optional<DebugToolKind> tool;
        std::optional<std::vector<CaptureEntryConfig>> capture;
        std::optional<std::vector<std::string>> watch;
    };
    // Repeated --capture and --watch options add up in the order given. An expected entry lists
    // symbol, channel, address and size: measured:1 has address and size 0, while 0x1F0/4:254 has
    // an empty symbol and becomes {"", 254, 0x1F0, 4}. Channels 254 and 0 are the two ends of the
    // allowed range.
    const Accepted accepted[] = {
        {{"p.vimo"}, std::nullopt, std::nullopt, std::nullopt},
        {{"--debug-tool", "probe"}, DebugToolKind::Probe, std::nullopt, std::nullopt},
        {{"--debug-tool=simulator", "--capture", "measured:1", "--capture=0x1F0/4:254", "--watch",
          "setpoint", "--watch=axes[1].position", "p.vimo"},
         DebugToolKind::Simulator,
         std::vector<CaptureEntryConfig>{{"measured", 1, 0, 0}, {"", 254, 0x1F0, 4}},
         std::vector<std::string>{"setpoint", "axes[1].position"}},
        {{"--capture", "wave_out:0"},
         std::nullopt,
         std::vector<CaptureEntryConfig>{{"wave_out", 0, 0, 0}},
         std::nullopt},
    };
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.arguments[0]);
        const CommandLine line = ParseCommandLine(c.arguments);
        ASSERT_EQ(line.action, CommandLine::Action::kStart) << line.error;
        EXPECT_EQ(line.debugTool, c.tool);
        EXPECT_EQ(line.capture, c.capture);
        EXPECT_EQ(line.watch, c.watch);
        EXPECT_FALSE(line.gdb.has_value());
    }

    const std::string form =
        "SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL with a channel from 0 to 254";
    // Unlike --capture and --watch, a second --debug-tool is refused even when it repeats the same
    // tool. The entries that do not read have no channel, channel 255, a size of 9 and no size.
    // The last three cases mix these options with --gdb, before and after it, and the complaint
    // names the simulator's option either way.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } refused[] = {
        {{"--debug-tool", "jtag"},
         "--debug-tool: unknown debug tool 'jtag'; the tools are simulator and probe"},
        {{"--debug-tool", "probe", "--debug-tool", "probe"},
         "option '--debug-tool' is given twice"},
        {{"--debug-tool"}, "option '--debug-tool' needs a debug tool (simulator or probe)"},
        {{"--capture", "x"}, "--capture: 'x' is not " + form},
        {{"--capture", "measured:255"}, "--capture: 'measured:255' is not " + form},
        {{"--capture=0x1F0/9:1"}, "--capture: '0x1F0/9:1' is not " + form},
        {{"--capture", "0x1F0:1"}, "--capture: '0x1F0:1' is not " + form},
        {{"--capture"},
         "option '--capture' needs a capture entry (SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL)"},
        {{"--watch="}, "option '--watch' needs a symbol name"},
        {{"--gdb", "h:1", "--elf", "p", "--debug-tool", "probe"},
         "option '--debug-tool' is only for the simulated target (without --gdb)"},
        {{"--capture", "measured:1", "--gdb", "h:1", "--elf", "p"},
         "option '--capture' is only for the simulated target (without --gdb)"},
        {{"--gdb", "h:1", "--elf", "p", "--watch", "measured"},
         "option '--watch' is only for the simulated target (without --gdb)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments[0]);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::kError);
        EXPECT_EQ(line.error, c.error);
    }
    const std::string usage = UsageText();
    for (const char* option :
         {"\n  --debug-tool TOOL ", "\n  --capture ENTRY ", "\n  --watch NAME "}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// The program refuses a wrong value before it opens a window: the reason and exit status 2.
TEST(CommandLine, TheProgramRefusesAWrongProbeOptionWithItsReason) {
    // With the offscreen platform a missing display cannot be what stops the program, so the entry
    // without a channel is the reason under test.
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + VIMO_PROGRAM +
                                " --capture measured 2>&1 </dev/null";
    const CommandRun run = RunCommand(command);
    const std::string& output = run.output;
    ASSERT_TRUE(run.exited) << output;
    EXPECT_EQ(run.status, 2) << output;
    EXPECT_EQ(output,
              "vimo: --capture: 'measured' is not SYMBOL:CHANNEL or 0xADDRESS/SIZE:CHANNEL with "
              "a channel from 0 to 254\nTry 'vimo --help'.\n");
}

// The width check covers the whole usage text, so a long line added for another option fails here
// as well.
TEST(CommandLine, HelpListsTheGdbOptionsWithinEightyColumns) {
    const std::string usage = UsageText();
    for (const char* option : {"\n  --gdb TARGET ", "\n  --baud N ", "\n  --elf PROGRAM.elf ",
                               "\n  --svd FILE.svd ", "\n  --all-stop ", "\n  --reset CMD "}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        const std::string line = usage.substr(start, end - start);
        // When the last line has no newline, end is npos and the length far too large; substr cuts
        // it to what is left.
        EXPECT_LE(line.size(), 80u) << line;
        // Steps over the newline, or to the end of the text after a last line without one, which
        // ends the loop.
        start = end == std::string::npos ? usage.size() : end + 1;
    }
}

// The program run on a target that cannot be opened: why on stderr, no window, the exit status
// of the failure.
TEST(CommandLine, TheProgramSaysWhyATargetCannotBeOpenedAndExits) {
    // The port was free a moment ago, so nothing is expected to listen there and the connection
    // should fail.
    const auto port = peers::FreeLoopbackPort();
    ASSERT_TRUE(port.ok()) << port.error().message;
    const std::string closed = "127.0.0.1:" + std::to_string(port.value());
    // The first case has a firmware file and fails on the closed port, with status 3. The second
    // passes a session file as the ELF file and gets 1 although its port is just as closed, so the
    // program file is judged before the connection.
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"--gdb " + closed + " --elf " + std::string(VIMO_FIRMWARE_MPS2_AN385), 3},
        {"--gdb " + closed + " --elf " + std::string(VIMO_EXAMPLES_DIR) + "/session.vimo", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + VIMO_PROGRAM + " " +
                                    c.arguments + " 2>&1 </dev/null";
        const CommandRun run = RunCommand(command);
        const std::string& output = run.output;
        ASSERT_TRUE(run.exited) << output;
        EXPECT_EQ(run.status, c.status) << output;
        // Other output may come first, so the program's message only has to begin a line: the
        // first one, or one after a newline.
        EXPECT_TRUE(output.starts_with("vimo: ") || output.find("\nvimo: ") != std::string::npos)
            << output;
    }
}

}  // namespace
}  // namespace vimo::app
