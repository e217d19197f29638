#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/peers/child_process.h"
#include "vimo/peers/peer_error.h"

namespace vimo::peers {

// zeph-sim (src/zeph_sim) serving the ZEPH monitor on a pseudo-terminal over the simulated demo
// target. Start returns once it printed the terminal's path (its first line); a client opens
// device() raw, as a serial device.
//
// The destructor stops it as Stop does and kills it when it does not end in time.
class ZephSimPeer {
  public:
    // zeph-sim args...; Exited (its output quoted) when it ends first, a bad argument for one.
    static PeerResult<std::unique_ptr<ZephSimPeer>> Start(
        const std::vector<std::string>& args = {});
    // The path of the zeph-sim of this build, for a test that runs it itself.
    static std::string Program();

    ZephSimPeer(const ZephSimPeer&) = delete;
    ZephSimPeer& operator=(const ZephSimPeer&) = delete;
    ~ZephSimPeer();

    // The pseudo-terminal, "/dev/pts/N".
    const std::string& device() const { return device_; }
    pid_t pid() const { return process_->pid(); }
    // What zeph-sim printed so far (standard output and error).
    std::string Output() const { return process_->Output(); }
    // Sends SIGTERM and waits until zeph-sim ended: waitpid's status (an exit status of 0
    // after a clean stop). NotReady at the timeout (it runs on). Once it ended, the same status
    // again without a signal.
    PeerResult<int> Stop(std::chrono::milliseconds timeout = kPeerTimeout);

  private:
    ZephSimPeer(std::unique_ptr<ChildProcess> process, std::string device);

    std::unique_ptr<ChildProcess> process_;
    std::string device_;
    std::optional<int> status_;  // once it was reaped
};

}  // namespace vimo::peers
