/*
 * Runs one GDB remote target for the host: it loads the program, keeps the connection, transfers
 * memory, controls running and reports changes to listeners. mutex_ guards the shared state, and
 * methods ending in Locked expect it held; events are gathered in an Outbox meanwhile and sent
 * after it is released. The client's callbacks take no lock: they set flags and post the rest to
 * the event thread. One thread compares watched memory while a non-stop target runs, another
 * answers queued real-time reads. Open comes first; Close ends both threads and releases the host
 * objects.
 */
#include "gdb_session.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "gdb_host_objects.h"
#include "vimo/backends/elf/elf_program.h"
#include "vimo/host/events.h"
#include "vimo/support/log.h"

namespace vimo::backends::gdb {

using support::E_FAIL;
using support::E_INVALIDARG;
using support::E_NOTIMPL;
using support::E_POINTER;
using support::HResult;
using support::S_FALSE;
using support::S_OK;

namespace {

// Second detail value of run-state events, as the simulator sends them.
constexpr std::uint32_t kRunDetailNone = 0;
constexpr std::uint32_t kHaltDetailReset = 2;
// Reconnect sends this with either state, running or halted.
constexpr std::uint32_t kHaltDetailConnect = 5;

// The largest power of two of bytes whose hex reply fits the packet size, so that one cache
// block costs one request.
std::uint32_t BlockSizeFor(std::size_t packetSize) {
    const std::size_t payload = packetSize > 16 ? (packetSize - 16) / 2 : 64;
    // The block does not go below 64 bytes, even for a packet size that would give less. With 1024
    // the payload is (1024 - 16) / 2 = 504, and the block doubles to 128 and 256 and stops, as 512
    // is too large; with 16384 the payload is 8184 and the cap of 4096 ends the loop.
    std::uint32_t block = 64;
    while (block * 2 <= payload && block < 4096) {
        block *= 2;
    }
    return block;
}

}  // namespace

common::DeviceProfile GdbDeviceProfile(std::string name) {
    common::DeviceProfile d;
    d.name = std::move(name);
    d.family = 7;
    d.dataStart = 0;
    // The same value as GdbMemory::GetSize returns; the two have to stay in step.
    d.dataSize = 0xFFFFFFFFu;
    d.dataByteProperty = 1;
    d.programStart = 0;
    d.programSize = 0xFFFFFFFFu;
    d.programByteProperty = 1;
    d.properties = {
        {0x43, 7},            // device family: 4-byte int
        {0x5B, 0},            // data memory start
        {0x5C, 0xFFFFFFFFu},  // data memory end
        {0x61, 0xFFFFFFFFu},  // data memory size
        {0x5D, 4},            // data word width in bytes
        {0x5E, 1},            // data addressing unit in bytes
        {0x5F, 4},            // default data size in bytes
        {6, 4},               // program word width in bytes
        {2, 1},               // program addressing unit in bytes
        {8, 4},               // bytes of one instruction word
        {0x153, 0},           // not segment-mapped
        {0x128, 0},           // no region A
        {0x129, 0},
        {0x12B, 0},
        {0x12D, 0},
        {0x154, 0},
        {0x155, 0},
        {0x158, 0},
    };
    return d;
}

GdbSession::GdbSession(GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
                       std::shared_ptr<vimo::host::IEventDispatch> dispatch)
    : config_(std::move(config)), clock_(std::move(clock)), dispatch_(std::move(dispatch)) {}

// While the session is open its host objects hold it by shared_ptr, so this runs only after Close
// has released them, or when Open was not called or failed.
GdbSession::~GdbSession() {
    Close();
}

// The session must already be owned by a shared_ptr, since the host objects are built with
// shared_from_this. The program is loaded before the target is contacted, so a bad ELF or SVD file
// fails without a connection. On failure alive_ stays false and the new host objects are dropped.
GdbStatus GdbSession::Open() {
    auto debugger = std::make_shared<GdbDebuggerServices>(shared_from_this());
    debugger->Init();
    auto project = std::make_shared<GdbProjectServices>(shared_from_this());
    {
        std::lock_guard lock(mutex_);
        if (GdbStatus loaded = LoadProgramLocked(); !loaded.ok()) {
            return loaded;
        }
        if (GdbStatus connected = ConnectLocked(); !connected.ok()) {
            return connected;
        }
        alive_ = true;
        debugger_ = std::move(debugger);
        // Has to come before project is moved from on the next line.
        dataMemorySource_ = project->DataMemory();
        project_ = std::move(project);
    }
    // Started after alive_ is set, because ReadLoop ends for good if it takes a read while alive_
    // is false.
    pollThread_ = std::jthread([this](std::stop_token stop) { PollLoop(stop); });
    readThread_ = std::jthread([this](std::stop_token stop) { ReadLoop(stop); });
    return {};
}

// A second call returns early, so the destructor can follow an explicit Close. It must not run on
// the poll or read thread, because it joins both.
void GdbSession::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!alive_ && !client_) {
            return;
        }
        // Cleared before the joins: ReadLoop tests it and leaves even with reads still queued.
        alive_ = false;
    }
    // Assigning an empty jthread requests a stop and joins. mutex_ must be free here, as both
    // loops take it and a join under it could wait forever.
    pollThread_ = {};
    readThread_ = {};
    // The tool's objects are released after the lock: their destructors may call the host.
    common::Listeners listeners;
    std::deque<PendingRead> reads;
    std::shared_ptr<vimo::host::IToolWindowHost> windows;
    std::shared_ptr<GdbDebuggerServices> debugger;
    std::shared_ptr<GdbProjectServices> project;
    std::shared_ptr<vimo::host::IHostObject> source;
    std::unique_ptr<ConnectionObserver> observer;
    // Declared after observer and so destroyed before it: the client was given a raw pointer to
    // the observer.
    std::unique_ptr<GdbClient> client;
    {
        std::lock_guard lock(mutex_);
        if (client_ && connected_ && !exited_) {
            (void)client_->Detach();  // leaving: a failure changes nothing for the program
        }
        connected_ = false;
        running_ = false;
        client = std::move(client_);
        observer = std::move(observer_);
        std::swap(listeners, listeners_);
        windows.swap(windows_);
        debugger.swap(debugger_);
        project.swap(project_);
        source.swap(dataMemorySource_);
    }
    {
        std::lock_guard lock(readMutex_);
        // Reads still queued are released without a call to OnComplete.
        reads.swap(pendingReads_);
    }
}

