/*
 * Turns the words of a command line into a call of one command's run function, and prints the help
 * and usage errors from the same tables the parser reads. Dispatch picks the command, directly or
 * through a group such as "sim", and RunCommand has Parse fill an Arguments before it chooses
 * between error, help and run. Parse itself prints nothing: it returns a message or sets a flag,
 * and RunCommand does the output. Exit statuses travel back as plain return values.
 */
#include <cstdio>

#include "command.h"
#include "help_text.h"
#include "vimo/support/help.h"

namespace vimo::cli {
namespace {

// Lookup and help both walk this table, so a command that is not listed here can neither be run
// nor be seen. The help shows the commands in this order.
constexpr const CommandSpec* kCommands[] = {
    &kNewCommand,    &kDumpCommand,       &kPackCommand, &kHelpPathCommand, &kSimSymbolsCommand,
    &kSimRunCommand, &kSimSessionCommand, &kGdbCommand,  &kRemoteCommand,
};

// A word that only leads to subcommands ("sim" to "sim run").
struct Group {
    std::string_view name;
    std::string_view description;
};

// A group's name plus one space must be the start of its commands' names: "sim" leads to "sim
// run". Dispatch and PrintGroupHelp both build on that.
constexpr Group kGroups[] = {
    {"sim",
     "Drive the simulated demo program (a PI control loop on a simulated plant, described in "
     "the simulator's README) without a display."},
};

// The usage lines of the program itself and of a group, after their names.
constexpr std::string_view kProgramSynopsis = "[OPTION] COMMAND [ARGUMENT]...";
constexpr std::string_view kGroupSynopsis = "COMMAND [ARGUMENT]...";
// Has to agree with what Fail and UsageError return.
constexpr std::string_view kExitStatus =
    "Exit status: 0 on success, 1 on failure, 2 on wrong usage.";

// Belongs to every command without being in its options. Parse recognises it by its address, so
// there must be just this one object.
constexpr OptionSpec kHelpOption = Flag("help", "show this help and exit").Short('h');

const Group* FindGroup(std::string_view name) {
    for (const Group& g : kGroups) {
        if (g.name == name) {
            return &g;
        }
    }
    return nullptr;
}

// Compares the whole name, so a subcommand is found as "sim run" and not as "run". Null when
// nothing matches, which includes an empty name.
const CommandSpec* FindCommand(std::string_view name) {
    for (const CommandSpec* c : kCommands) {
        if (c->name == name) {
            return c;
        }
    }
    return nullptr;
}

// The option an argument names, as an error message quotes it: "--tree" of "--tree=x", "-x" of
// "-xyz" (the first of its letters).
std::string OptionNameOf(std::string_view arg) {
    if (arg.starts_with("--")) {
        // Without '=' find gives npos, and substr then keeps the whole word.
        return std::string(arg.substr(0, arg.find('=')));
    }
    return std::string(arg.substr(0, 2));
}

// A lone "-" counts as an operand. "--" and "-5" count as options, so either one ends the list of
// a kValues option.
bool LooksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// Four spaces stand in for a missing "-o, ", which keeps the long names in one column. An option
// o, output with the value FILE gives "-o, --output FILE".
std::string OptionTerm(const OptionSpec& o) {
    std::string term = o.shortName != 0 ? std::string{'-', o.shortName, ',', ' '} : "    ";
    term.append("--").append(o.longName);
    switch (o.takes) {
        case Takes::kNothing:
            break;
        case Takes::kValue:
            term.append(" ").append(o.valueName);
            break;
        case Takes::kOptionalValue:
            term.append("[=").append(o.valueName).append("]");
            break;
        case Takes::kValues:
            term.append(" ").append(o.valueName).append("...");
            break;
    }
    return term;
}

// What the user typed, as a message quotes it.
std::string Quoted(std::string_view typed) {
    std::string quoted = "'";
    return quoted.append(typed).append("'");
}

// Reads args for command into out. The error message, or "" when -h/--help asks for the help.
std::optional<std::string> Parse(const CommandSpec& command, std::span<const std::string> args,
                                 Arguments& out, bool& help) {
    // Records one value, or returns the error. The entry points at the spec itself, so the
    // command's option table must outlive the Arguments.
    auto add = [&](const OptionSpec& o, std::string_view typed,
                   std::string value) -> std::optional<std::string> {
        // The long name identifies the option, so "-o a --output=b" is a repetition too, although
        // the two spellings differ.
        if (!o.repeatable && out.Has(o.longName)) {
            return "option " + Quoted(typed) + " is given twice";
        }
        out.given.push_back({&o, std::move(value)});
        return std::nullopt;
    };
    // The command's own options come first, so one named "help" would take precedence over the
    // common one.
    auto findLong = [&](std::string_view name) -> const OptionSpec* {
        for (const OptionSpec& o : command.options) {
            if (o.longName == name) {
                return &o;
            }
        }
        return name == kHelpOption.longName ? &kHelpOption : nullptr;
    };
    auto findShort = [&](char name) -> const OptionSpec* {
        for (const OptionSpec& o : command.options) {
            if (o.shortName == name) {
                return &o;
            }
        }
        return name == kHelpOption.shortName ? &kHelpOption : nullptr;
    };
    // Gives, for example, "option '--ms' needs a value, N" or "option '--read' needs at least one
    // NAME".
    auto needsValue = [](const OptionSpec& o, std::string_view typed) {
        return "option " + Quoted(typed) +
               (o.takes == Takes::kValues ? " needs at least one " : " needs a value, ") +
               std::string(o.valueName);
    };

    // Cleared by the first "--". Everything after it is an operand, a second "--" included; until
    // then operands and options may be mixed.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options || !LooksLikeOption(arg)) {
            out.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        std::optional<std::string> error;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string typed = OptionNameOf(arg);
            const OptionSpec* o = findLong(std::string_view(typed).substr(2));
            if (o == nullptr) {
                return "unknown option " + Quoted(typed);
            }
            const bool hasValue = equals != std::string::npos;
            if (hasValue && (o->takes == Takes::kNothing || o == &kHelpOption)) {
                return "option " + Quoted(typed) + " takes no value";
            }
            // Stops at once, so later words and missing operands do not matter. An error in an
            // earlier word has already been returned and wins over the help.
            if (o == &kHelpOption) {
                help = true;
                return std::nullopt;
            }
            const std::string value = hasValue ? arg.substr(equals + 1) : std::string();
            // "--ms=" counts as having a value, the empty string. "--tree" and "--tree=" are both
            // stored as empty, so a command cannot tell them apart.
            if (hasValue || o->takes == Takes::kNothing || o->takes == Takes::kOptionalValue) {
                error = add(*o, typed, value);
            } else if (o->takes == Takes::kValue) {
                // The next word is taken whatever it looks like, so "--ms -5" passes "-5" on.
                if (i + 1 >= args.size()) {
                    return needsValue(*o, typed);
                }
                error = add(*o, typed, args[++i]);
            } else {
                if (i + 1 >= args.size() || LooksLikeOption(args[i + 1])) {
                    return needsValue(*o, typed);
                }
                // Each word becomes an entry of its own: "--read a b" adds two. The option must
                // therefore be repeatable, or the second word is refused as given twice. The index
                // ends on the last word used, and the outer loop moves on from there.
                while (!error && i + 1 < args.size() && !LooksLikeOption(args[i + 1])) {
                    error = add(*o, typed, args[++i]);
                }
            }
        } else {
            // A cluster of short options: "-f", "-fo FILE", "-oFILE".
            for (std::size_t j = 1; j < arg.size() && !error; ++j) {
                // The braces make a string of two characters, such as "-f", so messages name the
                // one letter and not the whole cluster.
                const std::string typed{'-', arg[j]};
                const OptionSpec* o = findShort(arg[j]);
                if (o == nullptr) {
                    return "unknown option " + Quoted(typed);
                }
                if (o == &kHelpOption) {
                    help = true;
                    return std::nullopt;
                }
                // A flag uses up only its letter, and the next letter is read as another option:
                // "-fo FILE" handles f, then o.
                if (o->takes == Takes::kNothing) {
                    error = add(*o, typed, {});
                    continue;
                }
                // What is left of the word is the value, an '=' included: "-oFILE" gives "FILE"
                // and "-o=x" gives "=x". Only when nothing is left is the next word used.
                std::string value = arg.substr(j + 1);
                if (value.empty()) {
                    if (i + 1 >= args.size()) {
                        return needsValue(*o, typed);
                    }
                    value = args[++i];
                }
                error = add(*o, typed, std::move(value));
                // The value took the rest of the word, so no letters remain to be read as options.
                break;
            }
        }
        if (error) {
            return error;
        }
    }
    // A last operand that takes the rest may be empty and is not counted as required: for FILE
    // ARGUMENT... there are two specs and one required word.
    const bool rest = !command.operands.empty() && command.operands.back().rest;
    const std::size_t required = command.operands.size() - (rest ? 1 : 0);
    if (out.operands.size() < required) {
        // Operands fill their places in order, so the number found is also the index of the first
        // one missing: with one word for two operands, index 1 names the second.
        return "missing " + std::string(command.operands[out.operands.size()].name);
    }
    if (!rest && out.operands.size() > command.operands.size()) {
        return "unexpected argument " + Quoted(out.operands[command.operands.size()]);
    }
    // Checked last, so a wrong number of operands is reported before a missing option.
    for (const OptionSpec& o : command.options) {
        if (o.required && !out.Has(o.longName)) {
            std::string option =
                o.shortName != 0 ? std::string{'-', o.shortName} : "--" + std::string(o.longName);
            return "the option " + option + " " + std::string(o.valueName) + " is required";
        }
    }
    return std::nullopt;
}

