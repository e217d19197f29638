/*
 * Simulates a target device for a host: it keeps data and program memory, ticks a program model as
 * the clock advances, and serves memory, symbol, session and capture requests. One mutex guards
 * the shared state. A method that notifies the host queues messages in a local Outbox under the
 * lock and sends them after unlocking, so a handler that calls back does not meet a lock held by
 * its sender. Ticks happen only in Poll, which then answers the waiting real-time reads.
 * CreateObjects must follow construction, and PowerOff ends the work and drops the host objects.
 */
#include "sim_core.h"

#include <algorithm>

#include "host_objects.h"
#include "vimo/backends/common/program_model.h"
#include "vimo/backends/sim/demo_program.h"

namespace vimo::backends::sim {

using support::E_FAIL;
using support::E_INVALIDARG;
using support::E_POINTER;
using support::HResult;
using support::S_FALSE;
using support::S_OK;

namespace {

// Real-time reads waiting for the next Poll; more are refused as busy.
constexpr std::size_t kMaxPendingReads = 64;

// Whether item lies wholly inside [address, address + size).
bool Inside(const vimo::host::MemoryItem& item, std::uint32_t address, std::uint32_t size) {
    // Both ends are 64-bit sums, so a range at the top of the address space does not wrap:
    // 0xFFFFFFFC plus 8 gives 0x100000004, not 4.
    const std::uint64_t itemEnd = std::uint64_t{item.address} + item.size;
    const std::uint64_t end = std::uint64_t{address} + size;
    return item.address >= address && itemEnd <= end;
}

}  // namespace

SimCore::SimCore(SimulatorConfig config, std::shared_ptr<support::Clock> clock,
                 std::shared_ptr<vimo::host::IEventDispatch> dispatch)
    : config_(std::move(config)), clock_(std::move(clock)), dispatch_(std::move(dispatch)) {
    // A data size of zero selects the demo profile as a whole, so other device fields set in the
    // configuration are then ignored.
    device_ = config_.device.dataSize != 0 ? config_.device : common::DemoDevice();
    program_ = config_.program ? *config_.program : MakeDemoProgram();
    deviceAnswer_ = config_.deviceAnswer;
    tool_ = config_.debugTool;
    // Poll steps lastTick_ by this period until it passes the current time; with a zero or
    // negative period that loop would not get there.
    if (config_.tickPeriod <= support::Clock::Duration::zero()) {
        config_.tickPeriod = support::Clock::Duration{1000};
    }
    // Both memories get their final size here. Later code refills them without resizing, so a
    // range accepted by SubmitRead is still valid when Poll reads it.
    data_.assign(device_.dataSize, 0);
    code_.assign(device_.programSize, 0);
    InitialiseMemory();
}

// Separate from the constructor because shared_from_this works only once a shared_ptr owns the
// core.
void SimCore::CreateObjects() {
    debugger = std::make_shared<DebuggerServicesObject>(shared_from_this());
    debugger->Init();
    project = std::make_shared<ProjectServicesObject>(shared_from_this());
    dataMemorySource_ = project->DataMemory();
}

void SimCore::PowerOff() {
    // The tool's objects (sinks, item lists, receivers, completions) are released only after the
    // lock: their destructors may call back into the host, which then answers E_FAIL.
    common::Listeners listeners;
    CaptureFeed capture;
    std::vector<PendingRead> reads;
    std::shared_ptr<vimo::host::IToolWindowHost> windows;
    {
        std::lock_guard lock(mutex_);
        // From here on, methods that check alive_ refuse to work. A second PowerOff finds the
        // members below already empty.
        alive_ = false;
        running_ = false;
        std::swap(listeners, listeners_);
        std::swap(capture, capture_);
        reads.swap(pendingReads_);
        sessions_.clear();
        windows.swap(windows_);
        // The host objects refer to the core; dropping them here breaks the cycle.
        debugger.reset();
        project.reset();
        dataMemorySource_.reset();
    }
}

// Gives both memories their freshly loaded state: zeros, then the program's blocks in order, so
// the later block wins where two overlap. The caller holds the lock, except in the constructor,
// when no other thread can have the core yet.
void SimCore::InitialiseMemory() {
    std::fill(data_.begin(), data_.end(), 0);
    std::fill(code_.begin(), code_.end(), 0);
    for (const common::InitBlock& block : program_.initData) {
        auto& memory = block.memorySpace == vimo::host::kProgramMemorySpace ? code_ : data_;
        const std::uint32_t start = block.memorySpace == vimo::host::kProgramMemorySpace
                                        ? device_.programStart
                                        : device_.dataStart;
        // A block that begins below the memory is skipped whole, even if its end would reach in;
        // otherwise the subtraction below would wrap.
        if (block.address < start) {
            continue;
        }
        const std::uint64_t offset = block.address - start;
        // A block that runs past the end is cut off. With start 0x100 and 0x100 bytes of memory, a
        // 4-byte block at 0x1FE has offset 0xFE, and only its first two bytes are stored.
        for (std::size_t i = 0; i < block.bytes.size() && offset + i < memory.size(); ++i) {
            memory[offset + i] = block.bytes[i];
        }
    }
}

// The lower bound is tested first because the unsigned subtraction would wrap below dataStart.
// With dataStart 0x800 and 0x100 bytes, address 0x8FC allows a count of 4 (0xFC + 4 = 0x100) but
// not 5. A count of zero passes even at the very end.
bool SimCore::DataRange(std::uint32_t address, std::uint32_t count) const {
    return address >= device_.dataStart &&
           std::uint64_t{address - device_.dataStart} + count <= data_.size();
}

// The caller holds the lock. A range that does not fit gives an empty vector, not a shortened one,
// so a caller can detect failure by comparing sizes.
std::vector<std::uint8_t> SimCore::ReadDataLocked(std::uint32_t address,
                                                  std::uint32_t count) const {
    if (!DataRange(address, count)) {
        return {};
    }
    const auto begin = data_.begin() + (address - device_.dataStart);
    return {begin, begin + count};
}

// The returned reader uses data_ without locking, so it may be called only while the mutex is
// held, and it must not outlive the core.
common::PointerReader SimCore::Pointers() const {
    return [this](std::uint32_t address, std::uint32_t size) -> std::optional<std::uint32_t> {
        if (size == 0 || size > 4 || !DataRange(address, size)) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            // The lowest address holds the least significant byte: the hex bytes 34 12 give
            // 0x1234.
            value |= std::uint32_t{data_[address - device_.dataStart + i]} << (8 * i);
        }
        return value;
    };
}

