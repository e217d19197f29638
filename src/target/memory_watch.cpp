/*
 * Registers address ranges with the host's notify registries and asks these to notify their views.
 * MemoryWatchItems keeps one entry for each open watch, found through the handle stored in the
 * binding, and can wrap a variable write in notifications. MemoryBatchCollector gathers many
 * ranges and registers them only for the length of one HandOver. In both, a registration has to be
 * undone with the same sink and the same items object it was made with.
 */
#include "vimo/target/memory_watch.h"

#include "vimo/target/memory_access.h"

namespace vimo::target {

bool HandOverItems(const MemorySpaceInfo& info, const host::IMemoryItems& items,
                   const std::shared_ptr<host::IEventSink>& sink) {
    // A failing item does not stop the loop: the remaining ones are still notified and the result
    // is false. Each item goes to the registry of the memory that serves its address, and an empty
    // list succeeds.
    std::uint32_t count = 0;
    if (support::Failed(items.GetCount(count))) {
        return false;
    }
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        host::MemoryItem item;
        if (support::Failed(items.GetItem(i, item))) {
            all = false;
            continue;
        }
        const std::shared_ptr<host::IMemory> memory = MemoryForAddress(info, item.address);
        const std::shared_ptr<host::INotifyRegistry> registry =
            memory ? memory->GetNotifyRegistry() : nullptr;
        if (!registry || support::Failed(registry->NotifyViews(sink))) {
            all = false;
        }
    }
    return all;
}

MemoryWatchItems::MemoryWatchItems(std::shared_ptr<host::IMemoryItemListFactory> factory)
    : factory_(std::move(factory)) {}

std::uint32_t MemoryWatchItems::NextHandle() {
    // 0 means "no item"; skip it and keys still in use when the counter wraps.
    do {
        ++lastHandle_;
    } while (lastHandle_ == 0 || entries_.contains(lastHandle_));
    return lastHandle_;
}

bool MemoryWatchItems::OpenWatchItem(MemorySpaceInfo& info, VariableBinding& binding,
                                     const std::shared_ptr<host::IEventSink>& sink) {
    // totalSize, when given, covers the whole variable; otherwise the watch spans a single
    // element.
    const std::uint32_t size = binding.totalSize != 0 ? binding.totalSize : binding.elementSize;
    const std::uint32_t translated = TranslateAddress(info, binding.startAddress);
    if (!IsAddressValid(info, translated) || size > info.memorySize) {
        return false;
    }
    const std::shared_ptr<host::IMemory> memory = MemoryForAddress(info, binding.startAddress);
    const std::shared_ptr<host::INotifyRegistry> registry =
        memory ? memory->GetNotifyRegistry() : nullptr;
    if (!registry) {
        return false;
    }
    // The earlier watch is closed only after the address and registry checks have passed. A
    // failure before this point leaves it open, a failure after it does not bring it back.
    if (binding.watchHandle != 0) {
        CloseWatchItem(binding, sink);
    }
    Entry entry;
    entry.registry = registry;
    if (!factory_ || support::Failed(factory_->CreateMemoryItemList(entry.list)) || !entry.list) {
        return false;
    }
    // The owner data identifies the binding to the host; it is never read back here.
    entry.list->SetOwner(reinterpret_cast<std::uintptr_t>(&binding));
    // Registering comes last, so a failure at any step leaves no registration to undo; the local
    // entry just releases its list and items. Only a registered entry gets a handle.
    if (support::Failed(entry.list->Add(binding.startAddress, size)) ||
        support::Failed(entry.list->GetItems(entry.items)) || !entry.items ||
        support::Failed(registry->Register(sink, entry.items))) {
        return false;
    }
    const std::uint32_t handle = NextHandle();
    entries_.emplace(handle, std::move(entry));
    binding.watchHandle = handle;
    return true;
}

