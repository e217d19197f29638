#pragma once

#include <memory>

#include "target_rig.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/support/clock.h"

namespace vimo::cli {

// Which device, which build of the demo program and which debug tool the simulator runs.
struct SimOptions {
    bool segmented = false;
    bool relinked = false;
    backends::sim::DebugToolKind debugTool = backends::sim::DebugToolKind::Simulator;
};

// The simulated demo program in a headless host, on a clock that moves only when told.
class SimRig final : public TargetRig {
  public:
    explicit SimRig(const SimOptions& options = {});

    std::string_view TargetName() const override { return "the simulator"; }
    // Advances the clock by slice and runs the main-loop passes that fell due.
    void Pass(std::chrono::milliseconds slice) override;
    std::shared_ptr<support::Clock> SteppedClock() const override { return clock_; }
    backends::sim::Simulator& Simulator() { return sim_; }

  private:
    std::shared_ptr<support::ManualClock> clock_ = std::make_shared<support::ManualClock>();
    backends::sim::Simulator sim_;
};

}  // namespace vimo::cli
