// vimo-cli sim session: a panel file in the plug-in object on the simulated target, run, halted
// and (optionally) refreshed as the toolbar would, and saved again, without a display.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.h"
#include "panel_records.h"
#include "panel_session.h"
#include "run_time.h"
#include "sim_rig.h"
#include "user_files.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/probe_entries.h"
#include "vimo/core/component_entry.h"
#include "vimo/core/monitor_link.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/standard_panes.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/records/record_json.h"
#include "vimo/records/record_layout.h"
#include "vimo/support/stepped_scheduler.h"

namespace vimo::cli {
namespace {

constexpr const char* kName = "sim session";

// Messages on stderr under their caption. A question gets the answer given on the command line;
// without one the window counts as hidden and the caller takes the path of Cancel.
class SessionMessages final : public support::MessageService {
  public:
    explicit SessionMessages(std::optional<support::MessageAnswer> answer) : answer_(answer) {}

  protected:
    bool IsOwnerVisible() override { return true; }
    support::MessageAnswer Present(const std::string& text, const std::string& caption,
                                   support::MessageStyle) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // The style is ignored: a plain notice gets the same answer as a question, and kNotShown
        // is returned when no answer was given.
        return answer_.value_or(support::kNotShown);
    }

  private:
    std::optional<support::MessageAnswer> answer_;
};

// No dialog can be shown: every file dialog counts as cancelled.
class NoFileDialogs final : public support::FileDialogService {
  public:
    std::optional<std::string> Choose(const support::FileDialogRequest&) override {
        return std::nullopt;
    }
};

// The named constants come from panel_session.h and are read by ReadSessionOptions; debug-tool and
// capture belong to this command and are read by ReadProbeOptions.
constexpr OptionSpec kSessionOptions[] = {
    kRunMsOption,
    kRefreshOption,
    kDumpControlsOption,
    kDumpGraphsOption,
    kAnswerOption,
    kSaveOption,
    Valued("debug-tool", Takes::kValue, "TOOL",
           "the debug tool the simulated target runs under: simulator (memory-change events of "
           "the watched variables) or probe (data capture, runtime watch and real-time memory); "
           "simulator when not given"),
    Valued("capture", Takes::kValue, "SYMBOL:CHANNEL",
           "on the probe, capture the variable SYMBOL (or 0xADDRESS/SIZE: SIZE bytes, 1 to 8, at "
           "that data address) every millisecond on channel CHANNEL (0 to 254), for the Data "
           "Capture graph at its address; may be repeated")
        .Repeatable(),
};

constexpr OperandSpec kOperands[] = {
    {"PANEL.vimo", "the panel file to load"},
};

}  // namespace

// Fields are written as they are read, so options may be partly filled when a message is returned.
// Without --run-ms, runMs stays as the caller set it, 100 by default.
std::optional<std::string> ReadSessionOptions(const Arguments& args, std::string panel,
                                              SessionOptions& options) {
    options.panel = std::move(panel);
    if (const std::optional<std::string> ms = args.Value("run-ms")) {
        if (std::optional<std::string> refused = ParseRunMs("--run-ms", *ms, options.runMs)) {
            return refused;
        }
    }
    options.refresh = args.Has("refresh");
    options.dumpControls = args.Has("dump-controls");
    options.dumpGraphs = args.Has("dump-graphs");
    options.save = args.Value("save").value_or("");
    // An empty save means that nothing is saved, so an empty name that was typed has to be refused
    // here; otherwise the session would run and skip the save without a word.
    if (args.Has("save") && options.save.empty()) {
        return "--save: the file name is empty";
    }
    if (const std::optional<std::string> answer = args.Value("answer")) {
        constexpr std::pair<std::string_view, support::MessageAnswer> kAnswers[] = {
            {"ok", support::IDOK},
            {"yes", support::IDYES},
            {"no", support::IDNO},
            {"cancel", support::IDCANCEL},
        };
        // The match is exact and case-sensitive, so "No" is refused.
        for (const auto& [text, value] : kAnswers) {
            if (*answer == text) {
                options.answer = value;
            }
        }
        // No value here means that no entry matched, which holds only if options came in without
        // an answer.
        if (!options.answer) {
            return "--answer: unknown answer '" + *answer +
                   "'; the answers are ok, yes, no and cancel";
        }
    }
    return std::nullopt;
}

