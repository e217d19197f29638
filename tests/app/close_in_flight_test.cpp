#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "host_rig.h"
#include "vimo/controls/control_pane.h"
#include "vimo/core/tool_timers.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/fakes/job_gate.h"
#include "vimo/host/symbol_services.h"
#include "vimo/ui/control_pane_widget.h"

namespace vimo::app {
namespace {

// The tool's timers on the rig's stepped scheduler; the first Kill of the real-time retry timer
// (the real-time session closing) runs onRetryKilled.
class WatchedScheduler final : public support::Scheduler {
  public:
    explicit WatchedScheduler(support::Scheduler& inner) : inner_(inner) {}

    void Start(support::TimerId id, Milliseconds delay, std::function<void()> onExpiry) override {
        inner_.Start(id, delay, std::move(onExpiry));
    }
    void Kill(support::TimerId id) override {
        if (id == core::kTimerRealtimeRetry && onRetryKilled) {
            std::exchange(onRetryKilled, nullptr)();
        }
        inner_.Kill(id);
    }
    bool IsRunning(support::TimerId id) const override { return inner_.IsRunning(id); }
    void Post(std::function<void()> task) override { inner_.Post(std::move(task)); }

    std::function<void()> onRetryKilled;

  private:
    support::Scheduler& inner_;
};

// The program's control pane with its first real-time apply held on the worker until Release;
// everything goes to the real pane (and from there to its widget).
class HeldControlPane final : public core::ControlPaneOperations {
  public:
    explicit HeldControlPane(std::shared_ptr<core::ControlPaneOperations> pane)
        : pane_(std::move(pane)) {}

    void WaitUntilHeld() { gate_.WaitUntilHeld(); }
    void Release() { gate_.Release(); }

    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override {
        gate_.HoldHere();
        pane_->ApplyRealtimeBlocks(blocks);
        applied = true;
    }

    void OnPaneMessage(std::uint32_t message) override { pane_->OnPaneMessage(message); }
    void Reset(core::ResetScope scope) override { pane_->Reset(scope); }
    bool IsModified() override { return pane_->IsModified(); }
    bool SavePane(config::ConfigFile& file, const std::string& path) override {
        return pane_->SavePane(file, path);
    }
    bool LoadPane(config::ConfigFile& file, const std::string& path) override {
        return pane_->LoadPane(file, path);
    }
    std::vector<host::MemoryItem> RealtimeReadList() override { return pane_->RealtimeReadList(); }
    int WriteControlsHost() override { return pane_->WriteControlsHost(); }
    int ReadControlsHost() override { return pane_->ReadControlsHost(); }
    int WriteControlsRemote() override { return pane_->WriteControlsRemote(); }
    int ReadControlsRemote() override { return pane_->ReadControlsRemote(); }
    bool AnyRunTimeChanges() override { return pane_->AnyRunTimeChanges(); }
    void ClearRunTimeChanges() override { pane_->ClearRunTimeChanges(); }
    void NotifyRunState(bool running, bool realtimeAvailable) override {
        pane_->NotifyRunState(running, realtimeAvailable);
    }

    std::atomic<bool> applied{false};

  private:
    std::shared_ptr<core::ControlPaneOperations> pane_;
    fakes::JobGate gate_;
};

// The tool window ends (as the host ends it after its window closed) while the worker applies a
// read to the control pane: the job is let go as the real-time session closes and finishes
// before the pane's widget is destroyed; nothing reaches the widget after (the sanitizer
// builds check that no freed memory is touched).
TEST(CloseInFlight, EndingTheToolWhileAReadIsAppliedFinishesTheJobBeforeTheWidgetGoes) {
    HostRig rig;
    WatchedScheduler scheduler(rig.scheduler);
    HostSetup setup;
    setup.workspacePath = rig.Workspace();
    setup.clock = rig.clock;
    setup.scheduler = &scheduler;
    setup.makeMessages = [&rig](QWidget* owner) {
        return std::make_unique<ScriptedQtMessages>(owner, rig.boxes);
    };
    rig.window = std::make_unique<HostWindow>(std::move(setup));
    HostWindow& window = *rig.window;
    window.show();
    ASSERT_TRUE(window.StartTool());
    BindSliderOneToMeasured(window);
    window.ToolWindow()->ToolButton(core::kButtonRunHalt)->click();
    rig.Step(100);
    ASSERT_TRUE(window.Tool()->RealtimeAvailable());

    auto held = std::make_shared<HeldControlPane>(window.Tool()->Panes().control);
    window.Tool()->Realtime().SetPanes({held, nullptr, nullptr});
    scheduler.onRetryKilled = [&held] { held->Release(); };
    window.Tool()->OnCommand(core::kButtonRealtimeRead);
    ASSERT_TRUE(window.Tool()->RequestPending());
    // The target answers at its next poll, on the host's event thread; the worker holds the job.
    rig.clock->Advance(std::chrono::milliseconds(10));
    window.Target().Poll();
    held->WaitUntilHeld();

    bool appliedBeforeTheWidgetWent = false;
    QObject::connect(window.Panes()->ControlWidget(), &QObject::destroyed,
                     [&] { appliedBeforeTheWidgetWent = held->applied; });
    rig.boxes.answers = {support::IDNO};
    window.EndTool();
    EXPECT_EQ(window.Tool(), nullptr);
    EXPECT_TRUE(appliedBeforeTheWidgetWent);
    EXPECT_TRUE(held->applied);
    held.reset();
    rig.Settle();
}

// The pane's widget goes first (its window closed) while the pane lives on and the worker
// applies a read: the pane shows the value, and the widget that went is never told.
TEST(CloseInFlight, APaneWidgetThatWentIsNeverToldWhatTheWorkerApplied) {
    auto widget = std::make_unique<ui::ControlPaneWidget>();
    controls::ControlPaneContext context;
    context.observer = widget.get();
    controls::ControlPane pane(std::move(context));
    widget->SetPane(&pane, {});
    pane.EnableCheckClicked(controls::ColumnKind::Slider, 1, true);
    std::vector<controls::SliderSettings> copies = pane.SliderSheetCopies();
    ASSERT_FALSE(copies.empty());
    controls::SliderSettings& copy = copies[0];
    copy.configured = 1;
    copy.lowerLimit = copy.minValue = -1000;
    copy.upperLimit = copy.maxValue = 1000;
    copy.addressSource = controls::slider_code::kDataAddress;
    copy.binding.startAddress = copy.variableAddress = 0x40;
    copy.binding.elementSize = 2;
    pane.ApplySliderSheet({copy});
    const std::vector<host::MemoryItem> reads = pane.RealtimeReadList();
    ASSERT_EQ(reads.size(), 1u);

    widget.reset();
    int applied = 0;
    std::thread worker([&] {
        const std::vector<host::RealtimeBlock> blocks{{reads[0].address, {0x2A, 0x00}}};
        applied = pane.ApplyRealtimeBlocks(-1, blocks);
    });
    worker.join();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(pane.SliderView(1).valueText, "42");
}

}  // namespace
}  // namespace vimo::app
