// vimo-cli sim session: a panel file in the plug-in object on the simulated target, run, halted
// and (optionally) refreshed as the toolbar would, and saved again, without a display.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command.h"
#include "panel_records.h"
#include "run_time.h"
#include "user_files.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/core/component_entry.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/core/standard_panes.h"
#include "vimo/records/record_json.h"
#include "vimo/records/record_layout.h"
#include "vimo/support/stepped_scheduler.h"

namespace vimo::cli {
namespace {

constexpr const char* kName = "sim session";

struct SessionOptions {
    std::string panel;
    long long runMs = 100;
    bool refresh = false;
    bool dumpControls = false;
    std::string save;  // where the panel is saved after the session; empty: not saved
    std::optional<support::MessageAnswer> answer;
};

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

constexpr OperandSpec kOperands[] = {
    {"PANEL.vimo", "the panel file to load"},
};

constexpr OptionSpec kOptions[] = {
    Valued("run-ms", Takes::kValue, "N",
           "let N milliseconds of simulated time pass between Run and Halt: a whole number from "
           "0 to 3600000 (one hour); 100 when not given"),
    Flag("refresh",
         "press Refresh after the halt, so that the controls show the values read from the "
         "target instead of those written to it"),
    Flag("dump-controls", "after each control's line, print its settings record as JSON"),
    Valued("answer", Takes::kValue, "ANSWER",
           "answer every question the tool asks with ANSWER: ok, yes, no or cancel. Without it "
           "no question is answered and the tool goes on as after Cancel, so a run the tool "
           "asks about first is refused"),
    Valued("save", Takes::kValue, "OUT.vimo",
           "after the session, save the whole panel to OUT.vimo as Save As does (an existing "
           "OUT.vimo is replaced and keeps its permissions)"),
};

// The session's options from args; the usage message otherwise.
std::optional<std::string> ReadOptions(const Arguments& args, SessionOptions& options) {
    options.panel = args.operands[0];
    if (const std::optional<std::string> ms = args.Value("run-ms")) {
        if (std::optional<std::string> refused = ParseRunMs("--run-ms", *ms, options.runMs)) {
            return refused;
        }
    }
    options.refresh = args.Has("refresh");
    options.dumpControls = args.Has("dump-controls");
    options.save = args.Value("save").value_or("");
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
        for (const auto& [text, value] : kAnswers) {
            if (*answer == text) {
                options.answer = value;
            }
        }
        if (!options.answer) {
            return "--answer: unknown answer '" + *answer +
                   "'; the answers are ok, yes, no and cancel";
        }
    }
    return std::nullopt;
}

// The simulated target, the headless host and the plug-in object in it, on one stepped clock.
class SessionRig {
  public:
    explicit SessionRig(const SessionOptions& options)
        : messages_(options.answer), sim_({}, clock_, session_.Dispatch()) {
        session_.AttachDebugger(sim_.DebuggerServices(), sim_.ProjectServices());
        const auto entry = core::QuorixComponentEntry([this] {
            core::ToolServices services;
            services.messages = &messages_;
            services.fileDialogs = &dialogs_;
            services.scheduler = &scheduler_;
            services.panes = std::make_shared<core::StandardPaneFactory>();
            return services;
        });
        registry_.Register(entry.progId, entry.create);
        registry_.Register(entry.versionIndependentProgId, entry.create);
    }
    ~SessionRig() { session_.UnloadTool(true); }

    bool Load() {
        if (support::Failed(session_.LoadTool(registry_.Create("QUORIX.CoQUORIXUI")))) {
            return false;
        }
        tool_ = std::dynamic_pointer_cast<core::CQUORIXUI>(session_.Tool());
        return tool_ != nullptr;
    }
    core::CQUORIXUI& Tool() { return *tool_; }

    void Command(int button) {
        tool_->OnCommand(button);
        Settle();
    }
    void Step(long long ms) {
        for (long long done = 0; done < ms; done += kSliceMs) {
            const auto slice = std::chrono::milliseconds(std::min<long long>(kSliceMs, ms - done));
            clock_->Advance(slice);
            sim_.Poll();
            Settle();
            scheduler_.Advance(slice);
            Settle();
        }
    }

  private:
    void Settle() {
        session_.Events().Settle();
        scheduler_.RunPosted();
    }

    SessionMessages messages_;
    NoFileDialogs dialogs_;
    support::SteppedScheduler scheduler_;
    std::shared_ptr<support::ManualClock> clock_ = std::make_shared<support::ManualClock>();
    backends::host::HostSession session_;
    backends::sim::Simulator sim_;
    backends::host::ToolRegistry registry_;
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
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

template <class Settings>
void DumpSettings(const Settings& settings) {
    const records::RecordCodec* codec = PanelRecords().Find(Settings::kKind);
    if (codec != nullptr) {
        std::printf("  %s\n", codec->ToJson(records::EncodeRecord(settings)).dump().c_str());
    }
}

void PrintControls(core::CQUORIXUI& tool, bool dump) {
    auto* adapter = dynamic_cast<core::ControlPaneAdapter*>(tool.Panes().control.get());
    if (adapter == nullptr) {
        return;
    }
    for (std::uint32_t n = 1; n <= controls::kColumnCount; ++n) {
        const controls::Slider slider = adapter->Pane().SliderView(n);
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
}

int Run(const Arguments& args) {
    SessionOptions options;
    if (const std::optional<std::string> refused = ReadOptions(args, options)) {
        return UsageError(kName, *refused);
    }
    if (const std::optional<std::string> refused = CheckInputFile(options.panel)) {
        return Fail(kName, *refused);
    }
    // A --save target that cannot be written is named, with the system's reason, before the run
    // (the tool's own message would say only that it could not create the file, after the run).
    if (!options.save.empty()) {
        if (const std::optional<std::string> refused = CheckOutputPanelFile(options.save)) {
            return Fail(kName, *refused);
        }
    }
    SessionRig rig(options);
    if (!rig.Load()) {
        return Fail(kName, "the simulated host could not load the tool");
    }
    if (!rig.Tool().LoadConfiguration(options.panel, false)) {
        return Fail(kName, "the panel " + options.panel + " was not loaded");
    }
    rig.Command(core::kButtonRunHalt);
    if (!rig.Tool().TargetRunning()) {
        return Fail(kName, "the run was refused");
    }
    rig.Step(options.runMs);
    rig.Command(core::kButtonRunHalt);
    if (options.refresh) {
        rig.Command(core::kButtonRefresh);
    }
    PrintControls(rig.Tool(), options.dumpControls);
    // The whole panel, as the desktop program's Save As writes it.
    if (!options.save.empty() && !rig.Tool().SaveConfiguration(options.save)) {
        return Fail(kName, "the panel was not saved to " + options.save);
    }
    return 0;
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
        "VALUE'. The tool's messages go to standard error under their caption.",
    .operands = kOperands,
    .options = kOptions,
    .notes = {},
    .run = Run,
};

}  // namespace vimo::cli
