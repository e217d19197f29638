/*
 * Runs qemu-system-arm on a firmware image, halted, with its gdb server on a loopback port and its
 * serial port on a pseudo-terminal. Start picks a free port, launches QEMU, waits for the line
 * that names the terminal and then probes until the gdb port, and the QMP socket if asked for, are
 * there. Another process can take the port between the choice and QEMU's bind, so a launch that
 * fails for that reason is repeated with a new port. The resulting QemuPeer owns the process and
 * the QMP folder and disposes of both in its destructor.
 */
#include "vimo/peers/qemu_peer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "vimo/peers/loopback_port.h"

namespace vimo::peers {
namespace {

// Counts launches, not repeats: the third one that finds its port taken is the last.
constexpr int kBindTries = 3;
// QEMU opens its gdb socket a few milliseconds after it named the pseudo-terminal and says
// nothing when it does, so the fixture tries to connect at this pace until the deadline.
constexpr std::chrono::milliseconds kProbePause{5};

// Closes the connection at once, so QEMU's gdb server sees a client come and go before the test's
// own. Every kind of failure counts as not ready yet.
bool AcceptsConnection(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

bool SocketFileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// "/dev/pts/N" from "char device redirected to /dev/pts/N (label serial0)".
std::string DeviceIn(const std::string& line) {
    // In the line above with N = 3, start is 26 and the next space is at 36, which gives the ten
    // characters "/dev/pts/3". Without a space the rest of the line is taken, and without "/dev/"
    // the result is empty.
    const std::size_t start = line.find("/dev/");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

QemuPeer::QemuPeer(std::unique_ptr<ChildProcess> qemu, std::uint16_t port,
                   std::string serial_device, std::string qmp_folder, std::string qmp_socket)
    : qemu_(std::move(qemu)),
      port_(port),
      serial_device_(std::move(serial_device)),
      qmp_folder_(std::move(qmp_folder)),
      qmp_socket_(std::move(qmp_socket)) {}

QemuPeer::~QemuPeer() {
    // QEMU goes first, because its QMP socket lies in the folder that is removed next.
    qemu_->Kill();
    if (!qmp_folder_.empty()) {
        std::error_code ignored;  // a folder in /tmp left behind is no failure of the test
        std::filesystem::remove_all(qmp_folder_, ignored);
    }
}

std::string QemuPeer::gdb_address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

PeerResult<std::unique_ptr<QemuPeer>> QemuPeer::Start(const std::string& firmware,
                                                      const QemuOptions& options) {
    std::string qmp_folder;
    std::string qmp_socket;
    if (options.qmp) {
        // Short, since a Unix socket's path has at most 107 bytes.
        std::string pattern = "/tmp/vimo-qmp-XXXXXX";
        // mkdtemp writes the name it chose over the X's in pattern, so pattern is the real folder
        // afterwards. With "/qmp.sock" the path has 29 bytes.
        if (mkdtemp(pattern.data()) == nullptr) {
            return {PeerError::Failed, std::string("mkdtemp: ") + std::strerror(errno)};
        }
        qmp_folder = pattern;
        qmp_socket = qmp_folder + "/qmp.sock";
    }
    // Until a QemuPeer exists no destructor removes the folder, so the failing returns from here
    // on go through this.
    const auto give_up =
        [&](support::Error<PeerError> error) -> PeerResult<std::unique_ptr<QemuPeer>> {
        if (!qmp_folder.empty()) {
            std::error_code ignored;  // as in the destructor
            std::filesystem::remove_all(qmp_folder, ignored);
        }
        return error;
    };
    for (int attempt = 1;; ++attempt) {
        const PeerResult<std::uint16_t> free = FreeLoopbackPort();
        if (!free.ok()) {
            return give_up(free.error());
        }
        const std::uint16_t port = free.value();
        // With -S the processor stands still until a gdb client lets it run, so a test sees the
        // state before the first instruction. "-serial pty" makes QEMU create the terminal and
        // print the line awaited below.
        std::vector<std::string> argv{"qemu-system-arm",
                                      "-M",
                                      options.machine,
                                      "-display",
                                      "none",
                                      "-monitor",
                                      "none",
                                      "-kernel",
                                      firmware,
                                      "-serial",
                                      "pty",
                                      "-S",
                                      "-gdb",
                                      "tcp:127.0.0.1:" + std::to_string(port)};
        if (options.qmp) {
            argv.insert(argv.end(), {"-qmp", "unix:" + qmp_socket + ",server=on,wait=off"});
        }
        PeerResult<std::unique_ptr<ChildProcess>> started = ChildProcess::Start(argv);
        if (!started.ok()) {
            return give_up(started.error());
        }
        std::unique_ptr<ChildProcess> qemu = std::move(started).value();
        const PeerResult<std::string> named =
            qemu->WaitForLine("char device redirected to", kPeerTimeout);
        support::Error<PeerError> failure;
        if (named.ok()) {
            const auto deadline = std::chrono::steady_clock::now() + kPeerTimeout;
            const auto ready = [&] {
                return AcceptsConnection(port) && (!options.qmp || SocketFileExists(qmp_socket));
            };
            bool listening = ready();
            // The zero timeout only asks whether QEMU has ended; one that has will never listen,
            // and waiting out the deadline would gain nothing.
            while (!listening && std::chrono::steady_clock::now() < deadline &&
                   !qemu->WaitForExit({}).ok()) {
                std::this_thread::sleep_for(kProbePause);
                listening = ready();
            }
            if (listening) {
                return std::unique_ptr<QemuPeer>(
                    new QemuPeer(std::move(qemu), port, DeviceIn(named.value()),
                                 std::move(qmp_folder), std::move(qmp_socket)));
            }
            failure = {PeerError::NotReady, qemu->name() + " did not listen on port " +
                                                std::to_string(port) + "; it printed: \"" +
                                                qemu->Output() + "\""};
        } else {
            failure = named.error();
        }
        const bool taken = qemu->Output().find("Address already in use") != std::string::npos;
        qemu->Kill();
        // Only a taken port is worth another try. Other failures, such as firmware that cannot be
        // loaded, would just come again.
        if (!taken || attempt == kBindTries) {
            return give_up(failure);
        }
    }
}

}  // namespace vimo::peers
