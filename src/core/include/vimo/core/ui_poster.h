#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "vimo/support/scheduler.h"

namespace vimo::core {

// How workers hand work to the user-interface thread: through the scheduler's Post while the
// plug-in object lives, and nowhere once it closed the gate, so a worker that outlives the
// object posts into nothing. Thread-safe; Post never blocks on the user-interface thread.
class UiPoster {
  public:
    explicit UiPoster(support::Scheduler* scheduler) : scheduler_(scheduler) {}

    void Post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (scheduler_ != nullptr) {
            scheduler_->Post(std::move(task));
        }
    }
    void Close() {
        std::lock_guard lock(mutex_);
        scheduler_ = nullptr;
    }

  private:
    std::mutex mutex_;
    support::Scheduler* scheduler_;
};

}  // namespace vimo::core
