#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/common/listeners.h"
#include "vimo/backends/common/program_image.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/project_services.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/clock.h"
#include "vimo/support/result.h"

namespace vimo::backends::sim {

class SimCore;

// The debug tools the simulator offers; the host shows one of them as the active tool.
enum class DebugToolKind {
    None,       // no debug tool selected: GetDebugTool fails, the identity is null
    Simulator,  // identity kSimulatorToolId: memory-change events of every registered item
    Probe,      // identity kRuntimeWatchDebuggerToolId: data capture, runtime watch, real-time
                // memory
};

// What the host answers when the tool asks for the selected device (IDebuggerServices::GetDevice).
enum class DeviceAnswer {
    Selected,    // S_OK with the profile's device
    None,        // S_OK without a device: none is configured (the tool reports it as unsupported)
    QueryFails,  // E_FAIL: the host cannot tell which device is selected
};

// Second detail value of the simulator's run-state events (IRunStateEvent::GetDetail).
constexpr std::uint32_t kRunDetailNone = 0;         // running, or halted on request
constexpr std::uint32_t kHaltDetailBreakpoint = 1;  // the breakpoint tick was reached
constexpr std::uint32_t kHaltDetailReset = 2;       // halted at the reset vector
constexpr std::uint32_t kHaltDetailReload = 3;      // halted because a program is being loaded
constexpr std::uint32_t kHaltDetailToolChange = 4;  // halted because the debug tool changes
constexpr std::uint32_t kHaltDetailConnect = 5;     // the debug tool took the target over

// The events the simulator sends to every sink registered without items (each sink once, even
// when it registered with both the debugger services and the debug tool):
//   Run                      -> kEventData, IRunStateEvent kRunStateRunning
//   every activityTicks      -> kEventData, IRunStateEvent kRunStateActivity (when configured)
//   Halt, breakpoint         -> kEventData, IRunStateEvent kRunStateHalted
//   Reset                    -> kEventTargetReset (4), then IRunStateEvent kRunStateHalted
//   LoadProgram              -> (halt of a running target), kEventProgramLoaded (6)
//   Disconnect               -> kEventTargetDisconnected (3); Connect -> kRunStateHalted
//   NotifyMemoryReplaced     -> kEventMemoryReplaced (5)
//   SelectDebugTool          -> (halt), kEventFeedStopped (11), kEventDebugToolChanged (10)
// They arrive on the user-interface queue of the dispatch, in this order. Memory-change events
// (kEventData, IMemoryChangeEvent) go to the sinks registered with items, on the event thread.

struct SimulatorConfig {
    common::DeviceProfile device;  // common::DemoDevice() when its dataSize is 0
    // The program loaded at start, without events; nullopt loads MakeDemoProgram().
    std::optional<common::ProgramImage> program;
    DeviceAnswer deviceAnswer = DeviceAnswer::Selected;
    DebugToolKind debugTool = DebugToolKind::Simulator;
    // One pass of the program's main loop; ticks are counted from the last reset.
    support::Clock::Duration tickPeriod{1000};
    // The simulator tool compares registered memory items every so many ticks and reports the
    // changed ones.
    std::uint32_t simulatorUpdateTicks = 20;
    // The probe polls the registered items inside its runtime-watch entries every so many ticks.
    std::uint32_t runtimeWatchTicks = 100;
    // The probe samples every capture entry on every tick and sends the samples in one trigger
    // event every so many ticks.
    std::uint32_t captureEventTicks = 10;
    // Run-state events "activity" every so many ticks while running; 0 sends none.
    std::uint32_t activityTicks = 0;
    // After a long stall the simulator catches up at most this much time and drops the rest.
    support::Clock::Duration maxCatchUp{1000000};
    // Whether the simulator tool offers real-time memory (the probe always does).
    bool simulatorRealtimeMemory = true;
};

// A data-capture entry of the probe: by symbol name (its element size is the symbol's) or, when
// the name is empty, by data address with a size of 1 to 8 bytes.
struct CaptureEntryConfig {
    std::string symbol;
    std::uint8_t channel = 0;
    std::uint32_t address = 0;
    std::uint32_t size = 0;

    friend bool operator==(const CaptureEntryConfig&, const CaptureEntryConfig&) = default;
};

// Stable codes of the simulator's failures.
enum class SimError {
    UnknownSymbol = 1,    // a name the program does not have
    UnsupportedSize = 2,  // a variable whose size cannot be captured (not 1..8 bytes)
    OutOfMemory = 3,      // an address range outside the memory
};

using SimStatus = support::Status<SimError>;

// The simulated target behind the host services: a device with data and program memory, a
// loaded program with its symbol table, a debug tool that runs, halts and resets it, and the
// events a real debugger sends. It runs only when the target runs and only as far as the
// clock says: every Poll executes the main-loop passes that fell due since the last one.
//
// Threads: every operation is thread-safe under one internal lock, which is never held while a
// sink, receiver or completion of the tool runs. Deliveries go through the dispatch: run-state
// and host events to the user-interface queue, memory-change events, trigger data and
// real-time completions to the host's event thread.
//
// Ownership: the Simulator owns the target. The host objects it hands out are shared; once the
// Simulator is destroyed they stay valid but every operation fails with E_FAIL, and all
// registrations are dropped.
class Simulator {
  public:
    Simulator(SimulatorConfig config, std::shared_ptr<support::Clock> clock,
              std::shared_ptr<vimo::host::IEventDispatch> dispatch);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The host-facing objects; the same objects for the Simulator's whole life.
    std::shared_ptr<vimo::host::IDebuggerServices> DebuggerServices() const;
    std::shared_ptr<vimo::host::IProjectServices> ProjectServices() const;
    // What IDebuggerServices::GetToolWindowHost answers (the host's frame); none by default.
    void SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows);

