#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vimo/host/event_dispatch.h"
#include "vimo/host/events.h"
#include "vimo/host/memory_item_list.h"

namespace vimo::backends::common {

// One Register or Unregister of memory items with a registry of the target.
struct ItemRegistration {
    bool registered = true;  // false: unregistered
    std::vector<vimo::host::MemoryItem> items;
};

// A delivery to the tool, run later by the dispatch without the target's lock.
using Delivery = std::function<void()>;

// The deliveries a target collects while it holds its lock, sent once it let go of it, so that
// no sink ever runs under the lock.
struct Outbox {
    std::vector<Delivery> ui;
    std::vector<Delivery> event;

    // Posts ui to the user-interface queue and event to the event thread, each in order.
    void Send(vimo::host::IEventDispatch& dispatch);
};

// A copy of the items of a list the tool hands over; nullopt when the list cannot be read.
std::optional<std::vector<vimo::host::MemoryItem>> CopyItems(
    const std::shared_ptr<vimo::host::IMemoryItems>& items);

// Who listens to a target: the sinks of run-state and host events (registered without items)
// and the watch items of memory-change events, with a record of the last item registrations
// and of the items last handed to the host's views, so that a long session does not keep every
// one. Not thread-safe: the target's lock guards it.
class Listeners {
  public:
    static constexpr std::size_t kItemRegistrationsKept = 4096;
    static constexpr std::size_t kViewRefreshesKept = 1024;

    // Reads the current bytes of a memory item (empty when it lies outside the memory).
    using ItemReader = std::function<std::vector<std::uint8_t>(const vimo::host::MemoryItem&)>;
    using ItemFilter = std::function<bool(const vimo::host::MemoryItem&)>;

    // A sink registered twice with one registry needs two Unregisters.
    void AddEventSink(const void* registry, std::shared_ptr<vimo::host::IHostObject> source,
                      std::shared_ptr<vimo::host::IEventSink> sink);
    // False when sink is not registered with registry.
    bool RemoveEventSink(const void* registry, const std::shared_ptr<vimo::host::IEventSink>& sink);

    // items are the registered list's items; read gives their bytes now, to compare with later.
    void AddWatch(const void* registry, std::shared_ptr<vimo::host::IHostObject> source,
                  std::shared_ptr<vimo::host::IEventSink> sink,
                  std::shared_ptr<vimo::host::IMemoryItems> handle,
                  std::vector<vimo::host::MemoryItem> items, const ItemReader& read);
    // False when that list is not registered for sink with registry.
    bool RemoveWatch(const void* registry, const std::shared_ptr<vimo::host::IEventSink>& sink,
                     const std::shared_ptr<vimo::host::IMemoryItems>& handle);
    // Records the items registered for sink as handed to the host's views and counts the
    // refresh; false (nothing counted) when there are none.
    bool NotifyViews(const std::shared_ptr<vimo::host::IEventSink>& sink);

    // Deliveries of one event to every event sink, each sink once whatever number of registries
    // it registered with.
    void DeliverEvent(std::uint32_t code, std::shared_ptr<vimo::host::IHostObject> data,
                      std::vector<Delivery>& out) const;
    // Compares the watched items that pass filter with their bytes at the last comparison and
    // adds one memory-change event per sink whose items changed.
    void DeliverChanges(const ItemReader& read, const ItemFilter& filter,
                        std::vector<Delivery>& out);

    std::vector<ItemRegistration> Registrations() const { return {log_.begin(), log_.end()}; }
    std::vector<vimo::host::MemoryItem> ViewRefreshes() const {
        return {views_.begin(), views_.end()};
    }
    std::uint64_t ViewRefreshCount() const { return viewRefreshCount_; }
    void Clear();

  private:
    struct EventSink {
        const void* registry = nullptr;
        std::shared_ptr<vimo::host::IHostObject> source;
        std::shared_ptr<vimo::host::IEventSink> sink;
        std::uint32_t count = 0;
    };
    struct Watch {
        const void* registry = nullptr;
        std::shared_ptr<vimo::host::IHostObject> source;
        std::shared_ptr<vimo::host::IEventSink> sink;
        std::shared_ptr<vimo::host::IMemoryItems> handle;
        std::vector<vimo::host::MemoryItem> items;
        std::vector<std::vector<std::uint8_t>> seen;  // per item, at the last comparison
    };

    std::vector<EventSink> sinks_;
    std::vector<Watch> watches_;
    void Record(bool registered, const std::vector<vimo::host::MemoryItem>& items);

    std::deque<ItemRegistration> log_;
    std::deque<vimo::host::MemoryItem> views_;
    std::uint64_t viewRefreshCount_ = 0;
};

}  // namespace vimo::backends::common