// ---------------------------------------------------------------- events

void SimCore::QueueHostEvent(Outbox& out, std::uint32_t code,
                             std::shared_ptr<vimo::host::IHostObject> data) {
    // Host events go into the outbox's ui list, whereas watch changes, capture samples and read
    // results go into its event list. Nothing leaves until the caller sends the outbox.
    listeners_.DeliverEvent(code, std::move(data), out.ui);
}

void SimCore::QueueRunState(Outbox& out, std::uint32_t state, std::uint32_t detail) {
    QueueHostEvent(out, vimo::host::kEventData,
                   std::make_shared<common::RunStateEventObject>(state, detail));
}

// Does nothing when already halted, so LoadProgram, SelectDebugTool and Tick can call it without
// announcing a second halt. The detail tells the host why the run ended.
void SimCore::HaltLocked(Outbox& out, std::uint32_t detail) {
    if (!running_) {
        return;
    }
    running_ = false;
    QueueRunState(out, vimo::host::kRunStateHalted, detail);
}

// ---------------------------------------------------------------- run control

HResult SimCore::Run() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!Usable() || tool_ == DebugToolKind::None) {
            return E_FAIL;
        }
        // A repeated Run sends no event and leaves lastTick_ alone, so it does not put off the
        // next tick.
        if (running_) {
            return S_FALSE;
        }
        running_ = true;
        // Time spent halted must not turn into due ticks, so counting restarts from now and the
        // first tick falls one period later.
        lastTick_ = clock_->Now();
        QueueRunState(out, vimo::host::kRunStateRunning, kRunDetailNone);
    }
    out.Send(*dispatch_);
    return S_OK;
}