bool GdbSession::Alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

std::shared_ptr<vimo::host::IDebuggerServices> GdbSession::Debugger() const {
    std::lock_guard lock(mutex_);
    return debugger_;
}

std::shared_ptr<vimo::host::IProjectServices> GdbSession::Project() const {
    std::lock_guard lock(mutex_);
    return project_;
}

void GdbSession::SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows) {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

std::shared_ptr<vimo::host::IToolWindowHost> GdbSession::ToolWindowHost() {
    std::lock_guard lock(mutex_);
    return alive_ ? windows_ : nullptr;
}

// ---------------------------------------------------------------- program and connection

GdbStatus GdbSession::LoadProgramLocked() {
    // Both files are read before a member is changed, so a failed Reload leaves the previous
    // program, device and dropped list in place.
    auto program = elf::ReadElfProgram(config_.elfPath);
    if (!program.ok()) {
        return {GdbError::BadProgram, program.error().message};
    }
    elf::ElfProgram elf = std::move(program).value();
    std::string name = std::filesystem::path(config_.elfPath).filename().string();
    std::vector<std::string> dropped = std::move(elf.dropped);
    if (!config_.svdPath.empty()) {
        auto svd = elf::ReadSvdFile(config_.svdPath);
        if (!svd.ok()) {
            return {GdbError::BadProgram, svd.error().message};
        }
        elf::SvdDevice device = std::move(svd).value();
        // The SVD device name replaces the ELF file name, and the registers join the program's
        // symbols, so one image holds both.
        name = device.name;
        for (common::SymbolDecl& reg : device.registers) {
            elf.image.symbols.push_back(std::move(reg));
        }
        dropped.insert(dropped.end(), device.dropped.begin(), device.dropped.end());
    }
    for (const std::string& line : dropped) {
        support::WriteNoticeLog("gdb: symbol left out: " + line);
    }
    program_ = std::move(elf.image);
    device_ = GdbDeviceProfile(std::move(name));
    dropped_ = std::move(dropped);
    cache_.SetSegments(std::move(elf.writable));
    return {};
}

GdbStatus GdbSession::ConnectLocked() {
    if (client_) {
        // Keeps the old client's count, so that PacketsSent does not fall back on a reconnect. The
        // client is reset before the observer it points to.
        packetsBefore_ += client_->PacketsSent();
        client_.reset();
    }
    observer_.reset();
    auto transport =
        OpenTargetTransport(config_.target, config_.baud, clock_, config_.replyTimeout);
    if (!transport.ok()) {
        endReason_ = transport.error().message;
        return transport.error();
    }
    // Each attempt gets a new number; callbacks and posted tasks that carry an older one are
    // ignored.
    auto observer = std::make_unique<ConnectionObserver>(*this, ++connection_);
    auto client = std::make_unique<GdbClient>(
        std::move(transport).value(), clock_,
        GdbClientOptions{config_.forceAllStop, config_.replyTimeout}, observer.get());
    if (GdbStatus attached = client->Attach(); !attached.ok()) {
        endReason_ = attached.error().message;
        return attached;
    }
    client_ = std::move(client);
    observer_ = std::move(observer);
    endReason_.clear();
    endSent_ = false;
    exited_ = false;
    // A target can be running already after Attach, so the state is taken from the client.
    running_ = client_->State() == TargetState::Running;
    // Set only once client_ is in place. Run, Halt, Reset and OpenSession test connected_ alone
    // and then use client_.
    connected_ = true;
    cache_.SetBlockSize(BlockSizeFor(client_->PacketSize()));
    return {};
}

bool GdbSession::NonStop() const {
    std::lock_guard lock(mutex_);
    return client_ && connected_ && client_->NonStop();
}

std::string GdbSession::StateText() const {
    std::lock_guard lock(mutex_);
    // Tested before connected_, so an exited program is still shown as such after the connection
    // ends.
    if (exited_) {
        return "program exited";
    }
    if (!connected_) {
        // AfterEnd fills endReason_ on the event thread, so a connection just lost can show
        // without a reason for a moment.
        return endReason_.empty() ? "disconnected" : "disconnected: " + endReason_;
    }
    return running_ ? "running" : "halted";
}

std::vector<std::string> GdbSession::DroppedSymbols() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

// Returns a copy, so a later Reload does not change what the caller holds.
common::ProgramImage GdbSession::Program() const {
    std::lock_guard lock(mutex_);
    return program_;
}

std::uint64_t GdbSession::ViewRefreshCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.ViewRefreshCount();
}

