#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "vimo/host/events.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/notify.h"
#include "vimo/remote/monitor_memory.h"
#include "vimo/target/binding.h"
#include "vimo/target/memory_space.h"

namespace vimo::target {

// Hands items to the host's views: for each item, in order, the memory object that serves its
// address in a transfer is found (MemoryForAddress) and that object's registry NotifyViews(sink) is
// called. False when an item cannot be read or an object or registry is missing (the remaining
// items are still handed over).
bool HandOverItems(const MemorySpaceInfo& info, const host::IMemoryItems& items,
                   const std::shared_ptr<host::IEventSink>& sink);

// The watch items of one owner (a pane): variables registered as host memory items so that the
// host reports their changes to the owner's event sink. VariableBinding::watchHandle holds the
// key of the binding's registered item list in this table (0: none); a key means nothing to
// another table. Not thread-safe: used on the owner's thread.
//
// Items still open when the table is destroyed are dropped without unregistering: the owner
// closes them while the host is still there.
class MemoryWatchItems {
  public:
    // factory is the host's class of memory-item lists; without one no item can be opened.
    explicit MemoryWatchItems(std::shared_ptr<host::IMemoryItemListFactory> factory);

    // Registers binding's memory (startAddress, totalSize bytes, or elementSize when totalSize
    // is 0) for change events to sink. Fails, registering nothing, when the translated address is
    // not valid, the size exceeds memorySize, the memory object or its registry is missing, or
    // the host refuses a step. An item the binding already held is unregistered and released
    // first. On success binding.watchHandle holds the new key.
    bool OpenWatchItem(MemorySpaceInfo& info, VariableBinding& binding,
                       const std::shared_ptr<host::IEventSink>& sink);

    // Unregisters and releases binding's item (from the registry it was registered with) and
    // sets watchHandle to 0. False when the binding holds no key of this table or the host
    // refused the unregistration (the item is released all the same).
    bool CloseWatchItem(VariableBinding& binding, const std::shared_ptr<host::IEventSink>& sink);

    // Hands the items of binding's watch item over (HandOverItems); false when it has none.
    bool HandOverWatchItem(MemorySpaceInfo& info, const VariableBinding& binding,
                           const std::shared_ptr<host::IEventSink>& sink);

    // A write of one variable wrapped in a watch item, so that the host's views show the new
    // value: open the item; hand the binding's items over unless the open failed on a device of
    // class 7; write (with the bit merge when bitMerge); after the write of an opened item hand
    // its items over again and close it. Returns the write's result.
    bool WriteWatchedVariable(MemorySpaceInfo& info, VariableBinding& binding,
                              const std::shared_ptr<host::IEventSink>& sink, std::uint8_t pathCode,
                              bool bitMerge, remote::IMonitorMemory* monitor = nullptr);

    // The registered items of a key; nullptr for an unknown key.
    std::shared_ptr<host::IMemoryItems> Items(std::uint32_t watchHandle) const;
    std::size_t OpenCount() const { return entries_.size(); }

  private:
    struct Entry {
        std::shared_ptr<host::IMemoryItemList> list;
        std::shared_ptr<host::IMemoryItems> items;
        std::shared_ptr<host::INotifyRegistry> registry;
    };

    std::uint32_t NextHandle();

    std::shared_ptr<host::IMemoryItemListFactory> factory_;
    std::map<std::uint32_t, Entry> entries_;
    std::uint32_t lastHandle_ = 0;
};

// The collector a pane keeps for a batch of writes: the written ranges are handed to the host
// at the end of the batch so that its own views refresh. The host list is created once, at
// construction; without it (no factory, or the host refused) the collector does nothing.
// Not thread-safe: used on the owner's thread.
class MemoryBatchCollector {
  public:
    explicit MemoryBatchCollector(const std::shared_ptr<host::IMemoryItemListFactory>& factory);

    bool Available() const { return list_ != nullptr; }
    // Before a batch.
    void Clear();
    // After each variable written (its untranslated address and size in bytes).
    void Add(std::uint32_t address, std::uint32_t size);
    std::uint32_t Count() const { return count_; }

    // After the batch, when anything was added: fetch the list's items, register them with the
    // data memory's registry for sink, hand them over (HandOverItems) and unregister them again.
    // False when nothing was added or a step failed (a registration is always undone).
    bool HandOver(MemorySpaceInfo& dataMemory, const std::shared_ptr<host::IEventSink>& sink);

  private:
    std::shared_ptr<host::IMemoryItemList> list_;
    std::uint32_t count_ = 0;
};

}  // namespace vimo::target
