#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vimo/core/quorix_ui.h"
#include "vimo/core/tool_window_state.h"
#include "vimo/fakes/fake_tool_host.h"
#include "vimo/fakes/recording_panes.h"

namespace vimo::core {

// Holds a job on the worker until the test lets it go, so that a test knows what runs while
// the worker ends. The waits are guarded (10 s, against a hung test, not a pace).
class Gate {
  public:
    // On the worker: marks the job held and waits until Release.
    void HoldHere() {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, kGuard, [this] { return released_; })) {
            ADD_FAILURE() << "the held job was never let go";
        }
    }
    void WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, kGuard, [this] { return held_; }));
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    static constexpr std::chrono::seconds kGuard{10};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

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

    Gate gate;
    std::function<void()> afterRelease;

  private:
    std::atomic<bool> held_{false};
};

// An input pane that lets a gate go when it is destroyed. Put into the panes of a job queued
// behind the held one and kept by nothing else, it opens the gate when the worker drops that
// job, that is while the worker ends and waits for the held job.
class ReleasingInputPane final : public fakes::RecordingInputPane {
  public:
    ReleasingInputPane(std::shared_ptr<fakes::PaneCallLog> log, Gate& gate)
        : fakes::RecordingInputPane(std::move(log)), gate_(gate) {}
    ~ReleasingInputPane() override { gate_.Release(); }

  private:
    Gate& gate_;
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
