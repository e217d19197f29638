#include "vimo/core/panel_file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

// "cannot write 'PATH': REASON", with the path as the user gave it.
records::Error CannotSave(const std::string& path, const std::string& reason) {
    std::string message = "cannot write '";
    message.append(path).append("': ").append(reason);
    return {records::ErrorCode::kCannotOpen, std::move(message)};
}

// path with every symbolic link followed, also when the last one names a file that does not
// exist yet (a save then creates it where the link points).
records::Result<std::string> FollowLinks(const std::string& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        const auto status = fs::symlink_status(current, error);
        if (error || !fs::is_symlink(status)) {
            return current.string();
        }
        fs::path next = fs::read_symlink(current, error);
        if (error) {
            return CannotSave(path, error.message());
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return CannotSave(path, std::strerror(ELOOP));
}

// The permission bits a new file gets under the process's umask, read without changing it.
mode_t NewFileMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}

}  // namespace

bool FileReplacer::CopyContents(int from, int to) {
    std::array<char, 65536> buffer{};
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + written,
                                       static_cast<std::size_t>(n - written), offset + written);
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                return false;
            }
            written += w;
        }
        offset += n;
    }
}

bool FileReplacer::SyncFile(int fd) {
    return ::fsync(fd) == 0;
}

bool FileReplacer::CloseFile(int fd) {
    return ::close(fd) == 0;
}

bool FileReplacer::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileReplacer::SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

records::Result<std::unique_ptr<PanelFileSave>> PanelFileSave::Begin(const std::string& path,
                                                                     FileReplacer& replacer,
                                                                     Start start) {
    auto followed = FollowLinks(path);
    if (!followed.ok()) {
        return followed.error();
    }
    const fs::path target = followed.value();
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // The existing file is opened first: it must be a regular file that can be read, and its
    // permission bits and owner carry over.
    int existing = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    Kept kept{NewFileMode(), std::nullopt};
    if (existing >= 0) {
        struct stat info {};
        if (::fstat(existing, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(existing);
            return CannotSave(path,
                              S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        }
        // The rename would replace the file whatever its permissions say, so the user's right
        // to write it (checked with the effective ids, as opening it for writing would) is
        // checked here.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            const std::string reason = std::strerror(errno);
            ::close(existing);
            return CannotSave(path, reason);
        }
        kept = {static_cast<mode_t>(info.st_mode & 07777), Owner{info.st_uid, info.st_gid}};
    } else if (errno != ENOENT) {
        return CannotSave(path, std::strerror(errno));
    }

    // Appended piece by piece: GCC 12 misreads "." + name + ... as an overlapping copy.
    std::string hidden = ".";
    hidden.append(target.filename().string()).append(".XXXXXX");
    std::string pattern = (directory / hidden).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        if (existing >= 0) {
            ::close(existing);
        }
        return CannotSave(path, reason);
    }
    std::unique_ptr<PanelFileSave> save(
        new PanelFileSave(replacer, target.string(), pattern, fd, kept));
    const bool copied =
        existing < 0 || start == Start::kEmpty || replacer.CopyContents(existing, fd);
    const std::string reason = std::strerror(errno);
    if (existing >= 0) {
        ::close(existing);
    }
    if (!copied) {
        return CannotSave(path, reason);
    }
    return save;
}

PanelFileSave::PanelFileSave(FileReplacer& replacer, std::string targetPath,
                             std::string temporaryPath, int fd, Kept kept)
    : replacer_(replacer),
      targetPath_(std::move(targetPath)),
      temporaryPath_(std::move(temporaryPath)),
      fd_(fd),
      kept_(kept) {}

PanelFileSave::~PanelFileSave() {
    if (!done_) {
        Abandon();
    }
}

void PanelFileSave::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(temporaryPath_.c_str());
    done_ = true;
}

bool PanelFileSave::Commit() {
    if (done_) {
        return false;
    }
    // The temporary file stays the user's alone while it is written (the sections reopen it by
    // its name); the target's owner and permissions go on it only now. Only a privileged user
    // may give a file away: for anyone else the saved file stays theirs.
    if (kept_.owner.has_value()) {
        [[maybe_unused]] const int owned = ::fchown(fd_, kept_.owner->uid, kept_.owner->gid);
    }
    const bool synced = ::fchmod(fd_, kept_.mode) == 0 && replacer_.SyncFile(fd_);
    const int fd = fd_;
    fd_ = -1;
    // A close that fails may have lost written data (NFS reports it only here); the
    // descriptor is released all the same.
    const bool closed = replacer_.CloseFile(fd);
    if (!synced || !closed || !replacer_.Rename(temporaryPath_, targetPath_)) {
        Abandon();
        return false;
    }
    done_ = true;
    const fs::path directory = fs::path(targetPath_).has_parent_path()
                                   ? fs::path(targetPath_).parent_path()
                                   : fs::path(".");
    replacer_.SyncDirectory(directory.string());
    return true;
}

}  // namespace vimo::core
