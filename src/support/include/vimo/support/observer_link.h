#pragma once

#include <mutex>

namespace vimo::support {

// A model's hold on the observer that shows it, shared by the model and whoever owns the
// observer, so that either may go first. An observer that may die before the model cuts the
// link first (a widget in its destructor): once Cut returned no notice runs or will run.
// Thread-safe.
template <class Observer>
class ObserverLink {
  public:
    explicit ObserverLink(Observer* observer) : observer_(observer) {}
    ObserverLink(const ObserverLink&) = delete;
    ObserverLink& operator=(const ObserverLink&) = delete;

    // On the user-interface thread, never from inside a notice: stops the notices, waiting for
    // one that another thread is running.
    void Cut() {
        std::lock_guard lock(mutex_);
        observer_ = nullptr;
    }
    // From any thread: notice(observer) under the link's lock, when not cut.
    template <class Notice>
    void Notify(Notice notice) {
        std::lock_guard lock(mutex_);
        if (observer_ != nullptr) {
            notice(*observer_);
        }
    }
    // For the notices that come on the user-interface thread, the thread that cuts: the
    // observer, null once cut. They run without the lock, so that one that opens a menu or a
    // sheet does not hold up a worker's notice.
    Observer* OnUiThread() {
        std::lock_guard lock(mutex_);
        return observer_;
    }

  private:
    std::mutex mutex_;
    Observer* observer_;
};

}  // namespace vimo::support
