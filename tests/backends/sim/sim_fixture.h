#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/events.h"
#include "vimo/host/memory.h"
#include "vimo/host/notify.h"
#include "vimo/host/symbol_services.h"

namespace vimo::backends::sim::testing {

// A dispatch whose two queues the test runs by hand, so it can see which queue a delivery took.
class ManualDispatch final : public vimo::host::IEventDispatch {
  public:
    void PostToUi(std::function<void()> task) override { ui.push_back(std::move(task)); }
    void PostToEventThread(std::function<void()> task) override {
        event.push_back(std::move(task));
    }
    static std::size_t Run(std::deque<std::function<void()>>& queue) {
        std::size_t n = 0;
        while (!queue.empty()) {
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
            ++n;
        }
        return n;
    }
    std::size_t RunUi() { return Run(ui); }
    std::size_t RunEvents() { return Run(event); }

    std::deque<std::function<void()>> ui;
    std::deque<std::function<void()>> event;
};

struct ReceivedEvent {
    std::uint32_t code = 0;
    std::shared_ptr<vimo::host::IHostObject> source;
    std::shared_ptr<vimo::host::IHostObject> data;

    // The run state of a run-state event; -1 for any other event.
    int RunState() const {
        auto event = vimo::host::QueryInterface<vimo::host::IRunStateEvent>(data);
        std::uint32_t state = 0;
        return event && support::Succeeded(event->GetState(state)) ? static_cast<int>(state) : -1;
    }
    std::vector<vimo::host::MemoryItem> ChangedItems() const;
};

class RecordingSink final : public vimo::host::IEventSink {
  public:
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<vimo::host::IHostObject> data) override {
        events.push_back({code, std::move(source), std::move(data)});
        if (onEvent) {
            onEvent(events.back());
        }
        return support::S_OK;
    }
    // "code" or "code/state" per event, for compact comparisons: "0/0", "4", "0/2".
    std::vector<std::string> Summary() const;

    std::vector<ReceivedEvent> events;
    std::function<void(const ReceivedEvent&)> onEvent;
};

// A simulator on a manual clock with a manual dispatch.
class SimFixture {
  public:
    explicit SimFixture(SimulatorConfig config = {});

    std::shared_ptr<vimo::host::IDebugTool> Tool();
    std::shared_ptr<vimo::host::IMemory> Memory(std::uint32_t space = vimo::host::kDataMemorySpace);
    std::shared_ptr<vimo::host::ISymbolServices> Symbols();
    vimo::host::SymbolInfo Find(const std::string& name);
    // Registers sink for run-state events with the debugger services.
    void Listen(const std::shared_ptr<RecordingSink>& sink);
    // Advances the clock by ms milliseconds and polls.
    void Step(int ms);
    std::int64_t ReadSigned(const std::string& name);
    void WriteValue(const std::string& name, std::int64_t value);

    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    std::shared_ptr<ManualDispatch> dispatch = std::make_shared<ManualDispatch>();
    Simulator sim;
};

}  // namespace vimo::backends::sim::testing

namespace vimo::backends::sim::testing {

// The tool's item list as the simulator receives it.
class TestItems final : public vimo::host::IMemoryItems {
  public:
    explicit TestItems(std::vector<vimo::host::MemoryItem> items) : items_(std::move(items)) {}
    support::HResult GetCount(std::uint32_t& count) const override {
        count = static_cast<std::uint32_t>(items_.size());
        return support::S_OK;
    }
    support::HResult GetItem(std::uint32_t index, vimo::host::MemoryItem& item) const override {
        if (index >= items_.size()) {
            return support::E_INVALIDARG;
        }
        item = items_[index];
        return support::S_OK;
    }

  private:
    std::vector<vimo::host::MemoryItem> items_;
};

}  // namespace vimo::backends::sim::testing
