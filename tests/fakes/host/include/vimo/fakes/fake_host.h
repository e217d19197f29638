#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/events.h"
#include "vimo/host/memory.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/notify.h"
#include "vimo/host/project_services.h"

namespace vimo::fakes {

// The calls the fake host saw, in order, as readable lines such as
// "data.Write(0x100,2)", "list1.Add(0x100,2)" or "data.Register(pane,[0x100:2])".
// Shared by all fakes of one host. Not thread-safe.
class HostCallLog {
  public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

// An event sink that records what it received. Its name appears in the call log.
class FakeEventSink : public host::IEventSink {
  public:
    struct Event {
        std::uint32_t code;
        std::shared_ptr<host::IHostObject> data;
    };

    explicit FakeEventSink(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::vector<Event>& Events() const { return events_; }

    support::HResult OnEvent(std::shared_ptr<host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<host::IHostObject> data) override;

  private:
    std::string name_;
    std::vector<Event> events_;
};

// A fixed list of items.
class FakeMemoryItems : public host::IMemoryItems {
  public:
    explicit FakeMemoryItems(std::vector<host::MemoryItem> items) : items_(std::move(items)) {}
    const std::vector<host::MemoryItem>& Items() const { return items_; }

    support::HResult GetCount(std::uint32_t& count) const override;
    support::HResult GetItem(std::uint32_t index, host::MemoryItem& item) const override;

  private:
    std::vector<host::MemoryItem> items_;
};

// Describes items for the log: "[0x100:2,0x200:4]".
std::string DescribeItems(const host::IMemoryItems* items);

// Records registrations; Unregister of something not registered fails with E_INVALIDARG.
class FakeNotifyRegistry : public host::INotifyRegistry {
  public:
    struct Registration {
        std::shared_ptr<host::IEventSink> sink;
        std::shared_ptr<host::IMemoryItems> items;
    };

    FakeNotifyRegistry(std::string name, std::shared_ptr<HostCallLog> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    const std::vector<Registration>& Registrations() const { return registrations_; }
    void FailRegister(bool fail) { failRegister_ = fail; }

    support::HResult Register(std::shared_ptr<host::IEventSink> sink,
                              std::shared_ptr<host::IMemoryItems> items) override;
    support::HResult Unregister(std::shared_ptr<host::IEventSink> sink,
                                std::shared_ptr<host::IMemoryItems> items) override;
    support::HResult NotifyViews(std::shared_ptr<host::IEventSink> sink) override;

  private:
    std::string name_;
    std::shared_ptr<HostCallLog> log_;
    std::vector<Registration> registrations_;
    bool failRegister_ = false;
};

// Maps an address by clearing clearBits and adding offset; can be made to fail.
class FakeAddressTranslator : public host::IAddressTranslator {
  public:
    FakeAddressTranslator(std::uint32_t clearBits, std::uint32_t offset)
        : clearBits_(clearBits), offset_(offset) {}
    void Fail(bool fail) { fail_ = fail; }
    int Calls() const { return calls_; }

    support::HResult Translate(std::uint32_t address, std::uint32_t& translated) override;

  private:
    std::uint32_t clearBits_;
    std::uint32_t offset_;
    bool fail_ = false;
    int calls_ = 0;
};

// One memory space with start, size and byte property, backed by zeroed bytes. A transfer that
// reaches past the end moves the bytes inside and fails with done short of count.
class FakeMemory : public host::IMemory {
  public:
    FakeMemory(std::string name, std::uint32_t start, std::uint32_t size,
               std::shared_ptr<HostCallLog> log);

    const std::string& Name() const { return name_; }
    std::uint8_t At(std::uint32_t address) const;
    void Poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Peek(std::uint32_t address, std::uint32_t count) const;

    void SetByteProperty(std::uint32_t value) { byteProperty_ = value; }
    // Which of GetStart (1), GetSize (2), GetByteProperty (3) fails; 0 for none.
    void FailQuery(int which) { failQuery_ = which; }
    // The host reports success but moves at most maxBytes.
    void SetShortTransfer(std::uint32_t maxBytes) { shortTransfer_ = maxBytes; }
    void SetTranslator(std::shared_ptr<host::IAddressTranslator> translator) {
        translator_ = std::move(translator);
    }
    void SetNotifyRegistry(std::shared_ptr<host::INotifyRegistry> registry) {
        registry_ = std::move(registry);
    }

    support::HResult Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                          std::uint32_t& done) override;
    support::HResult Write(std::uint32_t address, std::uint32_t count, const std::uint8_t* buffer,
                           std::uint32_t& done) override;
    support::HResult GetStart(std::uint32_t& start) override;
    support::HResult GetSize(std::uint32_t& size) override;
    support::HResult GetByteProperty(std::uint32_t& property) override;
    std::shared_ptr<host::IAddressTranslator> GetAddressTranslator() override {
        return translator_;
    }
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override { return registry_; }

