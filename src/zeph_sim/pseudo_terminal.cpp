/*
 * Makes a raw pseudo-terminal pair, whose master end the server polls and whose slave path the
 * client opens, and optionally a symbolic link to that path. PseudoTerminal owns both descriptors
 * and closes them when destroyed; DeviceLink owns a name in the file system and removes it when
 * destroyed, if it still leads to the same terminal. Moving either one hands the duty to clean up
 * to the new object.
 */
#include "pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <utility>

namespace vimo::zeph_sim {
namespace {

// Reads errno, so it has to run before any cleanup call that could change it.
support::Error<TerminalError> Errno(const std::string& what) {
    return {TerminalError::Failed, what + ": " + std::strerror(errno)};
}

// Where the link at path leads; empty when it is no link.
std::string LinkTarget(const std::string& path) {
    std::array<char, 4096> target{};
    // readlink adds no terminator, so the length bounds the string. A failure gives -1 and thus an
    // empty result.
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length))
                      : std::string();
}

}  // namespace

support::Result<PseudoTerminal, TerminalError> PseudoTerminal::Open() {
    // The server's loop needs O_NONBLOCK, so that a full or empty terminal gives EAGAIN instead of
    // stalling it. O_NOCTTY keeps the terminal from becoming the process's controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0) {
        return Errno("posix_openpt");
    }
    // Owned from here on, so each early return below closes what is open so far.
    PseudoTerminal terminal(master, -1, {});
    if (grantpt(master) != 0) {
        return Errno("grantpt");
    }
    if (unlockpt(master) != 0) {
        return Errno("unlockpt");
    }
    std::array<char, 128> name{};
    if (ptsname_r(master, name.data(), name.size()) != 0) {
        return Errno("ptsname_r");
    }
    terminal.path_ = name.data();
    // Kept open although nothing here reads it: once the last slave descriptor closes, the master
    // reports a hang-up, so a client could not leave and come back unnoticed.
    terminal.slave_ = open(terminal.path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave_ < 0) {
        return Errno("open " + terminal.path_);
    }
    termios settings{};
    if (tcgetattr(terminal.slave_, &settings) != 0) {
        return Errno("tcgetattr " + terminal.path_);
    }
    // Without raw mode the line discipline would echo answers back as requests and alter or hold
    // back binary bytes.
    cfmakeraw(&settings);
    if (tcsetattr(terminal.slave_, TCSANOW, &settings) != 0) {
        return Errno("tcsetattr " + terminal.path_);
    }
    return terminal;
}

PseudoTerminal::PseudoTerminal(int master, int slave, std::string path)
    : master_(master), slave_(slave), path_(std::move(path)) {}

// The source is left with -1, so its destructor does not close descriptors that now belong here.
PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      path_(std::move(other.path_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    // On self-assignment, Close would shut the very descriptors to be kept.
    if (this != &other) {
        Close();
        master_ = std::exchange(other.master_, -1);
        slave_ = std::exchange(other.slave_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

void PseudoTerminal::Close() {
    for (int* fd : {&slave_, &master_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

support::Result<DeviceLink, TerminalError> DeviceLink::Make(const std::string& path,
                                                            const std::string& target) {
    struct stat info {};
    // lstat looks at the link itself, so one whose terminal is gone still counts as a link and is
    // replaced. If lstat fails, the calls below report any real obstacle.
    if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        return {TerminalError::Failed, path + " exists and is not a symbolic link"};
    }
    // Made beside it and renamed over it, so a client never finds the name missing or half made.
    const std::string temporary = path + ".zeph-sim-" + std::to_string(getpid());
    (void)unlink(temporary.c_str());  // a leftover of an earlier process with this pid, if any
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        return Errno("symlink " + temporary);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        // Built before the unlink, which may overwrite errno.
        const support::Error<TerminalError> error = Errno("rename " + temporary + " to " + path);
        (void)unlink(temporary.c_str());  // the error above is what matters
        return error;
    }
    return DeviceLink(path, target);
}

DeviceLink::DeviceLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {}

// The source's path must end up empty, which a plain move does not promise: Main moves the link
// out of a Result, whose destructor would otherwise remove it at once.
DeviceLink::DeviceLink(DeviceLink&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::move(other.target_)) {}

DeviceLink::~DeviceLink() {
    // Another process may have pointed the same name at its own terminal since; that link stays.
    if (!path_.empty() && LinkTarget(path_) == target_) {
        (void)unlink(path_.c_str());  // nothing to tell at exit; the next Make replaces it
    }
}

}  // namespace vimo::zeph_sim
