#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "vimo/peers/child_process.h"
#include "vimo/peers/peer_error.h"

namespace vimo::peers {

struct QemuOptions {
    std::string machine = "mps2-an385";
    // Also serve QMP on a Unix socket in a temporary folder of the peer (qmp_socket()).
    bool qmp = false;
};

// qemu-system-arm running a firmware, halted before its first instruction (-S) until a gdb
// client resumes it, so nothing the firmware sends to UART0 is lost before the test opened
// serial_device(). Its gdb stub listens on 127.0.0.1:gdb_port(). Start returns once QEMU named
// the pseudo-terminal of UART0 and the stub accepted a connection (QEMU 7.2 accepts the next
// client after that probe closes, and the machine stays halted).
//
// The destructor kills QEMU, reaps it and removes the QMP folder.
class QemuPeer {
  public:
    static PeerResult<std::unique_ptr<QemuPeer>> Start(const std::string& firmware,
                                                       const QemuOptions& options = {});

    QemuPeer(const QemuPeer&) = delete;
    QemuPeer& operator=(const QemuPeer&) = delete;
    ~QemuPeer();

    std::uint16_t gdb_port() const { return port_; }
    // "127.0.0.1:PORT".
    std::string gdb_address() const;
    // UART0's pseudo-terminal, "/dev/pts/N".
    const std::string& serial_device() const { return serial_device_; }
    // The QMP socket's path; empty without QemuOptions::qmp.
    const std::string& qmp_socket() const { return qmp_socket_; }
    pid_t pid() const { return qemu_->pid(); }
    std::string Output() const { return qemu_->Output(); }

  private:
    QemuPeer(std::unique_ptr<ChildProcess> qemu, std::uint16_t port, std::string serial_device,
             std::string qmp_folder, std::string qmp_socket);

    std::unique_ptr<ChildProcess> qemu_;
    std::uint16_t port_;
    std::string serial_device_;
    std::string qmp_folder_;
    std::string qmp_socket_;
};

}  // namespace vimo::peers
