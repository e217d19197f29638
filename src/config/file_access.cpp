/*
 * Provides positioned reads, writes and resizing over two backings, a POSIX descriptor and a byte
 * vector in memory. OpenPanelFile hands out a PosixFile only once the descriptor is known to be a
 * regular file. Both backings report trouble through a short count or false, so callers have to
 * compare the count with what they asked for.
 */
#include "vimo/config/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vimo::config {
namespace {

// Owns the descriptor from construction and closes it on destruction; copying is deleted because
// two owners would close the same descriptor twice.
class PosixFile final : public FileAccess {
  public:
    PosixFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::uint64_t Size() override {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        std::size_t done = 0;
        // pread may return less than asked, so the loop runs until the span is full, the file ends
        // or an error occurs. With 160 bytes wanted at offset 416 of a 500-byte file, 84 bytes
        // arrive, the next call gives 0 and the result is 84.
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::size_t WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (!writable_) {
            return 0;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero progress ends the loop like an error, since retrying it could go on forever.
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool Resize(std::uint64_t size) override {
        return writable_ && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
    }

  private:
    int fd_;
    bool writable_;
};

records::Error OpenError(const std::string& path, const char* reason) {
    return {records::ErrorCode::kCannotOpen, "cannot open " + path + ": " + reason};
}

}  // namespace

records::Result<std::unique_ptr<FileAccess>> OpenPanelFile(const std::string& path, OpenMode mode) {
    const bool writable = mode == OpenMode::kReadWrite;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    const int flags = (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Without O_TRUNC, existing content survives the open, so a save can still read the old
    // directory and records.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return OpenError(path, std::strerror(errno));
    }
    struct stat info {};
    // Testing the open descriptor rather than the path ensures that the file examined is the one
    // used. No PosixFile owns the descriptor yet, so it must be closed here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenError(path, "not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<FileAccess>(std::make_unique<PosixFile>(fd, writable));
}

std::size_t MemoryFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    // Returning here keeps the unsigned subtraction below from wrapping when offset lies past the
    // end.
    if (offset >= bytes_.size()) {
        return 0;
    }
    const std::size_t n = std::min<std::uint64_t>(bytes.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, bytes.begin());
    return n;
}

std::size_t MemoryFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // offset is tested first so that kMaxSize - offset cannot wrap. A write that does not fit is
    // refused whole: at kMaxSize - 4, four bytes are stored but five give 0.
    if (readOnly_ || offset > kMaxSize || bytes.size() > kMaxSize - offset) {
        return 0;
    }
    if (offset + bytes.size() > bytes_.size()) {
        // Growing fills a gap between the old end and offset with zeros.
        bytes_.resize(offset + bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes.size();
}

bool MemoryFile::Resize(std::uint64_t size) {
    if (readOnly_ || size > kMaxSize) {
        return false;
    }
    bytes_.resize(size);
    return true;
}

}  // namespace vimo::config
