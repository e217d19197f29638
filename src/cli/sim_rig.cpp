/*
 * Builds the simulator from the chosen options, connects its services to the headless host and
 * steps it through simulated time, one Pass per slice.
 */
#include "sim_rig.h"

#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/sim/demo_program.h"

namespace vimo::cli {
namespace {

backends::sim::SimulatorConfig Config(const SimOptions& options) {
    backends::sim::SimulatorConfig config;
    config.device = options.segmented ? backends::common::SegmentedDemoDevice()
                                      : backends::common::DemoDevice();
    config.program = backends::sim::MakeDemoProgram(
        options.relinked ? backends::sim::DemoBuild::Relinked : backends::sim::DemoBuild::Standard);
    config.debugTool = options.debugTool;
    return config;
}

}  // namespace

// clock_ is declared before sim_ in the class, so it already exists when sim_ is built with it.
// Attach needs the finished simulator and so runs in the body.
SimRig::SimRig(const SimOptions& options) : sim_(Config(options), clock_, Session().Dispatch()) {
    Attach(sim_.DebuggerServices(), sim_.ProjectServices());
}

// The order matters: Poll works from the time the clock has just reached, and Settle then delivers
// the events that Poll raised.
void SimRig::Pass(std::chrono::milliseconds slice) {
    clock_->Advance(slice);
    sim_.Poll();
    Settle();
}

}  // namespace vimo::cli
