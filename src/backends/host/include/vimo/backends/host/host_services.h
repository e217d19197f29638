#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/host/error_report.h"
#include "vimo/host/events.h"
#include "vimo/host/memory_item_list.h"

namespace vimo::backends::host {

// A fixed list of memory items (what IMemoryItemList::GetItems hands out).
class MemoryItems final : public vimo::host::IMemoryItems {
  public:
    explicit MemoryItems(std::vector<vimo::host::MemoryItem> items) : items_(std::move(items)) {}

    support::HResult GetCount(std::uint32_t& count) const override;
    support::HResult GetItem(std::uint32_t index, vimo::host::MemoryItem& item) const override;
    const std::vector<vimo::host::MemoryItem>& Items() const { return items_; }

  private:
    std::vector<vimo::host::MemoryItem> items_;
};

// The host's memory-item list. GetItems gives a snapshot: adding later does not change it.
class MemoryItemList final : public vimo::host::IMemoryItemList {
  public:
    support::HResult Clear() override;
    // E_INVALIDARG for a size of 0 or a range past the end of the address space.
    support::HResult Add(std::uint32_t address, std::uint32_t size) override;
    support::HResult SetOwner(std::uint64_t ownerData) override;
    support::HResult GetItems(std::shared_ptr<vimo::host::IMemoryItems>& items) override;
    std::uint64_t Owner() const;

  private:
    mutable std::mutex mutex_;
    std::vector<vimo::host::MemoryItem> items_;
    std::uint64_t owner_ = 0;
};

class MemoryItemListFactory final : public vimo::host::IMemoryItemListFactory {
  public:
    support::HResult CreateMemoryItemList(
        std::shared_ptr<vimo::host::IMemoryItemList>& list) override;
};

// One error description a tool handed to the host.
struct ReportedError {
    support::HResult code = 0;
    std::string description;
    std::string source;
};

// Keeps the error descriptions the tools report, for the host to show. Thread-safe.
class ErrorReportLog final : public vimo::host::IErrorReport {
  public:
    void ReportError(support::HResult code, const std::string& description,
                     const std::string& source) override;
    std::vector<ReportedError> Reports() const;

  private:
    mutable std::mutex mutex_;
    std::vector<ReportedError> reports_;
};

// One event a tool sent to the host's own sink.
struct HostEvent {
    std::uint32_t code = 0;
    std::shared_ptr<vimo::host::IHostObject> data;
};

// The host's own event sink, through which a tool tells the host of its changes. Records what
// arrives. Thread-safe.
class HostEventLog final : public vimo::host::IEventSink {
  public:
    support::HResult OnEvent(std::shared_ptr<vimo::host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<vimo::host::IHostObject> data) override;
    std::vector<HostEvent> Events() const;

  private:
    mutable std::mutex mutex_;
    std::vector<HostEvent> events_;
};

}  // namespace vimo::backends::host
