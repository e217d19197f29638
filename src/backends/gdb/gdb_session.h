#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/common/host_events.h"
#include "vimo/backends/common/listeners.h"
#include "vimo/backends/common/program_image.h"
#include "vimo/backends/common/symbol_services_object.h"
#include "vimo/backends/common/symbol_table.h"
#include "vimo/backends/gdb/gdb_client.h"
#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/backends/gdb/stop_cache.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_window.h"

namespace vimo::backends::gdb {

class GdbDebuggerServices;
class GdbProjectServices;

// The state of a GDB remote target behind the host objects, which forward to it.
//
// Locking: mutex_ guards every member below it and is held while the client is asked, so that
// host calls see one target at a time. The client's reader thread never takes mutex_: the
// observer calls only flip atomics and queue work on the dispatch's event thread, which then
// takes the lock like any caller. Sinks, completions and receivers run through the dispatch,
// never under the lock.
class GdbSession final : public common::NotifyTarget,
                         public common::SymbolTarget,
                         public std::enable_shared_from_this<GdbSession> {
  public:
    GdbSession(GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
               std::shared_ptr<vimo::host::IEventDispatch> dispatch);
    ~GdbSession() override;

    // Reads the program and connects; then starts the workers.
    GdbStatus Open();
    // Detaches, stops the workers and makes every host call fail.
    void Close();

    std::shared_ptr<vimo::host::IDebuggerServices> Debugger() const;
    std::shared_ptr<vimo::host::IProjectServices> Project() const;
    void SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows);
    std::shared_ptr<vimo::host::IToolWindowHost> ToolWindowHost();

    bool IsConnected() const { return connected_; }
    bool IsRunning() const { return running_; }
    bool NonStop() const;
    std::string Server() const { return config_.target; }
    std::string StateText() const;
    std::vector<std::string> DroppedSymbols() const;
    common::ProgramImage Program() const;
    std::uint64_t ViewRefreshCount() const;
    std::uint64_t PacketsSent() const;
    GdbStatus Reload();
    GdbStatus Reconnect();
    void Disconnect();

    // --- host calls (also common::SymbolTarget) ---
    support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value);
    support::HResult Transfer(bool write, std::uint32_t address, std::uint32_t count,
                              std::uint8_t* buffer, std::uint32_t& done);
    support::HResult AnswerSymbols(const common::SymbolAnswer& answer) override;
    support::HResult Run();
    support::HResult Halt();
    support::HResult Reset();
    support::HResult OpenSession(std::uint32_t& session);
    support::HResult CloseSession(std::uint32_t session);
    support::HResult SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                                std::span<const std::uint32_t> sizes,
                                std::shared_ptr<vimo::host::IRealtimeCompletion> completion);
    bool Alive() const;

    // --- common::NotifyTarget ---
    support::HResult WithListeners(const common::ListenerUse& use) override;

    // What the client of connection number connection tells (its reader thread). A report
    // of an earlier connection, which may come after a reconnect, is dropped.
    void OnStopped(std::uint64_t connection);
    void OnExited(std::uint64_t connection, const StopReply& reply);
    void OnDisconnected(std::uint64_t connection, const std::string& why);

  private:
    // The observer of one connection's client: it names the connection to the session.
    class ConnectionObserver final : public GdbClientObserver {
      public:
        ConnectionObserver(GdbSession& session, std::uint64_t connection)
            : session_(session), connection_(connection) {}
        void OnStopped(const StopReply&) override { session_.OnStopped(connection_); }
        void OnExited(const StopReply& reply) override { session_.OnExited(connection_, reply); }
        void OnDisconnected(const std::string& why) override {
            session_.OnDisconnected(connection_, why);
        }

      private:
        GdbSession& session_;
        const std::uint64_t connection_;
    };

    using Outbox = common::Outbox;
    struct PendingRead {
        std::vector<std::uint32_t> addresses;
        std::vector<std::uint32_t> sizes;
        std::shared_ptr<vimo::host::IRealtimeCompletion> completion;
    };
    static constexpr std::size_t kMaxPendingReads = 64;

    GdbStatus LoadProgramLocked();
    GdbStatus ConnectLocked();
    void QueueEvent(Outbox& out, std::uint32_t code, std::shared_ptr<vimo::host::IHostObject> data);
    void QueueRunState(Outbox& out, std::uint32_t state, std::uint32_t detail);
    // Marks the target halted (once per stop) and sends the run-state and memory-change events.
    void HaltedLocked(Outbox& out, std::uint32_t detail);
    // Work the reader thread hands over, run on the event thread.
    void AfterStop(std::uint64_t run);
    void AfterEnd(std::uint64_t connection, std::string why);
    // Through the stop cache where it may; done counts the bytes read before a failure.
    bool ReadLocked(std::uint32_t address, std::span<std::uint8_t> buffer);
    bool ReadLocked(std::uint32_t address, std::span<std::uint8_t> buffer, std::size_t& done);
    std::vector<std::uint8_t> ReadItemLocked(const vimo::host::MemoryItem& item);
    common::PointerReader Pointers();
    common::SymbolTable Symbols() const { return common::SymbolTable(program_, device_); }
    void CompareWatchesLocked(Outbox& out);
    void PollLoop(std::stop_token stop);
    void ReadLoop(std::stop_token stop);
    std::vector<vimo::host::RealtimeBlock> AnswerLocked(const PendingRead& read);

    const GdbTargetConfig config_;
    const std::shared_ptr<support::Clock> clock_;
    const std::shared_ptr<vimo::host::IEventDispatch> dispatch_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> exited_{false};
    // Counts the runs; a stop is reported once, for the run it ended (reportedStop_).
    std::atomic<std::uint64_t> runGeneration_{0};
    std::atomic<std::uint64_t> connection_{0};  // counts the connections made

    mutable std::mutex mutex_;
    bool alive_ = false;
    // The observer outlives its client (declared first, destroyed last).
    std::unique_ptr<ConnectionObserver> observer_;
    std::unique_ptr<GdbClient> client_;
    std::string endReason_;
    std::uint64_t reportedStop_ = 0;
    bool endSent_ = false;             // kEventTargetDisconnected sent for this connection
    std::uint64_t packetsBefore_ = 0;  // sent by the clients of earlier connections
    common::ProgramImage program_;
    common::DeviceProfile device_;
    std::vector<std::string> dropped_;
    StopCache cache_{{}, 1024};
    common::Listeners listeners_;
    std::set<std::uint32_t> sessions_;
    std::uint32_t nextSession_ = 1;
    std::shared_ptr<vimo::host::IToolWindowHost> windows_;
    std::shared_ptr<GdbDebuggerServices> debugger_;
    std::shared_ptr<GdbProjectServices> project_;
    std::shared_ptr<vimo::host::IHostObject> dataMemorySource_;

    // The real-time reads, answered by readThread_ in order.
    std::mutex readMutex_;
    std::condition_variable_any readWake_;
    std::deque<PendingRead> pendingReads_;

    std::jthread pollThread_;
    std::jthread readThread_;
};

// The device a GDB remote target poses as: a byte-addressed 32-bit target whose data memory is
// the whole address space (the server answers for unmapped addresses).
common::DeviceProfile GdbDeviceProfile(std::string name);

}  // namespace vimo::backends::gdb
