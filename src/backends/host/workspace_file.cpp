/*
 * Holds a workspace as named byte streams in memory and loads or saves them as one file. The map
 * and each open Stream share a StreamState, so all openers of a name see the same data, while
 * every Stream has its own position. One mutex guards the map, the states and the positions. A
 * Stream keeps its WorkspaceFile alive and reports back through Close when destroyed, which is
 * what releases the open count and the exclusive mark.
 */
#include "vimo/backends/host/workspace_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "vimo/records/byte_io.h"

namespace vimo::backends::host {

using support::HResult;
using support::S_OK;

namespace {

// The file starts with these 8 bytes and a 32-bit stream count. Each stream follows as a 16-bit
// name length, the name, a 32-bit data length and the data; Load and Save must agree on this
// layout.
constexpr std::uint8_t kMagic[8] = {'V', 'I', 'M', 'O', 'W', 'S', '0', '1'};
// Upper bounds that keep a damaged file from asking for absurd amounts of memory.
constexpr std::uint32_t kMaxStreams = 4096;
constexpr std::uint32_t kMaxStreamBytes = 64u << 20;

}  // namespace

// One open stream object: a position into the shared data of its name.
class WorkspaceFile::Stream final : public vimo::host::IWorkspaceStream {
  public:
    Stream(std::shared_ptr<WorkspaceFile> owner, std::string name,
           std::shared_ptr<StreamState> state, std::uint32_t mode)
        : owner_(std::move(owner)), name_(std::move(name)), state_(std::move(state)), mode_(mode) {}
    ~Stream() override {
        // Close takes the owner's mutex, so the last reference to a Stream must not be dropped by
        // code that already holds it.
        owner_->Close(name_, state_, (mode_ & vimo::host::kStreamExclusive) != 0);
    }

    HResult Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& done) override {
        done = 0;
        if ((mode_ & vimo::host::kStreamRead) == 0) {
            return vimo::host::STG_E_ACCESSDENIED;
        }
        if (buffer == nullptr && count != 0) {
            return support::E_POINTER;
        }
        std::lock_guard lock(owner_->mutex_);
        const auto& data = state_->data;
        // At the end of the data the call still succeeds, and only done == 0 shows it. With 10
        // bytes, position 8 and count 5, done becomes min(5, 2) = 2.
        if (position_ < data.size()) {
            done =
                static_cast<std::uint32_t>(std::min<std::size_t>(count, data.size() - position_));
            std::memcpy(buffer, data.data() + position_, done);
            position_ += done;
        }
        return S_OK;
    }

    HResult Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& done) override {
        done = 0;
        if ((mode_ & vimo::host::kStreamWrite) == 0) {
            return vimo::host::STG_E_ACCESSDENIED;
        }
        if (buffer == nullptr && count != 0) {
            return support::E_POINTER;
        }
        std::lock_guard lock(owner_->mutex_);
        auto& data = state_->data;
        // The same cap that Load puts on a stream's length, so a stream grown here is not too long
        // to be loaded again. A write over the cap changes nothing; there are no partial writes.
        if (position_ + count > kMaxStreamBytes) {
            return support::E_OUTOFMEMORY;
        }
        // Only grows the data: writing 5 bytes at position 8 of 10 makes it 13 long, while a write
        // inside the data leaves the tail as it was.
        if (data.size() < position_ + count) {
            data.resize(position_ + count);
        }
        std::memcpy(data.data() + position_, buffer, count);
        position_ += count;
        done = count;
        return S_OK;
    }

    HResult GetSize(std::uint32_t& size) override {
        std::lock_guard lock(owner_->mutex_);
        size = static_cast<std::uint32_t>(state_->data.size());
        return S_OK;
    }

  private:
    std::shared_ptr<WorkspaceFile> owner_;
    std::string name_;
    std::shared_ptr<StreamState> state_;
    std::uint32_t mode_;
    // Shared by Read and Write, so a write continues where the last read stopped. There is no
    // seek; a new Stream is needed to start over.
    std::size_t position_ = 0;
};

// Parses into a local map and installs it only once the whole file has been accepted, so a failed
// load leaves the present streams untouched.
WorkspaceStatus WorkspaceFile::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {WorkspaceError::CannotOpen, "cannot open " + path.string()};
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // Each field is read at the running offset; a read past the end clears ok(), so one check
    // after the lengths and one after the data refuse a file cut short anywhere.
    records::ByteReader reader(bytes);
    std::size_t at = 0;
    const auto magic = reader.Bytes(at, sizeof kMagic);
    at += sizeof kMagic;
    const auto count = reader.Get<std::uint32_t>(at);
    at += 4;
    const WorkspaceStatus bad{WorkspaceError::BadFormat, path.string() + " is no workspace file"};
    if (!reader.ok() || !std::ranges::equal(magic, kMagic) || count > kMaxStreams) {
        return bad;
    }
    std::map<std::string, std::shared_ptr<StreamState>> streams;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto nameLength = reader.Get<std::uint16_t>(at);
        at += 2;
        const auto name = reader.Bytes(at, nameLength);
        at += nameLength;
        const auto dataLength = reader.Get<std::uint32_t>(at);
        at += 4;
        if (!reader.ok() || dataLength > kMaxStreamBytes) {
            return bad;
        }
        const auto data = reader.Bytes(at, dataLength);
        at += dataLength;
        if (!reader.ok()) {
            return bad;
        }
        auto state = std::make_shared<StreamState>();
        state->data.assign(data.begin(), data.end());
        // Names must be unique; a second stream of the same name makes the whole file invalid.
        if (!streams.emplace(std::string(name.begin(), name.end()), state).second) {
            return bad;
        }
    }
    // Bytes left over after the last stream are refused as well, so the counts and lengths must
    // account for the file exactly.
    if (at != bytes.size()) {
        return bad;
    }
    std::lock_guard lock(mutex_);
    // Streams still open keep their old StreamState alive and go on working on it, but what they
    // write no longer reaches a later Save.
    streams_ = std::move(streams);
    return {};
}

