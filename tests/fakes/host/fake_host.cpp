/*
 * Plays the debugger host with in-memory objects: byte arrays as target memory, registries and
 * item lists that keep what they are given, and a device that answers from a property map.
 * FakeHost wires these together around one HostCallLog, so a test sees the order of logged calls
 * across objects. A call that is logged adds its line before any failure check, so refused ones
 * show up too. Test helpers such as Poke and Peek bypass the log. MakeSegmented extends a finished
 * host with two more memories.
 */
#include "vimo/fakes/fake_host.h"

#include <algorithm>
#include <cstdio>

namespace vimo::fakes {
namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string SinkName(const std::shared_ptr<host::IEventSink>& sink) {
    if (!sink) {
        return "none";
    }
    const auto fake = std::dynamic_pointer_cast<FakeEventSink>(sink);
    return fake ? fake->Name() : "sink";
}

void Log(const std::shared_ptr<HostCallLog>& log, std::string line) {
    if (log) {
        log->Add(std::move(line));
    }
}

}  // namespace

support::HResult FakeEventSink::OnEvent(std::shared_ptr<host::IHostObject>, std::uint32_t code,
                                        std::shared_ptr<host::IHostObject> data) {
    events_.push_back({code, std::move(data)});
    return support::S_OK;
}

support::HResult FakeMemoryItems::GetCount(std::uint32_t& count) const {
    count = static_cast<std::uint32_t>(items_.size());
    return support::S_OK;
}

support::HResult FakeMemoryItems::GetItem(std::uint32_t index, host::MemoryItem& item) const {
    if (index >= items_.size()) {
        return support::E_INVALIDARG;
    }
    item = items_[index];
    return support::S_OK;
}

// Ranges of 2 bytes at 0x200 and 4 at 0x204 give "[0x200:2,0x204:4]". Null gives "none" and an
// empty list "[]", so a log line shows which of the two was passed.
std::string DescribeItems(const host::IMemoryItems* items) {
    if (items == nullptr) {
        return "none";
    }
    std::string text = "[";
    std::uint32_t count = 0;
    items->GetCount(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        host::MemoryItem item;
        items->GetItem(i, item);
        text += (i == 0 ? "" : ",") + Hex(item.address) + ":" + std::to_string(item.size);
    }
    return text + "]";
}

support::HResult FakeNotifyRegistry::Register(std::shared_ptr<host::IEventSink> sink,
                                              std::shared_ptr<host::IMemoryItems> items) {
    Log(log_, name_ + ".Register(" + SinkName(sink) + "," + DescribeItems(items.get()) + ")");
    if (failRegister_) {
        return support::E_FAIL;
    }
    registrations_.push_back({std::move(sink), std::move(items)});
    return support::S_OK;
}

support::HResult FakeNotifyRegistry::Unregister(std::shared_ptr<host::IEventSink> sink,
                                                std::shared_ptr<host::IMemoryItems> items) {
    Log(log_, name_ + ".Unregister(" + SinkName(sink) + "," + DescribeItems(items.get()) + ")");
    // Both pointers must be the ones registered; a different list with equal ranges is not found.
    // One entry is removed per call, so a pair registered twice needs two calls.
    const auto found =
        std::find_if(registrations_.begin(), registrations_.end(),
                     [&](const Registration& r) { return r.sink == sink && r.items == items; });
    if (found == registrations_.end()) {
        return support::E_INVALIDARG;
    }
    registrations_.erase(found);
    return support::S_OK;
}

support::HResult FakeNotifyRegistry::NotifyViews(std::shared_ptr<host::IEventSink> sink) {
    Log(log_, name_ + ".NotifyViews(" + SinkName(sink) + ")");
    return support::S_OK;
}

support::HResult FakeAddressTranslator::Translate(std::uint32_t address,
                                                  std::uint32_t& translated) {
    ++calls_;
    if (fail_) {
        return support::E_FAIL;
    }
    // Clears bits first, then adds: with clearBits_ 0xA0000000 and offset_ 0x100, address
    // 0xA0000010 becomes 0x10 and then 0x110.
    translated = (address & ~clearBits_) + offset_;
    return support::S_OK;
}

FakeMemory::FakeMemory(std::string name, std::uint32_t start, std::uint32_t size,
                       std::shared_ptr<HostCallLog> log)
    : name_(std::move(name)), start_(start), bytes_(size), log_(std::move(log)) {}

