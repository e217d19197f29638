#include "vimo/peers/zeph_sim_peer.h"

#include <signal.h>

#include <utility>

namespace vimo::peers {

std::string ZephSimPeer::Program() {
    return VIMO_ZEPH_SIM;
}

PeerResult<std::unique_ptr<ZephSimPeer>> ZephSimPeer::Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    PeerResult<std::unique_ptr<ChildProcess>> started = ChildProcess::Start(argv);
    if (!started.ok()) {
        return started.error();
    }
    std::unique_ptr<ChildProcess> process = std::move(started).value();
    // Its first line; error messages go to the same pipe but never contain a terminal's path.
    const PeerResult<std::string> named = process->WaitForLine("/dev/pts/", kPeerTimeout);
    if (!named.ok()) {
        return named.error();
    }
    return std::unique_ptr<ZephSimPeer>(new ZephSimPeer(std::move(process), named.value()));
}

ZephSimPeer::ZephSimPeer(std::unique_ptr<ChildProcess> process, std::string device)
    : process_(std::move(process)), device_(std::move(device)) {}

ZephSimPeer::~ZephSimPeer() {
    // A clean stop removes a --link; the kill is for a zeph-sim that hangs.
    (void)Stop();  // a status nobody asked for
    process_->Kill();
}

PeerResult<int> ZephSimPeer::Stop(std::chrono::milliseconds timeout) {
    // Once reaped, its pid may be another process's: never signalled again.
    if (status_) {
        return *status_;
    }
    kill(process_->pid(), SIGTERM);
    PeerResult<int> ended = process_->WaitForExit(timeout);
    if (ended.ok()) {
        status_ = ended.value();
    }
    return ended;
}

}  // namespace vimo::peers