HResult SimCore::Halt() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!Usable() || tool_ == DebugToolKind::None) {
            return E_FAIL;
        }
        if (!running_) {
            return S_FALSE;
        }
        HaltLocked(out, kRunDetailNone);
    }
    out.Send(*dispatch_);
    return S_OK;
}

// Announces the halted state even if the core was already halted, which is why it does not go
// through HaltLocked. The breakpoint is kept and is compared with the tick count that restarts at
// zero.
HResult SimCore::Reset() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!Usable() || tool_ == DebugToolKind::None) {
            return E_FAIL;
        }
        running_ = false;
        ticks_ = 0;
        InitialiseMemory();
        capture_.DropSamples();
        QueueHostEvent(out, vimo::host::kEventTargetReset, nullptr);
        QueueRunState(out, vimo::host::kRunStateHalted, kHaltDetailReset);
    }
    out.Send(*dispatch_);
    return S_OK;
}

void SimCore::Poll() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return;
        }
        if (running_ && connected_) {
            const support::Clock::Duration now = clock_->Now();
            // Limits the backlog after a long gap between polls. With a period of 10, a maxCatchUp
            // of 50, lastTick_ at 100 and now at 1000, lastTick_ moves to 950 and 5 ticks run
            // instead of 90; the rest are lost.
            if (now - lastTick_ > config_.maxCatchUp) {
                lastTick_ = now - config_.maxCatchUp;
            }
            // running_ is tested before each tick because a breakpoint inside Tick can halt the
            // core; ticks still due are then not run. lastTick_ advances by whole periods, so a
            // remainder carries over to the next Poll.
            while (running_ && lastTick_ + config_.tickPeriod <= now) {
                lastTick_ += config_.tickPeriod;
                Tick(out);
            }
        }
        // Comes after the ticks so that the results show the newest memory. It also runs while
        // halted, so a read does not wait for the next Run.
        AnswerReads(out);
    }
    out.Send(*dispatch_);
}

// One step of simulated time, called with the lock held. The model changes memory first and the
// counter rises next, so samples and comparisons see the new values under the new tick number,
// starting at 1. The breakpoint is tested last, so the tick that halts is still sampled and
// compared.
void SimCore::Tick(Outbox& out) {
    if (program_.model) {
        common::TargetMemory memory(data_, device_.dataStart);
        program_.model->Tick(memory);
    }
    ++ticks_;
    if (tool_ == DebugToolKind::Probe) {
        capture_.Sample(
            ticks_, config_.captureEventTicks,
            [this](std::uint32_t address, std::uint32_t size) {
                return ReadDataLocked(address, size);
            },
            out.event);
        // With a probe, only items inside the runtime-watch ranges are compared: an interval of 5
        // compares at ticks 5, 10 and 15. Zero turns this off and must be tested first, as the
        // modulo would divide by zero.
        if (config_.runtimeWatchTicks != 0 && ticks_ % config_.runtimeWatchTicks == 0) {
            CompareWatches(out, true);
        }
    } else if (tool_ == DebugToolKind::Simulator && config_.simulatorUpdateTicks != 0 &&
               ticks_ % config_.simulatorUpdateTicks == 0) {
        CompareWatches(out, false);
    }
    if (config_.activityTicks != 0 && ticks_ % config_.activityTicks == 0) {
        QueueRunState(out, vimo::host::kRunStateActivity, kRunDetailNone);
    }
    // At or past the set tick is enough, so a breakpoint set to a tick already gone by halts after
    // the next one. It is cleared before halting, so it fires once and a later Run continues.
    if (breakpoint_ && ticks_ >= *breakpoint_) {
        breakpoint_.reset();
        HaltLocked(out, kHaltDetailBreakpoint);
    }
}

std::vector<std::uint8_t> SimCore::ReadItemLocked(const vimo::host::MemoryItem& item) const {
    return ReadDataLocked(item.address, item.size);
}

