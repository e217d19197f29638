#include "vimo/backends/common/host_events.h"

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
    return target_->Register(owner_.lock(), this, std::move(sink), std::move(items));
}

HResult NotifyRegistryObject::Unregister(std::shared_ptr<vimo::host::IEventSink> sink,
                                         std::shared_ptr<vimo::host::IMemoryItems> items) {
    return target_->Unregister(this, std::move(sink), std::move(items));
}

HResult NotifyRegistryObject::NotifyViews(std::shared_ptr<vimo::host::IEventSink> sink) {
    return target_->NotifyViews(std::move(sink));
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
