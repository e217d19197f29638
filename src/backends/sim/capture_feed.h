#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vimo/backends/common/listeners.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/status.h"

namespace vimo::backends::sim {

// The probe's data capture: the trigger receivers registered by name with their cookies, the
// capture channels, and the samples taken since the last trigger event. Not thread-safe: the
// simulator's lock guards it.
class CaptureFeed {
  public:
    // One capture entry resolved against the loaded program.
    struct Channel {
        std::uint8_t channel = 0;
        std::uint32_t address = 0;  // physical
        std::uint32_t size = 0;     // 1 to 8 bytes
    };
    // Reads size bytes at a physical address (empty when outside the memory).
    using Reader = std::function<std::vector<std::uint8_t>(std::uint32_t, std::uint32_t)>;

    support::HResult RegisterReceiver(const std::string& name, std::uint32_t flags,
                                      std::shared_ptr<vimo::host::ITriggerReceiver> receiver,
                                      std::uint32_t& cookie);
    support::HResult EnableReceiver(std::uint32_t cookie, std::uint32_t state);
    // Hands the receiver to released, so that the caller can let go of it outside its lock.
    support::HResult UnregisterReceiver(std::uint32_t cookie,
                                        std::shared_ptr<vimo::host::ITriggerReceiver>& released);

    // Replaces the channels; samples taken so far are dropped.
    void SetChannels(std::vector<Channel> channels);
    std::vector<vimo::host::DataCaptureEntry> Entries() const;

    // One pass of the program: samples every channel while a receiver is enabled, and on every
    // eventTicks-th tick adds the trigger event with the samples since the last one for each
    // enabled receiver.
    void Sample(std::uint64_t tick, std::uint32_t eventTicks, const Reader& read,
                std::vector<common::Delivery>& out);
    void DropSamples();
    void Clear();

  private:
    struct Receiver {
        std::uint32_t cookie = 0;
        std::string name;
        std::uint32_t flags = 0;
        std::shared_ptr<vimo::host::ITriggerReceiver> receiver;
        bool enabled = false;
    };
    struct Samples {
        Channel channel;
        std::vector<std::uint8_t> bytes;
    };

    std::vector<Receiver> receivers_;
    std::uint32_t nextCookie_ = 1;
    std::vector<Samples> channels_;
};

}  // namespace vimo::backends::sim
