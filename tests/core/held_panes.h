#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "vimo/core/quorix_ui.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/fakes/fake_tool_host.h"
#include "vimo/fakes/job_gate.h"
#include "vimo/fakes/recording_panes.h"

namespace vimo::core {

// A control pane whose first ApplyRealtimeBlocks is held at its gate; once let go it runs
// afterRelease (on the worker, set before the gate opens) and records the call as ever.
class HeldControlPane : public fakes::RecordingControlPane {
  public:
    using fakes::RecordingControlPane::RecordingControlPane;

    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override {
        if (!held_.exchange(true)) {
            gate.HoldHere();
            if (afterRelease) {
                afterRelease();
            }
        }
        fakes::RecordingControlPane::ApplyRealtimeBlocks(blocks);
    }

    fakes::JobGate gate;
    std::function<void()> afterRelease;

  private:
    std::atomic<bool> held_{false};
};

// An input pane that lets a gate go when it is destroyed. Put into the panes of a job queued
// behind the held one and kept by nothing else, it opens the gate when the worker drops that
// job, that is while the worker ends and waits for the held job.
class ReleasingInputPane final : public fakes::RecordingInputPane {
  public:
    ReleasingInputPane(std::shared_ptr<fakes::PaneCallLog> log, fakes::JobGate& gate)
        : fakes::RecordingInputPane(std::move(log)), gate_(gate) {}
    ~ReleasingInputPane() override { gate_.Release(); }

  private:
    fakes::JobGate& gate_;
};

// Asks for a read-all and answers it twice from the host: the first answer's job is held in the
// returned control pane (afterRelease, if given, runs when it is let go), the second queues a job
// behind it whose panes only that job keeps, so the gate opens when the worker drops that job,
// that is while the worker ends.
inline std::shared_ptr<HeldControlPane> HoldOneJobAndQueueAnother(
    CQUORIXUI& tool, fakes::FakeRealtimeMemory& realtime, std::shared_ptr<fakes::PaneCallLog> log,
    std::function<void()> afterRelease = {}) {
    auto control = std::make_shared<HeldControlPane>(log);
    control->script.realtimeReads = {{0x200, 2}};
    control->afterRelease = std::move(afterRelease);
    tool.Realtime().SetPanes({control, nullptr, nullptr});
    tool.OnCommand(kButtonRealtimeRead);
    EXPECT_EQ(realtime.Requests().size(), 1u);

    std::thread answer([&realtime] { realtime.Complete(0, 0x11); });
    control->gate.WaitUntilHeld();
    answer.join();
    {
        auto releasing = std::make_shared<ReleasingInputPane>(log, control->gate);
        tool.Realtime().SetPanes({control, releasing, nullptr});
        realtime.Complete(0, 0x22);
        tool.Realtime().SetPanes({control, nullptr, nullptr});
    }
    return control;
}

}  // namespace vimo::core
