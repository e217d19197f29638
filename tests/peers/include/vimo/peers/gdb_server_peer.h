#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimo/peers/child_process.h"
#include "vimo/peers/peer_error.h"

namespace vimo::peers {

// gdbserver 13 serving one client (--once) on 127.0.0.1 or on a serial device. Start returns
// once gdbserver said it listens ("Listening on port N", "Remote debugging using DEVICE"); it
// never probes the port, since --once takes the first connection as its one client.
//
// The destructor kills the served program (when gdbserver started it, or when this peer started
// it for Attach) and gdbserver, and reaps both. A program the test started itself and passed to
// Attach is left to the test.
class GdbServerPeer {
  public:
    // gdbserver --once 127.0.0.1:PORT program args...; the program starts stopped at its entry.
    static PeerResult<std::unique_ptr<GdbServerPeer>> Start(
        const std::string& program, const std::vector<std::string>& args = {});
    // gdbserver --once DEVICE program args... (a serial device such as a PtyRelay end).
    static PeerResult<std::unique_ptr<GdbServerPeer>> StartOnDevice(
        const std::string& device, const std::string& program,
        const std::vector<std::string>& args = {});
    // gdbserver --once --attach 127.0.0.1:PORT pid, for a running program the test owns.
    static PeerResult<std::unique_ptr<GdbServerPeer>> Attach(pid_t pid);
    // Starts program args... itself (running), then attaches as Attach does; owns both.
    static PeerResult<std::unique_ptr<GdbServerPeer>> StartAndAttach(
        const std::string& program, const std::vector<std::string>& args = {});

    GdbServerPeer(const GdbServerPeer&) = delete;
    GdbServerPeer& operator=(const GdbServerPeer&) = delete;
    ~GdbServerPeer();

    // The TCP port (0 on a serial device).
    std::uint16_t port() const { return port_; }
    // What a client connects to: "127.0.0.1:PORT" or the device path.
    const std::string& address() const { return address_; }
    // gdbserver's pid.
    pid_t pid() const { return server_->pid(); }
    // The served program's pid, as gdbserver printed it.
    pid_t program_pid() const { return program_pid_; }
    // What gdbserver (and a program it started) printed so far.
    std::string Output() const { return server_->Output(); }
    // Waits until gdbserver ends by itself: waitpid's status, or NotReady at the timeout.
    PeerResult<int> WaitForExit(std::chrono::milliseconds timeout) {
        return server_->WaitForExit(timeout);
    }

  private:
    enum class Serves { StartedProgram, AttachedProgram };
    GdbServerPeer(std::unique_ptr<ChildProcess> server, std::unique_ptr<ChildProcess> program,
                  Serves serves, std::uint16_t port, std::string address, pid_t program_pid);
    static PeerResult<std::unique_ptr<GdbServerPeer>> Launch(
        const std::vector<std::string>& before_address, const std::string& device,
        const std::vector<std::string>& after_address, Serves serves,
        std::unique_ptr<ChildProcess> program);

    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> program_;  // only when this peer started it for Attach
    Serves serves_;
    std::uint16_t port_;
    std::string address_;
    pid_t program_pid_;
};

}  // namespace vimo::peers