namespace {

// The plug-in object in the rig's host, its timers stepped with the target's time.
class SessionRig {
  public:
    // Only registers how to create the tool; Load creates it. The callback captures this and hands
    // out the addresses of members, so the rig must stay in place and outlive the tool, which is
    // why copying is deleted.
    SessionRig(TargetRig& rig, const SessionOptions& options)
        : rig_(rig), messages_(options.answer) {
        const auto entry = core::QuorixComponentEntry([this] {
            core::ToolServices services;
            services.messages = &messages_;
            services.fileDialogs = &dialogs_;
            services.scheduler = &scheduler_;
            services.panes = std::make_shared<core::StandardPaneFactory>();
            // Serial I/O keeps real time, whatever pace the target's clock has.
            services.createRemoteLink = [] {
                return std::make_shared<core::MonitorLink>(remote::PortTable());
            };
            services.clock = rig_.SteppedClock();
            return services;
        });
        // Both ids lead to the same create function, so the tool can be created by either.
        registry_.Register(entry.progId, entry.create);
        registry_.Register(entry.versionIndependentProgId, entry.create);
    }
    // The body runs before the members are destroyed, so the tool is unloaded while the messages,
    // dialogs and scheduler it was given still exist. This also covers sessions that end early,
    // including one whose Load failed.
    ~SessionRig() { rig_.Session().UnloadTool(true); }
    SessionRig(const SessionRig&) = delete;
    SessionRig& operator=(const SessionRig&) = delete;

    // Creates the tool through the registry, loads it into the host session and keeps a typed
    // reference to it. False means that the host refused it or that the session's tool is not a
    // CQUORIXUI; tool_ is then null.
    bool Load() {
        if (support::Failed(rig_.Session().LoadTool(registry_.Create("QUORIX.CoQUORIXUI")))) {
            return false;
        }
        tool_ = std::dynamic_pointer_cast<core::CQUORIXUI>(rig_.Session().Tool());
        return tool_ != nullptr;
    }
    // Valid only after Load has returned true, since tool_ is dereferenced without a test; the
    // same holds for Command.
    core::CQUORIXUI& Tool() { return *tool_; }

    // Settles after the press, so that work the button posted is done before the caller looks at
    // the tool.
    void Command(int button) {
        tool_->OnCommand(button);
        Settle();
    }
    // Splits ms into slices of kSliceMs with a shorter last one: 25 gives 10, 10 and 5, and 0
    // gives none. In each slice the target's time passes before the tool's timers advance, and the
    // Settle after each lets posted work finish before time moves again.
    void Step(long long ms) {
        for (long long done = 0; done < ms; done += kSliceMs) {
            const auto slice = std::chrono::milliseconds(std::min<long long>(kSliceMs, ms - done));
            rig_.Pass(slice);
            Settle();
            scheduler_.Advance(slice);
            Settle();
        }
    }

  private:
    // The rig goes first, so that work it leaves with the scheduler is run in the same call.
    void Settle() {
        rig_.Settle();
        scheduler_.RunPosted();
    }

