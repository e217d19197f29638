#include "vimo/core/realtime_requests.h"

#include "vimo/core/tool_timers.h"
#include "vimo/host/tool_components.h"

namespace vimo::core {
namespace {

constexpr int kMaxAttempts = 3;
constexpr support::Scheduler::Milliseconds kRetryDelay{250};

}  // namespace

class RealtimeRequests::Completion final : public host::IRealtimeCompletion {
  public:
    Completion(std::weak_ptr<RealtimeRequests> owner, Step step)
        : owner_(std::move(owner)), step_(step) {}

    void OnComplete(std::shared_ptr<host::IRealtimeResult> result) override {
        auto owner = owner_.lock();
        if (owner == nullptr) {
            return;
        }
        std::vector<host::RealtimeBlock> blocks;
        if (result == nullptr || support::Failed(result->GetBlocks(blocks))) {
            blocks.clear();
        }
        owner->OnBlocks(step_, std::move(blocks));
    }

  private:
    std::weak_ptr<RealtimeRequests> owner_;
    const Step step_;
};

RealtimeRequests::RealtimeRequests(support::Scheduler& scheduler, std::shared_ptr<UiPoster> poster)
    : scheduler_(scheduler), poster_(std::move(poster)) {}

RealtimeRequests::~RealtimeRequests() {
    worker_.End();
}

void RealtimeRequests::SetPanes(PaneSet panes) {
    std::lock_guard lock(mutex_);
    panes_ = std::move(panes);
}

bool RealtimeRequests::Open(host::IDebuggerServices* debugger) {
    if (memory_ != nullptr) {
        return true;
    }
    std::shared_ptr<host::IToolComponents> components;
    if (debugger == nullptr || support::Failed(debugger->GetToolComponents(components))) {
        return false;
    }
    for (const auto& object :
         host::ComponentInterfaces(components.get(), host::kComponentRealtimeMemory)) {
        auto memory = host::QueryInterface<host::IRealtimeMemory>(object);
        std::uint32_t session = host::IRealtimeMemory::kNoRealtimeSession;
        if (memory != nullptr && support::Succeeded(memory->OpenSession(session, 0)) &&
            session != host::IRealtimeMemory::kNoRealtimeSession) {
            memory_ = std::move(memory);
            session_ = session;
            return true;
        }
    }
    return false;
}

void RealtimeRequests::Close() {
    {
        // First: from here on no completion of this session hands a job to the worker. Ending
        // the worker before would let one that arrives in between queue a job for the next
        // session's worker.
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    scheduler_.Kill(kTimerRealtimeRetry);
    readAllWaiting_ = false;
    // Then the worker: the jobs it has not begun are dropped, the running one is waited for, so
    // that the panes' observers may go once this returns.
    worker_.End();
    EndChain();
    if (memory_ != nullptr && support::Succeeded(memory_->CloseSession(session_))) {
        memory_.reset();
        session_ = host::IRealtimeMemory::kNoRealtimeSession;
    }
}

void RealtimeRequests::ReadAll() {
    if (pending_ && origin_ == Origin::kLive) {
        if (accepted_) {
            // Its answer is on the way; the host is not asked for a second read meanwhile.
            readAllWaiting_ = true;
            return;
        }
        // Still waiting for a retry: the user's request goes in its place.
        scheduler_.Kill(kTimerRealtimeRetry);
    }
    readAllWaiting_ = false;
    pending_ = true;
    origin_ = Origin::kUser;
    graph_ = kAllGraphs;
    StartRequest(kRequestGraphs);
}

void RealtimeRequests::ReadGraph(int chartId) {
    pending_ = true;
    origin_ = Origin::kGraph;
    graph_ = chartId;
    graphEvent_->Reset();
    StartRequest(kRequestGraphs);
}

void RealtimeRequests::ReadControls() {
    if (pending_) {
        return;
    }
    pending_ = true;
    origin_ = Origin::kLive;
    graph_ = kAllGraphs;
    StartRequest(kRequestControls);
}

void RealtimeRequests::EndChain() {
    pending_ = false;
    // A single-graph request that read nothing or was dropped is over too: its waiter must not
    // sit out its whole time-out.
    if (origin_ == Origin::kGraph) {
        graphEvent_->Set();
    }
    addresses_.clear();
    sizes_.clear();
}

void RealtimeRequests::FinishChain() {
    EndChain();
    if (readAllWaiting_) {
        ReadAll();
    }
}

void RealtimeRequests::StartRequest(int kind) {
    for (; kind <= kRequestInputs; ++kind) {
        // Only this thread changes the panes, so it reads them without the lock.
        PaneOperations* pane = kind == kRequestGraphs ? panes_.view.get()
                               : kind == kRequestControls
                                   ? static_cast<PaneOperations*>(panes_.control.get())
                                   : panes_.input.get();
        std::vector<host::MemoryItem> items;
        if (kind == kRequestGraphs && pane != nullptr) {
            // A single-graph request reads that graph's blocks only.
            items = panes_.view->RealtimeReadList(graph_);
        } else if (pane != nullptr) {
            items = pane->RealtimeReadList();
        }
        if (!items.empty()) {
            kind_ = kind;
            addresses_.assign(items.size(), 0);
            sizes_.assign(items.size(), 0);
            for (std::size_t i = 0; i < items.size(); ++i) {
                addresses_[i] = items[i].address;
                sizes_[i] = items[i].size;
            }
            attempts_ = 0;
            accepted_ = false;
            Attempt();
            return;
        }
        if (Single()) {
            break;
        }
    }
    FinishChain();
}

void RealtimeRequests::Attempt() {
    ++attempts_;
    ++submissions_;
    auto completion =
        std::make_shared<Completion>(weak_from_this(), Step{generation_, kind_, Single(), graph_});
    if (memory_ != nullptr &&
        support::Succeeded(memory_->SubmitRead(session_, addresses_, sizes_, completion))) {
        addresses_.clear();
        sizes_.clear();
        accepted_ = true;
        worker_.Start();
        return;
    }
    if (memory_ != nullptr && attempts_ < kMaxAttempts) {
        scheduler_.Start(kTimerRealtimeRetry, kRetryDelay, [owner = weak_from_this()] {
            if (auto self = owner.lock()) {
                self->Attempt();
            }
        });
        return;
    }
    // Dropped: the chain ends, so that the next read-all is taken again.
    FinishChain();
}

void RealtimeRequests::OnBlocks(const Step& step, std::vector<host::RealtimeBlock> blocks) {
    // The check and the hand-over in one hold of the lock, so that Close, once it changed the
    // generation, knows that nothing of the old session reaches the worker.
    std::lock_guard lock(mutex_);
    if (step.generation != generation_) {
        return;
    }
    worker_.Submit([panes = panes_, step, blocks = std::move(blocks), event = graphEvent_,
                    poster = poster_, owner = weak_from_this()] {
        switch (step.kind) {
            case kRequestGraphs:
                if (panes.view != nullptr) {
                    panes.view->FillSnapshots(step.single ? step.graph : kAllGraphs, blocks);
                    if (step.single) {
                        panes.view->RefreshGraph(GraphSource::kRealtimeSnapshot, step.graph);
                    } else {
                        panes.view->RefreshAllGraphs(GraphSource::kRealtimeSnapshot, kAllGraphs);
                    }
                }
                if (step.single) {
                    event->Set();
                }
                break;
            case kRequestControls:
                if (panes.control != nullptr) {
                    panes.control->ApplyRealtimeBlocks(blocks);
                }
                break;
            default:
                if (panes.input != nullptr) {
                    panes.input->ApplyRealtimeBlocks(blocks);
                }
                break;
        }
        poster->Post([owner, generation = step.generation] {
            if (auto self = owner.lock()) {
                self->StepDone(generation);
            }
        });
    });
}

void RealtimeRequests::StepDone(std::uint64_t generation) {
    if (generation != generation_ || !pending_) {
        return;
    }
    if (Single() || kind_ >= kRequestInputs) {
        FinishChain();
        return;
    }
    StartRequest(kind_ + 1);
}

}  // namespace vimo::core
