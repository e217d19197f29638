#include "vimo/peers/gdb_server_peer.h"

#include <signal.h>

#include <charconv>
#include <string_view>
#include <utility>

#include "vimo/peers/loopback_port.h"

namespace vimo::peers {
namespace {

// A new free port for each try when another process took the one we were given.
constexpr int kBindTries = 3;

// The number after "pid = " in a line gdbserver printed ("Attached; pid = 42", "Process P
// created; pid = 42"); 0 when there is none.
pid_t PidIn(const std::string& line) {
    const std::string_view key = "pid = ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return 0;
    }
    pid_t pid = 0;
    const char* begin = line.data() + at + key.size();
    std::from_chars(begin, line.data() + line.size(), pid);
    return pid;
}

bool AddressWasTaken(const std::string& output) {
    return output.find("Can't bind address") != std::string::npos ||
           output.find("Address already in use") != std::string::npos;
}

}  // namespace

GdbServerPeer::GdbServerPeer(std::unique_ptr<ChildProcess> server,
                             std::unique_ptr<ChildProcess> program, Serves serves,
                             std::uint16_t port, std::string address, pid_t program_pid)
    : server_(std::move(server)),
      program_(std::move(program)),
      serves_(serves),
      port_(port),
      address_(std::move(address)),
      program_pid_(program_pid) {}

GdbServerPeer::~GdbServerPeer() {
    // kill(0) would signal our own process group.
    const bool started_program = serves_ == Serves::StartedProgram && program_pid_ > 0;
    if (started_program) {
        // While gdbserver lives the program is its child (at worst an unreaped zombie), so this
        // pid cannot belong to anybody else yet. gdbserver would kill it when it dies too, but
        // not a program it detached from.
        kill(program_pid_, SIGKILL);
    }
    server_->Kill();
    if (started_program) {
        // Now our child (we are a subreaper) unless gdbserver reaped it first.
        (void)ReapProcess(program_pid_, kPeerTimeout);  // SIGKILLed: it ends
    }
    // program_ (ours, for Attach) is killed and reaped by its destructor.
}

PeerResult<std::unique_ptr<GdbServerPeer>> GdbServerPeer::Launch(
    const std::vector<std::string>& before_address, const std::string& device,
    const std::vector<std::string>& after_address, Serves serves,
    std::unique_ptr<ChildProcess> program) {
    for (int attempt = 1;; ++attempt) {
        std::uint16_t port = 0;
        std::string address = device;
        if (device.empty()) {
            const PeerResult<std::uint16_t> free = FreeLoopbackPort();
            if (!free.ok()) {
                return free.error();
            }
            port = free.value();
            address = "127.0.0.1:" + std::to_string(port);
        }
        std::vector<std::string> argv = before_address;
        argv.push_back(address);
        argv.insert(argv.end(), after_address.begin(), after_address.end());
        PeerResult<std::unique_ptr<ChildProcess>> started = ChildProcess::Start(argv);
        if (!started.ok()) {
            return started.error();
        }
        std::unique_ptr<ChildProcess> server = std::move(started).value();
        // gdbserver names the program (started or attached) before it opens the connection.
        const PeerResult<std::string> served = server->WaitForLine("pid = ", kPeerTimeout);
        const PeerResult<std::string> ready = server->WaitForLine(
            device.empty() ? "Listening on port" : "Remote debugging using", kPeerTimeout);
        const pid_t program_pid = served.ok() ? PidIn(served.value()) : 0;
        if (ready.ok() && served.ok()) {
            return std::unique_ptr<GdbServerPeer>(new GdbServerPeer(
                std::move(server), std::move(program), serves, port, address, program_pid));
        }
        const bool retry = device.empty() && AddressWasTaken(server->Output());
        if (serves == Serves::StartedProgram && program_pid > 0) {
            kill(program_pid, SIGKILL);
        }
        server->Kill();
        if (serves == Serves::StartedProgram) {
            (void)ReapProcess(program_pid, kPeerTimeout);  // SIGKILLed: it ends
        }
        if (!retry || attempt == kBindTries) {
            return served.ok() ? ready.error() : served.error();
        }
    }
}

PeerResult<std::unique_ptr<GdbServerPeer>> GdbServerPeer::Start(
    const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> after{program};
    after.insert(after.end(), args.begin(), args.end());
    return Launch({"gdbserver", "--once"}, "", after, Serves::StartedProgram, nullptr);
}

PeerResult<std::unique_ptr<GdbServerPeer>> GdbServerPeer::StartOnDevice(
    const std::string& device, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> after{program};
    after.insert(after.end(), args.begin(), args.end());
    return Launch({"gdbserver", "--once"}, device, after, Serves::StartedProgram, nullptr);
}

PeerResult<std::unique_ptr<GdbServerPeer>> GdbServerPeer::Attach(pid_t pid) {
    return Launch({"gdbserver", "--once", "--attach"}, "", {std::to_string(pid)},
                  Serves::AttachedProgram, nullptr);
}

PeerResult<std::unique_ptr<GdbServerPeer>> GdbServerPeer::StartAndAttach(
    const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    PeerResult<std::unique_ptr<ChildProcess>> started = ChildProcess::Start(argv);
    if (!started.ok()) {
        return started.error();
    }
    std::unique_ptr<ChildProcess> owned = std::move(started).value();
    const pid_t pid = owned->pid();
    return Launch({"gdbserver", "--once", "--attach"}, "", {std::to_string(pid)},
                  Serves::AttachedProgram, std::move(owned));
}

}  // namespace vimo::peers