    TargetRig& rig_;
    SessionMessages messages_;
    NoFileDialogs dialogs_;
    support::SteppedScheduler scheduler_;
    backends::host::ToolRegistry registry_;
    // Declared last and so destroyed first: this reference is dropped before the scheduler and the
    // services the tool was given.
    std::shared_ptr<core::CQUORIXUI> tool_;
};

// The symbol name, else the address as typed, else the address.
std::string VariableOf(const std::string& symbolName, const std::string& addressText,
                       std::uint32_t address) {
    if (!symbolName.empty()) {
        return symbolName;
    }
    if (!addressText.empty()) {
        return addressText;
    }
    char text[16];
    // Pads to four digits and widens when needed: 0x1C prints as 0x001C and 0x12345 in full. The
    // longest, 0xFFFFFFFF, fits the buffer.
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

// Settings must be a record type with a kKind, which selects the codec in the shared registry. A
// kind that is not registered prints nothing and is not treated as an error.
template <class Settings>
void DumpSettings(const Settings& settings) {
    const records::RecordCodec* codec = PanelRecords().Find(Settings::kKind);
    if (codec != nullptr) {
        std::printf("  %s\n", codec->ToJson(records::EncodeRecord(settings)).dump().c_str());
    }
}

// The configured inputs with what their fields show: the text of an edit field, the selected
// item of a combo box.
void PrintInputs(core::CQUORIXUI& tool, bool dump) {
    // The cast gives null when there is no input pane or it is of another class; the inputs are
    // then left out and the session goes on.
    auto* adapter = dynamic_cast<core::InputPaneAdapter*>(tool.Panes().input.get());
    if (adapter == nullptr) {
        return;
    }
    // Groups and inputs are numbered from 1, hence the inclusive bounds.
    for (std::uint32_t g = 1; g <= inputs::kGroupCount; ++g) {
        for (std::uint32_t k = 1; k <= inputs::kInputsPerGroup; ++k) {
            const inputs::InputView view = adapter->Pane().View(g, k);
            const inputs::UserInputConfig& c = view.config;
            if (c.configured == 0) {
                continue;
            }
            std::string shown = view.fieldText;
            if (c.kind == inputs::input_code::kComboBox) {
                // An index that is negative or past the items shows as empty text instead of
                // reading outside comboItems.
                const bool selected =
                    view.comboSelection >= 0 &&
                    static_cast<std::size_t>(view.comboSelection) < view.comboItems.size();
                shown = selected ? view.comboItems[view.comboSelection].text : "";
            }
            // An input that is configured but disabled is still listed, marked (off). The number
            // printed is the input's own id, not its place in the loops.
            std::printf("input %u\t%s\t%s%s\n", c.inputId,
                        VariableOf(c.symbolName, c.addressText, c.address).c_str(), shown.c_str(),
                        c.enabled != 0 ? "" : " (off)");
            if (dump) {
                DumpSettings(c);
            }
        }
    }
}

// Prints the configured sliders, then the booleans, then the inputs, each settings record right
// below its control's line. If the control pane is missing or of another class, the early return
// leaves out the inputs as well.
void PrintControls(core::CQUORIXUI& tool, bool dump) {
    auto* adapter = dynamic_cast<core::ControlPaneAdapter*>(tool.Panes().control.get());
    if (adapter == nullptr) {
        return;
    }
    for (std::uint32_t n = 1; n <= controls::kColumnCount; ++n) {
        const controls::Slider slider = adapter->Pane().SliderView(n);
        // Unused columns print nothing but keep their number: with only column 3 configured, the
        // line reads "slider 3".
        if (slider.settings.configured != 0) {
            std::printf("slider %u\t%s\t%s\n", n,
                        VariableOf(slider.settings.symbolName, slider.settings.addressText,
                                   slider.settings.variableAddress)
                            .c_str(),
                        slider.valueText.c_str());
            if (dump) {
                DumpSettings(slider.settings);
            }
        }
    }
    for (std::uint32_t n = 1; n <= controls::kColumnCount; ++n) {
        const controls::BooleanControl boolean = adapter->Pane().BooleanView(n);
        if (boolean.settings.configured != 0) {
            std::printf("boolean %u\t%s\t%s %s\n", n,
                        VariableOf(boolean.settings.symbolName, boolean.settings.addressText,
                                   boolean.settings.absoluteAddress)
                            .c_str(),
                        boolean.buttonText.c_str(), boolean.valueText.c_str());
            if (dump) {
                DumpSettings(boolean.settings);
            }
        }
    }
    PrintInputs(tool, dump);
}

// A plotted value: integers without decimals, others with up to six significant digits.
std::string PointText(double value) {
    char text[32];
    // 3.0 gives "3" and 0.1234567 gives "0.123457". The bound keeps %.0f well within the buffer:
    // 2e15 goes to the other branch and gives "2e+15". Infinity fails the bound and NaN the
    // comparison, so both are left to %.6g too.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

void PrintGraphs(core::CQUORIXUI& tool) {
    auto* adapter = dynamic_cast<core::ViewPaneAdapter*>(tool.Panes().view.get());
    if (adapter == nullptr) {
        return;
    }
    for (std::uint32_t n = 1; n <= graphs::kGraphCount; ++n) {
        const graphs::GraphControl graph = adapter->Pane().GraphView(n);
        const graphs::GraphSettings& s = graph.settings;
        // A graph that is disabled or not configured gets no line, unlike one whose read failed,
        // which is listed below as not read.
        if (s.enabled == 0 || !graphs::IsConfigured(s)) {
            continue;
        }
        // A circular graph is named by its buffer and its tail variable, as in "buf, tail idx";
        // any other graph by its one variable.
        const std::string variable =
            s.Circular() ? VariableOf(s.circular.symbolName, s.circular.addressText,
                                      s.circular.absoluteAddress) +
                               ", tail " +
                               VariableOf(s.circular.tailSymbolName, s.circular.tailAddressText,
                                          s.circular.tailAbsoluteAddress)
                         : VariableOf(s.symbolName, s.addressText, s.absoluteAddress);
        // Streaming graphs are not held to dataValid, as their points come from plot.streamed; one
        // that has received nothing prints "0 points" and not "not read".
        if (!s.Streaming() && !graph.plot.dataValid) {
            std::printf("graph %u\t%s\tnot read\n", n, variable.c_str());
            continue;
        }
        // Streamed points are copied as they stand, while the data of the other graphs must first
        // be decoded into values.
        const std::vector<double> values =
            s.Streaming()
                ? std::vector<double>(graph.plot.streamed.begin(), graph.plot.streamed.end())
                : graphs::DecodeSamples(graph);
        std::printf("graph %u\t%s\t%zu points\n", n, variable.c_str(), values.size());
        // With no values the second line is left out, so whoever parses the output has to go by
        // the count in the first.
        if (values.empty()) {
            continue;
        }
        std::string line;
        for (const double value : values) {
            if (!line.empty()) {
                line += ' ';
            }
            line += PointText(value);
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

// The panel is checked first, so when both files are unusable the message names the panel.
std::optional<std::string> CheckSessionFiles(const SessionOptions& options) {
    if (std::optional<std::string> refused = CheckInputFile(options.panel)) {
        return refused;
    }
    // A --save target that cannot be written is named, with the system's reason, before the run
    // (the tool's own message would say only that it could not create the file, after the run).
    if (!options.save.empty()) {
        return CheckOutputPanelFile(options.save);
    }
    return std::nullopt;
}

// Works in a fixed order: load the tool, load the panel, run, let time pass, halt, refresh, print,
// save. The first step found to fail ends the session through Fail, and the destructor of the
// local rig unloads the tool on each of these paths. Because saving comes last, the controls are
// already printed when it fails.
int RunPanelSession(TargetRig& target, std::string_view command, const SessionOptions& options) {
    SessionRig rig(target, options);
    if (!rig.Load()) {
        return Fail(command, "the host could not load the tool");
    }
    if (!rig.Tool().LoadConfiguration(options.panel, false)) {
        return Fail(command, "the panel " + options.panel + " was not loaded");
    }
    rig.Command(core::kButtonRunHalt);
    // Run and Halt share one button. After a refused run, time would pass on a halted target and
    // the second press would ask for another run instead of a halt.
    if (!rig.Tool().TargetRunning()) {
        return Fail(command, "the run was refused");
    }
    rig.Step(options.runMs);
    rig.Command(core::kButtonRunHalt);
    // Refresh has to come before the printing, which shows what the panes hold at that moment.
    if (options.refresh) {
        rig.Command(core::kButtonRefresh);
    }
    PrintControls(rig.Tool(), options.dumpControls);
    if (options.dumpGraphs) {
        PrintGraphs(rig.Tool());
    }
    // The whole panel, as the desktop program's Save As writes it.
    if (!options.save.empty() && !rig.Tool().SaveConfiguration(options.save)) {
        return Fail(command, "the panel was not saved to " + options.save);
    }
    return 0;
}

namespace {

// --debug-tool and the --capture entries; the usage message otherwise.
std::optional<std::string> ReadProbeOptions(
    const Arguments& args, SimOptions& sim,
    std::vector<backends::sim::CaptureEntryConfig>& capture) {
    // Without the option, sim.debugTool keeps the default that SimOptions gives it.
    if (const std::optional<std::string> tool = args.Value("debug-tool")) {
        const std::optional<backends::sim::DebugToolKind> kind =
            backends::sim::ParseDebugToolName(*tool);
        if (!kind) {
            return "--debug-tool: unknown debug tool '" + *tool +
                   "'; the tools are simulator and probe";
        }
        sim.debugTool = *kind;
    }
    // The entries keep their order on the command line, and repeated ones are passed on as given.
    // The first malformed one ends the reading with a message that quotes it.
    for (const std::string& text : args.Values("capture")) {
        const std::optional<backends::sim::CaptureEntryConfig> entry =
            backends::sim::ParseCaptureEntry(text);
        if (!entry) {
            std::string refused = "--capture: '";
            refused += text;
            refused += "' is not ";
            refused += backends::sim::kCaptureEntryForm;
            return refused;
        }
        capture.push_back(*entry);
    }
    // Tested after both options have been read, so --capture may stand before --debug-tool on the
    // command line.
    if (!capture.empty() && sim.debugTool != backends::sim::DebugToolKind::Probe) {
        return "--capture: only the probe captures data (--debug-tool probe)";
    }
    return std::nullopt;
}

// Options and files are checked before the simulator is set up. Mistakes in the options end in
// UsageError, unusable files in Fail.
int Run(const Arguments& args) {
    SessionOptions options;
    if (const std::optional<std::string> refused =
            ReadSessionOptions(args, args.operands[0], options)) {
        return UsageError(kName, *refused);
    }
    SimOptions sim;
    std::vector<backends::sim::CaptureEntryConfig> capture;
    if (const std::optional<std::string> refused = ReadProbeOptions(args, sim, capture)) {
        return UsageError(kName, *refused);
    }
    if (const std::optional<std::string> refused = CheckSessionFiles(options)) {
        return Fail(kName, *refused);
    }
    // Must outlive the SessionRig that RunPanelSession builds around it, which keeps a reference
    // and unloads the tool through it at the end.
    SimRig rig(sim);
    // Entries of the right form can still be refused by the simulator itself, so this second check
    // needs the rig. It comes before the session so that the captures are set when the target
    // runs.
    if (const backends::sim::SimStatus set = rig.Simulator().SetCaptureEntries(capture);
        !set.ok()) {
        return Fail(kName, "--capture: " + set.error().message);
    }
    return RunPanelSession(rig, kName, options);
}

}  // namespace

const CommandSpec kSimSessionCommand = {
    .name = "sim session",
    .synopsis = "[OPTION]... PANEL.vimo",
    .summary =
        "run a panel on the simulated program as the toolbar would and print its "
        "controls",
    .description =
        "Load PANEL.vimo into the tool on the simulated program, press Run, let the simulated "
        "time pass, press Halt (and Refresh with --refresh) and print each configured control, "
        "one line each: 'slider N<TAB>VARIABLE<TAB>VALUE' or 'boolean N<TAB>VARIABLE<TAB>BUTTON "
        "VALUE'; with --dump-graphs each graph's points follow. The tool's messages go to "
        "standard error under their caption.",
    .operands = kOperands,
    .options = kSessionOptions,
    .notes = {},
    .run = Run,
};

}  // namespace vimo::cli