// Offers the registered items to the listeners for comparison with current memory. Watch names are
// resolved anew on each call, because the program may have been replaced and pointers in memory
// may have moved. Names that no longer resolve are passed over.
void SimCore::CompareWatches(Outbox& out, bool onlyRuntimeWatch) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;  // runtime-watch ranges
    const common::SymbolTable symbols = Symbols();
    for (const std::string& name : watchNames_) {
        common::ResolvedSymbol symbol;
        if (support::Succeeded(
                symbols.Resolve(name, vimo::host::kGlobalScope, Pointers(), symbol))) {
            entries.emplace_back(symbol.address, symbol.size);
        }
    }
    const auto inEntries = [&](const vimo::host::MemoryItem& item) {
        // An item must fit in a single range. With watches at 0x100 and 0x104 of 4 bytes each, a
        // 4-byte item at 0x102 ends at 0x106 and lies in neither, so it is not compared.
        return !onlyRuntimeWatch || std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            return Inside(item, e.first, e.second);
        });
    };
    listeners_.DeliverChanges(
        [this](const vimo::host::MemoryItem& item) { return ReadItemLocked(item); }, inEntries,
        out.event);
}

void SimCore::AnswerReads(Outbox& out) {
    for (PendingRead& read : pendingReads_) {
        std::vector<vimo::host::RealtimeBlock> blocks;
        for (std::size_t i = 0; i < read.addresses.size(); ++i) {
            blocks.push_back({read.addresses[i], ReadDataLocked(read.addresses[i], read.sizes[i])});
        }
        auto result = std::make_shared<common::RealtimeResultObject>(std::move(blocks));
        // The callback holds its own references to the completion and the result, because the
        // pending read is erased below before the outbox is sent.
        out.event.push_back(
            [completion = read.completion, result] { completion->OnComplete(result); });
    }
    pendingReads_.clear();
}

// ---------------------------------------------------------------- device and memory

DeviceAnswer SimCore::CurrentDeviceAnswer() {
    std::lock_guard lock(mutex_);
    // Once powered off, the core answers as a failed query, whatever answer was set.
    return alive_ ? deviceAnswer_ : DeviceAnswer::QueryFails;
}

// Properties can be read only while the device answer is Selected; an unknown id is an invalid
// argument. value is left alone unless the result is S_OK.
HResult SimCore::GetDeviceProperty(std::uint32_t id, std::uint32_t& value) {
    std::lock_guard lock(mutex_);
    if (!alive_ || deviceAnswer_ != DeviceAnswer::Selected) {
        return E_FAIL;
    }
    const auto it = device_.properties.find(id);
    if (it == device_.properties.end()) {
        return E_INVALIDARG;
    }
    value = it->second;
    return S_OK;
}

// Writes the three outputs only on S_OK. The layout depends on the device profile alone, so the
// connection is not checked.
HResult SimCore::SpaceInfo(std::uint32_t space, std::uint32_t& start, std::uint32_t& size,
                           std::uint32_t& byteProperty) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    switch (space) {
        case vimo::host::kDataMemorySpace:
            start = device_.dataStart;
            size = device_.dataSize;
            byteProperty = device_.dataByteProperty;
            return S_OK;
        case vimo::host::kProgramMemorySpace:
            start = device_.programStart;
            size = device_.programSize;
            byteProperty = device_.programByteProperty;
            return S_OK;
        case vimo::host::kLowerRegionSpace:
        case vimo::host::kUpperRegionSpace: {
            if (!device_.segmented) {
                return E_INVALIDARG;
            }
            // A region object transfers physical addresses of the whole data memory; its
            // start and size are those of its window.
            const common::AddressWindow& window =
                space == vimo::host::kLowerRegionSpace ? device_.regionA : device_.regionB;
            start = window.physicalStart;
            size = window.size;
            byteProperty = device_.dataByteProperty;
            return S_OK;
        }
        default:
            return E_INVALIDARG;
    }
}