std::uint64_t GdbSession::PacketsSent() const {
    std::lock_guard lock(mutex_);
    return packetsBefore_ + (client_ ? client_->PacketsSent() : 0);
}

GdbStatus GdbSession::Reload() {
    // Halts a running target and leaves it halted. The halted event is queued before the
    // program-loaded one and is sent even if the files then fail to load.
    Outbox out;
    GdbStatus status;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return {GdbError::Disconnected, "the target is closed"};
        }
        if (connected_ && running_) {
            if (GdbStatus halted = client_->Interrupt(); !halted.ok()) {
                return halted;
            }
        }
        // Also true when the target stopped by itself and AfterStop has not run yet; reporting the
        // stop now makes that AfterStop send nothing.
        if (connected_ && reportedStop_ != runGeneration_) {
            HaltedLocked(out, kRunDetailNone);
        }
        status = LoadProgramLocked();
        if (status.ok()) {
            QueueEvent(out, vimo::host::kEventProgramLoaded, nullptr);
        }
    }
    out.Send(*dispatch_);
    return status;
}

GdbStatus GdbSession::Reconnect() {
    Outbox out;
    GdbStatus status;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return {GdbError::Disconnected, "the target is closed"};
        }
        if (connected_) {
            return {};
        }
        status = ConnectLocked();
        if (status.ok()) {
            // Tells listeners the state found at attach, since no run or stop event leads up to
            // it.
            QueueRunState(out,
                          running_ ? vimo::host::kRunStateRunning : vimo::host::kRunStateHalted,
                          kHaltDetailConnect);
        }
    }
    out.Send(*dispatch_);
    return status;
}

