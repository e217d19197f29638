/*
 * Declares the object that holds the simulated target's run state, memory, program, listeners and
 * realtime sessions, and that both the host objects and the Simulator facade call into. It is set
 * up in two steps, the constructor and then CreateObjects, and shut down by an explicit PowerOff,
 * because shared ownership can keep it alive longer than the Simulator. Private helpers that
 * produce events take an Outbox from their caller and only add to it, which leaves the delivery to
 * the public method that holds the lock.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "capture_feed.h"
#include "vimo/backends/common/host_events.h"
#include "vimo/backends/common/listeners.h"
#include "vimo/backends/common/symbol_services_object.h"
#include "vimo/backends/common/symbol_table.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/events.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/symbol_services.h"

namespace vimo::backends::sim {

// Forward declarations are enough here: a shared_ptr member may name an incomplete type, since its
// deleter is fixed where the object is created.
class DebuggerServicesObject;
class ProjectServicesObject;
class MemoryObject;

// The state of the simulated target and of its debug tools, behind one lock. The host objects
// forward to it. Deliveries are collected in an Outbox while the lock is held and handed to the
// dispatch after it is released, so no sink ever runs under the lock.
class SimCore final : public common::NotifyTarget,
                      public common::SymbolTarget,
                      public std::enable_shared_from_this<SimCore> {
  public:
    using Outbox = common::Outbox;

    SimCore(SimulatorConfig config, std::shared_ptr<support::Clock> clock,
            std::shared_ptr<vimo::host::IEventDispatch> dispatch);
    // Creates the host objects (they keep a pointer back to the core).
    void CreateObjects();
    // Called from the Simulator's destructor. Whoever still shares the core can go on calling it
    // afterwards, so its methods must cope with a target that is switched off.
    void PowerOff();

    // --- run control (IDebugTool) ---
    support::HResult Run();
    support::HResult Halt();
    support::HResult Reset();
    // RealTimePacer calls this from its own thread, so it can run at the same time as calls from
    // the host or from a test.
    void Poll();

    // --- device and memory ---
    support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value);
    // QueryFails once powered off.
    DeviceAnswer CurrentDeviceAnswer();
    // Serves both directions, chosen by write. The count goes back through done, apart from the
    // HResult.
    support::HResult Transfer(std::uint32_t space, bool write, std::uint32_t address,
                              std::uint32_t count, std::uint8_t* buffer, std::uint32_t& done);
    support::HResult SpaceInfo(std::uint32_t space, std::uint32_t& start, std::uint32_t& size,
                               std::uint32_t& byteProperty);
    support::HResult Translate(std::uint32_t space, std::uint32_t address,
                               std::uint32_t& translated);

    // --- symbols ---
    support::HResult AnswerSymbols(const common::SymbolAnswer& answer) override;

    // --- registries ---
    support::HResult WithListeners(const common::ListenerUse& use) override;

    // --- debug tool identity and components ---
    DebugToolKind ActiveTool();
    bool HasRealtime(DebugToolKind kind);
    support::HResult OpenSession(DebugToolKind owner, std::uint32_t& session);
    support::HResult CloseSession(std::uint32_t session);
    support::HResult SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                                std::span<const std::uint32_t> sizes,
                                std::shared_ptr<vimo::host::IRealtimeCompletion> completion);
    support::HResult RegisterReceiver(const std::string& name, std::uint32_t flags,
                                      std::shared_ptr<vimo::host::ITriggerReceiver> receiver,
                                      std::uint32_t& cookie);
    support::HResult EnableReceiver(std::uint32_t cookie, std::uint32_t state);
    support::HResult UnregisterReceiver(std::uint32_t cookie);
    support::HResult CaptureEntries(std::vector<vimo::host::DataCaptureEntry>& out);
    support::HResult WatchEntries(std::vector<vimo::host::RuntimeWatchEntry>& out);

    // --- Simulator facade ---
    void LoadProgram(common::ProgramImage image);
    // Returns a copy, so what the caller holds does not change when another program is loaded
    // later.
    common::ProgramImage Program();
    common::DeviceProfile Device();
    void SelectDebugTool(DebugToolKind kind);
    void SetDeviceAnswer(DeviceAnswer answer);
    void Disconnect();
    void Connect();
    void NotifyMemoryReplaced();
    bool IsRunning();
    std::uint64_t Ticks();
    void SetBreakpoint(std::optional<std::uint64_t> tick);
    SimStatus SetCaptureEntries(std::vector<CaptureEntryConfig> entries);
    std::vector<CaptureEntryConfig> CaptureEntryConfigs();
    SimStatus SetRuntimeWatchEntries(std::vector<std::string> names);
    std::vector<std::uint8_t> PeekData(std::uint32_t address, std::uint32_t count);
    SimStatus PokeData(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    SimStatus ReadVariable(const std::string& name, std::vector<std::uint8_t>& bytes);
    std::vector<vimo::host::MemoryItem> ViewRefreshes();
    std::uint64_t ViewRefreshCount();
    std::uint64_t HostWrites();
    std::vector<common::ItemRegistration> ItemRegistrations();
    void SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows);
    std::shared_ptr<vimo::host::IToolWindowHost> ToolWindowHost();

    // Empty until CreateObjects has run. The Simulator hands out copies of these pointers without
    // taking the lock, so they must not be reassigned while other threads can ask for them.
    std::shared_ptr<DebuggerServicesObject> debugger;
    std::shared_ptr<ProjectServicesObject> project;

  private:
    // A read that waits for its answer. SubmitRead receives spans, which own nothing, so the
    // request needs vectors of its own to outlive the caller's buffers; the shared pointer
    // likewise keeps the completion alive until the read is dropped.
    struct PendingRead {
        std::vector<std::uint32_t> addresses;
        std::vector<std::uint32_t> sizes;
        std::shared_ptr<vimo::host::IRealtimeCompletion> completion;
    };

    // Both flags must hold: a target that is alive but disconnected is as unusable as one that is
    // switched off. Reads guarded fields without locking, so call it with mutex_ held.
    bool Usable() const { return alive_ && connected_; }
    // Builds a new table from the current program and device on each call, so there is no cached
    // table to invalidate when either changes. The caller must hold mutex_ while it runs.
    common::SymbolTable Symbols() const { return common::SymbolTable(program_, device_); }
    common::PointerReader Pointers() const;
    bool DataRange(std::uint32_t address, std::uint32_t count) const;
    // Expects mutex_ to be held already, like the other helpers whose names end in Locked.
    std::vector<std::uint8_t> ReadDataLocked(std::uint32_t address, std::uint32_t count) const;
    void InitialiseMemory();
    void Tick(Outbox& out);
    void ResolveCaptureLocked();
    void CompareWatches(Outbox& out, bool onlyRuntimeWatch);
    std::vector<std::uint8_t> ReadItemLocked(const vimo::host::MemoryItem& item) const;
    void AnswerReads(Outbox& out);
    void QueueHostEvent(Outbox& out, std::uint32_t code,
                        std::shared_ptr<vimo::host::IHostObject> data);
    void QueueRunState(Outbox& out, std::uint32_t state, std::uint32_t detail);
    void HaltLocked(Outbox& out, std::uint32_t detail);

    SimulatorConfig config_;
    std::shared_ptr<support::Clock> clock_;
    std::shared_ptr<vimo::host::IEventDispatch> dispatch_;

    // Not recursive: a thread that holds it must not enter a method that locks it again, or it
    // would normally deadlock. Code under the lock therefore has to use the private helpers and
    // not the public methods.
    mutable std::mutex mutex_;
    bool alive_ = true;
    bool connected_ = true;
    DeviceAnswer deviceAnswer_ = DeviceAnswer::Selected;
    common::DeviceProfile device_;
    common::ProgramImage program_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> code_;
    DebugToolKind tool_ = DebugToolKind::Simulator;
    bool running_ = false;
    std::uint64_t ticks_ = 0;
    // A point in time on clock_, kept as a Duration because that is what the clock's Now() yields.
    support::Clock::Duration lastTick_{0};
    // An empty value means no breakpoint, which keeps tick 0 usable as a real position.
    std::optional<std::uint64_t> breakpoint_;
    common::Listeners listeners_;
    CaptureFeed capture_;
    std::vector<CaptureEntryConfig> captureConfig_;
    std::vector<std::string> watchNames_;
    std::set<std::uint32_t> sessions_;
    std::uint32_t nextSession_ = 1;
    std::uint64_t hostWrites_ = 0;
    std::vector<PendingRead> pendingReads_;
    std::shared_ptr<vimo::host::IToolWindowHost> windows_;
    std::shared_ptr<vimo::host::IHostObject> dataMemorySource_;
};

}  // namespace vimo::backends::sim
