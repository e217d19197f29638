#pragma once

#include <cstdint>
#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IMemoryItems;

// Codes of IEventSink::OnEvent. The host may send others; a sink ignores what it does not know.
constexpr std::uint32_t kEventData = 0;  // data is an IRunStateEvent or an IMemoryChangeEvent
constexpr std::uint32_t kEventHaltReset3 = 3;
constexpr std::uint32_t kEventHaltReset4 = 4;
constexpr std::uint32_t kEventDropEventData5 = 5;
constexpr std::uint32_t kEventHaltReset6 = 6;
constexpr std::uint32_t kEventDebugToolChanged = 10;
constexpr std::uint32_t kEventDropEventData11 = 11;

// What the host means by those codes. A reset is announced before its run-state event (halted);
// a program load follows the halt of a running target.
constexpr std::uint32_t kEventTargetDisconnected = kEventHaltReset3;  // the debug tool let go
constexpr std::uint32_t kEventTargetReset = kEventHaltReset4;         // the target was reset
constexpr std::uint32_t kEventProgramLoaded = kEventHaltReset6;       // symbols may have changed
// Event objects the tool may keep from earlier events describe memory that has been replaced
// (5: by a program load or a write of the host's own; 11: the debug tool's event feed stopped,
// as before a change of debug tool).
constexpr std::uint32_t kEventMemoryReplaced = kEventDropEventData5;
constexpr std::uint32_t kEventFeedStopped = kEventDropEventData11;

// Run states of IRunStateEvent::GetState.
constexpr std::uint32_t kRunStateRunning = 0;
constexpr std::uint32_t kRunStateActivity = 1;
constexpr std::uint32_t kRunStateHalted = 2;

// A change of the target's run state.
class IRunStateEvent : public virtual IHostObject {
  public:
    virtual support::HResult GetState(std::uint32_t& state) = 0;
    // The event's second detail value (host-defined). An event counts only when both its state
    // and its detail can be read.
    virtual support::HResult GetDetail(std::uint32_t& detail) = 0;
};

// Target memory that changed in registered memory items.
class IMemoryChangeEvent : public virtual IHostObject {
  public:
    // The changed items, in the host's order. On failure items is left empty.
    virtual support::HResult GetItems(std::shared_ptr<IMemoryItems>& items) = 0;
};

// Implemented by the tool: receives the host's events after registration with an
// INotifyRegistry. source is the object whose registry sent the event. Called on the
// user-interface thread, except memory-change events, which may come on the host's event thread.
class IEventSink : public virtual IHostObject {
  public:
    virtual support::HResult OnEvent(std::shared_ptr<IHostObject> source, std::uint32_t code,
                                     std::shared_ptr<IHostObject> data) = 0;
};

}  // namespace vimo::host