void GdbSession::Disconnect() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return;
        }
        if (!exited_) {
            (void)client_->Detach();  // the connection ends either way
        }
        // client_ itself is kept until the next connect or Close, and PacketsSent still reads it.
        connected_ = false;
        running_ = false;
        // Set here so that an AfterEnd arriving later keeps this text, as it fills only an empty
        // reason.
        endReason_ = "disconnected by the user";
        if (!endSent_) {
            endSent_ = true;
            QueueEvent(out, vimo::host::kEventTargetDisconnected, nullptr);
        }
    }
    out.Send(*dispatch_);
}

// ---------------------------------------------------------------- events

void GdbSession::QueueEvent(Outbox& out, std::uint32_t code,
                            std::shared_ptr<vimo::host::IHostObject> data) {
    // The deliveries are only gathered in out; callers send it after releasing mutex_.
    listeners_.DeliverEvent(code, std::move(data), out.ui);
}

void GdbSession::QueueRunState(Outbox& out, std::uint32_t state, std::uint32_t detail) {
    QueueEvent(out, vimo::host::kEventData,
               std::make_shared<common::RunStateEventObject>(state, detail));
}

// The order matters. running_ must be false first, as ReadLocked refuses a running all-stop target
// and bypasses the cache for any running one. The cache must be dropped before the watches are
// compared, or they could be compared with stale bytes.
void GdbSession::HaltedLocked(Outbox& out, std::uint32_t detail) {
    running_ = false;
    // Marks this run's stop as reported. If Halt reports the stop of run 3, an AfterStop(3) still
    // waiting finds 3 here and sends nothing.
    reportedStop_ = runGeneration_;
    cache_.Drop();
    QueueRunState(out, vimo::host::kRunStateHalted, detail);
    CompareWatchesLocked(out);
}

// Takes no lock: Run calls Continue with mutex_ held, and the stop can arrive during that call.
void GdbSession::OnStopped(std::uint64_t connection) {
    if (connection != connection_) {
        return;
    }
    running_ = false;
    // The run number is captured now, so AfterStop can tell this stop from that of a later run.
    // With the weak pointer, a task that outlives the session does nothing.
    dispatch_->PostToEventThread([weak = weak_from_this(), run = runGeneration_.load()] {
        if (auto self = weak.lock()) {
            self->AfterStop(run);
        }
    });
}

void GdbSession::OnExited(std::uint64_t connection, const StopReply& reply) {
    if (connection != connection_) {
        return;
    }
    // connected_ is left as it is; the end of the connection is reported separately by
    // OnDisconnected.
    exited_ = true;
    running_ = false;
    dispatch_->PostToEventThread([weak = weak_from_this(), code = reply.code, connection] {
        if (auto self = weak.lock()) {
            self->AfterEnd(connection, "the program exited with status " + std::to_string(code));
        }
    });
}

void GdbSession::OnDisconnected(std::uint64_t connection, const std::string& why) {
    if (connection != connection_) {
        return;
    }
    connected_ = false;
    running_ = false;
    dispatch_->PostToEventThread([weak = weak_from_this(), why, connection] {
        if (auto self = weak.lock()) {
            self->AfterEnd(connection, why);
        }
    });
}

void GdbSession::AfterStop(std::uint64_t run) {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        // A stop that Halt has reported already, or one of a run that has been followed by
        // another, sends nothing.
        if (!alive_ || !connected_ || run != runGeneration_ || reportedStop_ == run) {
            return;
        }
        HaltedLocked(out, kRunDetailNone);
    }
    out.Send(*dispatch_);
}

void GdbSession::AfterEnd(std::uint64_t connection, std::string why) {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        // The end of a connection that a reconnect has replaced since is no news.
        if (!alive_ || connection != connection_) {
            return;
        }
        // The first reason stays. When an exit is followed by a lost connection, both post
        // AfterEnd: the text keeps the exit status, and endSent_ holds the event to one per
        // connection.
        if (endReason_.empty()) {
            endReason_ = std::move(why);
        }
        if (!endSent_) {
            endSent_ = true;
            QueueEvent(out, vimo::host::kEventTargetDisconnected, nullptr);
        }
    }
    out.Send(*dispatch_);
}

// ---------------------------------------------------------------- memory

bool GdbSession::ReadLocked(std::uint32_t address, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    return ReadLocked(address, buffer, done);
}

