// vimo-cli gdb: a program behind a GDB remote server (gdbserver, QEMU, a probe's server), its
// symbols read from its ELF file: list them, read and write variables by name, run it, or run a
// panel on it.

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.h"
#include "gdb_rig.h"
#include "panel_session.h"
#include "run_time.h"
#include "target_rig.h"
#include "vimo/backends/gdb/gdb_target.h"

namespace vimo::cli {
namespace {

constexpr const char* kName = "gdb";

constexpr OperandSpec kOperands[] = {
    {"TARGET",
     "the server: HOST:PORT of a TCP server (gdbserver 127.0.0.1:2331, QEMU's -gdb "
     "tcp:127.0.0.1:1234), or the serial device it answers on (/dev/ttyUSB0)"},
    {"ACTION", "what to do, one of the actions below"},
    {"ARGUMENT", "the action's arguments", true},
};

// One table serves all the actions, so the parser alone cannot tell that an option belongs to a
// different action. CheckAction narrows it down by comparing long names with kConnectionOptions
// and the action's own list; a name changed here has to change there too.
constexpr OptionSpec kOptions[] = {
    Valued("baud", Takes::kValue, "N",
           "the serial device's speed in bits per second (115200 when not given); only for a "
           "serial device"),
    Valued("elf", Takes::kValue, "PROGRAM.elf",
           "the program's ELF file with its debug information, as the server runs it "
           "(required)")
        .Required(),
    Valued("svd", Takes::kValue, "FILE.svd",
           "the device's SVD file: its peripheral registers become symbols named PERIPH_REG"),
    Flag("all-stop",
         "drive the server in all-stop mode even where it offers non-stop: nothing is read or "
         "written while the program runs"),
    Valued("reset", Takes::kValue, "CMD",
           "the monitor command that resets the target, sent as the server's own command "
           "(QEMU: system_reset); without it the target cannot be reset"),
    Valued("tree", Takes::kOptionalValue, "KIND",
           "symbols: list the symbol tree of KIND instead: globals (the default), scalars, "
           "arrays or registers"),
    Valued("ms", Takes::kValue, "N",
           "run: let the program run N milliseconds: a whole number from 0 to 3600000 (one "
           "hour) (required)"),
    Valued("set", Takes::kValue, "NAME=VALUE",
           "run: before the run, set the variable NAME to VALUE, as write does; may be repeated")
        .Repeatable(),
    Valued("read", Takes::kValues, "NAME",
           "run: after the halt, print each NAME = VALUE, as read does; every argument up to "
           "the next option is a NAME; may be repeated")
        .Repeatable(),
    kRunMsOption,
    kRefreshOption,
    kDumpControlsOption,
    kAnswerOption,
    kSaveOption,
};

// The options every action takes: how to reach the server and what it runs.
constexpr std::string_view kConnectionOptions[] = {"baud", "elf", "svd", "all-stop", "reset"};

// One action: its name, how many arguments it takes and which options beyond the connection's.
struct Action {
    std::string_view name;
    // Both bounds are inclusive, and SIZE_MAX as the upper one stands for no limit.
    std::size_t minArguments;
    std::size_t maxArguments;
    std::string_view argumentName;  // for "missing NAME"
    // Long names without the leading dashes. An option found neither here nor in
    // kConnectionOptions is refused.
    std::vector<std::string_view> options;
    // Called once the rig is connected and CheckAction has accepted the same args and arguments,
    // which is why the functions below parse again without looking at the refusal. The result
    // becomes the exit status unless the connection is gone afterwards.
    int (*run)(GdbRig& rig, const Arguments& args, std::span<const std::string> arguments);
};

// Parses --tree a second time because CheckAction keeps its parsed value to itself and hands back
// only a message.
int Symbols(GdbRig& rig, const Arguments& args, std::span<const std::string>) {
    std::optional<target::SymbolTreeKind> tree;
    // Checked before connecting (ReadTreeOption cannot fail here).
    (void)ReadTreeOption(args.Value("tree"), tree);
    return ListSymbols(rig, kName, tree);
}

int Read(GdbRig& rig, const Arguments&, std::span<const std::string> names) {
    return ReadVariables(rig, kName, std::vector<std::string>(names.begin(), names.end()));
}

int Write(GdbRig& rig, const Arguments&, std::span<const std::string> assignments) {
    std::vector<std::pair<std::string, std::string>> writes;
    // Checked before connecting.
    (void)ReadAssignments("write", {assignments.begin(), assignments.end()}, writes);
    return WriteVariables(rig, kName, "write", writes);
}

// Sets, runs and reads in that order, so the values printed are those after the run. Dereferencing
// --ms relies on CheckAction having refused a run without it.
int Run(GdbRig& rig, const Arguments& args, std::span<const std::string>) {
    long long ms = 0;
    std::vector<std::pair<std::string, std::string>> writes;
    // Both checked before connecting.
    (void)ParseRunMs("--ms", *args.Value("ms"), ms);
    (void)ReadAssignments("--set", args.Values("set"), writes);
    // A failed write does not stop the command: the program still runs and the variables are still
    // read, and the status is kept for the end.
    const int written = WriteVariables(rig, kName, "--set", writes);
    rig.RunFor(ms);
    const int read = ReadVariables(rig, kName, args.Values("read"));
    // The write's failure takes precedence. With written 0 and read 1 the result is 1; with both
    // nonzero it is the write's status that is returned.
    return written != 0 ? written : read;
}

// panel[0] exists because the action's minArguments is 1 and CheckAction has compared the count
// with it.
int Session(GdbRig& rig, const Arguments& args, std::span<const std::string> panel) {
    SessionOptions options;
    // Checked before connecting.
    (void)ReadSessionOptions(args, panel[0], options);
    return RunPanelSession(rig, kName, options);
}

// The names are compared as text in CheckAction and RunGdb and listed in the message for an
// unknown action, so adding or renaming an entry means going through those places as well.
const Action kActions[] = {
    {"symbols", 0, 0, {}, {"tree"}, Symbols},
    {"read", 1, SIZE_MAX, "NAME", {}, Read},
    {"write", 1, SIZE_MAX, "NAME=VALUE", {}, Write},
    {"run", 0, 0, {}, {"ms", "set", "read"}, Run},
    {"session",
     1,
     1,
     "PANEL.vimo",
     {"run-ms", "refresh", "dump-controls", "answer", "save"},
     Session},
};

// Wrong usage of an action's arguments and options, found before anything is connected; the
// usage message otherwise nullopt.
std::optional<std::string> CheckAction(const Action& action, const Arguments& args,
                                       std::span<const std::string> arguments) {
    // Looks at the options actually given. For example, --ms with the action read is in neither
    // list and is answered with "option '--ms' is not one of read's".
    for (const Arguments::Given& given : args.given) {
        const std::string_view option = given.option->longName;
        if (std::find(std::begin(kConnectionOptions), std::end(kConnectionOptions), option) ==
                std::end(kConnectionOptions) &&
            std::find(action.options.begin(), action.options.end(), option) ==
                action.options.end()) {
            return "option '--" + std::string(option) + "' is not one of " +
                   std::string(action.name) + "'s";
        }
    }
    if (arguments.size() < action.minArguments) {
        return "missing " + std::string(action.argumentName);
    }
    // Names the first argument too many: session takes one, so with two panels given the index is
    // 1 and the second panel is reported.
    if (arguments.size() > action.maxArguments) {
        return "unexpected argument '" + arguments[action.maxArguments] + "'";
    }
    // From here on the parsed values are local and dropped. Only the refusal matters, and the
    // action's function parses the same text again once connected.
    if (action.name == "symbols") {
        std::optional<target::SymbolTreeKind> tree;
        return ReadTreeOption(args.Value("tree"), tree);
    }
    if (action.name == "write") {
        std::vector<std::pair<std::string, std::string>> writes;
        return ReadAssignments("write", {arguments.begin(), arguments.end()}, writes);
    }
    if (action.name == "run") {
        const std::optional<std::string> ms = args.Value("ms");
        // Needed by run alone, so it is tested here and not marked as required in kOptions, which
        // read, write, symbols and session share.
        if (!ms) {
            return "the option --ms N is required";
        }
        long long parsed = 0;
        if (std::optional<std::string> refused = ParseRunMs("--ms", *ms, parsed)) {
            return refused;
        }
        std::vector<std::pair<std::string, std::string>> writes;
        return ReadAssignments("--set", args.Values("set"), writes);
    }
    // The count check above has to come first, since it guarantees that arguments[0] exists.
    if (action.name == "session") {
        SessionOptions options;
        return ReadSessionOptions(args, arguments[0], options);
    }
    return std::nullopt;
}

// Leaves baud as the caller had it when the option is not given, so the config's own default stays
// in force. After a refusal baud must not be used, as it may already hold a parsed part.
std::optional<std::string> ReadBaud(const Arguments& args, std::uint32_t& baud) {
    const std::optional<std::string> text = args.Value("baud");
    if (!text) {
        return std::nullopt;
    }
    // from_chars skips no spaces and stops at the first character that is no digit. "9600x" parses
    // as 9600 but leaves end before the x and is refused; a number too large for 32 bits comes
    // back as an error; 0 parses and is refused by its own test.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), baud);
    if (text->empty() || error != std::errc() || end != text->data() + text->size() || baud == 0) {
        return "--baud: '" + *text + "' is not a speed in bits per second (a whole number above 0)";
    }
    return std::nullopt;
}

// Goes from the cheapest check to the costliest: action name, arguments and options, baud, session
// files, and only then the connection. A mistake on the command line is thus reported before the
// target is touched.
int RunGdb(const Arguments& args) {
    const std::string& actionName = args.operands[1];
    const Action* action = nullptr;
    for (const Action& a : kActions) {
        if (a.name == actionName) {
            action = &a;
        }
    }
    if (action == nullptr) {
        return UsageError(kName, "unknown action '" + actionName +
                                     "'; the actions are symbols, read, write, run and session");
    }
    // A view into args.operands without TARGET and ACTION: for "HOST:PORT read a b" it holds a and
    // b. It copies nothing, so args has to outlive the action.
    const std::span<const std::string> arguments = std::span(args.operands).subspan(2);
    if (const std::optional<std::string> refused = CheckAction(*action, args, arguments)) {
        return UsageError(kName, *refused);
    }
    backends::gdb::GdbTargetConfig config;
    config.target = args.operands[0];
    if (const std::optional<std::string> refused = ReadBaud(args, config.baud)) {
        return UsageError(kName, *refused);
    }
    // Dereferenced without a test because the option is marked as required in kOptions.
    config.elfPath = *args.Value("elf");
    config.svdPath = args.Value("svd").value_or("");
    config.forceAllStop = args.Has("all-stop");
    config.resetCommand = args.Value("reset").value_or("");
    // The session's files are checked before connecting. A refusal here goes through Fail and not
    // UsageError, since the command line itself was well formed.
    if (action->name == "session") {
        SessionOptions options;
        (void)ReadSessionOptions(args, arguments[0], options);
        if (const std::optional<std::string> refused = CheckSessionFiles(options)) {
            return Fail(kName, *refused);
        }
    }
    // Lives until RunGdb returns, so its destructor detaches from the target on each way out
    // below, after the action is done.
    GdbRig rig;
    if (const backends::gdb::GdbStatus connected = rig.Connect(config); !connected.ok()) {
        (void)Fail(kName, connected.error().message);
        // The status comes from the kind of connection error, so the value Fail returns is dropped
        // and Fail only prints.
        return backends::gdb::ExitStatusOf(connected.error().code);
    }
    const int status = action->run(rig, args, arguments);
    // Asked after the action whatever it returned. A lost server overrides the action's status, so
    // even an action that ended with 0 gives 3.
    if (!rig.Target()->IsConnected()) {
        (void)Fail(kName, "the server is gone: " + rig.Target()->StateText());
        return 3;
    }
    return status;
}

}  // namespace

const CommandSpec kGdbCommand = {
    .name = "gdb",
    .synopsis = "TARGET --elf PROGRAM.elf [OPTION]... ACTION [ARGUMENT]...",
    .summary =
        "list, read and write a program's variables through a GDB remote server, run it "
        "or run a panel on it",
    .description =
        "Connect to the GDB remote server TARGET, which runs the program of PROGRAM.elf, and do "
        "ACTION; names are those of the program's debug information, written as the property "
        "pages show them (count, s.in.a, matrix[1][2] or matrix[1,2], points[0].x, p->x). A "
        "running program is left running where the server can read memory while it runs "
        "(non-stop); the program is left as found when the command ends. The actions:\n"
        "  symbols [--tree[=KIND]]: list the symbols as the host reports them, or the symbol "
        "tree a property page shows, as 'sim symbols' does\n"
        "  read NAME...: print each NAME = VALUE now, as 'sim run --read' does\n"
        "  write NAME=VALUE...: write each variable now, as 'sim run --set' does\n"
        "  run --ms N [--set NAME=VALUE]... [--read NAME...]: set, run N milliseconds, halt and "
        "read\n"
        "  session PANEL.vimo [--run-ms N] [--refresh] [--dump-controls] [--answer ANSWER] "
        "[--save OUT.vimo]: run the panel on the program, as 'sim session' does",
    .operands = kOperands,
    .options = kOptions,
    .notes =
        "Exit status: also 3 when the server cannot be reached, does not answer or goes "
        "away, and 4 when it answers a request with an error.",
    .run = RunGdb,
};

}  // namespace vimo::cli
