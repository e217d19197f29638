#pragma once

#include <cstdint>
#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// One memory item: a range of target memory that the host watches and shows in its views.
struct MemoryItem {
    std::uint32_t address = 0;
    std::uint32_t size = 0;  // bytes

    friend bool operator==(const MemoryItem&, const MemoryItem&) = default;
};

// A fixed list of memory items as the host hands it around: fetched from an IMemoryItemList,
// registered with an INotifyRegistry, or carried by a memory-change event. Enumerated one by
// one by index. Thread affinity: read on the thread that received it.
class IMemoryItems : public virtual IHostObject {
  public:
    virtual support::HResult GetCount(std::uint32_t& count) const = 0;
    // E_INVALIDARG for an index at or beyond the count; item is then unchanged.
    virtual support::HResult GetItem(std::uint32_t index, MemoryItem& item) const = 0;
};

// A growing list of memory items that the tool fills and then hands to the host.
// Created by the host's factory (IMemoryItemListFactory); the tool owns the created list.
class IMemoryItemList : public virtual IHostObject {
  public:
    virtual support::HResult Clear() = 0;
    virtual support::HResult Add(std::uint32_t address, std::uint32_t size) = 0;
    // Owner data is an opaque value of the tool, kept with the list and not interpreted.
    virtual support::HResult SetOwner(std::uint64_t ownerData) = 0;
    // The items added so far, as the list the host registers. On failure items is left empty.
    virtual support::HResult GetItems(std::shared_ptr<IMemoryItems>& items) = 0;
};

// The host's class of memory-item lists: the tool cannot make its own, it asks the host.
class IMemoryItemListFactory : public virtual IHostObject {
  public:
    // On failure list is left empty.
    virtual support::HResult CreateMemoryItemList(std::shared_ptr<IMemoryItemList>& list) = 0;
};

}  // namespace vimo::host
