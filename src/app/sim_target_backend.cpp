/*
 * Puts a Simulator behind the interface through which the host window sees its target. Most calls
 * go straight to the simulator, while the debug tool that is active there decides the status text
 * and whether memory can be read during a run. Menu choices change the simulator, and a device
 * choice also calls back to the window through the hooks. Time advances through the pacer when the
 * backend is paced, otherwise through the caller's Poll.
 */
#include "sim_target_backend.h"

#include <QActionGroup>

#include "vimo/support/strings.h"

namespace vimo::app {
namespace {

namespace text {
constexpr int kDebugTool = 69120;
constexpr int kSimulator = 69121;
constexpr int kProbe = 69122;
// A format text: StatusText puts the name of the active tool into it.
constexpr int kToolStatus = 69127;
constexpr int kNoTool = 69128;
constexpr int kDevice = 69136;
constexpr int kSimulatedDevice = 69137;
constexpr int kNoDevice = 69138;
}  // namespace text

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}

}  // namespace

// The two settings are copied out of config before it is moved into the simulator. Members are
// initialised in their declaration order, so both fields must stay declared ahead of simulator_.
// The clock is passed as a copy because the pacer needs the same one.
SimTargetBackend::SimTargetBackend(backends::sim::SimulatorConfig config,
                                   std::shared_ptr<support::Clock> clock,
                                   std::shared_ptr<host::IEventDispatch> dispatch, bool paced)
    : simulatorRealtimeMemory_(config.simulatorRealtimeMemory),
      deviceAnswer_(config.deviceAnswer),
      simulator_(std::make_unique<backends::sim::Simulator>(std::move(config), clock,
                                                            std::move(dispatch))) {
    // Without pacing pacer_ stays null, and nothing here polls the simulator until the caller
    // does.
    if (paced) {
        pacer_ = std::make_unique<backends::sim::RealTimePacer>(*simulator_, clock);
    }
}

SimTargetBackend::~SimTargetBackend() {
    // The pacer polls the simulator: it stops first.
    pacer_.reset();
    simulator_.reset();
}

std::shared_ptr<host::IDebuggerServices> SimTargetBackend::DebuggerServices() const {
    return simulator_->DebuggerServices();
}

std::shared_ptr<host::IProjectServices> SimTargetBackend::ProjectServices() const {
    return simulator_->ProjectServices();
}

bool SimTargetBackend::IsRunning() const {
    return simulator_->IsRunning();
}

std::uint64_t SimTargetBackend::ViewRefreshCount() const {
    return simulator_->ViewRefreshCount();
}

// The probe can read memory during a run, the simulator tool only if the configuration allowed it,
// and with no tool selected the answer is false.
bool SimTargetBackend::ReadsWhileRunning() const {
    switch (simulator_->ActiveDebugTool()) {
        case backends::sim::DebugToolKind::Probe:
            return true;
        case backends::sim::DebugToolKind::Simulator:
            return simulatorRealtimeMemory_;
        case backends::sim::DebugToolKind::None:
            break;
    }
    return false;
}

QString SimTargetBackend::StatusText() const {
    switch (simulator_->ActiveDebugTool()) {
        case backends::sim::DebugToolKind::Simulator:
            return QString::fromStdString(support::FormatText(support::LoadText(text::kToolStatus),
                                                              support::LoadText(text::kSimulator)));
        case backends::sim::DebugToolKind::Probe:
            return QString::fromStdString(support::FormatText(support::LoadText(text::kToolStatus),
                                                              support::LoadText(text::kProbe)));
        case backends::sim::DebugToolKind::None:
            break;
    }
    return Text(text::kNoTool);
}

// Loads the program the simulator already holds once more, so no file is named here.
void SimTargetBackend::Reload() {
    simulator_->LoadProgram(simulator_->Program());
}

// The hooks are kept because ChooseDevice needs them later, on a click. The handlers capture this,
// so the entries must not be triggered after the backend is gone.
void SimTargetBackend::AddMenuEntries(QMenu& menu, BackendHooks hooks) {
    hooks_ = std::move(hooks);
    QMenu* tools = menu.addMenu(Text(text::kDebugTool));
    // An action group is exclusive by default: checking one of its entries unchecks the other.
    auto* group = new QActionGroup(&menu);
    simulatorTool_ = tools->addAction(Text(text::kSimulator), &menu, [this] {
        simulator_->SelectDebugTool(backends::sim::DebugToolKind::Simulator);
    });
    probeTool_ = tools->addAction(Text(text::kProbe), &menu, [this] {
        simulator_->SelectDebugTool(backends::sim::DebugToolKind::Probe);
    });
    for (QAction* a : {simulatorTool_, probeTool_}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    QMenu* device = menu.addMenu(Text(text::kDevice));
    auto* devices = new QActionGroup(&menu);
    simulatedDevice_ = device->addAction(Text(text::kSimulatedDevice), &menu, [this] {
        ChooseDevice(backends::sim::DeviceAnswer::Selected);
    });
    noDevice_ = device->addAction(Text(text::kNoDevice), &menu,
                                  [this] { ChooseDevice(backends::sim::DeviceAnswer::None); });
    for (QAction* a : {simulatedDevice_, noDevice_}) {
        a->setCheckable(true);
        devices->addAction(a);
    }
    // setChecked does not emit triggered, so showing the configured device here does not run
    // ChooseDevice or its hook.
    simulatedDevice_->setChecked(deviceAnswer_ == backends::sim::DeviceAnswer::Selected);
    noDevice_->setChecked(deviceAnswer_ == backends::sim::DeviceAnswer::None);
}

// The check marks are taken from the simulator and not from the last click, so they also follow a
// tool that was selected elsewhere. With no active tool both entries are unchecked.
void SimTargetBackend::ShowMenuState() {
    // Null until AddMenuEntries has run, which sets both tool entries together.
    if (simulatorTool_ == nullptr) {
        return;
    }
    const backends::sim::DebugToolKind kind = simulator_->ActiveDebugTool();
    simulatorTool_->setChecked(kind == backends::sim::DebugToolKind::Simulator);
    probeTool_->setChecked(kind == backends::sim::DebugToolKind::Probe);
}

// The simulator gets the new answer before the hook runs, so that a tool initialised again by the
// hook already meets the new device.
void SimTargetBackend::ChooseDevice(backends::sim::DeviceAnswer answer) {
    simulator_->SetDeviceAnswer(answer);
    deviceAnswer_ = answer;
    if (hooks_.deviceChanged) {
        hooks_.deviceChanged();
    }
}

void SimTargetBackend::Poll() {
    simulator_->Poll();
}

void SimTargetBackend::SetWatchedNames(const std::vector<std::string>& names) {
    // The probe watches the same list at run time. The window passes only names the program
    // has, so none can be refused.
    (void)simulator_->SetRuntimeWatchEntries(names);
}

}  // namespace vimo::app
