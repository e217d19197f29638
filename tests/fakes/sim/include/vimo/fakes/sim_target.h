#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/support/clock.h"

namespace vimo::fakes {

// Deliveries are queued and run only when a test asks.
class QueuedDispatch final : public host::IEventDispatch {
  public:
    void PostToUi(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void PostToEventThread(std::function<void()> task) override {
        tasks_.push_back(std::move(task));
    }
    void RunAll() {
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
        }
    }

  private:
    std::deque<std::function<void()>> tasks_;
};

// The signed 16-bit variable name as the simulated target holds it.
inline std::int16_t Signed16(const backends::sim::Simulator& simulator, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(simulator.ReadVariable(name, bytes).ok()) << name;
    return bytes.size() < 2 ? 0 : static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

// The simulated target on a stepped clock, its deliveries queued until the test runs them.
struct SimTarget {
    explicit SimTarget(backends::sim::SimulatorConfig config = {})
        : simulator(std::move(config), clock, dispatch) {}

    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    std::shared_ptr<QueuedDispatch> dispatch = std::make_shared<QueuedDispatch>();
    backends::sim::Simulator simulator;

    // The bytes of the program's variable name.
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(simulator.ReadVariable(name, bytes).ok()) << name;
        return bytes;
    }
    std::int16_t Signed16(const std::string& name) const {
        return fakes::Signed16(simulator, name);
    }

    // Runs the program for ms of simulated time, halts it and runs what it delivered.
    void RunFor(int ms) {
        std::shared_ptr<host::IDebugTool> tool;
        ASSERT_TRUE(support::Succeeded(simulator.DebuggerServices()->GetDebugTool(tool)));
        ASSERT_TRUE(support::Succeeded(tool->Run()));
        clock->Advance(std::chrono::milliseconds(ms));
        simulator.Poll();
        ASSERT_TRUE(support::Succeeded(tool->Halt()));
        dispatch->RunAll();
    }
};

}  // namespace vimo::fakes
