#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "target_rig.h"
#include "vimo/support/message_service.h"

namespace vimo::cli {

// What a panel session does: the panel to load, how long it runs, what follows the halt.
struct SessionOptions {
    std::string panel;
    long long runMs = 100;
    bool refresh = false;
    bool dumpControls = false;
    bool dumpGraphs = false;
    std::string save;  // where the panel is saved after the session; empty: not saved
    std::optional<support::MessageAnswer> answer;
};

// The options of a session, shared by the commands that run one.
inline constexpr OptionSpec kRunMsOption =
    Valued("run-ms", Takes::kValue, "N",
           "let N milliseconds of the target's time pass between Run and Halt: a whole number "
           "from 0 to 3600000 (one hour); 100 when not given");
inline constexpr OptionSpec kRefreshOption =
    Flag("refresh",
         "press Refresh after the halt, so that the controls show the values read from the "
         "target instead of those written to it");
inline constexpr OptionSpec kDumpControlsOption =
    Flag("dump-controls", "after each control's line, print its settings record as JSON");
inline constexpr OptionSpec kDumpGraphsOption =
    Flag("dump-graphs",
         "after the controls, print each enabled, configured graph as read at the halt (or the "
         "refresh): 'graph N<TAB>VARIABLE<TAB>COUNT points', then its values on one line, "
         "oldest first for a circular buffer; 'not read' instead of the points when its read "
         "failed");
inline constexpr OptionSpec kAnswerOption =
    Valued("answer", Takes::kValue, "ANSWER",
           "answer every question the tool asks with ANSWER: ok, yes, no or cancel. Without it "
           "no question is answered and the tool goes on as after Cancel, so a run the tool "
           "asks about first is refused");
inline constexpr OptionSpec kSaveOption =
    Valued("save", Takes::kValue, "OUT.vimo",
           "after the session, save the whole panel to OUT.vimo as Save As does (an existing "
           "OUT.vimo is replaced and keeps its permissions)");

// The session's options from args, for the panel file panel; the usage message otherwise.
std::optional<std::string> ReadSessionOptions(const Arguments& args, std::string panel,
                                              SessionOptions& options);
// The panel that cannot be read or the --save target that cannot be written, named with the
// system's reason; nullopt when both are usable.
std::optional<std::string> CheckSessionFiles(const SessionOptions& options);

// Loads the panel into the tool in the rig's host, presses Run, lets the time pass, presses
// Halt (and Refresh) and prints each configured control, one line each (and the graphs when
// asked); saves the panel when asked. Messages name command. Returns the exit status (0, or 1
// reported on stderr).
int RunPanelSession(TargetRig& rig, std::string_view command, const SessionOptions& options);

}  // namespace vimo::cli
