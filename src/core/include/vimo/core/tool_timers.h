#pragma once

#include "vimo/support/scheduler.h"

namespace vimo::core {

// The one-shot timers of the tool window.
constexpr support::TimerId kTimerAutomationPass = 247;
constexpr support::TimerId kTimerRemoteTransmitAll = 248;
constexpr support::TimerId kTimerRemoteReceiveAll = 249;
constexpr support::TimerId kTimerRemoteWatchdog = 250;
constexpr support::TimerId kTimerSplitterRestore = 251;
constexpr support::TimerId kTimerRuntimeReset = 252;
constexpr support::TimerId kTimerRuntimeHalt = 253;
constexpr support::TimerId kTimerRuntimeRun = 255;
// The next attempt of a real-time read the host refused (the tool's own id).
constexpr support::TimerId kTimerRealtimeRetry = 260;
// The next live read of the controls (LiveReader; the tool's own id).
constexpr support::TimerId kTimerLiveRead = 261;

}  // namespace vimo::core
