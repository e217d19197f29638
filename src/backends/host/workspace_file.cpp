#include "vimo/backends/host/workspace_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace vimo::backends::host {

using support::HResult;
using support::S_OK;

namespace {

constexpr char kMagic[8] = {'V', 'I', 'M', 'O', 'W', 'S', '0', '1'};
// Upper bounds that keep a damaged file from asking for absurd amounts of memory.
constexpr std::uint32_t kMaxStreams = 4096;
constexpr std::uint32_t kMaxStreamBytes = 64u << 20;

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Take(std::size_t count, const std::uint8_t*& at) {
        if (bytes_.size() - pos_ < count) {
            return false;
        }
        at = bytes_.data() + pos_;
        pos_ += count;
        return true;
    }
    bool U16(std::uint32_t& value) { return Uint(2, value); }
    bool U32(std::uint32_t& value) { return Uint(4, value); }
    bool AtEnd() const { return pos_ == bytes_.size(); }

  private:
    bool Uint(std::size_t width, std::uint32_t& value) {
        const std::uint8_t* at = nullptr;
        if (!Take(width, at)) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value |= std::uint32_t{at[i]} << (8 * i);
        }
        return true;
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

void PutUint(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

// One open stream object: a position into the shared data of its name.
class WorkspaceFile::Stream final : public vimo::host::IWorkspaceStream {
  public:
    Stream(std::shared_ptr<WorkspaceFile> owner, std::string name,
           std::shared_ptr<StreamState> state, std::uint32_t mode)
        : owner_(std::move(owner)), name_(std::move(name)), state_(std::move(state)), mode_(mode) {}
    ~Stream() override {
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
        if (position_ + count > kMaxStreamBytes) {
            return support::E_OUTOFMEMORY;
        }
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
    std::size_t position_ = 0;
};

WorkspaceStatus WorkspaceFile::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {WorkspaceError::CannotOpen, "cannot open " + path.string()};
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    Reader reader(bytes);
    const std::uint8_t* magic = nullptr;
    std::uint32_t count = 0;
    const WorkspaceStatus bad{WorkspaceError::BadFormat, path.string() + " is no workspace file"};
    if (!reader.Take(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !reader.U32(count) || count > kMaxStreams) {
        return bad;
    }
    std::map<std::string, std::shared_ptr<StreamState>> streams;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0, dataLength = 0;
        const std::uint8_t* name = nullptr;
        const std::uint8_t* data = nullptr;
        if (!reader.U16(nameLength) || !reader.Take(nameLength, name) || !reader.U32(dataLength) ||
            dataLength > kMaxStreamBytes || !reader.Take(dataLength, data)) {
            return bad;
        }
        auto state = std::make_shared<StreamState>();
        state->data.assign(data, data + dataLength);
        if (!streams.emplace(std::string(reinterpret_cast<const char*>(name), nameLength), state)
                 .second) {
            return bad;
        }
    }
    if (!reader.AtEnd()) {
        return bad;
    }
    std::lock_guard lock(mutex_);
    streams_ = std::move(streams);
    return {};
}

WorkspaceStatus WorkspaceFile::Save(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    {
        std::lock_guard lock(mutex_);
        PutUint(bytes, static_cast<std::uint32_t>(streams_.size()), 4);
        for (const auto& [name, state] : streams_) {
            PutUint(bytes, static_cast<std::uint32_t>(name.size()), 2);
            bytes.insert(bytes.end(), name.begin(), name.end());
            PutUint(bytes, static_cast<std::uint32_t>(state->data.size()), 4);
            bytes.insert(bytes.end(), state->data.begin(), state->data.end());
        }
    }
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return {WorkspaceError::CannotOpen, "cannot create " + temporary.string()};
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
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
    return it == streams_.end() ? std::vector<std::uint8_t>{} : it->second->data;
}

HResult WorkspaceFile::OpenLocked(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<vimo::host::IWorkspaceStream>& stream) {
    const auto it = streams_.find(name);
    if (it == streams_.end()) {
        return vimo::host::STG_E_FILENOTFOUND;
    }
    StreamState& state = *it->second;
    const bool exclusive = (mode & vimo::host::kStreamExclusive) != 0;
    if (state.exclusive || (exclusive && state.openCount != 0)) {
        return vimo::host::STG_E_ACCESSDENIED;
    }
    ++state.openCount;
    state.exclusive = exclusive;
    stream = std::make_shared<Stream>(shared_from_this(), name, it->second, mode);
    return S_OK;
}

HResult WorkspaceFile::OpenStream(const std::string& name, std::uint32_t mode,
                                  std::shared_ptr<vimo::host::IWorkspaceStream>& stream) {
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
    auto& slot = streams_[name];
    if (!slot) {
        slot = std::make_shared<StreamState>();
    } else if (slot->openCount != 0) {
        return vimo::host::STG_E_ACCESSDENIED;
    } else {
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