// done gives the bytes read, also on failure. An all-stop target cannot be read while it runs, so
// that case fails without a request.
bool GdbSession::ReadLocked(std::uint32_t address, std::span<std::uint8_t> buffer,
                            std::size_t& done) {
    done = 0;
    if (!client_ || !connected_ || (running_ && !client_->NonStop())) {
        return false;
    }
    const auto fetch = [this](std::uint32_t at, std::span<std::uint8_t> bytes) {
        std::size_t fetched = 0;
        return client_->ReadMemory(at, bytes, fetched).ok();
    };
    // A range larger than a block is read whole: the server splits it less than the cache would.
    if (!running_ && buffer.size() <= cache_.BlockSize() && cache_.Read(address, buffer, fetch)) {
        done = buffer.size();
        return true;
    }
    // Also reached when the cache returns false; this read then sets done to the part that could
    // be read.
    return client_->ReadMemory(address, buffer, done).ok();
}

std::vector<std::uint8_t> GdbSession::ReadItemLocked(const vimo::host::MemoryItem& item) {
    std::vector<std::uint8_t> bytes(item.size);
    // An empty vector stands for a failed read.
    return ReadLocked(item.address, bytes) ? bytes : std::vector<std::uint8_t>{};
}

// State is checked before arguments: a count of 0 succeeds even with a null buffer, but not on a
// closed or disconnected target.
HResult GdbSession::Transfer(bool write, std::uint32_t address, std::uint32_t count,
                             std::uint8_t* buffer, std::uint32_t& done) {
    done = 0;
    std::lock_guard lock(mutex_);
    if (!alive_ || !connected_ || !client_) {
        return E_FAIL;
    }
    if (count == 0) {
        return S_OK;
    }
    if (buffer == nullptr) {
        return E_POINTER;
    }
    // Added in 64 bits, where the sum cannot wrap. 0xFFFFFFF0 with count 0x10 gives exactly
    // 0x100000000 and passes; count 0x11 is refused.
    if (std::uint64_t{address} + count > 0x100000000ull) {
        return E_INVALIDARG;
    }
    // A running all-stop target takes nothing but an interrupt: the transfer fails at once.
    if (running_ && !client_->NonStop()) {
        return E_FAIL;
    }
    const std::span<std::uint8_t> bytes(buffer, count);
    if (write) {
        std::size_t written = 0;
        const GdbStatus status = client_->WriteMemory(address, bytes, written);
        done = static_cast<std::uint32_t>(written);
        // Only the part the target took is passed on, so after a partial write the cache is not
        // told of bytes that were not stored.
        cache_.Written(address, bytes.first(written));
        return status.ok() ? S_OK : E_FAIL;
    }
    // A failed read says how much of the range could be read.
    std::size_t read = 0;
    const bool ok = ReadLocked(address, bytes, read);
    done = static_cast<std::uint32_t>(read);
    return ok ? S_OK : E_FAIL;
}

// The returned reader captures this and calls ReadLocked, so it may run only while mutex_ is held
// and the session lives. AnswerSymbols uses it that way.
common::PointerReader GdbSession::Pointers() {
    return [this](std::uint32_t address, std::uint32_t size) -> std::optional<std::uint32_t> {
        std::uint8_t bytes[8] = {};
        if (size == 0 || size > sizeof bytes || !ReadLocked(address, std::span(bytes, size))) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            // The lowest address holds the lowest byte: 78 56 34 12 gives 0x12345678. The byte is
            // widened before the shift, which reaches 56 bits for an 8-byte pointer.
            value |= std::uint64_t{bytes[i]} << (8 * i);
        }
        // Addresses have 32 bits here, so a wider value is refused instead of being cut.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    };
}

// ---------------------------------------------------------------- device and symbols

HResult GdbSession::GetDeviceProperty(std::uint32_t id, std::uint32_t& value) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    const auto it = device_.properties.find(id);
    if (it == device_.properties.end()) {
        return E_INVALIDARG;
    }
    value = it->second;
    return S_OK;
}

HResult GdbSession::AnswerSymbols(const common::SymbolAnswer& answer) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    // Runs under mutex_, so Reload cannot replace the program midway. While disconnected, the
    // symbols are still there but pointer reads give nullopt.
    return answer(Symbols(), Pointers(), program_.floatOption);
}

// ---------------------------------------------------------------- run control