// Takes the snapshot under the lock and does the slow disk work after releasing it. The data goes
// to a temporary file first, so path keeps its old content until the rename.
WorkspaceStatus WorkspaceFile::Save(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(mutex_);
        // Must add up exactly what the loop below writes, because the buffer is sized once. A
        // single stream "ab" with 3 data bytes gives 12 + 2 + 2 + 4 + 3 = 23.
        std::size_t size = sizeof kMagic + 4;
        for (const auto& [name, state] : streams_) {
            size += 2 + name.size() + 4 + state->data.size();
        }
        bytes.resize(size);
        records::ByteWriter writer(bytes);
        std::size_t at = 0;
        writer.PutBytes(at, kMagic);
        at += sizeof kMagic;
        writer.Put(at, static_cast<std::uint32_t>(streams_.size()));
        at += 4;
        for (const auto& [name, state] : streams_) {
            // The cast loses nothing: CreateStream refuses names above 0xFFFF bytes and Load reads
            // a 16-bit length.
            writer.Put(at, static_cast<std::uint16_t>(name.size()));
            at += 2;
            writer.PutBytes(at, std::vector<std::uint8_t>(name.begin(), name.end()));
            at += name.size();
            writer.Put(at, static_cast<std::uint32_t>(state->data.size()));
            at += 4;
            writer.PutBytes(at, state->data);
            at += state->data.size();
        }
    }
    std::filesystem::path temporary = path;
    // Appended to the full name, so the temporary file lies in the same directory as its target
    // and the rename need not cross file systems.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return {WorkspaceError::CannotOpen, "cannot create " + temporary.string()};
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the check after it also catches errors that show up only
        // then, such as a full disk.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return {WorkspaceError::CannotWrite, "cannot write " + temporary.string()};
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return {WorkspaceError::CannotWrite, "cannot replace " + path.string()};
    }
    return {};
}

bool WorkspaceFile::Empty() const {
    std::lock_guard lock(mutex_);
    return streams_.empty();
}

std::vector<std::string> WorkspaceFile::StreamNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : streams_) {
        names.push_back(entry.first);
    }
    return names;
}

std::vector<std::uint8_t> WorkspaceFile::StreamData(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(name);
    // An unknown name and an empty stream both give an empty vector; the result is a copy that
    // later writes do not change.
    return it == streams_.end() ? std::vector<std::uint8_t>{} : it->second->data;
}

// The caller must hold the mutex and pass a stream that is already reset.
HResult WorkspaceFile::OpenLocked(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<vimo::host::IWorkspaceStream>& stream) {
    const auto it = streams_.find(name);
    if (it == streams_.end()) {
        return vimo::host::STG_E_FILENOTFOUND;
    }
    StreamState& state = *it->second;
    const bool exclusive = (mode & vimo::host::kStreamExclusive) != 0;
    // An exclusive stream shuts out every other open, and an exclusive open needs a stream nobody
    // has open. Shared opens may overlap, whatever their read and write flags.
    if (state.exclusive || (exclusive && state.openCount != 0)) {
        return vimo::host::STG_E_ACCESSDENIED;
    }
    ++state.openCount;
    state.exclusive = exclusive;
    // shared_from_this requires that the WorkspaceFile itself is owned by a shared_ptr.
    stream = std::make_shared<Stream>(shared_from_this(), name, it->second, mode);
    return S_OK;
}

HResult WorkspaceFile::OpenStream(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<vimo::host::IWorkspaceStream>& stream) {
    // Done before locking: if this drops the last reference to a Stream of this file, its
    // destructor calls Close, which takes the same mutex.
    stream.reset();
    std::lock_guard lock(mutex_);
    return OpenLocked(name, mode, stream);
}

HResult WorkspaceFile::CreateStream(const std::string& name, std::uint32_t mode,
                                    std::shared_ptr<vimo::host::IWorkspaceStream>& stream) {
    stream.reset();
    if (name.empty() || name.size() > 0xFFFF) {
        return support::E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    // Inserts an empty slot when the name is new, which the next test tells apart from an existing
    // stream.
    auto& slot = streams_[name];
    if (!slot) {
        slot = std::make_shared<StreamState>();
    } else if (slot->openCount != 0) {
        return vimo::host::STG_E_ACCESSDENIED;
    } else {
        // Creating over an existing closed stream empties it but keeps its StreamState object.
        slot->data.clear();
    }
    return OpenLocked(name, mode, stream);
}

void WorkspaceFile::Close(const std::string& name, const std::shared_ptr<StreamState>& state,
                          bool exclusive) {
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(name);
    // A stream replaced by a Load since it was opened has nothing left to release.
    if (it == streams_.end() || it->second != state) {
        return;
    }
    if (it->second->openCount != 0) {
        --it->second->openCount;
    }
    if (exclusive) {
        it->second->exclusive = false;
    }
}

}  // namespace vimo::backends::host
