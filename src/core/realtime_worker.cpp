#include "vimo/core/realtime_worker.h"

namespace vimo::core {

RealtimeWorker::~RealtimeWorker() {
    End();
}

void RealtimeWorker::Start() {
    if (thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread(&RealtimeWorker::Run, this);
}

void RealtimeWorker::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void RealtimeWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        // The job's captures go before the lock is taken again: their destructors may submit.
        job = nullptr;
        lock.lock();
    }
}

void RealtimeWorker::End() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    // Outside the lock: a dropped job's captures may submit when they go.
    dropped.clear();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace vimo::core
