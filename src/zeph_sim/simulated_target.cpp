/*
 * Builds a simulator on a steady clock, starts its program through the debug tool's Run and only
 * then hands it to a pacer. Start is the one way to get an instance, so a caller holds either a
 * target whose Run did not fail or the error RunRefused.
 */
#include "simulated_target.h"

#include <functional>

#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/support/status.h"

namespace vimo::zeph_sim {
namespace {

// No tool is attached, so the simulator's events have no receiver.
class DroppedDeliveries final : public host::IEventDispatch {
  public:
    void PostToUi(std::function<void()> /*task*/) override {}
    void PostToEventThread(std::function<void()> /*task*/) override {}
};

}  // namespace

SimulatedTarget::SimulatedTarget()
    : clock_(std::make_shared<support::SteadyClock>()),
      simulator_(std::make_unique<backends::sim::Simulator>(
          backends::sim::SimulatorConfig{}, clock_, std::make_shared<DroppedDeliveries>())) {}

SimulatedTarget::~SimulatedTarget() {
    // The pacer was built on a reference to the simulator, so it goes first. After a refused Run
    // it is still null and this does nothing.
    pacer_.reset();
    simulator_.reset();
}

support::Result<std::unique_ptr<SimulatedTarget>, TargetError> SimulatedTarget::Start() {
    std::unique_ptr<SimulatedTarget> target(new SimulatedTarget());
    std::shared_ptr<host::IDebugTool> tool;
    if (support::Failed(target->simulator_->DebuggerServices()->GetDebugTool(tool)) || !tool ||
        support::Failed(tool->Run())) {
        return {TargetError::RunRefused, "the simulated target does not run"};
    }
    target->pacer_ =
        std::make_unique<backends::sim::RealTimePacer>(*target->simulator_, target->clock_);
    return target;
}

}  // namespace vimo::zeph_sim
