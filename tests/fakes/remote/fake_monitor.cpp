/*
 * Simulates target memory behind a lock and counts how callers use both. Reads and writes pass
 * through Begin, which counts the transfer, notes a missing lock without refusing it, and picks
 * the status; bytes move only when that status is kMonitorStatusOk. Poke and Peek bypass lock,
 * status and counters.
 */
#include "vimo/fakes/fake_monitor.h"

#include <algorithm>

namespace vimo::fakes {

void FakeMonitor::Poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // at() throws when the range runs past the end, after the bytes before it were stored.
        bytes_.at(address - start_ + i) = bytes[i];
    }
}

std::vector<std::uint8_t> FakeMonitor::Peek(std::uint32_t address, std::uint32_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = bytes_.at(address - start_ + i);
    }
    return out;
}

bool FakeMonitor::Lock() {
    if (!lockAvailable_) {
        return false;
    }
    // Lock, Lock, Unlock, Unlock counts two locks but one hold.
    if (depth_++ == 0) {
        ++holds_;
    }
    ++locks_;
    return true;
}

void FakeMonitor::Unlock() {
    if (depth_ > 0) {
        --depth_;
    }
    ++unlocks_;
}

bool FakeMonitor::Inside(std::uint32_t address, std::size_t count) const {
    // Subtracting instead of adding address and count avoids wrap-around: with 0x100 bytes, offset
    // 0xF0 leaves 0x10, so count 0x20 is refused.
    return address >= start_ && address - start_ <= bytes_.size() &&
           count <= bytes_.size() - (address - start_);
}

bool FakeMonitor::Begin(std::uint32_t address, std::size_t count, std::uint32_t failure,
                        std::uint32_t& status) {
    ++transfers_;
    if (depth_ == 0) {
        ++unlockedTransfers_;
    }
    // Refused transfers have already been counted above.
    if (!connected_ || count == 0 || !Inside(address, count)) {
        status = failure;
        return false;
    }
    status = status_;
    return true;
}

bool FakeMonitor::MonitorRead(std::uint32_t address, std::span<std::uint8_t> buffer,
                              std::uint32_t& status) {
    if (!Begin(address, buffer.size(), remote::kMonitorReadFailed, status)) {
        return false;
    }
    if (status == remote::kMonitorStatusOk) {
        std::copy_n(bytes_.begin() + (address - start_), buffer.size(), buffer.begin());
    }
    return true;
}

bool FakeMonitor::MonitorWrite(std::uint32_t address, std::span<const std::uint8_t> bytes,
                               std::uint32_t& status) {
    if (!Begin(address, bytes.size(), remote::kMonitorWriteFailed, status)) {
        return false;
    }
    if (status == remote::kMonitorStatusOk) {
        std::copy_n(bytes.begin(), bytes.size(), bytes_.begin() + (address - start_));
    }
    return true;
}

}  // namespace vimo::fakes