HResult GdbSession::Run() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return E_FAIL;
        }
        if (running_) {
            return S_FALSE;
        }
        // Bytes cached while halted go stale once the target runs.
        cache_.Drop();
        // Set before the request: an all-stop target may stop before Continue returns.
        ++runGeneration_;
        running_ = true;
        if (!client_->Continue().ok()) {
            // Takes back the flag set ahead of the request; no event has been queued yet.
            running_ = false;
            return E_FAIL;
        }
        QueueRunState(out, vimo::host::kRunStateRunning, kRunDetailNone);
    }
    out.Send(*dispatch_);
    return S_OK;
}

HResult GdbSession::Halt() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return E_FAIL;
        }
        if (!running_) {
            // Also the answer when the target has just stopped by itself; the AfterStop already
            // posted reports that stop.
            return S_FALSE;
        }
        if (!client_->Interrupt().ok()) {
            return E_FAIL;
        }
        // The reader may have reported the stop already; the event is sent once either way.
        if (reportedStop_ != runGeneration_) {
            HaltedLocked(out, kRunDetailNone);
        }
    }
    out.Send(*dispatch_);
    return S_OK;
}

HResult GdbSession::Reset() {
    if (config_.resetCommand.empty()) {
        return E_NOTIMPL;
    }
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return E_FAIL;
        }
        // An all-stop target takes only an interrupt while it runs, so it must be halted before
        // the monitor command.
        if (running_ && !client_->Interrupt().ok()) {
            return E_FAIL;
        }
        // The reset's own events stand for the stop.
        running_ = false;
        reportedStop_ = runGeneration_;
        std::string output;
        if (!client_->Monitor(config_.resetCommand, output).ok()) {
            return E_FAIL;
        }
        // Dropped after the command, since a reset can change memory.
        cache_.Drop();
        // Listeners get the reset event ahead of the halted state.
        QueueEvent(out, vimo::host::kEventTargetReset, nullptr);
        QueueRunState(out, vimo::host::kRunStateHalted, kHaltDetailReset);
    }
    out.Send(*dispatch_);
    return S_OK;
}

// ---------------------------------------------------------------- registries

HResult GdbSession::WithListeners(const common::ListenerUse& use) {
    // The lock is held while use runs. The reader passed to it calls ReadItemLocked, so it must
    // not be kept for later.
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    const common::Listeners::ItemReader read = [this](const vimo::host::MemoryItem& item) {
        return ReadItemLocked(item);
    };
    return use({listeners_, read, dataMemorySource_});
}

void GdbSession::CompareWatchesLocked(Outbox& out) {
    // Called after a stop and on each poll round. Changes are gathered in out.event, while
    // QueueEvent fills out.ui.
    listeners_.DeliverChanges(
        [this](const vimo::host::MemoryItem& item) { return ReadItemLocked(item); },
        [](const vimo::host::MemoryItem&) { return true; }, out.event);
}

void GdbSession::PollLoop(std::stop_token stop) {
    // The deadline is counted from the end of the last round, so slow rounds do not pile up. A
    // false result ends the thread.
    while (clock_->WaitUntil(clock_->Now() + config_.pollPeriod, stop)) {
        // A cheap look without the lock; the state is tested again under mutex_, as it can change
        // in between.
        if (!running_ || !connected_) {
            continue;
        }
        Outbox out;
        {
            std::lock_guard lock(mutex_);
            // An all-stop target drops out here, since its memory cannot be read while it runs.
            if (!alive_ || !client_ || !client_->NonStop() || !running_) {
                continue;
            }
            CompareWatchesLocked(out);
        }
        out.Send(*dispatch_);
    }
}

// ---------------------------------------------------------------- real-time memory

HResult GdbSession::OpenSession(std::uint32_t& session) {
    // Set first, so a failed call leaves the caller with a value that stands for no session.
    session = vimo::host::IRealtimeMemory::kNoRealtimeSession;
    std::lock_guard lock(mutex_);
    if (!alive_ || !connected_ || !client_->NonStop()) {
        return E_FAIL;
    }
    session = nextSession_++;
    sessions_.insert(session);
    return S_OK;
}

HResult GdbSession::CloseSession(std::uint32_t session) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    // An unknown or already closed session gives E_INVALIDARG. Reads it has queued still run,
    // because a PendingRead does not record its session.
    return sessions_.erase(session) != 0 ? S_OK : E_INVALIDARG;
}

