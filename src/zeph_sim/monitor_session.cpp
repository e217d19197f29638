#include "monitor_session.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace vimo::zeph_sim {
namespace {

// "$" command "#" crc around a request's payload.
constexpr std::size_t kFrameOverhead = 5;

}  // namespace

MonitorSession::MonitorSession(backends::sim::Simulator& simulator, const MonitorIdentity& identity,
                               FaultPlan faults)
    : simulator_(simulator),
      faults_(std::move(faults)),
      buffer_(static_cast<std::size_t>(identity.writeSize) + kFrameOverhead) {
    const backends::common::DeviceProfile device = simulator_.Device();
    region_ = {device.dataStart, device.dataSize, 1};
    std::copy(identity.tag.begin(), identity.tag.end(), config_.tag);
    config_.write_size = identity.writeSize;
    config_.read_size = identity.readSize;
    config_.regions = &region_;
    config_.region_count = 1;
    config_.read = &MonitorSession::ReadMemory;
    config_.write = &MonitorSession::WriteMemory;
    config_.send = &MonitorSession::SendByte;
    config_.context = this;
    if (zeph_init(&monitor_, &config_, buffer_.data(), buffer_.size()) != 0) {
        std::abort();  // sizes below 7: the caller's checks let through what they must not
    }
}

int MonitorSession::ReadMemory(void* context, std::uint32_t address, std::uint8_t* out,
                               std::uint16_t count) {
    auto* self = static_cast<MonitorSession*>(context);
    const std::vector<std::uint8_t> bytes = self->simulator_.PeekData(address, count);
    if (bytes.size() != count) {
        return 1;
    }
    std::copy(bytes.begin(), bytes.end(), out);
    return 0;
}

int MonitorSession::WriteMemory(void* context, std::uint32_t address, const std::uint8_t* bytes,
                                std::uint16_t count) {
    auto* self = static_cast<MonitorSession*>(context);
    // A write answered negatively on purpose is refused by the monitor, not carried out.
    const std::optional<Fault> fault = self->faults_.Peek(self->request_);
    if (fault && fault->action == FaultAction::Negative) {
        return 0;
    }
    return self->simulator_.PokeData(address, std::vector<std::uint8_t>(bytes, bytes + count)).ok()
               ? 0
               : 1;
}

void MonitorSession::SendByte(void* context, std::uint8_t byte) {
    static_cast<MonitorSession*>(context)->answer_.push_back(byte);
}

void MonitorSession::Receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    for (const std::uint8_t byte : bytes) {
        // The byte after a request's "$" is its command (a skipped long write is further on).
        if (monitor_.length == 1) {
            request_ = KindOfCommand(byte);
        }
        zeph_receive(&monitor_, byte);
        // The monitor answers a request in full within the byte that completes it.
        if (!answer_.empty()) {
            Deliver(out);
        }
    }
}

void MonitorSession::Deliver(std::vector<std::uint8_t>& out) {
    const std::optional<Fault> fault = faults_.Take(request_);
    if (!fault) {
        out.insert(out.end(), answer_.begin(), answer_.end());
    } else {
        switch (fault->action) {
            case FaultAction::Negative: {
                std::vector<std::uint8_t> negative{'-', '$', 'E', fault->code, '#'};
                const std::uint16_t crc = zeph_crc16(&monitor_, negative.data(), negative.size());
                negative.push_back(static_cast<std::uint8_t>(crc & 0xFF));
                negative.push_back(static_cast<std::uint8_t>(crc >> 8));
                out.insert(out.end(), negative.begin(), negative.end());
                break;
            }
            case FaultAction::BadCrc:
                // Every answer ends in its two CRC bytes.
                answer_[answer_.size() - 1] ^= 0xFF;
                answer_[answer_.size() - 2] ^= 0xFF;
                out.insert(out.end(), answer_.begin(), answer_.end());
                break;
            case FaultAction::Silence:
                break;
            case FaultAction::Garbage:
                for (std::size_t i = 0; i < answer_.size(); ++i) {
                    auto byte = static_cast<std::uint8_t>(noise_() & 0xFF);
                    // Never "+" or "-" first, so no reader takes it for an answer.
                    if (i == 0 && (byte == '+' || byte == '-')) {
                        byte ^= 0x80;
                    }
                    out.push_back(byte);
                }
                break;
        }
    }
    answer_.clear();
}

}  // namespace vimo::zeph_sim
