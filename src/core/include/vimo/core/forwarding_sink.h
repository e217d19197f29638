#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "vimo/host/events.h"

namespace vimo::core {

// A sink that passes every event on to a target it does not keep alive (the plug-in object,
// which owns the panes that register this sink): a pane holding it forms no cycle with the tool.
// Events that arrive while the target is unset or gone are passed over. Thread-safe.
class ForwardingSink final : public host::IEventSink {
  public:
    explicit ForwardingSink(std::weak_ptr<host::IEventSink> target = {})
        : target_(std::move(target)) {}

    void SetTarget(std::weak_ptr<host::IEventSink> target) {
        const std::lock_guard lock(mutex_);
        target_ = std::move(target);
    }

    support::HResult OnEvent(std::shared_ptr<host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<host::IHostObject> data) override {
        std::shared_ptr<host::IEventSink> target;
        {
            const std::lock_guard lock(mutex_);
            target = target_.lock();
        }
        return target ? target->OnEvent(std::move(source), code, std::move(data)) : support::S_OK;
    }

  private:
    std::mutex mutex_;
    std::weak_ptr<host::IEventSink> target_;
};

}  // namespace vimo::core
