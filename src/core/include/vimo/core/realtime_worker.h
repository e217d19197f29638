#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vimo::core {

// The real-time worker: one thread, started on first use, that runs the jobs handed to it one
// after the other and is parked on a condition variable between them.
//
// Ending waits. End drops the jobs not yet begun and joins the thread after the job it runs, so
// once End returns no job touches anything any more and its owner may destroy the panes and
// observers the jobs reach. A running job is never interrupted (the pane it applies blocks to
// is never left half updated). Because End runs on the user-interface thread and waits there,
// a job must never wait for that thread: it hands its results over through UiPoster and
// notices that do not block (the control pane's observer marshals to its own thread).
//
// A job submitted from the moment End begins waits for the next Start; an owner that ends the
// worker for good first makes sure nothing of what it ended is submitted any more
// (RealtimeRequests changes its generation before it calls End).
//
// Thread affinity: Start and End on the user-interface thread, never from a job; Submit from any
// thread.
class RealtimeWorker {
  public:
    using Job = std::function<void()>;

    RealtimeWorker() = default;
    ~RealtimeWorker();
    RealtimeWorker(const RealtimeWorker&) = delete;
    RealtimeWorker& operator=(const RealtimeWorker&) = delete;

    // Creates the thread when there is none; it runs the jobs queued so far first.
    void Start();
    bool HasThread() const { return thread_.joinable(); }
    // Queues a job; it runs once the thread exists.
    void Submit(Job job);
    // Drops the queued jobs and waits for the running one (see above).
    void End();

  private:
    void Run();

    // Guards jobs_ and stop_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vimo::core
