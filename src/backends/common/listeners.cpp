/*
 * Keeps the event sinks and memory watches registered with a target and turns events and value
 * changes into deliveries. DeliverEvent and DeliverChanges call no sink themselves: they append
 * closures to the caller's list, to be run later. The closures hold shared pointers of their own,
 * so they stay usable after the registration is removed. Each watch remembers the values last
 * seen, which AddWatch reads first and DeliverChanges compares and updates.
 */
#include "vimo/backends/common/listeners.h"

#include <algorithm>
#include <utility>

#include "vimo/backends/common/host_events.h"

namespace vimo::backends::common {

// Posts all UI tasks before the event-thread tasks. The tasks are moved out, so an outbox is meant
// to be sent once.
void Outbox::Send(vimo::host::IEventDispatch& dispatch) {
    for (auto& task : ui) {
        dispatch.PostToUi(std::move(task));
    }
    for (auto& task : event) {
        dispatch.PostToEventThread(std::move(task));
    }
}

// All or nothing: one item that cannot be fetched discards the whole copy. An empty collection
// gives an empty vector, not nullopt.
std::optional<std::vector<vimo::host::MemoryItem>> CopyItems(
    const std::shared_ptr<vimo::host::IMemoryItems>& items) {
    std::uint32_t count = 0;
    if (support::Failed(items->GetCount(count))) {
        return std::nullopt;
    }
    std::vector<vimo::host::MemoryItem> copy;
    for (std::uint32_t i = 0; i < count; ++i) {
        vimo::host::MemoryItem item;
        if (support::Failed(items->GetItem(i, item))) {
            return std::nullopt;
        }
        copy.push_back(item);
    }
    return copy;
}

void Listeners::AddEventSink(const void* registry, std::shared_ptr<vimo::host::IHostObject> source,
                             std::shared_ptr<vimo::host::IEventSink> sink) {
    // Registering the same sink again in the same registry only raises its count; the source of
    // the first registration is kept.
    for (EventSink& s : sinks_) {
        if (s.registry == registry && s.sink == sink) {
            ++s.count;
            return;
        }
    }
    sinks_.push_back({registry, std::move(source), std::move(sink), 1});
}

bool Listeners::RemoveEventSink(const void* registry,
                                const std::shared_ptr<vimo::host::IEventSink>& sink) {
    const auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const EventSink& s) {
        return s.registry == registry && s.sink == sink;
    });
    if (it == sinks_.end()) {
        return false;
    }
    // The entry goes only when it was removed as often as it was added: two adds need two removes.
    if (--it->count == 0) {
        sinks_.erase(it);
    }
    return true;
}

void Listeners::AddWatch(const void* registry, std::shared_ptr<vimo::host::IHostObject> source,
                         std::shared_ptr<vimo::host::IEventSink> sink,
                         std::shared_ptr<vimo::host::IMemoryItems> handle,
                         std::vector<vimo::host::MemoryItem> items, const ItemReader& read) {
    Watch watch{registry,          std::move(source), std::move(sink),
                std::move(handle), std::move(items),  {}};
    // Reads the starting values now, so that the first DeliverChanges reports only what changed
    // since registration. seen[i] belongs to items[i].
    for (const vimo::host::MemoryItem& item : watch.items) {
        watch.seen.push_back(read(item));
    }
    // Must come before the push_back, which moves the items out of watch.
    Record(true, watch.items);
    watches_.push_back(std::move(watch));
}

bool Listeners::RemoveWatch(const void* registry,
                            const std::shared_ptr<vimo::host::IEventSink>& sink,
                            const std::shared_ptr<vimo::host::IMemoryItems>& handle) {
    // Watches are not counted: each AddWatch makes its own entry, and one call here removes the
    // first match.
    const auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
        return w.registry == registry && w.sink == sink && w.handle == handle;
    });
    if (it == watches_.end()) {
        return false;
    }
    // Logged before the erase, which destroys the items.
    Record(false, it->items);
    watches_.erase(it);
    return true;
}

void Listeners::Record(bool registered, const std::vector<vimo::host::MemoryItem>& items) {
    log_.push_back({registered, items});
    while (log_.size() > kItemRegistrationsKept) {
        log_.pop_front();
    }
}

bool Listeners::NotifyViews(const std::shared_ptr<vimo::host::IEventSink>& sink) {
    bool any = false;
    for (const Watch& watch : watches_) {
        if (watch.sink == sink) {
            views_.insert(views_.end(), watch.items.begin(), watch.items.end());
            any = true;
        }
    }
    // Only the newest entries are kept. The counter below rises by one per call, however many
    // watches the sink has.
    while (views_.size() > kViewRefreshesKept) {
        views_.pop_front();
    }
    viewRefreshCount_ += any ? 1 : 0;
    return any;
}

void Listeners::DeliverEvent(std::uint32_t code, std::shared_ptr<vimo::host::IHostObject> data,
                             std::vector<Delivery>& out) const {
    // A sink registered in several registries gets the event once, with the source of its first
    // entry.
    std::vector<const EventSink*> targets;
    for (const EventSink& s : sinks_) {
        const bool known = std::any_of(targets.begin(), targets.end(),
                                       [&](const EventSink* t) { return t->sink == s.sink; });
        if (!known) {
            targets.push_back(&s);
        }
    }
    for (const EventSink* t : targets) {
        out.push_back([sink = t->sink, source = t->source, code, data] {
            sink->OnEvent(source, code, data);
        });
    }
}

void Listeners::DeliverChanges(const ItemReader& read, const ItemFilter& filter,
                               std::vector<Delivery>& out) {
    for (Watch& watch : watches_) {
        std::vector<vimo::host::MemoryItem> changed;
        for (std::size_t i = 0; i < watch.items.size(); ++i) {
            // A filtered item keeps its old seen value, so its change is still reported once the
            // filter lets it through.
            if (!filter(watch.items[i])) {
                continue;
            }
            auto now = read(watch.items[i]);
            if (now != watch.seen[i]) {
                // Updated as the change is queued, so each change is reported once. A value that
                // changes and returns between two calls goes unnoticed.
                watch.seen[i] = std::move(now);
                changed.push_back(watch.items[i]);
            }
        }
        if (changed.empty()) {
            continue;
        }
        auto event = std::make_shared<MemoryChangeEventObject>(
            std::make_shared<MemoryItemsObject>(std::move(changed)));
        out.push_back([sink = watch.sink, source = watch.source, event] {
            sink->OnEvent(source, vimo::host::kEventData, event);
        });
    }
}

// Drops registrations whatever their counts; the registration log and the view refreshes stay.
void Listeners::Clear() {
    sinks_.clear();
    watches_.clear();
}

}  // namespace vimo::backends::common