// "Usage: vimo-cli COMMAND SYNOPSIS" and the paragraph that opens a help; command is empty for
// the program itself.
std::string HelpHead(std::string_view command, std::string_view synopsis,
                     std::string_view description) {
    std::string text = "Usage: vimo-cli ";
    if (!command.empty()) {
        text.append(command).append(" ");
    }
    text.append(synopsis).append("\n\n");
    return text.append(Wrap(description, 0));
}

// A line for each command whose name starts with prefix, named without the prefix.
std::string CommandList(std::string_view prefix) {
    // An empty prefix lists all commands under their full names. "sim " turns "sim run" into
    // "run"; its trailing space keeps out a name that merely begins with the same letters.
    std::string text;
    for (const CommandSpec* c : kCommands) {
        if (c->name.starts_with(prefix)) {
            std::string term(c->name.substr(prefix.size()));
            term.append(" ").append(c->synopsis);
            text.append(TermLine(term, c->summary));
        }
    }
    return text;
}

void PrintGroupHelp(const Group& group, std::FILE* out) {
    std::string text = HelpHead(group.name, kGroupSynopsis, group.description);
    text.append("\nCommands:\n").append(CommandList(std::string(group.name) + " "));
    text.append("\n").append(Wrap("Run 'vimo-cli " + std::string(group.name) +
                                      " COMMAND --help' for a command's arguments and options.",
                                  0));
    std::fputs(text.c_str(), out);
}

}  // namespace

