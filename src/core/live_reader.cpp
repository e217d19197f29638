#include "vimo/core/live_reader.h"

#include "vimo/core/tool_timers.h"

namespace vimo::core {

LiveReader::LiveReader(support::Scheduler& scheduler, RealtimeRequests& realtime)
    : scheduler_(scheduler), realtime_(realtime) {}

LiveReader::~LiveReader() {
    scheduler_.Kill(kTimerLiveRead);
}

void LiveReader::SetEnabled(bool on) {
    enabled_ = on;
    Update();
}

void LiveReader::SetTargetReadable(bool readable) {
    readable_ = readable;
    Update();
}

bool LiveReader::Reading() const {
    return scheduler_.IsRunning(kTimerLiveRead);
}

void LiveReader::Update() {
    if (!enabled_ || !readable_) {
        scheduler_.Kill(kTimerLiveRead);
    } else if (!Reading()) {
        // The first read at once, so that switching on shows the program's values without delay.
        Tick();
    }
}

void LiveReader::Arm(support::Scheduler::Milliseconds delay) {
    // The timer dies with this object (destructor), so the callback may hold it plainly.
    scheduler_.Start(kTimerLiveRead, delay, [this] { Tick(); });
}

void LiveReader::Tick() {
    if (realtime_.Pending()) {
        Arm(kRecheck);
        return;
    }
    realtime_.ReadControls();
    ++started_;
    Arm(kPeriod);
}

}  // namespace vimo::core
