#pragma once

#include "vimo/remote/monitor_memory.h"

namespace vimo::controls {

// The serial link to the target monitor as the control pane uses it. Implemented by the
// plug-in object over its serial link. Thread affinity: the user-interface thread.
class ControlRemoteLink {
  public:
    virtual ~ControlRemoteLink() = default;

    // The monitor's memory; its request lock is the busy mark of every transfer.
    virtual remote::IMonitorMemory& Monitor() = 0;
    // "Enable Communication" is on: single changes go over the link too.
    virtual bool CommunicationEnabled() = 0;
    // Makes sure the monitor answers, connecting the link again with its stored settings when
    // it does not. False when it still does not answer.
    virtual bool EnsureAnswering() = 0;
};

}  // namespace vimo::controls
