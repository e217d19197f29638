/*
 * Implements an in-memory host for testing the plug-in object: debugger, debug tool, realtime
 * memory, window host, menu and workspace storage. The fakes record or count calls and return
 * results that a test can set through their members. Streams share their bytes with the storage
 * that opened them, so a test can inspect what was saved. Realtime reads stay pending until the
 * test completes them by index. The FakeToolHost constructor connects the parts behind one site.
 */
#include "vimo/fakes/fake_tool_host.h"

#include <algorithm>

namespace vimo::fakes {
namespace {

// A cursor over bytes it shares with the storage. Each stream object has its own position,
// starting at 0, and obeys the mode it was opened with.
class MemoryStream : public host::IWorkspaceStream {
  public:
    MemoryStream(std::shared_ptr<std::vector<std::uint8_t>> bytes, std::uint32_t mode)
        : bytes_(std::move(bytes)), mode_(mode) {}

    support::HResult Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& done) override {
        if ((mode_ & host::kStreamRead) == 0) {
            return host::STG_E_ACCESSDENIED;
        }
        // Clamps the read to what is left: with 10 bytes, position 8 and a count of 4, done
        // becomes 2. At the end done is 0 and the call still succeeds, so callers must check done.
        // The inner min keeps the unsigned subtraction from wrapping.
        done = static_cast<std::uint32_t>(
            std::min<std::size_t>(count, bytes_->size() - std::min(position_, bytes_->size())));
        std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(position_), done, buffer);
        position_ += done;
        return support::S_OK;
    }
    support::HResult Write(const std::uint8_t* buffer, std::uint32_t count,
                           std::uint32_t& done) override {
        if ((mode_ & host::kStreamWrite) == 0) {
            return host::STG_E_ACCESSDENIED;
        }
        // Grows the vector only when the write passes its end; otherwise bytes are overwritten in
        // place and any after them stay. Writing 4 bytes at position 8 of 10 makes the size 12.
        if (bytes_->size() < position_ + count) {
            bytes_->resize(position_ + count);
        }
        std::copy_n(buffer, count, bytes_->begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += count;
        done = count;
        return support::S_OK;
    }
    support::HResult GetSize(std::uint32_t& size) override {
        size = static_cast<std::uint32_t>(bytes_->size());
        return support::S_OK;
    }

  private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
    std::uint32_t mode_;
    std::size_t position_ = 0;
};

class FakeRealtimeResult : public host::IRealtimeResult {
  public:
    explicit FakeRealtimeResult(std::vector<host::RealtimeBlock> blocks)
        : blocks_(std::move(blocks)) {}
    support::HResult GetBlocks(std::vector<host::RealtimeBlock>& blocks) override {
        blocks = blocks_;
        return support::S_OK;
    }

  private:
    std::vector<host::RealtimeBlock> blocks_;
};

}  // namespace

// The registry has to copy the log pointer before log_ moves it away. The order in which the class
// declares the members decides this, not the order written here.
FakeDebugTool::FakeDebugTool(std::shared_ptr<HostCallLog> log, host::ToolId toolId)
    : id(toolId),
      registry(std::make_shared<FakeNotifyRegistry>("tool.reg", log)),
      log_(std::move(log)) {}

support::HResult FakeDebugTool::Run() {
    log_->Add("tool.Run");
    return support::S_OK;
}

// The call is logged even when haltResult is a failure, so a test can tell a refused halt from one
// never asked for. Reset works the same way.
support::HResult FakeDebugTool::Halt() {
    log_->Add("tool.Halt");
    return haltResult;
}

support::HResult FakeDebugTool::Reset() {
    log_->Add("tool.Reset");
    return resetResult;
}

// The tool is its own information object. It must be owned by a shared_ptr, or shared_from_this
// throws.
std::shared_ptr<host::IDebugToolInfo> FakeDebugTool::GetDebugToolInfo() {
    return shared_from_this();
}

support::HResult FakeDebugTool::GetToolId(host::ToolId& out) {
    out = id;
    return support::S_OK;
}

// Makes the next count submissions fail. The number replaces what was left of an earlier call and
// is not added to it.
void FakeRealtimeMemory::FailSubmits(int count) {
    std::lock_guard lock(mutex_);
    failSubmits_ = count;
}

