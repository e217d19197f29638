#pragma once

#include <memory>

#include "vimo/backends/sim/simulator.h"
#include "vimo/support/clock.h"
#include "vimo/support/result.h"

namespace vimo::zeph_sim {

enum class TargetError { RunRefused = 1 };

// The simulated demo device running the demo program in real time: the simulator on a steady
// clock, its main loop paced by a backends::sim::RealTimePacer thread, nobody listening to its
// events (the monitor reads and writes memory, it follows no run state). The same device and
// program as the desktop program's default target, so a panel made for one works on the other.
//
// The destructor stops the pacer before the simulator goes.
class SimulatedTarget {
  public:
    static support::Result<std::unique_ptr<SimulatedTarget>, TargetError> Start();

    SimulatedTarget(const SimulatedTarget&) = delete;
    SimulatedTarget& operator=(const SimulatedTarget&) = delete;
    ~SimulatedTarget();

    // Thread-safe, as the simulator is.
    backends::sim::Simulator& simulator() { return *simulator_; }

  private:
    SimulatedTarget();

    std::shared_ptr<support::Clock> clock_;
    std::unique_ptr<backends::sim::Simulator> simulator_;
    std::unique_ptr<backends::sim::RealTimePacer> pacer_;
};

}  // namespace vimo::zeph_sim
