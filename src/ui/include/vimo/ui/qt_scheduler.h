#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

#include "vimo/support/scheduler.h"

namespace vimo::ui {

// One-shot timers by id and posted tasks on the Qt event loop of the GUI thread. Create and
// destroy it on the GUI thread; tasks and timers still pending when it goes are dropped.
class QtScheduler : public support::Scheduler {
  public:
    QtScheduler();
    ~QtScheduler() override;

    void Start(support::TimerId id, Milliseconds delay, std::function<void()> onExpiry) override;
    void Kill(support::TimerId id) override;
    bool IsRunning(support::TimerId id) const override;
    void Post(std::function<void()> task) override;

  private:
    std::map<support::TimerId, std::unique_ptr<QTimer>> timers_;
    // Posted tasks are queued to this object, which lives on the GUI thread.
    QObject postTarget_;
};

}  // namespace vimo::ui