// Copies between buffer and one memory, all or nothing: done is either 0 or count, and a range
// that does not fit is refused before a byte moves.
HResult SimCore::Transfer(std::uint32_t space, bool write, std::uint32_t address,
                          std::uint32_t count, std::uint8_t* buffer, std::uint32_t& done) {
    done = 0;
    std::lock_guard lock(mutex_);
    if (!Usable()) {
        return E_FAIL;
    }
    // Tested before the buffer and the space, so an empty transfer succeeds even with a null
    // buffer.
    if (count == 0) {
        return S_OK;
    }
    if (buffer == nullptr) {
        return E_POINTER;
    }
    std::vector<std::uint8_t>* memory = nullptr;
    std::uint32_t start = 0;
    switch (space) {
        case vimo::host::kProgramMemorySpace:
            memory = &code_;
            start = device_.programStart;
            break;
        case vimo::host::kDataMemorySpace:
            memory = &data_;
            start = device_.dataStart;
            break;
        case vimo::host::kLowerRegionSpace:
        case vimo::host::kUpperRegionSpace:
            if (!device_.segmented) {
                return E_FAIL;
            }
            memory = &data_;
            start = device_.dataStart;
            break;
        default:
            return E_INVALIDARG;
    }
    // The first test keeps address - start from wrapping, and the 64-bit sum keeps a large count
    // from wrapping back into range.
    if (address < start || std::uint64_t{address - start} + count > memory->size()) {
        return E_INVALIDARG;
    }
    const auto offset = static_cast<std::ptrdiff_t>(address - start);
    if (write) {
        std::copy(buffer, buffer + count, memory->begin() + offset);
        // Counts write calls, not bytes. PokeData writes memory without adding to it.
        ++hostWrites_;
    } else {
        std::copy(memory->begin() + offset, memory->begin() + offset + count, buffer);
    }
    done = count;
    return S_OK;
}

// Maps a host address in a region's window to its physical address. With hostStart 0xC000 and
// physicalStart 0x8000, 0xC010 becomes 0x8010. Any space other than the lower region is treated as
// the upper one, so callers must pass one of the two.
HResult SimCore::Translate(std::uint32_t space, std::uint32_t address, std::uint32_t& translated) {
    std::lock_guard lock(mutex_);
    if (!alive_ || !device_.segmented) {
        return E_FAIL;
    }
    const common::AddressWindow& window =
        space == vimo::host::kLowerRegionSpace ? device_.regionA : device_.regionB;
    if (!window.ContainsHost(address)) {
        return E_INVALIDARG;
    }
    translated = window.physicalStart + (address - window.hostStart);
    return S_OK;
}

// ---------------------------------------------------------------- symbols

HResult SimCore::AnswerSymbols(const common::SymbolAnswer& answer) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    // The callback runs with the lock held, so program and memory stay the same throughout, even
    // if it resolves several symbols.
    return answer(Symbols(), Pointers(), program_.floatOption);
}

// ---------------------------------------------------------------- registries

HResult SimCore::WithListeners(const common::ListenerUse& use) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    // Reads without locking, so it is meant for use inside the callback, while this method holds
    // the mutex.
    const common::Listeners::ItemReader read = [this](const vimo::host::MemoryItem& item) {
        return ReadItemLocked(item);
    };
    return use({listeners_, read, dataMemorySource_});
}

// ---------------------------------------------------------------- tools and components

DebugToolKind SimCore::ActiveTool() {
    std::lock_guard lock(mutex_);
    return alive_ ? tool_ : DebugToolKind::None;
}

bool SimCore::HasRealtime(DebugToolKind kind) {
    // A probe always offers real-time memory; the simulator does so only if configured.
    return kind == DebugToolKind::Probe ||
           (kind == DebugToolKind::Simulator && config_.simulatorRealtimeMemory);
}

// A session belongs to the active tool, so an owner that is not currently selected is refused. On
// failure the caller is left with kNoRealtimeSession.
HResult SimCore::OpenSession(DebugToolKind owner, std::uint32_t& session) {
    session = vimo::host::IRealtimeMemory::kNoRealtimeSession;
    std::lock_guard lock(mutex_);
    if (!Usable() || tool_ != owner || !HasRealtime(owner)) {
        return E_FAIL;
    }
    // The counter is not reset when sessions are cleared, so an id kept from before a tool change
    // does not match a newly opened session.
    session = nextSession_++;
    sessions_.insert(session);
    return S_OK;
}

HResult SimCore::CloseSession(std::uint32_t session) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    // Reads already submitted under this session stay queued and are still answered by Poll.
    return sessions_.erase(session) != 0 ? S_OK : E_INVALIDARG;
}

