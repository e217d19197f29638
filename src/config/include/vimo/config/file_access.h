#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vimo/records/result.h"

namespace vimo::config {

// Positioned access to the bytes of one panel file. Not thread-safe; one user at a time.
class FileAccess {
  public:
    virtual ~FileAccess() = default;

    virtual std::uint64_t Size() = 0;
    // Reads up to bytes.size() bytes at offset; returns how many were read (fewer at the end of
    // the file or when reading fails).
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
    // Writes bytes at offset, growing the file as needed; returns how many were written (fewer
    // when writing fails, none when the file is open for reading only).
    virtual std::size_t WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Cuts or extends the file to size bytes; extension reads as zeros. False on failure.
    virtual bool Resize(std::uint64_t size) = 0;
};

enum class OpenMode {
    kRead,       // an existing regular file, read only
    kReadWrite,  // a regular file, created when absent
};

// Opens a file on disk. Anything but a regular file (a directory, a FIFO, a device) is refused
// without blocking. Fails with kCannotOpen and the system's reason.
records::Result<std::unique_ptr<FileAccess>> OpenPanelFile(const std::string& path, OpenMode mode);

// A panel file held in memory (tests, the fuzzer, building a file before it is written).
class MemoryFile final : public FileAccess {
  public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes = {}, bool readOnly = false)
        : bytes_(std::move(bytes)), readOnly_(readOnly) {}

    std::uint64_t Size() override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    std::size_t WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    bool Resize(std::uint64_t size) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // Memory files refuse to grow past this, as a disk would at its free space.
    static constexpr std::uint64_t kMaxSize = 64u << 20;

  private:
    std::vector<std::uint8_t> bytes_;
    bool readOnly_;
};

}  // namespace vimo::config