  private:
    // Bytes of [address, address + count) inside the memory, counted from address.
    std::uint32_t Inside(std::uint32_t address, std::uint32_t count) const;

    std::string name_;
    std::uint32_t start_;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<HostCallLog> log_;
    std::uint32_t byteProperty_ = 1;
    int failQuery_ = 0;
    std::uint32_t shortTransfer_ = 0xFFFFFFFF;
    std::shared_ptr<host::IAddressTranslator> translator_;
    std::shared_ptr<host::INotifyRegistry> registry_;
};

class FakeMemoryItemList : public host::IMemoryItemList {
  public:
    FakeMemoryItemList(std::string name, std::shared_ptr<HostCallLog> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    const std::vector<host::MemoryItem>& Items() const { return items_; }
    std::uint64_t Owner() const { return owner_; }

    support::HResult Clear() override;
    support::HResult Add(std::uint32_t address, std::uint32_t size) override;
    support::HResult SetOwner(std::uint64_t ownerData) override;
    // A snapshot of the items added so far.
    support::HResult GetItems(std::shared_ptr<host::IMemoryItems>& items) override;

  private:
    std::string name_;
    std::shared_ptr<HostCallLog> log_;
    std::vector<host::MemoryItem> items_;
    std::uint64_t owner_ = 0;
};

// Creates lists named "list1", "list2", ...
class FakeMemoryItemListFactory : public host::IMemoryItemListFactory {
  public:
    explicit FakeMemoryItemListFactory(std::shared_ptr<HostCallLog> log) : log_(std::move(log)) {}
    void Fail(bool fail) { fail_ = fail; }
    int Created() const { return created_; }
    // Lists still held by someone.
    int Alive() const;

    support::HResult CreateMemoryItemList(std::shared_ptr<host::IMemoryItemList>& list) override;

  private:
    std::shared_ptr<HostCallLog> log_;
    bool fail_ = false;
    int created_ = 0;
    std::vector<std::weak_ptr<host::IMemoryItemList>> lists_;
};

// A device with numbered properties; an absent property fails.
class FakeDevice : public host::IDevice {
  public:
    std::map<std::uint32_t, std::uint32_t> properties;

    support::HResult GetDeviceProperty(std::uint32_t id, std::uint32_t& value) override;
};

class FakeProjectServices : public host::IProjectServices {
  public:
    std::map<std::uint32_t, std::shared_ptr<host::IMemory>> spaces;

    support::HResult GetMemory(std::uint32_t spaceCode,
                               std::shared_ptr<host::IMemory>& memory) override;
};

// Offers a device and a registry; the other services are not offered.
class FakeDebuggerServices : public host::IDebuggerServices {
  public:
    std::shared_ptr<host::IDevice> device;
    std::shared_ptr<host::INotifyRegistry> registry;

    support::HResult GetDevice(std::shared_ptr<host::IDevice>& out) override;
    support::HResult GetSymbolServices(std::shared_ptr<host::ISymbolServices>& out) override;
    support::HResult GetDebugTool(std::shared_ptr<host::IDebugTool>& out) override;
    support::HResult GetToolComponents(std::shared_ptr<host::IToolComponents>& out) override;
    std::shared_ptr<host::INotifyRegistry> GetNotifyRegistry() override { return registry; }
    std::shared_ptr<host::IToolWindowHost> GetToolWindowHost() override { return nullptr; }
};

// A ready host: data memory "data" (code 2) and program memory "program" (code 1), each with
// its registry ("data.reg", "program.reg"), a device whose data-memory properties describe the
// data memory, debugger and project services, and the item-list factory, all logging to log.
struct FakeHost {
    FakeHost(std::uint32_t dataStart, std::uint32_t dataSize, std::uint32_t programStart = 0,
             std::uint32_t programSize = 0x1000);

    // Makes the device segmented with region A [aStart, aStart + aSize) served by "lower"
    // and every other segment-mapped address by "upper"; region B [bStart, bEnd]. Both
    // regions translate by clearing the bits 0xA0000000 and adding their offset.
    void MakeSegmented(std::uint32_t aStart, std::uint32_t aSize, std::uint32_t bStart,
                       std::uint32_t bEnd, std::uint32_t lowerOffset, std::uint32_t upperOffset);

    std::shared_ptr<HostCallLog> log = std::make_shared<HostCallLog>();
    std::shared_ptr<FakeMemory> data;
    std::shared_ptr<FakeMemory> program;
    std::shared_ptr<FakeMemory> upper;  // after MakeSegmented
    std::shared_ptr<FakeMemory> lower;  // after MakeSegmented
    std::shared_ptr<FakeNotifyRegistry> dataRegistry;
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeProjectServices> project = std::make_shared<FakeProjectServices>();
    std::shared_ptr<FakeDebuggerServices> debugger = std::make_shared<FakeDebuggerServices>();
    std::shared_ptr<FakeMemoryItemListFactory> itemLists;
};

}  // namespace vimo::fakes
