// Feeds arbitrary bytes to the workspace-file loader as a file on disk, the way a tool's
// workspace is read at start. A load that fails must leave the streams it had; a load that
// succeeds must save and load again to the same streams, each of which opens and reads whole.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vimo/backends/host/workspace_file.h"
#include "vimo/host/workspace_storage.h"

namespace {

namespace fs = std::filesystem;
using vimo::backends::host::WorkspaceFile;

// One folder for the whole run, removed at exit.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vimo-workspace-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

const ScratchFolder& Scratch() {
    static const ScratchFolder folder;
    return folder;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every stream opens for reading and yields exactly the bytes StreamData reports.
void ReadEveryStream(WorkspaceFile& workspace) {
    for (const std::string& name : workspace.StreamNames()) {
        std::shared_ptr<vimo::host::IWorkspaceStream> stream;
        Check(workspace.OpenStream(name, vimo::host::kStreamRead, stream) == vimo::support::S_OK);
        std::uint32_t size = 0;
        Check(stream->GetSize(size) == vimo::support::S_OK);
        std::vector<std::uint8_t> read(size);
        std::uint32_t done = 0;
        Check(stream->Read(read.data(), size, done) == vimo::support::S_OK && done == size);
        Check(read == workspace.StreamData(name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path input = Scratch().Path() / "input.vimows";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out));
    }
    auto workspace = std::make_shared<WorkspaceFile>();
    std::shared_ptr<vimo::host::IWorkspaceStream> kept;
    Check(workspace->CreateStream("kept", vimo::host::kStreamWrite, kept) == vimo::support::S_OK);
    const std::uint8_t keptByte = 0x5A;
    std::uint32_t done = 0;
    Check(kept->Write(&keptByte, 1, done) == vimo::support::S_OK);
    kept.reset();

    if (!workspace->Load(input).ok()) {
        Check(workspace->StreamNames() == std::vector<std::string>{"kept"});
        Check(workspace->StreamData("kept") == std::vector<std::uint8_t>{keptByte});
        return 0;
    }
    ReadEveryStream(*workspace);
    const fs::path saved = Scratch().Path() / "saved.vimows";
    Check(workspace->Save(saved).ok());
    auto again = std::make_shared<WorkspaceFile>();
    Check(again->Load(saved).ok());
    Check(again->StreamNames() == workspace->StreamNames());
    for (const std::string& name : workspace->StreamNames()) {
        Check(again->StreamData(name) == workspace->StreamData(name));
    }
    return 0;
}
