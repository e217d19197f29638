#pragma once

#include <string>

#include "vimo/support/result.h"

namespace vimo::zeph_sim {

enum class TerminalError { Failed = 1 };

// A new pseudo-terminal whose slave a client opens as its serial device. The master is
// non-blocking; the slave is raw (cfmakeraw: no echo, no line editing, no translation of any
// byte) and stays open here, so the master never sees a hang-up when a client closes its end
// and the next client finds the same settings. Neither end is a controlling terminal.
// Owns both descriptors. Move-only.
class PseudoTerminal {
  public:
    // Failed names the call that failed.
    static support::Result<PseudoTerminal, TerminalError> Open();

    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    int master() const { return master_; }
    // The slave's path, "/dev/pts/N".
    const std::string& path() const { return path_; }

  private:
    PseudoTerminal(int master, int slave, std::string path);
    void Close();

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A symbolic link at a chosen path to the terminal, so a client can keep one device name while
// the simulator behind it is started anew. An existing symbolic link at the path (left by a
// simulator that was killed) is replaced; anything else there is refused. The destructor
// removes the link when it still leads to this terminal, so it never removes a newer one.
class DeviceLink {
  public:
    static support::Result<DeviceLink, TerminalError> Make(const std::string& path,
                                                           const std::string& target);

    DeviceLink(DeviceLink&& other) noexcept;
    DeviceLink& operator=(DeviceLink&& other) = delete;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink();

  private:
    DeviceLink(std::string path, std::string target);

    std::string path_;  // empty once moved from
    std::string target_;
};

}  // namespace vimo::zeph_sim