std::uint8_t FakeMemory::At(std::uint32_t address) const {
    // at throws std::out_of_range outside the memory. An address below start_ wraps to a large
    // unsigned index and is refused the same way.
    return bytes_.at(address - start_);
}

void FakeMemory::Poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes_.at(address - start_ + i) = bytes[i];
    }
}

std::vector<std::uint8_t> FakeMemory::Peek(std::uint32_t address, std::uint32_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = bytes_.at(address - start_ + i);
    }
    return out;
}

// Counts how many of the requested bytes exist from address on. With start 0x200 and size 0x100, 4
// bytes at 0x2FE give 0x100 - 0xFE = 2. Comparing offsets instead of computing address + count
// avoids overflow near the top of the address range.
std::uint32_t FakeMemory::Inside(std::uint32_t address, std::uint32_t count) const {
    if (address < start_ || address - start_ >= bytes_.size()) {
        return 0;
    }
    const std::size_t inside = bytes_.size() - (address - start_);
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, inside));
}

support::HResult FakeMemory::Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                                  std::uint32_t& done) {
    Log(log_, name_ + ".Read(" + Hex(address) + "," + std::to_string(count) + ")");
    const std::uint32_t inside = Inside(address, count);
    // shortTransfer_ caps the bytes moved but not the result: 4 existing bytes with a cap of 1
    // give done = 1 and S_OK. Running past the end gives E_FAIL, though the bytes that exist are
    // still copied, up to the cap.
    done = std::min(inside, shortTransfer_);
    // An address outside gives done = 0, and the guard then avoids forming an iterator beyond
    // bytes_.
    if (done > 0) {
        std::copy_n(bytes_.begin() + (address - start_), done, buffer);
    }
    return inside < count ? support::E_FAIL : support::S_OK;
}

support::HResult FakeMemory::Write(std::uint32_t address, std::uint32_t count,
                                   const std::uint8_t* buffer, std::uint32_t& done) {
    Log(log_, name_ + ".Write(" + Hex(address) + "," + std::to_string(count) + ")");
    const std::uint32_t inside = Inside(address, count);
    // Same rules as Read, so a failed write may have changed the bytes up to the end of the
    // memory.
    done = std::min(inside, shortTransfer_);
    if (done > 0) {
        std::copy_n(buffer, done, bytes_.begin() + (address - start_));
    }
    return inside < count ? support::E_FAIL : support::S_OK;
}

support::HResult FakeMemory::GetStart(std::uint32_t& start) {
    // failQuery_ picks the one query that fails: 1 the start, 2 the size, 3 the byte property.
    if (failQuery_ == 1) {
        return support::E_FAIL;
    }
    start = start_;
    return support::S_OK;
}

support::HResult FakeMemory::GetSize(std::uint32_t& size) {
    if (failQuery_ == 2) {
        return support::E_FAIL;
    }
    size = static_cast<std::uint32_t>(bytes_.size());
    return support::S_OK;
}

support::HResult FakeMemory::GetByteProperty(std::uint32_t& property) {
    if (failQuery_ == 3) {
        return support::E_FAIL;
    }
    property = byteProperty_;
    return support::S_OK;
}

support::HResult FakeMemoryItemList::Clear() {
    Log(log_, name_ + ".Clear()");
    items_.clear();
    return support::S_OK;
}

support::HResult FakeMemoryItemList::Add(std::uint32_t address, std::uint32_t size) {
    Log(log_, name_ + ".Add(" + Hex(address) + "," + std::to_string(size) + ")");
    items_.push_back({address, size});
    return support::S_OK;
}

support::HResult FakeMemoryItemList::SetOwner(std::uint64_t ownerData) {
    owner_ = ownerData;
    return support::S_OK;
}

support::HResult FakeMemoryItemList::GetItems(std::shared_ptr<host::IMemoryItems>& items) {
    // Each call makes a new object, and FakeNotifyRegistry matches by pointer, so a caller must
    // keep the object it registered in order to unregister it.
    items = std::make_shared<FakeMemoryItems>(items_);
    return support::S_OK;
}

int FakeMemoryItemListFactory::Alive() const {
    // A list counts as expired once its last owner has released it, so a test can see whether
    // lists are still held.
    return static_cast<int>(std::count_if(lists_.begin(), lists_.end(),
                                          [](const auto& list) { return !list.expired(); }));
}