// S_OK means only that the read is queued; the outcome comes through completion. One bad block
// refuses the whole request.
HResult GdbSession::SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                               std::span<const std::uint32_t> sizes,
                               std::shared_ptr<vimo::host::IRealtimeCompletion> completion) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return E_FAIL;
        }
        if (!completion || sessions_.count(session) == 0 || addresses.empty() ||
            addresses.size() != sizes.size()) {
            return E_INVALIDARG;
        }
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (sizes[i] == 0 || std::uint64_t{addresses[i]} + sizes[i] > 0x100000000ull) {
                return E_INVALIDARG;
            }
        }
    }
    {
        // mutex_ has been released by now. The two mutexes are never held together, so no lock
        // order between them is needed.
        std::lock_guard lock(readMutex_);
        // A full queue refuses the new read; the ones already waiting are kept.
        if (pendingReads_.size() >= kMaxPendingReads) {
            return E_FAIL;
        }
        pendingReads_.push_back({{addresses.begin(), addresses.end()},
                                 {sizes.begin(), sizes.end()},
                                 std::move(completion)});
    }
    readWake_.notify_one();
    return S_OK;
}

std::vector<vimo::host::RealtimeBlock> GdbSession::AnswerLocked(const PendingRead& read) {
    // Blocks that touch or overlap are read as one region: one request per region.
    std::vector<std::size_t> order(read.addresses.size());
    // Indexes are sorted, not blocks, so each answer lands at its caller's position. Addresses
    // 0x200, 0x100, 0x104 with sizes 4, 4, 8 give the order 1, 2, 0 and two regions: 0x100 to
    // 0x10C for the last two blocks, 0x200 to 0x204 for the first.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return read.addresses[a] < read.addresses[b]; });
    std::vector<vimo::host::RealtimeBlock> blocks(read.addresses.size());
    std::size_t first = 0;
    while (first < order.size()) {
        const std::uint64_t start = read.addresses[order[first]];
        // Kept in 64 bits, as a block may end at exactly 0x100000000.
        std::uint64_t end = start + read.sizes[order[first]];
        std::size_t last = first + 1;
        while (last < order.size() && read.addresses[order[last]] <= end) {
            // The maximum matters for a block inside an earlier one: after 0x100 with 16 bytes,
            // 0x104 with 4 must leave the end at 0x110.
            end = std::max<std::uint64_t>(
                end, std::uint64_t{read.addresses[order[last]]} + read.sizes[order[last]]);
            ++last;
        }
        std::vector<std::uint8_t> region(static_cast<std::size_t>(end - start));
        const bool ok = ReadLocked(static_cast<std::uint32_t>(start), region);
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i = order[k];
            blocks[i].address = read.addresses[i];
            // If the region could not be read, its blocks keep their address and have empty data;
            // other regions are not affected.
            if (ok) {
                const auto offset = static_cast<std::ptrdiff_t>(read.addresses[i] - start);
                blocks[i].data.assign(region.begin() + offset,
                                      region.begin() + offset + read.sizes[i]);
            }
        }
        first = last;
    }
    return blocks;
}

void GdbSession::ReadLoop(std::stop_token stop) {
    while (true) {
        PendingRead read;
        {
            std::unique_lock lock(readMutex_);
            // False only when a stop is requested and the queue is empty. With reads left, the
            // alive_ test below ends the thread.
            if (!readWake_.wait(lock, stop, [&] { return !pendingReads_.empty(); })) {
                return;
            }
            read = std::move(pendingReads_.front());
            pendingReads_.pop_front();
        }
        std::vector<vimo::host::RealtimeBlock> blocks;
        {
            std::lock_guard lock(mutex_);
            if (!alive_) {
                return;
            }
            // Runs while disconnected too; the read then completes with empty blocks.
            blocks = AnswerLocked(read);
        }
        auto result = std::make_shared<common::RealtimeResultObject>(std::move(blocks));
        // OnComplete runs later on the event thread, with neither mutex held by this loop. The
        // task owns the completion and the result until then.
        dispatch_->PostToEventThread(
            [completion = std::move(read.completion), result] { completion->OnComplete(result); });
    }
}

}  // namespace vimo::backends::gdb
