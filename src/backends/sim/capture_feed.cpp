/*
 * Samples memory for a set of capture channels on each pass and turns the collected bytes into
 * trigger events for the enabled receivers. Sample does not call receivers itself: it appends
 * deliveries to the caller's list, to be run later. Receivers are addressed by the cookie from
 * RegisterReceiver and get nothing until EnableReceiver switches them on.
 */
#include "capture_feed.h"

#include <algorithm>
#include <map>

#include "host_objects.h"

namespace vimo::backends::sim {

using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

HResult CaptureFeed::RegisterReceiver(const std::string& name, std::uint32_t flags,
                                      std::shared_ptr<vimo::host::ITriggerReceiver> receiver,
                                      std::uint32_t& cookie) {
    cookie = 0;
    if (!receiver) {
        return E_INVALIDARG;
    }
    // Counting starts at 1, so the 0 set above on failure stands for no registration.
    cookie = nextCookie_++;
    receivers_.push_back({cookie, name, flags, std::move(receiver), false});
    return S_OK;
}

HResult CaptureFeed::EnableReceiver(std::uint32_t cookie, std::uint32_t state) {
    if (state != vimo::host::kReceiverEnable && state != vimo::host::kReceiverDisable) {
        return E_INVALIDARG;
    }
    for (Receiver& r : receivers_) {
        if (r.cookie == cookie) {
            r.enabled = state == vimo::host::kReceiverEnable;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HResult CaptureFeed::UnregisterReceiver(std::uint32_t cookie,
                                        std::shared_ptr<vimo::host::ITriggerReceiver>& released) {
    const auto it = std::find_if(receivers_.begin(), receivers_.end(),
                                 [&](const Receiver& r) { return r.cookie == cookie; });
    if (it == receivers_.end()) {
        return E_INVALIDARG;
    }
    released = std::move(it->receiver);
    receivers_.erase(it);
    return S_OK;
}

void CaptureFeed::SetChannels(std::vector<Channel> channels) {
    channels_.clear();
    for (const Channel& channel : channels) {
        channels_.push_back({channel, {}});
    }
}

std::vector<vimo::host::DataCaptureEntry> CaptureFeed::Entries() const {
    std::vector<vimo::host::DataCaptureEntry> entries;
    for (const Samples& s : channels_) {
        entries.push_back({s.channel.address, s.channel.channel});
    }
    return entries;
}

void CaptureFeed::Sample(std::uint64_t tick, std::uint32_t eventTicks, const Reader& read,
                         std::vector<common::Delivery>& out) {
    const bool listened = std::any_of(receivers_.begin(), receivers_.end(),
                                      [](const Receiver& r) { return r.enabled; });
    // Nothing is read while nobody listens, but samples taken earlier stay until the next event or
    // DropSamples.
    if (!listened || channels_.empty()) {
        return;
    }
    for (Samples& s : channels_) {
        const auto bytes = read(s.channel.address, s.channel.size);
        s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
    }
    // Zero is tested first, as it would divide by zero. With eventTicks 10, events fall on ticks
    // 10, 20 and so on.
    if (eventTicks == 0 || tick % eventTicks != 0) {
        return;
    }
    std::map<std::uint8_t, TriggerDataObject::Channel> values;
    for (Samples& s : channels_) {
        // Entries with the same channel number are joined in list order, and elementSize comes
        // from the last of them.
        auto& entry = values[s.channel.channel];
        entry.elementSize = s.channel.size;
        entry.values.insert(entry.values.end(), s.bytes.begin(), s.bytes.end());
        s.bytes.clear();
    }
    auto data = std::make_shared<TriggerDataObject>(std::move(values));
    for (const Receiver& r : receivers_) {
        if (r.enabled) {
            // Capturing the pointers by value keeps receiver and data alive even if the receiver
            // is unregistered before the delivery runs. All receivers share one data object.
            out.push_back([receiver = r.receiver, data] { receiver->OnTrigger(data); });
        }
    }
}

void CaptureFeed::DropSamples() {
    for (Samples& s : channels_) {
        s.bytes.clear();
    }
}

void CaptureFeed::Clear() {
    // The cookie counter is not reset, so an old cookie does not match a receiver registered
    // afterwards.
    receivers_.clear();
    DropSamples();
}

}  // namespace vimo::backends::sim
