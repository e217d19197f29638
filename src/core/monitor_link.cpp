/*
 * Answers the plug-in object's questions about the serial link by forwarding to one owned link,
 * whose stored settings decide what is enabled.
 */
#include "vimo/core/monitor_link.h"

#include <utility>

namespace vimo::core {

MonitorLink::MonitorLink(remote::PortTable ports, remote::SerialLinkOptions options)
    : link_(std::move(ports), std::move(options)) {}

bool MonitorLink::IsEnabled() {
    return link_.Settings().enableCommunication != 0;
}

remote::RemoteSettings MonitorLink::CurrentSettings() {
    return link_.Settings();
}

void MonitorLink::ApplySettings(const remote::RemoteSettings& settings) {
    link_.SetSettings(settings);
    // Switching communication off also closes the link; enabling opens nothing here,
    // EnsureAnswering connects on demand.
    if (settings.enableCommunication == 0) {
        (void)link_.CloseAll();  // false: it was closed already
    }
}

bool MonitorLink::ProbeMonitor() {
    return link_.CheckMonitor();
}

bool MonitorLink::TransmitsSingleChanges() {
    const remote::RemoteSettings settings = link_.Settings();
    return settings.enableCommunication != 0 && settings.transmitOnChange != 0;
}

bool MonitorLink::EnsureAnswering() {
    // An existing connection counts as answering without a new probe; otherwise the result is that
    // of connecting with the stored port and baud rate.
    if (link_.IsConnected()) {
        return true;
    }
    const remote::RemoteSettings settings = link_.Settings();
    return link_.Connect(settings.comPort, settings.baud).ok();
}

}  // namespace vimo::core
