/*
 * Holds the command line's help and usage errors to their exact form. Help is looked up phrase by
 * phrase, both as printed and with its wrapped lines joined, while usage errors are compared whole
 * against text rebuilt from a table of short usage lines. Help goes to stdout with status 0 and
 * wrong usage to stderr with status 2, and in each case the other stream has to stay empty. The
 * last test creates and dumps a file whose name looks like an option.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

// The help with its wrapped lines joined again, so that a phrase is found wherever the
// wrapping broke it.
std::string Flowed(const std::string& text) {
    std::string flowed;
    // Each newline, together with the indentation after it, becomes one space: "is\n      refused"
    // turns into "is refused". Spaces inside a line are kept, so column gaps survive. An empty
    // line leaves two spaces, which keeps a phrase from matching across paragraphs.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            flowed.push_back(text[i]);
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ') {
            ++i;
        }
        flowed.push_back(' ');
    }
    return flowed;
}

// The lines come without their newline, so their sizes are the printed widths. A newline at the
// very end adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The check is not fatal, so one run reports every line that is too wide. Width is counted in
// bytes, which equals columns only while the help is plain ASCII.
void ExpectNoLineWiderThan80(const std::string& text) {
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// A mention that starts with a newline and spaces ties an option or argument to the start of its
// own line, and can match only the help as printed. A plain phrase may be broken by the wrapping
// and can then match only the joined form.
struct HelpCase {
    const char* command;
    std::vector<const char*> mentions;  // in the help as printed or with its lines joined
};

// Every command and subcommand explains itself and each of its options on stdout and exits 0,
// to -h as to --help.
TEST(CliUsage, EveryCommandsHelpExplainsEachOfItsOptions) {
    const HelpCase cases[] = {
        {"new",
         {"Usage: vimo-cli new [--force] FILE\n", "\n  FILE ", "\n  -f, --force ",
          "without --force an existing FILE is refused"}},
        {"dump", {"Usage: vimo-cli dump FILE\n", "\n  FILE ", "then the exit status is 1"}},
        {"pack",
         {"Usage: vimo-cli pack [--force] FILE.json -o FILE.vimo\n", "\n  FILE.json ",
          "\n  -o, --output FILE.vimo ", "\n  -f, --force ",
          "without --force an existing FILE.vimo is refused"}},
        {"help-path",
         {"Usage: vimo-cli help-path [--topic ID]\n", "\n      --topic ID ", "VIMO_HELP_DIR"}},
        {"sim", {"Usage: vimo-cli sim COMMAND", "\n  symbols ", "\n  run ", "\n  session "}},
        {"sim symbols",
         {"Usage: vimo-cli sim symbols ", "\n      --tree[=KIND] ",
          "globals (the default), scalars, arrays or registers", "\n      --segmented ",
          "\n      --relinked "}},
        {"sim run",
         {"Usage: vimo-cli sim run --ms N ", "\n      --ms N ", "from 0 to 3600000",
          "\n      --set NAME=VALUE ", "\n      --read NAME... ", "\n      --segmented ",
          "\n      --relinked "}},
        {"sim session",
         {"Usage: vimo-cli sim session ", "\n  PANEL.vimo ", "\n      --run-ms N ",
          "from 0 to 3600000", "\n      --refresh ", "\n      --dump-controls ",
          "\n      --dump-graphs ", "oldest first for a circular buffer",
          "\n      --answer ANSWER ", "ok, yes, no or cancel", "\n      --save OUT.vimo "}},
        {"gdb",
         {"Usage: vimo-cli gdb TARGET ",
          "\n  TARGET ",
          "\n  ACTION ",
          "\n  ARGUMENT... ",
          "\n      --baud N ",
          "\n      --elf PROGRAM.elf ",
          "\n      --svd FILE.svd ",
          "\n      --all-stop ",
          "\n      --tree[=KIND] ",
          "\n      --ms N ",
          "\n      --set NAME=VALUE ",
          "\n      --read NAME... ",
          "\n      --run-ms N ",
          "\n      --save OUT.vimo ",
          "symbols [--tree[=KIND]]",
          "read NAME...",
          "write NAME=VALUE...",
          "run --ms N",
          "session PANEL.vimo",
          "also 3 when the server cannot be reached, does not answer",
          "4 when it answers a request with an error"}},
        {"remote",
         {"Usage: vimo-cli remote --port PATH|COMn ", "\n      --port PATH|COMn ",
          "\n      --baud RATE ", "probe:", "read ADDR COUNT:", "write ADDR HEX:",
          "VIMO_COM<n>=PATH", "1 when the port cannot be opened, 3 when the monitor does not",
          "4 when it answers a request negatively"}},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.command);
        const CliOutcome help = RunCli(std::string(c.command) + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        for (const char* mention : c.mentions) {
            EXPECT_TRUE(help.out.find(mention) != std::string::npos ||
                        Flowed(help.out).find(mention) != std::string::npos)
                << mention << "\n"
                << help.out;
        }
        ExpectNoLineWiderThan80(help.out);
        // The short option has to print the same bytes as --help, so the mentions and the width
        // need no second check.
        const CliOutcome shortHelp = RunCli(std::string(c.command) + " -h");
        EXPECT_EQ(shortHelp.status, 0);
        EXPECT_EQ(shortHelp.out, help.out);
    }
}

TEST(CliUsage, TheProgramsHelpGivesEachCommandALineOfItsOwnWithin80Columns) {
    const CliOutcome help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    ExpectNoLineWiderThan80(help.out);
    const std::vector<std::string> lines = Lines(help.out);
    for (const char* start :
         {"  new ", "  dump ", "  pack ", "  help-path ", "  sim symbols ", "  sim run ",
          "  sim session ", "  gdb ", "  remote ", "  -h, --help ", "  -V, --version "}) {
        // Exactly one line has to start this way: 0 means the command is not listed, 2 that it is
        // listed twice or that a wrapped line begins like an entry. The space after each name
        // keeps a longer name with the same beginning from counting.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(start); }),
                  1)
            << start;
    }
    EXPECT_EQ(RunCli("-h").out, help.out);
}

// The command is the one whose usage line is expected, not always the first word typed: "fly" is
// no command, so the program itself answers, while "sim fly" is answered by sim.
struct UsageCase {
    const char* arguments;
    const char* command;  // "" for the program itself
    const char* message;
};

// Wrong usage names what was wrong, then the short usage line and where the help is, on
// stderr with exit status 2.
TEST(CliUsage, WrongUsageSaysWhatWasWrongAndWhereTheHelpIs) {
    // Keyed by UsageCase::command. The lookup below uses at(), which throws for an absent key, so
    // a case for another command needs its entry here first.
    const std::map<std::string, std::string> synopsis = {
        {"", "[OPTION] COMMAND [ARGUMENT]..."},
        {"sim", "COMMAND [ARGUMENT]..."},
        {"new", "[--force] FILE"},
        {"dump", "FILE"},
        {"pack", "[--force] FILE.json -o FILE.vimo"},
        {"sim symbols", "[--tree[=KIND]] [--segmented] [--relinked]"},
        {"sim run", "--ms N [--set NAME=VALUE]... [--read NAME...]"},
        {"sim session", "[OPTION]... PANEL.vimo"},
    };
    // Some cases fix how arguments are split. "--bogus=1" is reported without its value, and
    // "-x.vimo" as the option -x. The -5 after --ms is taken as its value, not as an option, so
    // the message can call it negative. -o and --output count as one option, and the message names
    // the spelling that came second. 3600001 is the first value past the limit, and "=5" is
    // refused because the name before the sign is empty.
    const UsageCase cases[] = {
        {"", "", "missing command"},
        {"-x", "", "unknown option '-x'"},
        {"--bogus=1", "", "unknown option '--bogus'"},
        {"fly", "", "unknown command 'fly'"},
        {"sim", "sim", "missing command"},
        {"sim -x", "sim", "unknown option '-x'"},
        {"sim fly", "sim", "unknown command 'fly'"},
        {"new -x", "new", "unknown option '-x'"},
        {"new", "new", "missing FILE"},
        {"new --force=yes a.vimo", "new", "option '--force' takes no value"},
        {"dump -x.vimo", "dump", "unknown option '-x'"},
        {"dump a.vimo b.vimo", "dump", "unexpected argument 'b.vimo'"},
        {"pack a.json", "pack", "the option -o FILE.vimo is required"},
        {"pack a.json -o", "pack", "option '-o' needs a value, FILE.vimo"},
        {"pack a.json -o a.vimo --output b.vimo", "pack", "option '--output' is given twice"},
        {"pack -x a.json -o a.vimo", "pack", "unknown option '-x'"},
        {"sim symbols --tree=bogus", "sim symbols",
         "--tree: unknown tree 'bogus'; the trees are globals, scalars, arrays and registers"},
        {"sim symbols --ms 3", "sim symbols", "unknown option '--ms'"},
        {"sim run", "sim run", "the option --ms N is required"},
        {"sim run --ms -5", "sim run",
         "--ms: '-5' is negative; a run takes 0 to 3600000 milliseconds"},
        {"sim run --ms 1e3", "sim run",
         "--ms: '1e3' is not a whole number of milliseconds (0 to 3600000)"},
        {"sim run --ms 12x", "sim run",
         "--ms: '12x' is not a whole number of milliseconds (0 to 3600000)"},
        {"sim run --ms 3600001", "sim run",
         "--ms: 3600001 is past the limit of 3600000 milliseconds (one hour)"},
        {"sim run --ms 1 --set x", "sim run", "--set: 'x' is not NAME=VALUE"},
        {"sim run --ms 1 --set =5", "sim run", "--set: '=5' is not NAME=VALUE"},
        {"sim run --ms 1 --read", "sim run", "option '--read' needs at least one NAME"},
        {"sim run -x --ms 1", "sim run", "unknown option '-x'"},
        {"sim session", "sim session", "missing PANEL.vimo"},
        {"sim session p.vimo --answer maybe", "sim session",
         "--answer: unknown answer 'maybe'; the answers are ok, yes, no and cancel"},
        {"sim session p.vimo --run-ms 99999999", "sim session",
         "--run-ms: 99999999 is past the limit of 3600000 milliseconds (one hour)"},
        {"sim session -x p.vimo", "sim session", "unknown option '-x'"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        // An empty command gives the bare program name, without a trailing space that would spoil
        // the exact comparison.
        const std::string name = *c.command ? std::string("vimo-cli ") + c.command : "vimo-cli";
        const CliOutcome o = RunCli(c.arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        // For "sim fly" this builds "vimo-cli sim: unknown command 'fly'", then "Usage: vimo-cli
        // sim COMMAND [ARGUMENT]...", then "Try 'vimo-cli sim --help'.", each on its own line.
        EXPECT_EQ(o.err, name + ": " + c.message + "\nUsage: " + name + " " +
                             synopsis.at(c.command) + "\nTry '" + name + " --help'.\n");
    }
}

// "--" ends the options, so a file whose name starts with '-' can be given.
TEST(CliUsage, DoubleDashEndsTheOptions) {
    const TempFolder folder;
    // The commands are run in the temporary folder, so the bare name can be given with its leading
    // dash; a full path would begin with something else and prove nothing. Without "--" the name
    // is read as options and refused.
    EXPECT_EQ(RunCli("new -x.vimo", {}, folder.Path()).status, 2);
    const CliOutcome created = RunCli("new -- -x.vimo", {}, folder.Path());
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("-x.vimo")));
    // dump has to honour "--" as well, and finding "records" shows that it read the file which new
    // made.
    const CliOutcome dumped = RunCli("dump -- -x.vimo", {}, folder.Path());
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("\"records\""), std::string::npos);
}

}  // namespace
}  // namespace vimo::cli::testing
