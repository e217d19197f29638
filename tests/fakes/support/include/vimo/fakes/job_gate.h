#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vimo::fakes {

// Holds a job on the worker until the test lets it go, so that a test knows what runs while
// the worker ends. The waits are guarded (10 s, against a hung test, not a pace).
class JobGate {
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

}  // namespace vimo::fakes