support::HResult FakeMemoryItemListFactory::CreateMemoryItemList(
    std::shared_ptr<host::IMemoryItemList>& list) {
    if (fail_) {
        return support::E_FAIL;
    }
    // Numbered after the failure check, so the first list made is "list1" however many attempts
    // failed before.
    ++created_;
    list = std::make_shared<FakeMemoryItemList>("list" + std::to_string(created_), log_);
    lists_.push_back(list);
    return support::S_OK;
}

support::HResult FakeDevice::GetDeviceProperty(std::uint32_t id, std::uint32_t& value) {
    const auto found = properties.find(id);
    if (found == properties.end()) {
        return support::E_FAIL;
    }
    value = found->second;
    return support::S_OK;
}

support::HResult FakeProjectServices::GetMemory(std::uint32_t spaceCode,
                                                std::shared_ptr<host::IMemory>& memory) {
    const auto found = spaces.find(spaceCode);
    if (found == spaces.end() || !found->second) {
        return support::E_FAIL;
    }
    memory = found->second;
    return support::S_OK;
}

support::HResult FakeDebuggerServices::GetDevice(std::shared_ptr<host::IDevice>& out) {
    // out is assigned before the check, so a missing device also sets the caller's pointer to
    // null.
    out = device;
    return device ? support::S_OK : support::E_FAIL;
}

support::HResult FakeDebuggerServices::GetSymbolServices(std::shared_ptr<host::ISymbolServices>&) {
    return support::E_NOTIMPL;
}

support::HResult FakeDebuggerServices::GetDebugTool(std::shared_ptr<host::IDebugTool>&) {
    return support::E_NOTIMPL;
}

support::HResult FakeDebuggerServices::GetToolComponents(std::shared_ptr<host::IToolComponents>&) {
    return support::E_NOTIMPL;
}

// The initializers pass log on, so it must be declared ahead of the memories and registries;
// members are initialized in declaration order, whatever the order written here.
FakeHost::FakeHost(std::uint32_t dataStart, std::uint32_t dataSize, std::uint32_t programStart,
                   std::uint32_t programSize)
    : data(std::make_shared<FakeMemory>("data", dataStart, dataSize, log)),
      program(std::make_shared<FakeMemory>("program", programStart, programSize, log)),
      dataRegistry(std::make_shared<FakeNotifyRegistry>("data.reg", log)),
      itemLists(std::make_shared<FakeMemoryItemListFactory>(log)) {
    data->SetNotifyRegistry(dataRegistry);
    program->SetNotifyRegistry(std::make_shared<FakeNotifyRegistry>("program.reg", log));
    project->spaces[host::kDataMemorySpace] = data;
    project->spaces[host::kProgramMemorySpace] = program;
    device->properties[0x5B] = dataStart;
    // The last address is inclusive: start 0x800 and size 0x100 give 0x8FF.
    device->properties[0x5C] = dataStart + dataSize - 1;
    device->properties[0x61] = dataSize;
    debugger->device = device;
}

void FakeHost::MakeSegmented(std::uint32_t aStart, std::uint32_t aSize, std::uint32_t bStart,
                             std::uint32_t bEnd, std::uint32_t lowerOffset,
                             std::uint32_t upperOffset) {
    upper = std::make_shared<FakeMemory>("upper", 0, 0x10000, log);
    lower = std::make_shared<FakeMemory>("lower", 0, 0x10000, log);
    upper->SetTranslator(std::make_shared<FakeAddressTranslator>(0xA0000000, upperOffset));
    lower->SetTranslator(std::make_shared<FakeAddressTranslator>(0xA0000000, lowerOffset));
    upper->SetNotifyRegistry(std::make_shared<FakeNotifyRegistry>("upper.reg", log));
    lower->SetNotifyRegistry(std::make_shared<FakeNotifyRegistry>("lower.reg", log));
    project->spaces[host::kUpperRegionSpace] = upper;
    project->spaces[host::kLowerRegionSpace] = lower;
    device->properties[0x153] = 1;
    device->properties[0x128] = 1;
    // The first range is described by start and size, the second by start and end; the values are
    // stored as passed, so the caller keeps them consistent.
    device->properties[0x129] = aStart;
    device->properties[0x12B] = aSize;
    device->properties[0x154] = bStart;
    device->properties[0x155] = bEnd;
}

}  // namespace vimo::fakes
