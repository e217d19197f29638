#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/events.h"
#include "vimo/host/notify.h"

namespace vimo::backends::sim {
namespace {

// Signals every user-interface post; runs nothing.
class SignallingDispatch final : public vimo::host::IEventDispatch {
  public:
    void PostToUi(std::function<void()>) override {
        std::lock_guard lock(mutex);
        ++posts;
        changed.notify_all();
    }
    void PostToEventThread(std::function<void()>) override {}

    std::mutex mutex;
    std::condition_variable changed;
    int posts = 0;
};

class NullSink final : public vimo::host::IEventSink {
  public:
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject>, std::uint32_t,
                             std::shared_ptr<vimo::host::IHostObject>) override {
        return support::S_OK;
    }
};

TEST(RealTimePacer, PollsTheSimulatorAsItsClockAdvances) {
    auto clock = std::make_shared<support::ManualClock>();
    auto dispatch = std::make_shared<SignallingDispatch>();
    SimulatorConfig config;
    config.activityTicks = 5;  // a post to wait for once the fifth pass ran
    Simulator sim(config, clock, dispatch);
    sim.DebuggerServices()->GetNotifyRegistry()->Register(std::make_shared<NullSink>(), nullptr);
    std::shared_ptr<vimo::host::IDebugTool> tool;
    sim.DebuggerServices()->GetDebugTool(tool);
    tool->Run();  // the first post
    {
        RealTimePacer pacer(sim, clock, std::chrono::milliseconds(1));
        clock->Advance(std::chrono::milliseconds(5));
        std::unique_lock lock(dispatch->mutex);
        // The bound only keeps a broken pacer from hanging the test run.
        ASSERT_TRUE(dispatch->changed.wait_for(lock, std::chrono::seconds(30),
                                               [&] { return dispatch->posts >= 2; }));
    }
    EXPECT_EQ(sim.Ticks(), 5u);  // and no further: the clock stands still
}

}  // namespace
}  // namespace vimo::backends::sim
