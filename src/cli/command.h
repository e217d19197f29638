#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vimo::cli {

// How an option takes its value.
enum class Takes {
    kNothing,        // --force
    kValue,          // --ms N, --ms=N, -o FILE, -oFILE
    kOptionalValue,  // --tree or --tree=KIND (a value only after '=')
    kValues,         // --read NAME...: every following argument up to the next option (at least
                     // one), or one value after '='
};

// One option of a command: what the parser accepts and what the help says of it. Made with
// Flag or Valued, e.g. Valued("output", Takes::kValue, "FILE.vimo", "...").Short('o').
struct OptionSpec {
    char shortName = 0;         // 'o' for -o; 0 when the option has no short form
    std::string_view longName;  // "output" for --output
    Takes takes = Takes::kNothing;
    std::string_view valueName;  // "FILE.vimo": how the help names the value
    std::string_view help;       // one paragraph, wrapped by the help
    bool repeatable = false;     // may be given more than once (each value is kept, in order)
    bool required = false;

    constexpr OptionSpec Short(char name) const {
        OptionSpec o = *this;
        o.shortName = name;
        return o;
    }
    constexpr OptionSpec Repeatable() const {
        OptionSpec o = *this;
        o.repeatable = true;
        return o;
    }
    constexpr OptionSpec Required() const {
        OptionSpec o = *this;
        o.required = true;
        return o;
    }
};

constexpr OptionSpec Flag(std::string_view longName, std::string_view help) {
    OptionSpec o;
    o.longName = longName;
    o.help = help;
    return o;
}

constexpr OptionSpec Valued(std::string_view longName, Takes takes, std::string_view valueName,
                            std::string_view help) {
    OptionSpec o = Flag(longName, help);
    o.takes = takes;
    o.valueName = valueName;
    return o;
}

// One operand of a command; every operand is required, in this order, except a last one that
// takes the rest.
struct OperandSpec {
    std::string_view name;  // "FILE"
    std::string_view help;
    // Only the last operand: it takes every word left, none included ("ARGUMENT...").
    bool rest = false;
};

// What the parser found on a command line, in its order.
struct Arguments {
    struct Given {
        const OptionSpec* option;
        std::string value;  // empty for kNothing and for kOptionalValue without '='
    };
    std::vector<std::string> operands;
    std::vector<Given> given;

    bool Has(std::string_view longName) const;
    // The value of an option that is not repeatable, if it was given.
    std::optional<std::string> Value(std::string_view longName) const;
    // Every value of the option, in the order given.
    std::vector<std::string> Values(std::string_view longName) const;
};

// One vimo-cli command ("new") or subcommand ("sim run"). run gets the parsed arguments and
// returns the exit status: 0 success, 1 failure (reported on stderr), 2 wrong usage (UsageError).
struct CommandSpec {
    std::string_view name;         // as typed: "new", "sim run"
    std::string_view synopsis;     // the usage line after the name: "[--force] FILE"
    std::string_view summary;      // its entry in the overall help
    std::string_view description;  // the paragraph that opens the command's help
    std::span<const OperandSpec> operands;
    std::span<const OptionSpec> options;
    std::string_view notes;  // a paragraph after the options; may be empty
    int (*run)(const Arguments& args);
};

// Runs the command that args name (args[0] is the command's name, "sim" takes a subcommand's
// name after it) on the words after its name; wrong usage when there is no such command.
int Dispatch(std::span<const std::string> args);

// Parses args (the words after the command's name) for command and runs it: prints the
// command's help on -h or --help, reports wrong usage with UsageError.
int RunCommand(const CommandSpec& command, std::span<const std::string> args);

// Prints command's help to out, wrapped to 80 columns.
void PrintCommandHelp(const CommandSpec& command, std::FILE* out);

// Prints the program's own help (every command, the program's options, its environment) to out,
// wrapped to 80 columns.
void PrintProgramHelp(std::FILE* out);

// Prints "vimo-cli NAME: message" to stderr; returns 1 for `return Fail(...)`.
int Fail(std::string_view command, const std::string& message);
// Prints "vimo-cli NAME: message", the command's usage line and where its help is to stderr;
// returns 2. NAME is a command's name or empty for the program itself.
int UsageError(std::string_view command, const std::string& message);

// Each command as the parser and the help see it, defined next to its code.
extern const CommandSpec kNewCommand;
extern const CommandSpec kDumpCommand;
extern const CommandSpec kPackCommand;
extern const CommandSpec kHelpPathCommand;
extern const CommandSpec kSimSymbolsCommand;
extern const CommandSpec kSimRunCommand;
extern const CommandSpec kSimSessionCommand;
extern const CommandSpec kGdbCommand;
extern const CommandSpec kRemoteCommand;

}  // namespace vimo::cli
