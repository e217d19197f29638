#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "vimo/backends/common/program_image.h"
#include "vimo/backends/gdb/gdb_client.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/host/project_services.h"
#include "vimo/host/tool_id.h"
#include "vimo/host/tool_window.h"
#include "vimo/support/clock.h"

namespace vimo::backends::gdb {

// The identity of the GDB remote debug tool (IDebugToolInfo::GetToolId). It is neither the
// simulator's nor the runtime-watch debugger's: the tool streams no memory-change events to its
// graphs and reads live values through the real-time memory instead.
constexpr vimo::host::ToolId kGdbRemoteToolId{{0x56, 0x49, 0x4D, 0x4F, 0x2D, 0x47, 0x44, 0x42, 0x2D,
                                               0x52, 0x45, 0x4D, 0x4F, 0x54, 0x45, 0x01}};

// What a GDB remote target is and how to reach it.
struct GdbTargetConfig {
    std::string target;  // "HOST:PORT" or the path of a serial device
    std::uint32_t baud = 115200;
    std::string elfPath;
    std::string svdPath;  // empty: no peripheral registers
    bool forceAllStop = false;
    // The monitor command (qRcmd) that resets the target, e.g. QEMU's "system_reset"; empty: the
    // target cannot be reset.
    std::string resetCommand;
    support::Clock::Duration replyTimeout = std::chrono::seconds(2);
    // Non-stop: how often registered memory items are compared while the target runs.
    support::Clock::Duration pollPeriod = std::chrono::milliseconds(100);
};

class GdbSession;

// The exit status both programs give when a target fails them: 3 when the server cannot be
// reached or does not answer (or the connection ended), 4 when it answered with an error, 1
// otherwise (a program file that cannot be used, a request the server does not take).
int ExitStatusOf(GdbError error);

// A target behind a GDB remote server, behind the host services: the program's symbols from its
// ELF (and SVD), memory through the server, run control, events as the simulator sends them.
//
// Threads: every operation is thread-safe. Deliveries go through the dispatch.
// Ownership: the host objects it hands out are shared; once the GdbTarget is destroyed they stay
// valid but fail with E_FAIL.
class GdbTarget {
  public:
    // Reads the program, connects and attaches (a running target is left running where the
    // server offers non-stop). Fails with the client's codes, BadProgram for a program that
    // cannot be read.
    static GdbResult<std::unique_ptr<GdbTarget>> Open(
        GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
        std::shared_ptr<vimo::host::IEventDispatch> dispatch);
    // Detaches: the program keeps running as it is.
    ~GdbTarget();
    GdbTarget(const GdbTarget&) = delete;
    GdbTarget& operator=(const GdbTarget&) = delete;

    std::shared_ptr<vimo::host::IDebuggerServices> DebuggerServices() const;
    std::shared_ptr<vimo::host::IProjectServices> ProjectServices() const;
    void SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows);

    bool IsConnected() const;
    bool IsRunning() const;
    bool NonStop() const;
    // The server as the user named it.
    std::string Server() const;
    // "halted", "running", "program exited", "disconnected: <why>".
    std::string StateText() const;
    // Lines the ELF and SVD readers left out.
    std::vector<std::string> DroppedSymbols() const;
    common::ProgramImage Program() const;
    std::uint64_t ViewRefreshCount() const;
    std::uint64_t PacketsSent() const;

    // Reads the ELF (and SVD) again; a running target is halted first. Sends kEventProgramLoaded.
    GdbStatus Reload();
    // Connects again after a disconnect.
    GdbStatus Reconnect();
    // Detaches and sends kEventTargetDisconnected.
    void Disconnect();

  private:
    explicit GdbTarget(std::shared_ptr<GdbSession> session);
    std::shared_ptr<GdbSession> session_;
};

}  // namespace vimo::backends::gdb
