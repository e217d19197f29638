#pragma once

#include "vimo/core/remote_link_port.h"
#include "vimo/remote/pane_remote_link.h"
#include "vimo/remote/serial_link.h"

namespace vimo::core {

// The plug-in object's one serial link to the target monitor, seen by the plug-in object as its
// RemoteLinkPort and by the panes as their PaneRemoteLink. Owns the link; the settings it carries
// are the link's. Thread affinity: the user-interface thread, except what the link itself allows
// on any thread (its memory access under the request lock).
class MonitorLink final : public RemoteLinkPort, public remote::PaneRemoteLink {
  public:
    explicit MonitorLink(remote::PortTable ports, remote::SerialLinkOptions options = {});

    // RemoteLinkPort
    bool IsEnabled() override;
    remote::RemoteSettings CurrentSettings() override;
    // Disabling communication closes an open link.
    void ApplySettings(const remote::RemoteSettings& settings) override;
    bool ProbeMonitor() override;
    remote::SerialLink& Link() override { return link_; }

    // PaneRemoteLink
    remote::IMonitorMemory& Monitor() override { return link_; }
    bool CommunicationEnabled() override { return IsEnabled(); }
    bool TransmitsSingleChanges() override;
    // Connects with the stored port and rate when the link is not connected.
    bool EnsureAnswering() override;

  private:
    remote::SerialLink link_;
};

}  // namespace vimo::core
