#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vimo/backends/common/listeners.h"
#include "vimo/host/events.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/notify.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/status.h"

// The host objects that every target backend hands out the same way: event data, the notify
// registry, tool components.
namespace vimo::backends::common {

class RunStateEventObject final : public vimo::host::IRunStateEvent {
  public:
    RunStateEventObject(std::uint32_t state, std::uint32_t detail)
        : state_(state), detail_(detail) {}
    support::HResult GetState(std::uint32_t& state) override;
    support::HResult GetDetail(std::uint32_t& detail) override;

  private:
    std::uint32_t state_;
    std::uint32_t detail_;
};

class MemoryItemsObject final : public vimo::host::IMemoryItems {
  public:
    explicit MemoryItemsObject(std::vector<vimo::host::MemoryItem> items)
        : items_(std::move(items)) {}
    support::HResult GetCount(std::uint32_t& count) const override;
    support::HResult GetItem(std::uint32_t index, vimo::host::MemoryItem& item) const override;

  private:
    std::vector<vimo::host::MemoryItem> items_;
};

class MemoryChangeEventObject final : public vimo::host::IMemoryChangeEvent {
  public:
    explicit MemoryChangeEventObject(std::shared_ptr<vimo::host::IMemoryItems> items)
        : items_(std::move(items)) {}
    support::HResult GetItems(std::shared_ptr<vimo::host::IMemoryItems>& items) override;

  private:
    std::shared_ptr<vimo::host::IMemoryItems> items_;
};

class RealtimeResultObject final : public vimo::host::IRealtimeResult {
  public:
    explicit RealtimeResultObject(std::vector<vimo::host::RealtimeBlock> blocks)
        : blocks_(std::move(blocks)) {}
    support::HResult GetBlocks(std::vector<vimo::host::RealtimeBlock>& blocks) override;

  private:
    std::vector<vimo::host::RealtimeBlock> blocks_;
};

// What a target lends its notify registries while it holds its lock: who listens, the reader of
// a watched item's bytes now, and the source of watches registered without one (its data memory).
struct ListenerAccess {
    Listeners& listeners;
    const Listeners::ItemReader& read;
    const std::shared_ptr<vimo::host::IHostObject>& dataMemory;
};
using ListenerUse = std::function<support::HResult(const ListenerAccess&)>;

// What a notify registry forwards to: the target that keeps the listeners.
class NotifyTarget {
  public:
    virtual ~NotifyTarget() = default;
    // Runs use under the target's lock; E_FAIL, without running it, once the target is gone.
    virtual support::HResult WithListeners(const ListenerUse& use) = 0;

  protected:
    NotifyTarget() = default;
};

// The notify registry of a memory object, the debug tool or the debugger services; owner is the
// object events name as their source. This object's address names the registry, so that one sink
// may be registered with several.
class NotifyRegistryObject final : public vimo::host::INotifyRegistry {
  public:
    NotifyRegistryObject(std::shared_ptr<NotifyTarget> target,
                         std::weak_ptr<vimo::host::IHostObject> owner)
        : target_(std::move(target)), owner_(std::move(owner)) {}
    support::HResult Register(std::shared_ptr<vimo::host::IEventSink> sink,
                              std::shared_ptr<vimo::host::IMemoryItems> items) override;
    support::HResult Unregister(std::shared_ptr<vimo::host::IEventSink> sink,
                                std::shared_ptr<vimo::host::IMemoryItems> items) override;
    support::HResult NotifyViews(std::shared_ptr<vimo::host::IEventSink> sink) override;

  private:
    std::shared_ptr<NotifyTarget> target_;
    std::weak_ptr<vimo::host::IHostObject> owner_;
};

// A tool component and the provider of its interface.
class ProviderObject final : public vimo::host::IComponentProvider {
  public:
    explicit ProviderObject(std::shared_ptr<vimo::host::IHostObject> object)
        : object_(std::move(object)) {}
    support::HResult GetInterface(std::shared_ptr<vimo::host::IHostObject>& object) override;

  private:
    std::shared_ptr<vimo::host::IHostObject> object_;
};

class ComponentObject final : public vimo::host::IToolComponent {
  public:
    ComponentObject(std::uint32_t flags, std::shared_ptr<ProviderObject> provider)
        : flags_(flags), provider_(std::move(provider)) {}
    support::HResult GetFlags(std::uint32_t& flags) override;
    support::HResult GetProvider(
        std::shared_ptr<vimo::host::IComponentProvider>& provider) override;

  private:
    std::uint32_t flags_;
    std::shared_ptr<ProviderObject> provider_;
};

}  // namespace vimo::backends::common
