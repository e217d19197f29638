#pragma once

#include "vimo/core/realtime_requests.h"
#include "vimo/support/scheduler.h"

namespace vimo::core {

// The "Live" view: while it is on and the target runs with real-time memory, the controls are
// read through the real-time chain again and again, so that they follow the running program.
// Its one job is to decide when the next read starts: every kPeriod on the live timer, unless a
// chain is in flight (its own last read, or the user's request, which always goes first); then
// it looks again after kRecheck instead of a whole period. The reads only show values; nothing
// is written to the target.
//
// Thread affinity: the user-interface thread. The scheduler and the requests must outlive it.
class LiveReader {
  public:
    // 40 reads a second while a read comes back within a period; at least 30 while it comes
    // back within 30 ms.
    static constexpr support::Scheduler::Milliseconds kPeriod{25};
    static constexpr support::Scheduler::Milliseconds kRecheck{5};

    LiveReader(support::Scheduler& scheduler, RealtimeRequests& realtime);
    ~LiveReader();
    LiveReader(const LiveReader&) = delete;
    LiveReader& operator=(const LiveReader&) = delete;

    // The user's toggle; off at construction.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // Whether the target runs with a real-time memory session open.
    void SetTargetReadable(bool readable);
    // Whether the live timer runs (on, and the target readable).
    bool Reading() const;
    // Live reads started so far.
    int ReadsStarted() const { return started_; }

  private:
    void Update();
    void Arm(support::Scheduler::Milliseconds delay);
    void Tick();

    support::Scheduler& scheduler_;
    RealtimeRequests& realtime_;
    bool enabled_ = false;
    bool readable_ = false;
    int started_ = 0;
};

}  // namespace vimo::core
