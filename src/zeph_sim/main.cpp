// zeph-sim: the ZEPH monitor served on a pseudo-terminal over the simulated demo target.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "line_pacer.h"
#include "monitor_server.h"
#include "monitor_session.h"
#include "options.h"
#include "pseudo_terminal.h"
#include "simulated_target.h"
#include "vimo/support/clock.h"

namespace {

namespace zs = vimo::zeph_sim;

constexpr int kStopped = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zeph-sim: %s\n", message.c_str());
    return kFailed;
}

// The signals that end the program, blocked in every thread and read from a signalfd, so the
// serving loop ends between two answers and the link is removed. Called before any thread
// starts, so the simulator's pacer inherits the mask.
int BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &stop, nullptr) != 0) {
        return -1;
    }
    return signalfd(-1, &stop, SFD_CLOEXEC);
}

int Main(const std::vector<std::string>& args) {
    vimo::support::Result<zs::Options, zs::UsageError> parsed = zs::ParseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "zeph-sim: %s\nTry 'zeph-sim --help'.\n",
                     parsed.error().message.c_str());
        return kUsage;
    }
    zs::Options options = std::move(parsed).value();
    if (options.help) {
        zs::PrintHelp(stdout);
        return std::fflush(stdout) == 0 ? kStopped : kFailed;
    }
    const int stop_fd = BlockStopSignals();
    if (stop_fd < 0) {
        return Fail("cannot watch for SIGTERM and SIGINT");
    }
    // The one line of standard output may meet a reader that went away: a failed write, no
    // signal.
    signal(SIGPIPE, SIG_IGN);
    vimo::support::Result<zs::PseudoTerminal, zs::TerminalError> opened =
        zs::PseudoTerminal::Open();
    if (!opened.ok()) {
        return Fail("cannot make a pseudo-terminal: " + opened.error().message);
    }
    const zs::PseudoTerminal terminal = std::move(opened).value();
    std::optional<zs::DeviceLink> link;
    if (!options.link.empty()) {
        vimo::support::Result<zs::DeviceLink, zs::TerminalError> made =
            zs::DeviceLink::Make(options.link, terminal.path());
        if (!made.ok()) {
            return Fail("cannot make the link: " + made.error().message);
        }
        link.emplace(std::move(made).value());
    }
    vimo::support::Result<std::unique_ptr<zs::SimulatedTarget>, zs::TargetError> started =
        zs::SimulatedTarget::Start();
    if (!started.ok()) {
        return Fail(started.error().message);
    }
    const std::unique_ptr<zs::SimulatedTarget> target = std::move(started).value();
    zs::MonitorSession session(target->simulator(), options.identity, std::move(options.faults));
    const auto clock = std::make_shared<vimo::support::SteadyClock>();
    zs::LinePacer pacer(options.baud, clock);
    zs::MonitorServer server(terminal.master(), session, pacer, clock);

    std::printf("%s\n", terminal.path().c_str());
    std::fflush(stdout);
    const vimo::support::Status<zs::ServeError> served = server.Serve(stop_fd);
    close(stop_fd);
    if (!served.ok()) {
        return Fail(served.error().message);
    }
    return kStopped;
}

}  // namespace

int main(int argc, char** argv) {
    // Every failure foreseen has its message and status; this is the backstop for the rest.
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zeph-sim: internal error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "zeph-sim: internal error: an unknown exception\n");
    }
    return kFailed;
}