// Returns a copy made under the lock, so the caller can look through it while other reads are
// submitted.
std::vector<FakeRealtimeMemory::Request> FakeRealtimeMemory::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int FakeRealtimeMemory::Sessions() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// Answers the read at the given index with bytes that count up from first across all its blocks:
// with first 1 and sizes 2 and 4, the blocks hold 1, 2 and 3, 4, 5, 6. After 255 the count wraps
// to 0. The index must belong to an accepted read, since a failed one has no completion. The
// request stays in the list.
void FakeRealtimeMemory::Complete(std::size_t index, std::uint8_t first) {
    Request request;
    {
        // The lock covers only the copy. OnComplete runs without it, because a completion that
        // submits the next read takes the same lock in SubmitRead.
        std::lock_guard lock(mutex_);
        request = requests_.at(index);
    }
    std::vector<host::RealtimeBlock> blocks;
    std::uint8_t next = first;
    for (std::size_t i = 0; i < request.addresses.size(); ++i) {
        std::vector<std::uint8_t> data(request.sizes[i]);
        for (std::uint8_t& byte : data) {
            byte = next++;
        }
        blocks.push_back({request.addresses[i], std::move(data)});
    }
    request.completion->OnComplete(std::make_shared<FakeRealtimeResult>(std::move(blocks)));
}

support::HResult FakeRealtimeMemory::OpenSession(std::uint32_t& session, std::uint64_t) {
    std::lock_guard lock(mutex_);
    ++open_;
    // The session number is the same for each open; only the count of open sessions changes, and
    // CloseSession refuses any other number or a close with none open.
    session = 7;
    return support::S_OK;
}

support::HResult FakeRealtimeMemory::CloseSession(std::uint32_t session) {
    std::lock_guard lock(mutex_);
    if (session != 7 || open_ == 0) {
        return support::E_INVALIDARG;
    }
    --open_;
    return support::S_OK;
}

support::HResult FakeRealtimeMemory::SubmitRead(
    std::uint32_t, std::span<const std::uint32_t> addresses, std::span<const std::uint32_t> sizes,
    std::shared_ptr<host::IRealtimeCompletion> completion) {
    std::lock_guard lock(mutex_);
    if (failSubmits_ > 0) {
        --failSubmits_;
        // A failed attempt still takes a place in the list, so indexes count attempts: after
        // FailSubmits(1), entry 0 is empty and the first accepted read is entry 1.
        requests_.push_back({});
        return support::E_FAIL;
    }
    // The spans only refer to the caller's arrays, so their contents are copied to last until
    // Complete.
    requests_.push_back({{addresses.begin(), addresses.end()},
                         {sizes.begin(), sizes.end()},
                         std::move(completion)});
    return support::S_OK;
}

support::HResult FakeComponent::GetFlags(std::uint32_t& flags) {
    flags = flags_;
    return support::S_OK;
}

// The component also acts as its own provider, so GetInterface is called on the same object.
support::HResult FakeComponent::GetProvider(std::shared_ptr<host::IComponentProvider>& provider) {
    provider = shared_from_this();
    return support::S_OK;
}

support::HResult FakeComponent::GetInterface(std::shared_ptr<host::IHostObject>& object) {
    object = object_;
    return object ? support::S_OK : support::E_FAIL;
}

support::HResult FakeToolComponents::EnumComponents(
    std::vector<std::shared_ptr<host::IToolComponent>>& out) {
    out = components;
    return support::S_OK;
}

support::HResult FakeToolWindowHost::UnregisterWindow(std::shared_ptr<host::IToolWindow>) {
    ++unregistrations;
    return support::S_OK;
}

support::HResult FakeToolWindowHost::GetWindowPlacement(std::shared_ptr<host::IToolWindow>,
                                                        host::WindowPlacement& answer,
                                                        std::uint32_t) {
    // The caller must fill in the length before the call, as a check that both sides mean the same
    // structure.
    if (answer.length != host::WindowPlacement::kWindowPlacementLength) {
        return support::E_INVALIDARG;
    }
    answer = placement;
    // Copying the placement also overwrote the length, so it is set again whatever the test stored
    // there.
    answer.length = host::WindowPlacement::kWindowPlacementLength;
    return support::S_OK;
}

