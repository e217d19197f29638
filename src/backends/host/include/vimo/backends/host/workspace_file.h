#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/host/workspace_storage.h"
#include "vimo/support/result.h"

namespace vimo::backends::host {

// Stable codes of the workspace file's failures.
enum class WorkspaceError {
    CannotOpen = 1,   // the file cannot be opened or created
    BadFormat = 2,    // not a workspace file, or a damaged one
    CannotWrite = 3,  // writing or renaming the file failed
};

using WorkspaceStatus = support::Status<WorkspaceError>;

// The workspace storage of one tool: named streams kept in memory and saved to a file.
//
// File layout (little-endian): the 8 bytes "VIMOWS01", a u32 stream count, then per stream a
// u16 name length, the name's bytes (UTF-8), a u32 data length and the data. The file is
// written to a temporary name and renamed, so a failed save leaves the old file intact.
//
// Stream objects share the storage's data: what one writes, the next open reads. Thread
// affinity: the user-interface thread (guarded all the same).
class WorkspaceFile final : public vimo::host::IWorkspaceStorage,
                            public std::enable_shared_from_this<WorkspaceFile> {
  public:
    // Replaces the streams by those of the file. On failure the streams are left as they were.
    WorkspaceStatus Load(const std::filesystem::path& path);
    WorkspaceStatus Save(const std::filesystem::path& path) const;

    bool Empty() const;
    std::vector<std::string> StreamNames() const;
    // The bytes of a stream; empty for an unknown name.
    std::vector<std::uint8_t> StreamData(const std::string& name) const;

    support::HResult OpenStream(const std::string& name, std::uint32_t mode,
                                std::shared_ptr<vimo::host::IWorkspaceStream>& stream) override;
    support::HResult CreateStream(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<vimo::host::IWorkspaceStream>& stream) override;

  private:
    class Stream;
    struct StreamState {
        std::vector<std::uint8_t> data;
        std::uint32_t openCount = 0;
        bool exclusive = false;
    };
    support::HResult OpenLocked(const std::string& name, std::uint32_t mode,
                                std::shared_ptr<vimo::host::IWorkspaceStream>& stream);
    void Close(const std::string& name, const std::shared_ptr<StreamState>& state, bool exclusive);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<StreamState>> streams_;
};

}  // namespace vimo::backends::host
