#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vimo/backends/host/host_session.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/clock.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::cli {

// A headless host around one target backend's services, as every target command drives it: the
// symbols and the debug tool the host hands out, and time that passes on the target. Subclasses
// own the backend and Attach its services in their constructor. One thread.
class TargetRig {
  public:
    virtual ~TargetRig() = default;
    TargetRig(const TargetRig&) = delete;
    TargetRig& operator=(const TargetRig&) = delete;

    backends::host::HostSession& Session() { return session_; }
    // Null when the backend offers none.
    const std::shared_ptr<host::ISymbolServices>& Symbols() const { return symbols_; }
    const std::shared_ptr<host::IDebugTool>& Tool() const { return tool_; }
    // How the commands' messages name the target: "the simulator", "the server".
    virtual std::string_view TargetName() const = 0;

    // Lets slice of the target's time pass (the simulator's clock moves on; a real target runs
    // that long in real time) and delivers the events it caused.
    virtual void Pass(std::chrono::milliseconds slice) = 0;
    // Runs the target for ms milliseconds of its time in slices, then halts it.
    void RunFor(long long ms);
    // Delivers the host's queued events now.
    void Settle() { session_.Events().Settle(); }
    // The target's clock, when Pass steps one; null when the target runs in real time.
    virtual std::shared_ptr<support::Clock> SteppedClock() const { return nullptr; }

  protected:
    TargetRig() = default;
    void Attach(std::shared_ptr<host::IDebuggerServices> debugger,
                std::shared_ptr<host::IProjectServices> project);

  private:
    backends::host::HostSession session_;
    std::shared_ptr<host::ISymbolServices> symbols_;
    std::shared_ptr<host::IDebugTool> tool_;
};

// What a target command does with the rig. Each reports its failures as "vimo-cli COMMAND: ..."
// on stderr and returns the exit status: 0, or 1 when something failed.

// Lists the symbols as the host reports them (name, address, size, type code, storage class),
// or with tree the symbol catalogue's tree of that kind (PrintSymbolTree).
int ListSymbols(TargetRig& rig, std::string_view command,
                std::optional<target::SymbolTreeKind> tree);
// Reads the tree kind of "--tree[=KIND]"; the usage message otherwise.
std::optional<std::string> ReadTreeOption(const std::optional<std::string>& value,
                                          std::optional<target::SymbolTreeKind>& tree);

// NAME=VALUE assignments of option ("--set") as name and value text; the usage message for one
// that is not NAME=VALUE.
std::optional<std::string> ReadAssignments(std::string_view option,
                                           const std::vector<std::string>& texts,
                                           std::vector<std::pair<std::string, std::string>>& out);
// Writes each assignment in order, as the property pages resolve names and read values (a bit
// field into its own bits). One that the variable cannot take is refused with the reason and
// leaves it as it was; the others are still written. option names them in messages ("--set").
int WriteVariables(TargetRig& rig, std::string_view command, std::string_view option,
                   const std::vector<std::pair<std::string, std::string>>& writes);
// Prints "NAME = VALUE" (FormatValue) for each name; one that cannot be read is reported and the
// others still printed.
int ReadVariables(TargetRig& rig, std::string_view command, const std::vector<std::string>& names);

}  // namespace vimo::cli
