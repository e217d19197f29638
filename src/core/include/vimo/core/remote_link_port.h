#pragma once

#include "vimo/remote/remote_settings.h"
#include "vimo/remote/serial_link.h"

namespace vimo::core {

// The plug-in object's view of the serial link to the target monitor. Thread affinity: the
// user-interface thread.
class RemoteLinkPort {
  public:
    virtual ~RemoteLinkPort() = default;

    // "Enable Communication" is on.
    virtual bool IsEnabled() = 0;
    virtual remote::RemoteSettings CurrentSettings() = 0;
    // Takes the port, baud rate, option bytes and enable byte of settings.
    virtual void ApplySettings(const remote::RemoteSettings& settings) = 0;
    // Whether the monitor answers a probe.
    virtual bool ProbeMonitor() = 0;
    // The serial link itself, for the settings page and the remote-status menu.
    virtual remote::SerialLink& Link() = 0;
};

}  // namespace vimo::core
