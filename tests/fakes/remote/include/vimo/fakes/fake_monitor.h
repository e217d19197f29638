#pragma once

#include <cstdint>
#include <vector>

#include "vimo/remote/monitor_memory.h"

namespace vimo::fakes {

// An in-memory serial monitor: target memory of size bytes at start, zeroed. Its lock is
// re-entrant, as the link's is for its holder. It counts lock use, the times the lock was taken
// afresh (held after being free) and transfers made without the lock, and can be told to fail.
// Not thread-safe.
class FakeMonitor : public remote::IMonitorMemory {
  public:
    FakeMonitor(std::uint32_t start, std::uint32_t size) : start_(start), bytes_(size) {}

    void SetConnected(bool connected) { connected_ = connected; }
    // While false, Lock reports that its wait ran out.
    void SetLockAvailable(bool available) { lockAvailable_ = available; }
    // The status word of every following transfer; kMonitorStatusOk transfers normally. With
    // another word the call is made but moves nothing and reports that word.
    void SetStatus(std::uint32_t status) { status_ = status; }

    void Poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Peek(std::uint32_t address, std::uint32_t count) const;

    int Locks() const { return locks_; }
    // How often the lock went from free to held.
    int LockHolds() const { return holds_; }
    int Unlocks() const { return unlocks_; }
    int Transfers() const { return transfers_; }
    int UnlockedTransfers() const { return unlockedTransfers_; }

    bool IsConnected() const override { return connected_; }
    bool Lock() override;
    void Unlock() override;
    bool MonitorRead(std::uint32_t address, std::span<std::uint8_t> buffer,
                     std::uint32_t& status) override;
    bool MonitorWrite(std::uint32_t address, std::span<const std::uint8_t> bytes,
                      std::uint32_t& status) override;

  private:
    bool Inside(std::uint32_t address, std::size_t count) const;
    // Counts a transfer and sets status; false when the transfer cannot be made at all.
    bool Begin(std::uint32_t address, std::size_t count, std::uint32_t failure,
               std::uint32_t& status);

    std::uint32_t start_;
    std::vector<std::uint8_t> bytes_;
    bool connected_ = true;
    bool lockAvailable_ = true;
    int depth_ = 0;
    std::uint32_t status_ = remote::kMonitorStatusOk;
    int locks_ = 0;
    int holds_ = 0;
    int unlocks_ = 0;
    int transfers_ = 0;
    int unlockedTransfers_ = 0;
};

}  // namespace vimo::fakes
