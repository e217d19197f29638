/*
 * Defines the "sim symbols" and "sim run" commands: their option tables, the functions that carry
 * them out and the CommandSpec entries that tie the two to the help text. Each function first
 * checks the form of its option text and returns a usage error on bad text, so no simulator is
 * built for a refused command line. It then builds a SimRig from the device and program flags and
 * passes it to the helpers that take any TargetRig. Those helpers print the output and supply the
 * exit status.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "run_time.h"
#include "sim_rig.h"
#include "target_rig.h"

namespace vimo::cli {
namespace {

// Listed in both option tables. RigOptions looks it up by the text "segmented", so the two
// spellings must stay equal.
constexpr OptionSpec kSegmented =
    Flag("segmented",
         "simulate the device whose data memory the host sees through two translated windows "
         "(the RAM at 0xA0000800, the special function registers at 0xBF800000) instead of at "
         "its physical addresses");
constexpr OptionSpec kRelinked =
    Flag("relinked",
         "simulate the program as rebuilt after an edit: every global moved, manual_output a long, "
         "trim gone");

constexpr OptionSpec kSymbolsOptions[] = {
    Valued("tree", Takes::kOptionalValue, "KIND",
           "list the symbol tree of KIND instead: globals (the default), scalars, arrays or "
           "registers"),
    kSegmented,
    kRelinked,
};

// RunProgram reads these back by name: "ms" as a single value, "set" and "read" as lists that are
// empty when the option is not given.
constexpr OptionSpec kRunOptions[] = {
    Valued("ms", Takes::kValue, "N",
           "run N milliseconds of simulated time: a whole number from 0 to 3600000 (one hour) "
           "(required)")
        .Required(),
    Valued("set", Takes::kValue, "NAME=VALUE",
           "before the run, set the variable NAME to VALUE; may be repeated. NAME is written as "
           "the property pages show it (setpoint, gains.kp, axes[1].position, active_gains->kp, "
           "grid[1,2]); VALUE is an integer (decimal, 0x hexadecimal or 0 octal) within the "
           "variable's type, or a decimal number for a float or double")
        .Repeatable(),
    Valued("read", Takes::kValues, "NAME",
           "after the run, print each NAME = VALUE (integers in decimal, floating point as %g, "
           "character arrays as text, arrays in brackets, structures as their bytes in "
           "hexadecimal); every argument up to the next option is a NAME; may be repeated")
        .Repeatable(),
    kSegmented,
    kRelinked,
};

// debugTool keeps its default from SimOptions, since no option here selects another.
SimOptions RigOptions(const Arguments& args) {
    SimOptions options;
    options.segmented = args.Has("segmented");
    options.relinked = args.Has("relinked");
    return options;
}

int RunSymbols(const Arguments& args) {
    // The symbol catalogue's tree instead of the host's list.
    std::optional<target::SymbolTreeKind> tree;
    // Without --tree the variable stays empty, which makes ListSymbols print the host's flat list.
    // An empty KIND selects the globals tree.
    if (const std::optional<std::string> refused = ReadTreeOption(args.Value("tree"), tree)) {
        return UsageError("sim symbols", *refused);
    }
    SimRig rig(RigOptions(args));
    return ListSymbols(rig, "sim symbols", tree);
}

int RunProgram(const Arguments& args) {
    long long ms = 0;
    // The dereference relies on --ms being marked Required in kRunOptions; if that mark goes, this
    // line needs a test of its own.
    if (const std::optional<std::string> refused = ParseRunMs("--ms", *args.Value("ms"), ms)) {
        return UsageError("sim run", *refused);
    }
    // --set NAME=VALUE: the name and the value's text, read once the variable's type is known.
    std::vector<std::pair<std::string, std::string>> writes;
    // Only the NAME=VALUE form is checked here, for the whole list, before the rig exists. An
    // unknown name or an unfit value is found later by WriteVariables and does not stop the run.
    if (const std::optional<std::string> refused =
            ReadAssignments("--set", args.Values("set"), writes)) {
        return UsageError("sim run", *refused);
    }
    SimRig rig(RigOptions(args));
    // The writes come before RunFor starts the program, so that it runs with the new values. The
    // status is kept instead of returned at once, because the run and the reads go on after a
    // refused setting.
    const int written = WriteVariables(rig, "sim run", "--set", writes);
    rig.RunFor(ms);
    const int read = ReadVariables(rig, "sim run", args.Values("read"));
    // When both steps failed the write's status is returned; the read's counts only if the writes
    // gave 0.
    return written != 0 ? written : read;
}

}  // namespace

const CommandSpec kSimSymbolsCommand = {
    .name = "sim symbols",
    .synopsis = "[--tree[=KIND]] [--segmented] [--relinked]",
    .summary = "list the simulated program's symbols, or its symbol tree with full names",
    .description =
        "List the simulated program's symbols as the host reports them: name, address, size in "
        "bytes, type code and storage class. With --tree, list the symbol tree a property page "
        "shows instead: each item indented by its depth under its full name, as a selection of "
        "it reads, with the address, element size, type descriptor and type class the symbol "
        "catalogue resolves for that name.",
    .operands = {},
    .options = kSymbolsOptions,
    .notes = {},
    .run = RunSymbols,
};

const CommandSpec kSimRunCommand = {
    .name = "sim run",
    .synopsis = "--ms N [--set NAME=VALUE]... [--read NAME...]",
    .summary = "set variables, run the simulated program N ms and print values",
    .description =
        "Set the variables given with --set, run the simulated program from its start for N "
        "milliseconds of simulated time, halt it and print the variables given with --read.",
    .operands = {},
    .options = kRunOptions,
    .notes =
        "A --set that the variable cannot take (a value out of its range or not of its "
        "type, a structure or an array as a whole) is refused with the reason and leaves "
        "the variable as it was; the other settings, the run and the reads go on, and the "
        "exit status is 1. So is a --read that cannot be read.",
    .run = RunProgram,
};

}  // namespace vimo::cli