    // Loads a program as a rebuild would: a running target halts, memory is cleared and
    // initialised from the image, the tick count restarts, capture entries are resolved again
    // (entries whose symbol is gone are dropped), then kEventProgramLoaded is sent.
    void LoadProgram(common::ProgramImage image);
    common::ProgramImage Program() const;
    common::DeviceProfile Device() const;

    // Selects the debug tool the host shows as active; a change halts a running target and
    // sends kEventFeedStopped and kEventDebugToolChanged. The IDebugTool, IDebugToolInfo and
    // IToolComponents objects stay the same and answer for the new tool.
    void SelectDebugTool(DebugToolKind kind);
    DebugToolKind ActiveDebugTool() const;
    // How GetDevice answers from now on; the device's own object fails unless Selected.
    void SetDeviceAnswer(DeviceAnswer answer);
    // SetDeviceAnswer(Selected) or SetDeviceAnswer(None).
    void SelectDevice(bool selected);
    // The debug tool loses the target (transfers and run control fail) / takes it over again.
    void Disconnect();
    void Connect();
    // Tells the tool that event objects it keeps describe memory that has been replaced.
    void NotifyMemoryReplaced();

    // Executes the main-loop passes due by the clock's time while the target runs, sends the
    // events they cause and answers the real-time reads submitted since the last Poll.
    void Poll();
    bool IsRunning() const;
    // Main-loop passes since the last reset or load.
    std::uint64_t Ticks() const;
    // Halts the target (run-state event with kHaltDetailBreakpoint) when the tick count reaches
    // tick; nullopt removes the breakpoint. One-shot.
    void SetBreakpoint(std::optional<std::uint64_t> tick);

    // The probe's data-capture entries. Fails, changing nothing, for an unknown symbol, a size
    // that is not 1 to 8 bytes or an address range outside the data memory. A symbol's entry
    // follows the symbol when another program is loaded.
    SimStatus SetCaptureEntries(std::vector<CaptureEntryConfig> entries);
    std::vector<CaptureEntryConfig> CaptureEntryConfigs() const;
    // The probe's runtime-watch entries, by symbol name (kept across loads; an entry whose
    // symbol is missing is not listed). Fails, changing nothing, for an unknown name.
    SimStatus SetRuntimeWatchEntries(std::vector<std::string> names);
    std::vector<vimo::host::RuntimeWatchEntry> RuntimeWatchEntries() const;

    // The target's data memory by physical address, without events: for tests and front ends.
    // Peek of a range outside the memory gives an empty vector; Poke fails for it.
    std::vector<std::uint8_t> PeekData(std::uint32_t address, std::uint32_t count) const;
    SimStatus PokeData(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    // The bytes of a variable by full name ("gains.kp", "samples[3]", "active_gains->ki").
    // UnknownSymbol when the name cannot be resolved.
    SimStatus ReadVariable(const std::string& name, std::vector<std::uint8_t>& bytes) const;

    // The items handed to the host's views by NotifyViews, oldest first: the last
    // kViewRefreshesKept of them, so that a long session does not keep every one.
    static constexpr std::size_t kViewRefreshesKept = common::Listeners::kViewRefreshesKept;
    std::vector<vimo::host::MemoryItem> ViewRefreshes() const;
    // How many NotifyViews calls handed items to the host's views: a cheap sequence number for
    // a front end that only looks for the next refresh.
    std::uint64_t ViewRefreshCount() const;
    // Writes into target memory through the host's memory objects (IMemory) since the start,
    // of program and data memory alike; PokeData and the program's own stores are not counted.
    std::uint64_t HostWrites() const;
    // The Registers and Unregisters of memory items, oldest first: the last
    // kItemRegistrationsKept of them, for the same reason.
    static constexpr std::size_t kItemRegistrationsKept = common::Listeners::kItemRegistrationsKept;
    std::vector<common::ItemRegistration> ItemRegistrations() const;

  private:
    std::shared_ptr<SimCore> core_;
};

// Paces a Simulator in real time for front ends: a thread that polls it at once and then every
// interval of its clock until stopped. Tests step a support::ManualClock and call Poll themselves
// instead.
class RealTimePacer {
  public:
    RealTimePacer(Simulator& simulator, std::shared_ptr<support::Clock> clock,
                  support::Clock::Duration interval = support::Clock::Duration{10000});
    ~RealTimePacer();
    RealTimePacer(const RealTimePacer&) = delete;
    RealTimePacer& operator=(const RealTimePacer&) = delete;

  private:
    std::jthread thread_;
};

}  // namespace vimo::backends::sim
