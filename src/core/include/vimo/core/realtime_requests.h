#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vimo/core/manual_reset_event.h"
#include "vimo/core/pane_operations.h"
#include "vimo/core/realtime_worker.h"
#include "vimo/core/ui_poster.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/support/scheduler.h"

namespace vimo::core {

// The three panes as the plug-in object holds them; any may be null.
struct PaneSet {
    std::shared_ptr<ControlPaneOperations> control;
    std::shared_ptr<InputPaneOperations> input;
    std::shared_ptr<ViewPaneOperations> view;
};

// Request kinds of a real-time read chain.
constexpr int kRequestGraphs = 1;
constexpr int kRequestControls = 2;
constexpr int kRequestInputs = 3;

// Reading target memory while the target runs: the session with the debug tool's real-time
// memory, and the request chain graphs -> controls -> inputs. Each link asks its pane for the
// blocks it reads and submits them (up to three attempts 250 ms apart, on the retry timer); the
// host's completion hands the blocks to the worker, which applies them to the pane and hands
// the next link back to the user-interface thread. A pane that reads nothing is passed over
// without a host call. One chain at a time (Pending).
//
// Besides the user's read-all and the single-graph requests there are live reads: the controls
// only, started again and again while the view follows the running program (LiveReader). They
// never stand in the way of the user's request: a read-all asked for while a live read is in
// flight waits for it and starts as soon as it ends, or takes its place at once when the host
// has not yet accepted it.
//
// Thread affinity: the user-interface thread, except the completion (any thread, the host's) and
// the pane operations run by the worker. Chain state is touched only on the user-interface
// thread; a completion carries what its request asked for. The generation, changed by Close,
// tells late completions and hand-backs of an old session apart; mutex_ guards it and the panes,
// and a completion checks it and hands its job to the worker in one hold of that lock.
//
// Ownership: the panes are shared with the worker's jobs. Close (and the destructor) return only
// once no job runs any more and none of the closed session can start, so the panes' observers
// may go as soon as Close returned.
class RealtimeRequests : public std::enable_shared_from_this<RealtimeRequests> {
  public:
    RealtimeRequests(support::Scheduler& scheduler, std::shared_ptr<UiPoster> poster);
    ~RealtimeRequests();

    void SetPanes(PaneSet panes);

    // Opens a session on the first component with real-time memory; whether one is open.
    bool Open(host::IDebuggerServices* debugger);
    // Refuses the session's completions from now on, ends the worker (dropping its queued jobs
    // and waiting for the running one), forgets the chain in flight and closes the session.
    void Close();
    bool IsOpen() const { return memory_ != nullptr; }

    // Whether a chain is in flight, a live read included.
    bool Pending() const { return pending_; }
    // Whether a read-all or a single-graph request is in flight or waiting for a live read.
    bool UserRequestPending() const {
        return readAllWaiting_ || (pending_ && origin_ != Origin::kLive);
    }
    void ClearPending() {
        pending_ = false;
        readAllWaiting_ = false;
    }
    // Starts the chain for every pane (marks it pending); while a live read is in flight it
    // waits for that read or takes its place (above).
    void ReadAll();
    // Starts a live read of the control pane; only when no chain is in flight.
    void ReadControls();
    // Starts a request for one graph only; only while no chain is Pending. GraphRequestEvent is set
    // when the request ends: the worker drew the graph, the graph had nothing to read, the read was
    // dropped or the session closed.
    void ReadGraph(int chartId);
    const std::shared_ptr<ManualResetEvent>& GraphRequestEvent() const { return graphEvent_; }

    // Submissions made to the host so far, failed ones included (for tests).
    int Submissions() const { return submissions_; }
    bool HasWorker() const { return worker_.HasThread(); }

  private:
    class Completion;
    // Who asked for the chain in flight.
    enum class Origin { kUser, kGraph, kLive };
    // What a submitted request asked for, as its completion carries it.
    struct Step {
        std::uint64_t generation = 0;
        int kind = 0;
        bool single = false;
        int graph = kAllGraphs;
    };

    // Whether the chain in flight asks one pane only: a single graph or the live controls.
    bool Single() const { return origin_ != Origin::kUser; }
    void StartRequest(int kind);
    void Attempt();
    // Any thread: hands the blocks of a step to the worker unless its session was closed.
    void OnBlocks(const Step& step, std::vector<host::RealtimeBlock> blocks);
    void StepDone(std::uint64_t generation);
    void EndChain();
    // EndChain, then the read-all that waited for a live read.
    void FinishChain();

    support::Scheduler& scheduler_;
    std::shared_ptr<UiPoster> poster_;
    // Guards panes_ and generation_ (written on the user-interface thread only, so read there
    // without it).
    std::mutex mutex_;
    PaneSet panes_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<host::IRealtimeMemory> memory_;
    std::uint32_t session_ = host::IRealtimeMemory::kNoRealtimeSession;
    RealtimeWorker worker_;
    std::shared_ptr<ManualResetEvent> graphEvent_ = std::make_shared<ManualResetEvent>();

    bool pending_ = false;
    Origin origin_ = Origin::kUser;
    // The host accepted the current request's submission.
    bool accepted_ = false;
    bool readAllWaiting_ = false;
    int kind_ = 0;
    int graph_ = kAllGraphs;
    std::vector<std::uint32_t> addresses_;
    std::vector<std::uint32_t> sizes_;
    int attempts_ = 0;
    int submissions_ = 0;
};

}  // namespace vimo::core
