/*
 * Holds the host's small in-memory services: a memory-item list with its factory, and two logs
 * that append what tools report. The list and the logs each guard their data with their own mutex
 * and hand out copies, so a caller can go through a result without holding a lock.
 */
#include "vimo/backends/host/host_services.h"

namespace vimo::backends::host {

using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

HResult MemoryItems::GetCount(std::uint32_t& count) const {
    count = static_cast<std::uint32_t>(items_.size());
    return S_OK;
}

HResult MemoryItems::GetItem(std::uint32_t index, vimo::host::MemoryItem& item) const {
    // An index equal to the count is already out of range; item is then left unchanged.
    if (index >= items_.size()) {
        return E_INVALIDARG;
    }
    item = items_[index];
    return S_OK;
}

HResult MemoryItemList::Clear() {
    std::lock_guard lock(mutex_);
    // Only the ranges go; the owner value stays.
    items_.clear();
    return S_OK;
}

HResult MemoryItemList::Add(std::uint32_t address, std::uint32_t size) {
    // Widened to 64 bits so the sum cannot wrap. Address 0xFFFFFFF0 with size 0x10 ends exactly at
    // 0x100000000 and is accepted; size 0x11 is refused.
    if (size == 0 || std::uint64_t{address} + size > 0x100000000ull) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    items_.push_back({address, size});
    return S_OK;
}

HResult MemoryItemList::SetOwner(std::uint64_t ownerData) {
    std::lock_guard lock(mutex_);
    owner_ = ownerData;
    return S_OK;
}

HResult MemoryItemList::GetItems(std::shared_ptr<vimo::host::IMemoryItems>& items) {
    std::lock_guard lock(mutex_);
    items = std::make_shared<MemoryItems>(items_);
    return S_OK;
}

std::uint64_t MemoryItemList::Owner() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

HResult MemoryItemListFactory::CreateMemoryItemList(
    std::shared_ptr<vimo::host::IMemoryItemList>& list) {
    list = std::make_shared<MemoryItemList>();
    return S_OK;
}

void ErrorReportLog::ReportError(HResult code, const std::string& description,
                                 const std::string& source) {
    std::lock_guard lock(mutex_);
    reports_.push_back({code, description, source});
}

std::vector<ReportedError> ErrorReportLog::Reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

HResult HostEventLog::OnEvent(std::shared_ptr<vimo::host::IHostObject>, std::uint32_t code,
                              std::shared_ptr<vimo::host::IHostObject> data) {
    std::lock_guard lock(mutex_);
    // The source is not recorded. The log shares ownership of the data object, which therefore
    // lives at least as long as the log.
    events_.push_back({code, std::move(data)});
    return S_OK;
}

std::vector<HostEvent> HostEventLog::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

}  // namespace vimo::backends::host