// Matches by long name, so it does not matter whether the user typed the short form.
bool Arguments::Has(std::string_view longName) const {
    for (const Given& g : given) {
        if (g.option->longName == longName) {
            return true;
        }
    }
    return false;
}

// No value means the option was not given, which differs from an empty string. If there are
// several entries, the first one is returned.
std::optional<std::string> Arguments::Value(std::string_view longName) const {
    for (const Given& g : given) {
        if (g.option->longName == longName) {
            return g.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Arguments::Values(std::string_view longName) const {
    std::vector<std::string> values;
    for (const Given& g : given) {
        if (g.option->longName == longName) {
            values.push_back(g.value);
        }
    }
    return values;
}

void PrintCommandHelp(const CommandSpec& command, std::FILE* out) {
    std::string text = HelpHead(command.name, command.synopsis, command.description);
    if (!command.operands.empty()) {
        text.append("\nArguments:\n");
        for (const OperandSpec& operand : command.operands) {
            text.append(
                TermLine(std::string(operand.name) + (operand.rest ? "..." : ""), operand.help));
        }
    }
    text.append("\nOptions:\n");
    for (const OptionSpec& o : command.options) {
        text.append(TermLine(OptionTerm(o), o.help));
    }
    // Added by hand because the help option is in no command's table; it also means the list of
    // options is never empty.
    text.append(TermLine(OptionTerm(kHelpOption), kHelpOption.help));
    if (!command.notes.empty()) {
        text.append("\n").append(Wrap(command.notes, 0));
    }
    text.append("\n").append(Wrap(kExitStatus, 0));
    std::fputs(text.c_str(), out);
}

// The environment variables and the version option are written out here as text, so this list must
// be kept in step with the code that handles them.
void PrintProgramHelp(std::FILE* out) {
    std::string text = HelpHead({}, kProgramSynopsis,
                                "Inspect, convert and build VIMO panel files, and drive a "
                                "simulated target, or a program behind a GDB remote server, "
                                "without a display.");
    text.append("\nCommands:\n").append(CommandList({}));
    text.append("\nOptions:\n")
        .append(TermLine(OptionTerm(kHelpOption), kHelpOption.help))
        .append(TermLine("-V, --version", "print the program version and exit"))
        .append("\n")
        .append(Wrap("Run 'vimo-cli COMMAND --help' for a command's arguments and every "
                     "option it takes; '--' ends the options, so that a file whose name "
                     "starts with '-' can follow.",
                     0))
        .append("\nEnvironment:\n")
        .append(TermLine("VIMO_LOG",
                         "append the tool's errors and every message it gives to this file"))
        .append(TermLine("VIMO_LOG_HEADER",
                         "the first line of a new log file (default: \"VIMO - Vimolux error "
                         "log\")"))
        .append(TermLine(support::kHelpFolderVariable,
                         "the folder of the help pages (see 'vimo-cli help-path')"))
        .append("\n")
        .append(Wrap(kExitStatus, 0));
    std::fputs(text.c_str(), out);
}

int RunCommand(const CommandSpec& command, std::span<const std::string> args) {
    Arguments parsed;
    bool help = false;
    // The error is looked at before the help flag, and the command runs only when there is
    // neither.
    if (const std::optional<std::string> error = Parse(command, args, parsed, help); error) {
        return UsageError(command.name, *error);
    }
    if (help) {
        PrintCommandHelp(command, stdout);
        // Flushing now brings write errors to light, such as a full disk behind a redirected
        // stdout, so that they end in status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return command.run(parsed);
}

// Reads args[0] without a check, so the caller must pass at least one word.
int Dispatch(std::span<const std::string> args) {
    const std::string& word = args[0];
    // Rejects options of the program itself, so the caller has to deal with -h and -V before it
    // gets here.
    if (LooksLikeOption(word)) {
        return UsageError({}, "unknown option " + Quoted(OptionNameOf(word)));
    }
    // Commands are tried before groups; a command with a group's name would hide the group.
    if (const CommandSpec* command = FindCommand(word)) {
        return RunCommand(*command, args.subspan(1));
    }
    const Group* group = FindGroup(word);
    if (group == nullptr) {
        return UsageError({}, "unknown command " + Quoted(word));
    }
    if (args.size() < 2) {
        return UsageError(group->name, "missing command");
    }
    const std::string& sub = args[1];
    if (sub == "-h" || sub == "--help") {
        PrintGroupHelp(*group, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (LooksLikeOption(sub)) {
        return UsageError(group->name, "unknown option " + Quoted(OptionNameOf(sub)));
    }
    // Joins the two words into the name used in the table, "sim" and "run" into "sim run", and
    // passes on only the words after both.
    if (const CommandSpec* command = FindCommand(std::string(group->name) + " " + sub)) {
        return RunCommand(*command, args.subspan(2));
    }
    return UsageError(group->name, "unknown command " + Quoted(sub));
}

int Fail(std::string_view command, const std::string& message) {
    // A string_view need not end in a null character, so its length goes along as the precision,
    // which printf expects as an int.
    std::fprintf(stderr, "vimo-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(),
                 message.c_str());
    return 1;
}

// The usage line follows the name: a command's own synopsis, the general one for a group, and the
// program's for an empty or unknown name. For "sim" the last line reads "Try 'vimo-cli sim
// --help'."
int UsageError(std::string_view command, const std::string& message) {
    std::string synopsis(kProgramSynopsis);
    if (const CommandSpec* c = FindCommand(command)) {
        synopsis = c->synopsis;
    } else if (FindGroup(command) != nullptr) {
        synopsis = kGroupSynopsis;
    }
    const std::string name = command.empty() ? "vimo-cli" : "vimo-cli " + std::string(command);
    std::fprintf(stderr, "%s: %s\nUsage: %s %s\nTry '%s --help'.\n", name.c_str(), message.c_str(),
                 name.c_str(), synopsis.c_str(), name.c_str());
    return 2;
}

}  // namespace vimo::cli
