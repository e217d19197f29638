#pragma once

#include "vimo/remote/monitor_memory.h"

namespace vimo::remote {

// The serial link to the target monitor as the panes use it (controls, graphs). Implemented by
// the plug-in object over its serial link. Thread affinity: the user-interface thread.
class PaneRemoteLink {
  public:
    virtual ~PaneRemoteLink() = default;

    // The monitor's memory; its request lock is the busy mark of every transfer.
    virtual IMonitorMemory& Monitor() = 0;
    // "Enable Communication" is on: the remote batches may run.
    virtual bool CommunicationEnabled() = 0;
    // Communication is on and so is "Transmit Individual Control Settings On Change": a single
    // committed change goes over the link too.
    virtual bool TransmitsSingleChanges() = 0;
    // Makes sure the monitor answers, connecting the link again with its stored settings when
    // it does not. False when it still does not answer.
    virtual bool EnsureAnswering() = 0;
};

}  // namespace vimo::remote
