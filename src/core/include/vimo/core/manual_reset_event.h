#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vimo::core {

// A manual-reset event: stays set until Reset. The real-time worker sets the plug-in object's
// "DMAGraphRequestEvent" when a single-graph request was drawn. Thread-safe.
class ManualResetEvent {
  public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }
    bool IsSet() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits until the event is set or timeout passed; whether it is set.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return set_; });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

constexpr const char* kGraphRequestEventName = "DMAGraphRequestEvent";

}  // namespace vimo::core
