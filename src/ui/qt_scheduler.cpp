#include "vimo/ui/qt_scheduler.h"

namespace vimo::ui {

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default;

void QtScheduler::Start(support::TimerId id, Milliseconds delay, std::function<void()> onExpiry) {
    Kill(id);
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [this, id, onExpiry = std::move(onExpiry)] {
        // The timer is gone before the callback runs, so the callback may start it again; the
        // QTimer itself is deleted once control is back in the event loop.
        auto found = timers_.find(id);
        if (found == timers_.end()) {
            return;
        }
        found->second.release()->deleteLater();
        timers_.erase(found);
        onExpiry();
    });
    timers_[id] = std::move(timer);
    raw->start(static_cast<int>(delay.count()));
}

void QtScheduler::Kill(support::TimerId id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    found->second.release()->deleteLater();
    timers_.erase(found);
}

bool QtScheduler::IsRunning(support::TimerId id) const {
    return timers_.count(id) != 0;
}

void QtScheduler::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(&postTarget_, std::move(task), Qt::QueuedConnection);
}

}  // namespace vimo::ui
