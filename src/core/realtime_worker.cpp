#include "vimo/core/realtime_worker.h"

namespace vimo::core {

RealtimeWorker::RealtimeWorker() : state_(std::make_shared<State>()) {}

RealtimeWorker::~RealtimeWorker() {
    End();
}

void RealtimeWorker::Start() {
    if (!thread_.joinable()) {
        thread_ = std::thread(&RealtimeWorker::Run, state_);
    }
}

void RealtimeWorker::Submit(Job job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stop) {
            return;
        }
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

int RealtimeWorker::JobsRun() const {
    std::lock_guard lock(state_->mutex);
    return state_->jobsRun;
}

void RealtimeWorker::Run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stop || !state->jobs.empty(); });
        if (state->stop) {
            return;
        }
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->busy = true;
        lock.unlock();
        job();
        // The job's captures go before the state is looked at again.
        job = nullptr;
        lock.lock();
        state->busy = false;
        ++state->jobsRun;
    }
}

void RealtimeWorker::End() {
    bool busy = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
        state_->jobs.clear();
        busy = state_->busy;
    }
    state_->wake.notify_all();
    if (thread_.joinable()) {
        if (busy) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    state_ = std::make_shared<State>();
}

}  // namespace vimo::core