HResult SimCore::SubmitRead(std::uint32_t session, std::span<const std::uint32_t> addresses,
                            std::span<const std::uint32_t> sizes,
                            std::shared_ptr<vimo::host::IRealtimeCompletion> completion) {
    std::lock_guard lock(mutex_);
    if (!Usable()) {
        return E_FAIL;
    }
    if (!completion || sessions_.count(session) == 0 || addresses.empty() ||
        addresses.size() != sizes.size()) {
        return E_INVALIDARG;
    }
    // Every range is checked before anything is queued, so one bad range refuses the whole request
    // and an accepted read later yields full blocks.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (sizes[i] == 0 || !DataRange(addresses[i], sizes[i])) {
            return E_INVALIDARG;
        }
    }
    // The limit covers the reads of all sessions together; the next Poll empties the queue.
    if (pendingReads_.size() >= kMaxPendingReads) {
        return E_FAIL;
    }
    pendingReads_.push_back({{addresses.begin(), addresses.end()},
                             {sizes.begin(), sizes.end()},
                             std::move(completion)});
    return S_OK;
}

HResult SimCore::RegisterReceiver(const std::string& name, std::uint32_t flags,
                                  std::shared_ptr<vimo::host::ITriggerReceiver> receiver,
                                  std::uint32_t& cookie) {
    cookie = 0;
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return E_FAIL;
    }
    return capture_.RegisterReceiver(name, flags, std::move(receiver), cookie);
}

HResult SimCore::EnableReceiver(std::uint32_t cookie, std::uint32_t state) {
    std::lock_guard lock(mutex_);
    return alive_ ? capture_.EnableReceiver(cookie, state) : E_FAIL;
}

HResult SimCore::UnregisterReceiver(std::uint32_t cookie) {
    // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the
    // mutex is free when this reference goes.
    std::shared_ptr<vimo::host::ITriggerReceiver> released;  // let go of after the lock
    std::lock_guard lock(mutex_);
    return alive_ ? capture_.UnregisterReceiver(cookie, released) : E_FAIL;
}

// Only a probe has capture entries; with another tool the list comes back empty with E_FAIL.
HResult SimCore::CaptureEntries(std::vector<vimo::host::DataCaptureEntry>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    if (!alive_ || tool_ != DebugToolKind::Probe) {
        return E_FAIL;
    }
    out = capture_.Entries();
    return S_OK;
}

