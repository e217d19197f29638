#pragma once

#include <cstdint>
#include <memory>

#include "vimo/controls/boolean_control.h"
#include "vimo/controls/slider.h"
#include "vimo/host/events.h"
#include "vimo/remote/monitor_memory.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/memory_watch.h"

namespace vimo::controls {

// The road of one batch of transfers: the memory description of the control's space, the path
// code, and for host paths the pane's watch items and sink (watch-item wrapping), for remote
// paths the monitor. The objects must outlive the batch.
struct TransferRoad {
    target::MemorySpaceInfo* memory = nullptr;
    std::uint8_t path = 0;
    remote::IMonitorMemory* monitor = nullptr;  // remote paths only
    target::MemoryWatchItems* watch = nullptr;  // host paths only; null: no wrapping
    std::shared_ptr<host::IEventSink> sink;

    bool Remote() const { return monitor != nullptr; }
};

// Writes the slider's value (the binding's value, elementSize bytes at startAddress).
bool WriteSlider(Slider& slider, const TransferRoad& road);

// Reads the slider's variable (watch-wrapped on the host path) and shows the value read, which
// clears `unread`. A failed read leaves the slider as it was.
bool ReadSlider(Slider& slider, const TransferRoad& road);

// Writes the boolean's current value: Bit1 with the bit merge (watch-wrapped on the host path),
// a bit field with the merge of its own mask, any other variable as it is. The binding's value
// holds the current value again afterwards.
bool WriteBoolean(BooleanControl& boolean, const TransferRoad& road);

// Reads the boolean's variable (with the bit merge for Bit1 and bit fields, watch-wrapped on
// the host path) and lets the state follow the value read, which clears `unread`; a failed read,
// or a value that is neither TRUE nor FALSE, leaves it unchanged. The column is shown again
// either way.
bool ReadBoolean(BooleanControl& boolean, const TransferRoad& road);

}  // namespace vimo::controls