bool MemoryWatchItems::CloseWatchItem(VariableBinding& binding,
                                      const std::shared_ptr<host::IEventSink>& sink) {
    const auto found = entries_.find(binding.watchHandle);
    if (binding.watchHandle == 0 || found == entries_.end()) {
        return false;
    }
    // Uses the registry and items kept in the entry, so no address has to be resolved again. The
    // entry and handle are dropped even if the host refuses, hence a failed close cannot be
    // repeated.
    const support::HResult hr = found->second.registry->Unregister(sink, found->second.items);
    entries_.erase(found);
    binding.watchHandle = 0;
    return support::Succeeded(hr);
}

bool MemoryWatchItems::HandOverWatchItem(MemorySpaceInfo& info, const VariableBinding& binding,
                                         const std::shared_ptr<host::IEventSink>& sink) {
    // A handle without an entry, including 0, yields null and thus false.
    const std::shared_ptr<host::IMemoryItems> items = Items(binding.watchHandle);
    return items && HandOverItems(info, *items, sink);
}

bool MemoryWatchItems::WriteWatchedVariable(MemorySpaceInfo& info, VariableBinding& binding,
                                            const std::shared_ptr<host::IEventSink>& sink,
                                            std::uint8_t pathCode, bool bitMerge,
                                            remote::IMonitorMemory* monitor) {
    // The order is open, notify, write, notify again, close. The result tells only whether the
    // write succeeded; failures of the watch steps do not show in it.
    const bool opened = OpenWatchItem(info, binding, sink);
    // After a failed open this can still reach an earlier watch that the binding kept; without
    // one, the call finds no items and does nothing.
    if (opened || info.deviceClass != kDeviceClassNoHandOverOnFailedOpen) {
        HandOverWatchItem(info, binding, sink);
    }
    // With bitMerge, binding.value holds the merged word afterwards.
    const bool written = bitMerge ? WriteBitVariable(&info, binding, pathCode, monitor)
                                  : WriteVariable(&info, binding, pathCode, monitor);
    if (opened) {
        HandOverWatchItem(info, binding, sink);
        // Resets the handle to 0, so a binding that was already watched before this call is no
        // longer watched after a successful open.
        CloseWatchItem(binding, sink);
    }
    return written;
}

std::shared_ptr<host::IMemoryItems> MemoryWatchItems::Items(std::uint32_t watchHandle) const {
    const auto found = entries_.find(watchHandle);
    return found == entries_.end() ? nullptr : found->second.items;
}

MemoryBatchCollector::MemoryBatchCollector(
    const std::shared_ptr<host::IMemoryItemListFactory>& factory) {
    if (factory && support::Failed(factory->CreateMemoryItemList(list_))) {
        // Without a list the collector stays inert: Add counts nothing and HandOver returns false.
        list_.reset();
    }
}

void MemoryBatchCollector::Clear() {
    count_ = 0;
    if (list_) {
        list_->Clear();
    }
}

void MemoryBatchCollector::Add(std::uint32_t address, std::uint32_t size) {
    // Only ranges the host accepted are counted, so HandOver can tell an empty batch from a filled
    // one.
    if (list_ && support::Succeeded(list_->Add(address, size))) {
        ++count_;
    }
}

bool MemoryBatchCollector::HandOver(MemorySpaceInfo& dataMemory,
                                    const std::shared_ptr<host::IEventSink>& sink) {
    if (!list_ || count_ == 0 || !dataMemory.space) {
        return false;
    }
    std::shared_ptr<host::IMemoryItems> items;
    // The batch is registered with the main data space, while HandOverItems picks the registry by
    // address, which on a segmented device is that of a region object.
    const std::shared_ptr<host::INotifyRegistry> registry = dataMemory.space->GetNotifyRegistry();
    if (!registry || support::Failed(list_->GetItems(items)) || !items ||
        support::Failed(registry->Register(sink, items))) {
        return false;
    }
    // Both results are taken before they are combined, so a failed notification never skips the
    // Unregister. The list keeps its ranges; without a Clear the next HandOver passes them on
    // again.
    const bool handed = HandOverItems(dataMemory, *items, sink);
    const bool unregistered = support::Succeeded(registry->Unregister(sink, items));
    return handed && unregistered;
}

}  // namespace vimo::target