// Lists the watches with their current addresses. Names that do not resolve in the loaded program
// are left out and the call still succeeds, so the list can be shorter than the configured one.
HResult SimCore::WatchEntries(std::vector<vimo::host::RuntimeWatchEntry>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    if (!alive_) {
        return E_FAIL;
    }
    const common::SymbolTable symbols = Symbols();
    for (const std::string& name : watchNames_) {
        common::ResolvedSymbol symbol;
        if (support::Succeeded(
                symbols.Resolve(name, vimo::host::kGlobalScope, Pointers(), symbol))) {
            out.push_back({name, symbol.address, symbol.size});
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------- facade

void SimCore::ResolveCaptureLocked() {
    // Rebuilds the channels from captureConfig_ with the lock held. Entries that do not fit the
    // current program are left out but stay in the configuration, so they return when a later
    // program has the symbol again. Addresses are fixed here, not looked up at each sample.
    std::vector<CaptureFeed::Channel> channels;
    const common::SymbolTable symbols = Symbols();
    for (const CaptureEntryConfig& entry : captureConfig_) {
        common::ResolvedSymbol symbol;
        if (entry.symbol.empty()) {
            if (DataRange(entry.address, entry.size)) {
                channels.push_back({entry.channel, entry.address, entry.size});
            }
        } else if (support::Succeeded(symbols.Resolve(entry.symbol, vimo::host::kGlobalScope,
                                                      Pointers(), symbol)) &&
                   symbol.size >= 1 && symbol.size <= 8) {
            channels.push_back({entry.channel, symbol.address, symbol.size});
        }
    }
    capture_.SetChannels(std::move(channels));
}

// Replaces the program but keeps the device, tool, sessions, breakpoint and configured names. The
// core ends up halted at tick 0, and a Run is needed to start the new program.
void SimCore::LoadProgram(common::ProgramImage image) {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return;
        }
        HaltLocked(out, kHaltDetailReload);
        program_ = std::move(image);
        ticks_ = 0;
        // Memory must be filled before the capture entries are resolved, since resolving is given
        // a reader for pointers stored in that memory.
        InitialiseMemory();
        ResolveCaptureLocked();
        QueueHostEvent(out, vimo::host::kEventProgramLoaded, nullptr);
    }
    out.Send(*dispatch_);
}

// Returned by value, so a later LoadProgram does not replace the image the caller is using.
common::ProgramImage SimCore::Program() {
    std::lock_guard lock(mutex_);
    return program_;
}

common::DeviceProfile SimCore::Device() {
    std::lock_guard lock(mutex_);
    return device_;
}

// Selecting the active tool again does nothing. Otherwise the host is told in this order: halted
// if it was running, feed stopped, tool changed.
void SimCore::SelectDebugTool(DebugToolKind kind) {
    Outbox out;
    std::vector<PendingRead> dropped;  // released after the lock, like every tool object
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || kind == tool_) {
            return;
        }
        HaltLocked(out, kHaltDetailToolChange);
        QueueHostEvent(out, vimo::host::kEventFeedStopped, nullptr);
        tool_ = kind;
        // Sessions and waiting reads belong to the old tool. The dropped reads are released
        // without their completions being called.
        sessions_.clear();
        dropped.swap(pendingReads_);
        capture_.DropSamples();
        QueueHostEvent(out, vimo::host::kEventDebugToolChanged, nullptr);
    }
    out.Send(*dispatch_);
}

void SimCore::SetDeviceAnswer(DeviceAnswer answer) {
    std::lock_guard lock(mutex_);
    deviceAnswer_ = answer;
}

// Breaks the connection but keeps memory, tick count and tool. Sessions end and waiting reads are
// dropped unanswered, so the tool must open new sessions after Connect.
void SimCore::Disconnect() {
    Outbox out;
    std::vector<PendingRead> dropped;  // released after the lock, like every tool object
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !connected_) {
            return;
        }
        connected_ = false;
        // Cleared directly instead of through HaltLocked, so the host gets the disconnect event
        // without a halted state before it.
        running_ = false;
        sessions_.clear();
        dropped.swap(pendingReads_);
        QueueHostEvent(out, vimo::host::kEventTargetDisconnected, nullptr);
    }
    out.Send(*dispatch_);
}

void SimCore::Connect() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || connected_) {
            return;
        }
        connected_ = true;
        // Disconnect stopped the run, so a new connection starts halted and says so; it does not
        // resume by itself.
        QueueRunState(out, vimo::host::kRunStateHalted, kHaltDetailConnect);
    }
    out.Send(*dispatch_);
}

// Only announces the event; memory is not touched here.
void SimCore::NotifyMemoryReplaced() {
    Outbox out;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return;
        }
        QueueHostEvent(out, vimo::host::kEventMemoryReplaced, nullptr);
    }
    out.Send(*dispatch_);
}

