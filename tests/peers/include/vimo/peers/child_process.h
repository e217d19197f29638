#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vimo/peers/peer_error.h"

namespace vimo::peers {

// A program a test starts: in a process group of its own, standard input from /dev/null, its
// standard output and error collected together by a reader thread (the last 64 KiB kept). The
// destructor kills the group with SIGKILL and reaps the process, so no zombie is left.
//
// Starting one makes the test process a child subreaper (PR_SET_CHILD_SUBREAPER), so the
// programs a peer's own children start (gdbserver's inferior) are handed to the test when their
// parent dies and can be reaped too; the container's init does not reap them.
//
// Threads: every member may be called from any thread; each wait ends at its timeout.
class ChildProcess {
  public:
    // argv[0] is looked up in PATH. StartFailed when it cannot be run.
    static PeerResult<std::unique_ptr<ChildProcess>> Start(const std::vector<std::string>& argv);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // The command line, for messages.
    const std::string& name() const { return name_; }

    // Waits until a complete line of the output contains text and returns that line (without
    // its newline). Exited when the process ended first, NotReady at the timeout; both messages
    // quote the output.
    PeerResult<std::string> WaitForLine(std::string_view text, std::chrono::milliseconds timeout);
    // What the process printed so far.
    std::string Output() const;

    // Waits until the process ends and reaps it: waitpid's status. NotReady at the timeout (the
    // process runs on).
    PeerResult<int> WaitForExit(std::chrono::milliseconds timeout);
    // Kills the process group with SIGKILL and reaps the process. Idempotent.
    void Kill();

  private:
    ChildProcess(pid_t pid, int process_fd, int output_fd, int stop_fd, std::string name);
    void CollectOutput();
    bool ReapWithin(std::chrono::milliseconds timeout);

    const pid_t pid_;
    const int process_fd_;  // pidfd: readable once the process ended
    const int output_fd_;
    const int stop_fd_;  // eventfd that ends the reader thread
    const std::string name_;

    mutable std::mutex mutex_;  // guards output_, ended_, reaped_, status_
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::thread reader_;
};

// Waits until pid (a process of any parent) has ended and, when it is a child of the test
// process, reaps it. False when it still runs at the timeout.
bool ReapProcess(pid_t pid, std::chrono::milliseconds timeout);

// True while a process with this pid exists, a zombie included.
bool ProcessExists(pid_t pid);

}  // namespace vimo::peers
