/*
 * Opens, checks and reads the files a user names, and writes new panel files through a temporary
 * one. CheckInputFile and ReadInputFile share OpenInput, so a path is judged by the same rules in
 * both. CheckOutputPanelFile and WriteNewPanelFile likewise share BeginNewPanelFile: the first
 * drops the save unused, the second fills the temporary file and commits it. The functions that
 * return an optional string give the message on failure and nullopt on success.
 */
#include "user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "vimo/core/panel_file_save.h"

namespace vimo::cli {
namespace {

std::string CannotRead(const std::string& path, const char* reason) {
    return "cannot read '" + path + "': " + reason;
}

// A descriptor of path opened for reading, or the message. O_NONBLOCK keeps a FIFO from
// blocking the open; anything but a regular file is refused before a byte is read.
std::optional<std::string> OpenInput(const std::string& path, int& fd) {
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
    // named as path from becoming the controlling one.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return CannotRead(path, std::strerror(errno));
    }
    struct stat info {};
    const char* refusal = nullptr;
    // The type is asked of the open descriptor, not of the path, so the file that is checked is
    // the very one that will be read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        refusal = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        refusal = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        refusal = "not a regular file";
    }
    if (refusal != nullptr) {
        ::close(fd);
        // -1 tells the caller that nothing is left to close; CheckInputFile tests for it. On
        // success the caller owns the descriptor.
        fd = -1;
        return CannotRead(path, refusal);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::nullopt;
}

// Started empty, so the file is laid out anew whatever it held.
records::Result<std::unique_ptr<core::PanelFileSave>> BeginNewPanelFile(
    const std::string& path, core::FileReplacer& replacer) {
    return core::PanelFileSave::Begin(path, replacer, core::PanelFileSave::Start::kEmpty);
}

}  // namespace

std::optional<std::string> CheckInputFile(const std::string& path) {
    int fd = -1;
    std::optional<std::string> error = OpenInput(path, fd);
    if (fd >= 0) {
        ::close(fd);
    }
    return error;
}

std::optional<std::string> ReadInputFile(const std::string& path, std::string& text) {
    int fd = -1;
    if (std::optional<std::string> error = OpenInput(path, fd)) {
        return error;
    }
    // Cleared only once the open has succeeded, so a refused path leaves text as it was. A read
    // error later on leaves the part read so far.
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Copied before the close, which may change errno and the buffer strerror returned.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return CannotRead(path, reason.c_str());
        }
        // Zero means the end of the file. A short read does not, so the loop goes on until then.
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<std::string> RefuseExisting(const std::string& path, bool force) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as existing. A path that
    // cannot be examined passes here.
    if (force || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return "'" + path + "' already exists; use --force to replace it";
}

std::string CannotWrite(const std::string& path, int errorNumber) {
    std::string message = "cannot write '";
    message.append(path).append("': ");
    message.append(errorNumber != 0 ? std::strerror(errorNumber) : "the write failed");
    return message;
}

std::optional<std::string> CheckOutputPanelFile(const std::string& path) {
    // The save that is never committed removes its temporary file.
    core::FileReplacer replacer;
    // replacer is declared first and so outlives the save that was begun with it.
    auto trial = BeginNewPanelFile(path, replacer);
    if (!trial.ok()) {
        return trial.error().message;
    }
    return std::nullopt;
}

std::optional<std::string> WriteNewPanelFile(
    const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
    core::FileReplacer replacer;
    auto save = BeginNewPanelFile(path, replacer);
    if (!save.ok()) {
        return save.error().message;
    }
    // The writers say only that they failed; the system's reason is in errno.
    errno = 0;
    // Returning here skips Commit, so the file at path is not replaced by a partly written one.
    if (!write(save.value()->TemporaryPath())) {
        return CannotWrite(path, errno);
    }
    // Cleared again because a write that succeeded may still have left a value in errno, which
    // would give a false reason if Commit fails.
    errno = 0;
    if (!save.value()->Commit()) {
        return CannotWrite(path, errno);
    }
    return std::nullopt;
}

}  // namespace vimo::cli
