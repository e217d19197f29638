/*
 * Passes each call of the public Simulator on to a shared SimCore, and supplies RealTimePacer, a
 * thread that polls a Simulator at a fixed interval. The Simulator keeps nothing but the core, so
 * locking and state are the core's business. Its constructor and destructor frame the core's life
 * with CreateObjects and PowerOff. The pacer only borrows the Simulator and must be destroyed
 * before it.
 */
#include "vimo/backends/sim/simulator.h"

#include "host_objects.h"
#include "sim_core.h"

namespace vimo::backends::sim {

// CreateObjects has to wait until make_shared has returned: the host objects point back to the
// core, and shared_from_this() does not work while the core's own constructor runs.
Simulator::Simulator(SimulatorConfig config, std::shared_ptr<support::Clock> clock,
                     std::shared_ptr<vimo::host::IEventDispatch> dispatch)
    : core_(std::make_shared<SimCore>(std::move(config), std::move(clock), std::move(dispatch))) {
    core_->CreateObjects();
}

// Releasing core_ alone might not end the core, as others may share it, so the target is switched
// off explicitly first.
Simulator::~Simulator() {
    core_->PowerOff();
}

std::shared_ptr<vimo::host::IDebuggerServices> Simulator::DebuggerServices() const {
    return core_->debugger;
}

std::shared_ptr<vimo::host::IProjectServices> Simulator::ProjectServices() const {
    return core_->project;
}

void Simulator::SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows) {
    core_->SetToolWindowHost(std::move(windows));
}

void Simulator::LoadProgram(common::ProgramImage image) {
    core_->LoadProgram(std::move(image));
}
common::ProgramImage Simulator::Program() const {
    return core_->Program();
}
common::DeviceProfile Simulator::Device() const {
    return core_->Device();
}
void Simulator::SelectDebugTool(DebugToolKind kind) {
    core_->SelectDebugTool(kind);
}
DebugToolKind Simulator::ActiveDebugTool() const {
    return core_->ActiveTool();
}
void Simulator::SetDeviceAnswer(DeviceAnswer answer) {
    core_->SetDeviceAnswer(answer);
}
// Shorthand for two of the device answers; SetDeviceAnswer reaches the others, such as QueryFails.
void Simulator::SelectDevice(bool selected) {
    core_->SetDeviceAnswer(selected ? DeviceAnswer::Selected : DeviceAnswer::None);
}
void Simulator::Disconnect() {
    core_->Disconnect();
}
void Simulator::Connect() {
    core_->Connect();
}
void Simulator::NotifyMemoryReplaced() {
    core_->NotifyMemoryReplaced();
}
void Simulator::Poll() {
    core_->Poll();
}
bool Simulator::IsRunning() const {
    return core_->IsRunning();
}
std::uint64_t Simulator::Ticks() const {
    return core_->Ticks();
}
void Simulator::SetBreakpoint(std::optional<std::uint64_t> tick) {
    core_->SetBreakpoint(tick);
}

SimStatus Simulator::SetCaptureEntries(std::vector<CaptureEntryConfig> entries) {
    return core_->SetCaptureEntries(std::move(entries));
}

std::vector<CaptureEntryConfig> Simulator::CaptureEntryConfigs() const {
    return core_->CaptureEntryConfigs();
}

SimStatus Simulator::SetRuntimeWatchEntries(std::vector<std::string> names) {
    return core_->SetRuntimeWatchEntries(std::move(names));
}

std::vector<vimo::host::RuntimeWatchEntry> Simulator::RuntimeWatchEntries() const {
    std::vector<vimo::host::RuntimeWatchEntry> entries;
    // The HResult is not passed on; the caller gets whatever entries holds after the call.
    core_->WatchEntries(entries);
    return entries;
}

std::vector<std::uint8_t> Simulator::PeekData(std::uint32_t address, std::uint32_t count) const {
    return core_->PeekData(address, count);
}

SimStatus Simulator::PokeData(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    return core_->PokeData(address, bytes);
}

SimStatus Simulator::ReadVariable(const std::string& name, std::vector<std::uint8_t>& bytes) const {
    return core_->ReadVariable(name, bytes);
}

std::vector<vimo::host::MemoryItem> Simulator::ViewRefreshes() const {
    return core_->ViewRefreshes();
}

std::uint64_t Simulator::HostWrites() const {
    return core_->HostWrites();
}

std::uint64_t Simulator::ViewRefreshCount() const {
    return core_->ViewRefreshCount();
}

std::vector<common::ItemRegistration> Simulator::ItemRegistrations() const {
    return core_->ItemRegistrations();
}

RealTimePacer::RealTimePacer(Simulator& simulator, std::shared_ptr<support::Clock> clock,
                             support::Clock::Duration interval)
    : thread_([&simulator, clock = std::move(clock), interval](std::stop_token stop) {
          // Deadlines are absolute, so the time a poll takes does not add up. With a start at 0
          // and an interval of 10, a poll that ends at 13 is still followed by one due at 20, not
          // 23.
          support::Clock::Duration next = clock->Now();
          simulator.Poll();
          while (!stop.stop_requested()) {
              next += interval;
              // A false result ends the thread without another poll.
              if (!clock->WaitUntil(next, stop)) {
                  return;
              }
              simulator.Poll();
          }
      }) {}

// Asks the loop to stop; thread_ is then joined as the member is destroyed, so no poll touches the
// simulator once this destructor is done.
RealTimePacer::~RealTimePacer() {
    thread_.request_stop();
}

}  // namespace vimo::backends::sim