support::HResult FakeToolWindowHost::ActivateWindow(std::shared_ptr<host::IToolWindow>,
                                                    std::uint32_t) {
    ++activations;
    return support::S_OK;
}

support::HResult FakeMenu::AddItem(const host::MenuItemRecord& item) {
    // Lets a test make one particular item fail; that item is not recorded.
    if (item.itemId == failAdd) {
        return support::E_FAIL;
    }
    items.push_back(item);
    return support::S_OK;
}

support::HResult FakeMenu::RemoveItem(std::uint32_t itemId) {
    // Only notes the request; the item stays in items.
    removed.push_back(itemId);
    return support::S_OK;
}

support::HResult FakeMenu::GetItemState(std::uint32_t itemId, std::uint32_t& state) {
    state = states[itemId];
    return support::S_OK;
}

support::HResult FakeMenu::SetItemState(std::uint32_t itemId, std::uint32_t state) {
    states[itemId] = state;
    return support::S_OK;
}

support::HResult FakeMenu::RegisterMenuClient(std::shared_ptr<host::IMenuClient> client,
                                              const host::ToolId&) {
    ++registrations;
    // The client adds its items during registration, and its result becomes the result of this
    // call. The registration is counted even if adding fails.
    return client->AddMenuItems(shared_from_this());
}

support::HResult FakeMenu::UnregisterMenuClient(std::shared_ptr<host::IMenuClient>) {
    ++unregistrations;
    return support::S_OK;
}

support::HResult FakeWorkspaceStorage::OpenStream(const std::string& name, std::uint32_t mode,
                                                  std::shared_ptr<host::IWorkspaceStream>& stream) {
    const auto it = streams.find(name);
    if (it == streams.end()) {
        return host::STG_E_FILENOTFOUND;
    }
    // The new stream starts at position 0 over the stored bytes themselves, so writes through it
    // change the stored stream.
    stream = std::make_shared<MemoryStream>(it->second, mode);
    return support::S_OK;
}

support::HResult FakeWorkspaceStorage::CreateStream(
    const std::string& name, std::uint32_t mode, std::shared_ptr<host::IWorkspaceStream>& stream) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    // Replaces any stream of that name with an empty one. A stream opened earlier keeps the old
    // bytes. As the map and the new stream share the vector, a test sees written bytes at once.
    streams[name] = bytes;
    stream = std::make_shared<MemoryStream>(bytes, mode);
    return support::S_OK;
}

support::HResult FakeToolDebugger::GetDevice(std::shared_ptr<host::IDevice>& out) {
    // A failing query also clears the caller's pointer, so no earlier device is left in it.
    out = deviceQueryFails ? nullptr : device;
    return deviceQueryFails ? support::E_FAIL : support::S_OK;
}

support::HResult FakeToolDebugger::GetSymbolServices(std::shared_ptr<host::ISymbolServices>& out) {
    out.reset();
    return support::E_NOTIMPL;
}

support::HResult FakeToolDebugger::GetDebugTool(std::shared_ptr<host::IDebugTool>& out) {
    out = tool;
    return tool ? support::S_OK : support::E_FAIL;
}

support::HResult FakeToolDebugger::GetToolComponents(std::shared_ptr<host::IToolComponents>& out) {
    out = components;
    return components ? support::S_OK : support::E_FAIL;
}

// The tool receives the log in the initialiser, so the class must declare log before tool.
FakeToolHost::FakeToolHost() : tool(std::make_shared<FakeDebugTool>(log, host::kSimulatorToolId)) {
    components->components.push_back(
        std::make_shared<FakeComponent>(host::kComponentRealtimeMemory, realtime));
    debugger->device = device;
    debugger->tool = tool;
    debugger->components = components;
    debugger->registry = std::make_shared<FakeNotifyRegistry>("debugger.reg", log);
    // The debugger holds its own pointer, so a test can clear it to make the window host
    // unreachable and later restore it from the host's member.
    debugger->windows = windows;
    site->debugger = debugger;
    site->project = project;
    site->sink = hostSink;
    site->menuHost = menu;
    site->errors = errors;
}

}  // namespace vimo::fakes
