/*
 * Runs a program as a child in its own process group and collects what it prints. Start() sets up
 * the pipe, the process descriptor and a stop event, then hands them to an object whose reader
 * thread runs CollectOutput(). That thread fills output_ and sets ended_ under mutex_, and
 * changed_ wakes the callers in WaitForLine(). Noting the end and reaping are separate steps:
 * ReapWithin() fetches the exit status for WaitForExit() and Kill(). The destructor kills the
 * child, stops the thread and then closes the descriptors.
 */
#include "vimo/peers/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

extern char** environ;

namespace vimo::peers {
namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

// Through syscall(): glibc 2.36's <sys/pidfd.h> lacks the C linkage a C++ caller needs.
int OpenProcessFd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Reads errno, so call it before anything else can change that value.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::string JoinArgs(const std::vector<std::string>& argv) {
    std::string joined;
    for (const std::string& arg : argv) {
        joined += (joined.empty() ? "" : " ") + arg;
    }
    return joined;
}

// Milliseconds left until deadline, for poll().
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // poll() takes a negative timeout as no limit, so a passed deadline must become 0, which
    // checks once without waiting.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Whether the complete lines of output hold one containing text; sets line to it.
bool FindLine(const std::string& output, std::string_view text, std::string& line) {
    // Text behind the last newline is left out, as it may still grow: in "ready\nlis" just "ready"
    // is examined. The first match wins.
    std::size_t start = 0;
    for (std::size_t end = output.find('\n'); end != std::string::npos;
         start = end + 1, end = output.find('\n', start)) {
        const std::string_view candidate(output.data() + start, end - start);
        if (candidate.find(text) != std::string_view::npos) {
            line = std::string(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace

// Signal 0 checks without sending anything, and EPERM means that the process exists but belongs to
// someone else. A process that has ended but is not yet reaped still counts. Values of 0 and below
// are kept out because kill() would address process groups with them.
bool ProcessExists(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

bool ReapProcess(pid_t pid, std::chrono::milliseconds timeout) {
    if (pid <= 0) {
        return true;
    }
    const int process_fd = OpenProcessFd(pid);
    if (process_fd < 0) {
        return errno == ESRCH;  // gone and reaped already
    }
    // A process descriptor becomes readable when its process ends, even before anyone reaps it.
    pollfd ended{process_fd, POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(timeout.count()));
    close(process_fd);
    if (ready <= 0) {
        return false;
    }
    // Not a child of ours: its parent reaps it (ECHILD); ours: reaped here.
    (void)waitpid(pid, nullptr, WNOHANG);
    return true;
}

// StartFailed means that the program itself could not be started; Failed means that a system call
// around it did not work.
PeerResult<std::unique_ptr<ChildProcess>> ChildProcess::Start(
    const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return {PeerError::StartFailed, "no program to start"};
    }
    const std::string name = JoinArgs(argv);
    // Orphans of our children's children come to us, so their end is reaped (the init of a
    // container may never reap them).
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        return {PeerError::Failed, Errno("prctl(PR_SET_CHILD_SUBREAPER)")};
    }
    std::array<int, 2> pipe_fds{};
    // Close-on-exec keeps other programs from inheriting the write end, which would hold back the
    // end of the output. The copies made by dup2 below lose the flag, so the child keeps its
    // output streams.
    if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) {
        return {PeerError::Failed, Errno("pipe2")};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child the leader of a new group numbered like its pid. Kill() depends on
    // this when it signals -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    // Blocked and ignored signals would otherwise pass to the new program, so it starts with none
    // blocked and all at their default action.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The pointers refer to the strings in argv, which must stay unchanged until the spawn
        // call returns.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The reader sees the end of the output only when no write end is left open, so this copy has
    // to go.
    close(pipe_fds[1]);
    // posix_spawnp() returns its error number, so the message is made from that and not from
    // errno.
    if (spawned != 0) {
        close(pipe_fds[0]);
        return {PeerError::StartFailed, name + ": " + std::strerror(spawned)};
    }
    const int process_fd = OpenProcessFd(pid);
    const int stop_fd = eventfd(0, EFD_CLOEXEC);
    if (process_fd < 0 || stop_fd < 0) {
        // Taken first, because kill() and waitpid() may overwrite errno.
        const std::string message = Errno("pidfd_open/eventfd");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(pipe_fds[0]);
        return {PeerError::Failed, message};
    }
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(pid, process_fd, pipe_fds[0], stop_fd, name));
}

// Members are initialised in the order in which the class declares them, so reader_ must be
// declared after all that CollectOutput() uses: the thread may run at once.
ChildProcess::ChildProcess(pid_t pid, int process_fd, int output_fd, int stop_fd, std::string name)
    : pid_(pid),
      process_fd_(process_fd),
      output_fd_(output_fd),
      stop_fd_(stop_fd),
      name_(std::move(name)),
      reader_([this] { CollectOutput(); }) {}

// The stop event is needed even after the kill, since a process that left the group may hold the
// pipe open. The thread must be joined before the descriptors close, or it could poll a number
// already used for something else.
ChildProcess::~ChildProcess() {
    Kill();
    const std::uint64_t one = 1;
    (void)!write(stop_fd_, &one, sizeof one);
    reader_.join();
    close(output_fd_);
    close(stop_fd_);
    close(process_fd_);
}

void ChildProcess::CollectOutput() {
    bool output_open = true;
    bool watch_process = true;
    while (output_open || watch_process) {
        // poll() skips entries with descriptor -1. Without this, a closed pipe or an ended process
        // would be reported again at once and the loop would spin.
        std::array<pollfd, 3> fds{{{stop_fd_, POLLIN, 0},
                                   {output_open ? output_fd_ : -1, POLLIN, 0},
                                   {watch_process ? process_fd_ : -1, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents != 0) {
            std::array<char, 4096> buffer{};
            // Read without the lock, so that callers are not held up. A closed pipe also sets
            // revents; the read then returns 0.
            const ssize_t got = read(output_fd_, buffer.data(), buffer.size());
            std::lock_guard lock(mutex_);
            if (got > 0) {
                output_.append(buffer.data(), static_cast<std::size_t>(got));
                if (output_.size() > kOutputLimit) {
                    // Drops the oldest bytes: 65536 held plus 100 new ones loses the first 100. A
                    // line can therefore lose its start or vanish from later searches.
                    output_.erase(0, output_.size() - kOutputLimit);
                }
            } else if (got == 0 || errno != EINTR) {
                output_open = false;
            }
            changed_.notify_all();
        }
        if (fds[2].revents != 0) {
            std::lock_guard lock(mutex_);
            // Just notes the end; the process stays unreaped until ReapWithin() or another
            // waitpid() collects it.
            ended_ = true;
            watch_process = false;
            changed_.notify_all();
        }
    }
}

// Searches all the output still held, so a line printed before the call counts, and asking twice
// for the same text can return the same line.
PeerResult<std::string> ChildProcess::WaitForLine(std::string_view text,
                                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    std::string line;
    // The line may come in the same read as the end, so look once more after the end.
    const bool done = changed_.wait_until(lock, deadline,
                                          [&] { return FindLine(output_, text, line) || ended_; });
    if (FindLine(output_, text, line)) {
        return line;
    }
    const std::string said = "; it printed: \"" + output_ + "\"";
    // With no line found, a true result can only mean that the process ended; false means that
    // time ran out.
    if (done) {
        return {PeerError::Exited,
                name_ + " ended before printing \"" + std::string(text) + "\"" + said};
    }
    return {PeerError::NotReady,
            name_ + " did not print \"" + std::string(text) + "\" in time" + said};
}

std::string ChildProcess::Output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool ChildProcess::ReapWithin(std::chrono::milliseconds timeout) {
    {
        // The lock is released before the wait below, so the reader thread can go on collecting
        // output.
        std::lock_guard lock(mutex_);
        if (reaped_) {
            return true;
        }
    }
    pollfd ended{process_fd_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int ready = 0;
    do {
        // The time left is worked out again on each round, so interruptions do not lengthen the
        // wait.
        ready = poll(&ended, 1, MillisecondsUntil(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    int status = 0;
    // The process has ended, so this does not block. It fails if another caller reaped the child
    // first, and the status is then -1.
    if (waitpid(pid_, &status, 0) != pid_) {
        status = -1;
    }
    std::lock_guard lock(mutex_);
    if (!reaped_) {  // a second caller that lost the race to waitpid keeps the first's status
        reaped_ = true;
        status_ = status;
    }
    return true;
}

PeerResult<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (!ReapWithin(timeout)) {
        return {PeerError::NotReady, name_ + " still runs"};
    }
    std::lock_guard lock(mutex_);
    // This is the raw wait status, not the exit code: exit code 3 gives 768 on Linux, and death by
    // SIGKILL without a core dump gives 9.
    return status_;
}

void ChildProcess::Kill() {
    {
        std::lock_guard lock(mutex_);
        // A reaped pid may already belong to another process, so it must not be signalled.
        if (reaped_) {
            return;
        }
    }
    // The group first (what it started there ends too), then the process itself, in case it
    // left its group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or blocked, so this ends; the bound only guards against a
    // process stuck in the kernel.
    (void)ReapWithin(kPeerTimeout);  // nothing more to do about a process the kernel holds
}

}  // namespace vimo::peers
