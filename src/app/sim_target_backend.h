#pragma once

#include <QAction>

#include <memory>

#include "target_backend.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/support/clock.h"

namespace vimo::app {

// The built-in simulated target: a Simulator, paced in real time unless the caller steps its
// clock, with the Debugger menu's Debug Tool and Device choices.
class SimTargetBackend final : public TargetBackend {
  public:
    // paced: a thread polls the simulator every 10 ms of clock; otherwise the caller polls.
    SimTargetBackend(backends::sim::SimulatorConfig config, std::shared_ptr<support::Clock> clock,
                     std::shared_ptr<host::IEventDispatch> dispatch, bool paced);
    ~SimTargetBackend() override;

    std::shared_ptr<host::IDebuggerServices> DebuggerServices() const override;
    std::shared_ptr<host::IProjectServices> ProjectServices() const override;
    bool IsRunning() const override;
    std::uint64_t ViewRefreshCount() const override;
    bool ReadsWhileRunning() const override;
    QString StatusText() const override;
    bool CanReload() const override { return true; }
    void Reload() override;
    void AddMenuEntries(QMenu& menu, BackendHooks hooks) override;
    void ShowMenuState() override;
    void Poll() override;
    void SetWatchedNames(const std::vector<std::string>& names) override;

    backends::sim::Simulator& Simulator() { return *simulator_; }
    // The Debugger > Device entries: the simulated device, no device (null before
    // AddMenuEntries).
    QAction* SimulatedDeviceEntry() const { return simulatedDevice_; }
    QAction* NoDeviceEntry() const { return noDevice_; }

  private:
    void ChooseDevice(backends::sim::DeviceAnswer answer);

    bool simulatorRealtimeMemory_;
    backends::sim::DeviceAnswer deviceAnswer_;
    std::unique_ptr<backends::sim::Simulator> simulator_;
    std::unique_ptr<backends::sim::RealTimePacer> pacer_;
    BackendHooks hooks_;
    QAction* simulatorTool_ = nullptr;
    QAction* probeTool_ = nullptr;
    QAction* simulatedDevice_ = nullptr;
    QAction* noDevice_ = nullptr;
};

}  // namespace vimo::app
