/*
 * Answers queries on event data and tool components from values fixed at construction, and
 * forwards listener registrations to the target. The registry object stores no listeners itself:
 * each of its calls passes a lambda to WithListeners, which lends it the target's shared Listeners
 * for as long as the lock is held.
 */
#include "vimo/backends/common/host_events.h"

#include <optional>
#include <vector>

namespace vimo::backends::common {

using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

HResult RunStateEventObject::GetState(std::uint32_t& state) {
    state = state_;
    return S_OK;
}

HResult RunStateEventObject::GetDetail(std::uint32_t& detail) {
    detail = detail_;
    return S_OK;
}

HResult MemoryItemsObject::GetCount(std::uint32_t& count) const {
    count = static_cast<std::uint32_t>(items_.size());
    return S_OK;
}

// Valid indices end at count - 1: with three items, index 2 succeeds and 3 returns E_INVALIDARG,
// leaving item untouched.
HResult MemoryItemsObject::GetItem(std::uint32_t index, vimo::host::MemoryItem& item) const {
    if (index >= items_.size()) {
        return E_INVALIDARG;
    }
    item = items_[index];
    return S_OK;
}

HResult MemoryChangeEventObject::GetItems(std::shared_ptr<vimo::host::IMemoryItems>& items) {
    items = items_;
    return S_OK;
}

HResult RealtimeResultObject::GetBlocks(std::vector<vimo::host::RealtimeBlock>& blocks) {
    blocks = blocks_;
    return S_OK;
}

HResult NotifyRegistryObject::Register(std::shared_ptr<vimo::host::IEventSink> sink,
                                       std::shared_ptr<vimo::host::IMemoryItems> items) {
    if (!sink) {
        return E_INVALIDARG;
    }
    // The tool's item list is read before the target's lock: it is the tool's object.
    std::optional<std::vector<vimo::host::MemoryItem>> copy;
    // A null list selects event registration; a list that cannot be read fails here, before any
    // listener is added.
    if (items) {
        copy = CopyItems(items);
        if (!copy) {
            return E_INVALIDARG;
        }
    }
    // If the owner has expired, source is null: a watch then falls back to the data memory, while
    // an event sink is added with a null source.
    std::shared_ptr<vimo::host::IHostObject> source = owner_.lock();
    return target_->WithListeners([&](const ListenerAccess& access) {
        if (!items) {
            access.listeners.AddEventSink(this, std::move(source), std::move(sink));
        } else {
            access.listeners.AddWatch(this, source ? std::move(source) : access.dataMemory,
                                      std::move(sink), std::move(items), std::move(*copy),
                                      access.read);
        }
        return S_OK;
    });
}

HResult NotifyRegistryObject::Unregister(std::shared_ptr<vimo::host::IEventSink> sink,
                                         std::shared_ptr<vimo::host::IMemoryItems> items) {
    return target_->WithListeners([&](const ListenerAccess& access) {
        // Removal is keyed by this, as in Register, so the same sink added through another
        // registry stays. Finding nothing gives S_FALSE, still a success code.
        const bool removed = items ? access.listeners.RemoveWatch(this, sink, items)
                                   : access.listeners.RemoveEventSink(this, sink);
        return removed ? S_OK : support::S_FALSE;
    });
}

HResult NotifyRegistryObject::NotifyViews(std::shared_ptr<vimo::host::IEventSink> sink) {
    // The lookup goes by sink alone; no registry key is passed.
    return target_->WithListeners([&](const ListenerAccess& access) {
        return access.listeners.NotifyViews(sink) ? S_OK : support::S_FALSE;
    });
}

HResult ProviderObject::GetInterface(std::shared_ptr<vimo::host::IHostObject>& object) {
    object = object_;
    return S_OK;
}

HResult ComponentObject::GetFlags(std::uint32_t& flags) {
    flags = flags_;
    return S_OK;
}

HResult ComponentObject::GetProvider(std::shared_ptr<vimo::host::IComponentProvider>& provider) {
    provider = provider_;
    return S_OK;
}

}  // namespace vimo::backends::common
