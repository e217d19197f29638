#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vimo::core {

// The real-time worker: one thread, started on first use, that runs the jobs handed to it one
// after the other and is parked on a condition variable between them.
//
// Ending is cooperative. End drops the jobs not yet begun and asks the thread to stop; a job
// that is running is never interrupted, so the pane it applies blocks to is never left half
// updated and releases its own lock as usual. A parked thread is joined at once. A running one
// may be waiting for the user-interface thread (a message it shows, a notification it hands
// over), which is the thread that calls End, so it is not joined: it is detached and leaves by
// itself after its job; everything it touches is owned by the job or the shared state.
//
// Thread affinity: Start and End on the user-interface thread; Submit from any thread.
class RealtimeWorker {
  public:
    using Job = std::function<void()>;

    RealtimeWorker();
    ~RealtimeWorker();
    RealtimeWorker(const RealtimeWorker&) = delete;
    RealtimeWorker& operator=(const RealtimeWorker&) = delete;

    // Creates the thread when there is none.
    void Start();
    bool HasThread() const { return thread_.joinable(); }
    // Queues a job; it runs once the thread exists.
    void Submit(Job job);
    void End();

    // Jobs run so far by the current thread (for tests).
    int JobsRun() const;

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> jobs;
        bool stop = false;
        bool busy = false;
        int jobsRun = 0;
    };
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace vimo::core
