/*
 * Moves slider and boolean values between the controls and their target variables over the route
 * described by a TransferRoad. Writes go out from the control's binding; reads pass through
 * ReadWrapped, which adds the watch item steps on a local road, and the control takes the value
 * only after a successful read. Both directions use binding.value as the transfer buffer, so the
 * boolean functions load it first and put the control's own value back afterwards.
 */
#include "vimo/controls/control_transfer.h"

#include "vimo/target/memory_access.h"

namespace vimo::controls {
namespace {

// A host read wrapped in a watch item, as single writes are: open the item, hand its items over
// unless the open failed on a device of class 7, read, and after the read of an opened item hand
// them over again and close it.
bool ReadWrapped(target::VariableBinding& binding, const TransferRoad& road, bool merged) {
    const auto read = [&] {
        return merged ? target::ReadBitVariable(road.memory, binding, road.path, road.monitor)
                      : target::ReadVariable(road.memory, binding, road.path, road.monitor);
    };
    // This test must precede the dereference below: without a memory space or a watch, or on a
    // remote road, the read runs bare.
    if (road.Remote() || road.watch == nullptr || road.memory == nullptr) {
        return read();
    }
    target::MemorySpaceInfo& info = *road.memory;
    const bool opened = road.watch->OpenWatchItem(info, binding, road.sink);
    if (opened || info.deviceClass != target::kDeviceClassNoHandOverOnFailedOpen) {
        road.watch->HandOverWatchItem(info, binding, road.sink);
    }
    const bool done = read();
    // Depends on the open alone, so a failed read still closes its item.
    if (opened) {
        road.watch->HandOverWatchItem(info, binding, road.sink);
        road.watch->CloseWatchItem(binding, road.sink);
    }
    return done;
}

}  // namespace

bool WriteSlider(Slider& slider, const TransferRoad& road) {
    return target::WriteVariable(road.memory, slider.settings.binding, road.path, road.monitor);
}

bool ReadSlider(Slider& slider, const TransferRoad& road) {
    target::VariableBinding& binding = slider.settings.binding;
    const std::uint64_t before = binding.value;
    if (!ReadWrapped(binding, road, false)) {
        // A failed read must not leave a partial value in the binding, which WriteSlider sends as
        // it stands.
        binding.value = before;
        return false;
    }
    slider.TakeReadValue(ValueFromTarget(slider.settings, binding.value));
    return true;
}

bool WriteBoolean(BooleanControl& boolean, const TransferRoad& road) {
    target::VariableBinding& binding = boolean.settings.binding;
    const BooleanValue current = boolean.CurrentValue();
    // A negative value keeps its two's complement bits: -1 becomes all ones, and a plain two-byte
    // variable receives 0xFFFF.
    binding.value = static_cast<std::uint64_t>(current.value);
    bool written = false;
    switch (boolean.WriteKind()) {
        case BooleanWrite::BitMerge:
            binding.bitMask = boolean.settings.maskValue;
            if (!road.Remote() && road.watch != nullptr && road.memory != nullptr) {
                written = road.watch->WriteWatchedVariable(*road.memory, binding, road.sink,
                                                           road.path, true);
            } else {
                written = target::WriteBitVariable(road.memory, binding, road.path, road.monitor);
            }
            break;
        case BooleanWrite::BitField:
            written = target::WriteBitVariable(road.memory, binding, road.path, road.monitor);
            break;
        case BooleanWrite::Plain:
            written = target::WriteVariable(road.memory, binding, road.path, road.monitor);
            break;
    }
    // The merge leaves the whole word in value; the control keeps standing for its own value.
    binding.value = static_cast<std::uint64_t>(current.value);
    return written;
}

bool ReadBoolean(BooleanControl& boolean, const TransferRoad& road) {
    target::VariableBinding& binding = boolean.settings.binding;
    // Only a one-bit control takes its mask from the settings; a bit field keeps the mask already
    // in its binding.
    if (boolean.WriteKind() == BooleanWrite::BitMerge) {
        binding.bitMask = boolean.settings.maskValue;
    }
    binding.value = static_cast<std::uint64_t>(boolean.CurrentValue().value);
    const bool done = ReadWrapped(binding, road, boolean.ReadsMerged());
    if (done) {
        boolean.TakeReadValue(binding.value);
    }
    // Runs after failed reads too, and resets binding.value to the current state's value. With
    // plain values 1 and 0, reading 7 matches neither, so the state stays and the 7 is dropped.
    boolean.ApplySettings();
    return done;
}

}  // namespace vimo::controls