bool SimCore::IsRunning() {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint64_t SimCore::Ticks() {
    std::lock_guard lock(mutex_);
    return ticks_;
}

// An empty value removes the breakpoint. The tick is an absolute count since the last reset or
// load, not a distance from now.
void SimCore::SetBreakpoint(std::optional<std::uint64_t> tick) {
    std::lock_guard lock(mutex_);
    breakpoint_ = tick;
}

// Checks every entry before storing any, so an error leaves the previous configuration and
// channels in force. The message describes the first entry that failed.
SimStatus SimCore::SetCaptureEntries(std::vector<CaptureEntryConfig> entries) {
    std::lock_guard lock(mutex_);
    const common::SymbolTable symbols = Symbols();
    for (const CaptureEntryConfig& entry : entries) {
        if (entry.symbol.empty()) {
            if (entry.size < 1 || entry.size > 8) {
                return {SimError::UnsupportedSize,
                        "a capture entry by address has " + std::to_string(entry.size) + " bytes"};
            }
            if (!DataRange(entry.address, entry.size)) {
                return {SimError::OutOfMemory, "capture address outside the data memory"};
            }
            continue;
        }
        common::ResolvedSymbol symbol;
        if (support::Failed(
                symbols.Resolve(entry.symbol, vimo::host::kGlobalScope, Pointers(), symbol))) {
            return {SimError::UnknownSymbol, "no symbol " + entry.symbol};
        }
        if (symbol.size < 1 || symbol.size > 8) {
            return {SimError::UnsupportedSize,
                    entry.symbol + " has " + std::to_string(symbol.size) + " bytes"};
        }
    }
    captureConfig_ = std::move(entries);
    // Checks the entries again while building the channels, since LoadProgram uses the same step
    // for a program they were not checked against.
    ResolveCaptureLocked();
    return {};
}

std::vector<CaptureEntryConfig> SimCore::CaptureEntryConfigs() {
    std::lock_guard lock(mutex_);
    return captureConfig_;
}

// All names must resolve now or the old list stays. Names are stored, not addresses, so
// CompareWatches and WatchEntries can look them up afresh.
SimStatus SimCore::SetRuntimeWatchEntries(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    const common::SymbolTable symbols = Symbols();
    for (const std::string& name : names) {
        common::ResolvedSymbol symbol;
        if (support::Failed(symbols.Resolve(name, vimo::host::kGlobalScope, Pointers(), symbol))) {
            return {SimError::UnknownSymbol, "no symbol " + name};
        }
    }
    watchNames_ = std::move(names);
    return {};
}

// An empty result means that the range does not fit or that count was zero.
std::vector<std::uint8_t> SimCore::PeekData(std::uint32_t address, std::uint32_t count) {
    std::lock_guard lock(mutex_);
    return ReadDataLocked(address, count);
}

// Changes memory without queuing an event; listeners can learn of it at the next watch comparison.
SimStatus SimCore::PokeData(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    if (!DataRange(address, static_cast<std::uint32_t>(bytes.size()))) {
        return {SimError::OutOfMemory, "range outside the data memory"};
    }
    std::copy(bytes.begin(), bytes.end(), data_.begin() + (address - device_.dataStart));
    return {};
}

// Reads a symbol of the data memory by name. A symbol in program memory is reported as unknown,
// and bytes is empty after an error.
SimStatus SimCore::ReadVariable(const std::string& name, std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    bytes.clear();
    common::ResolvedSymbol symbol;
    if (support::Failed(Symbols().Resolve(name, vimo::host::kGlobalScope, Pointers(), symbol)) ||
        symbol.memorySpace != vimo::host::kDataMemorySpace) {
        return {SimError::UnknownSymbol, "no data symbol " + name};
    }
    bytes = ReadDataLocked(symbol.address, symbol.size);
    // ReadDataLocked signals a bad range by an empty vector, so a size mismatch means that the
    // symbol lies outside the memory.
    if (bytes.size() != symbol.size) {
        return {SimError::OutOfMemory, name + " lies outside the data memory"};
    }
    return {};
}

// Returned by value under the lock, so the caller holds a snapshot that later refreshes do not
// change.
std::vector<vimo::host::MemoryItem> SimCore::ViewRefreshes() {
    std::lock_guard lock(mutex_);
    return listeners_.ViewRefreshes();
}

std::uint64_t SimCore::HostWrites() {
    std::lock_guard lock(mutex_);
    return hostWrites_;
}

std::uint64_t SimCore::ViewRefreshCount() {
    std::lock_guard lock(mutex_);
    return listeners_.ViewRefreshCount();
}

std::vector<common::ItemRegistration> SimCore::ItemRegistrations() {
    std::lock_guard lock(mutex_);
    return listeners_.Registrations();
}

void SimCore::SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows) {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

// The shared_ptr keeps the window host alive for the caller even if PowerOff drops the core's own
// reference meanwhile.
std::shared_ptr<vimo::host::IToolWindowHost> SimCore::ToolWindowHost() {
    std::lock_guard lock(mutex_);
    return windows_;
}

}  // namespace vimo::backends::sim
