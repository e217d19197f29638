#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::automation {

// One event of an automated sequence: a command for one control. 136 bytes within the sequence
// record; offsets below are within the entry. Member initialisers are the defaults.
struct EventEntry {
    static constexpr std::size_t kSize = 136;
    static constexpr std::size_t kSymbolNameSize = 32;  // at most 31 bytes of name

    std::string symbolName;           // the "Symbol Name" column
    std::uint32_t enabled = 0;        // only enabled events are executed
    std::uint32_t inUse = 0;          // 1 for every stored row
    std::int32_t groupTextId = -1;    // string id of the control's group or pane, or -1
    std::int32_t captionTextId = -1;  // string id of the control's caption, or -1
    std::uint32_t controlType = 0;    // 1 slider, 2 boolean, 3 user input, 4 graph
    std::uint32_t controlId = 0;      // window id of the addressed control
    std::uint32_t command = 0;        // command code 1..9
    std::uint32_t delay = 0;          // milliseconds after the event
    std::int32_t rowIndex = -1;       // position of the row when stored
    std::int32_t controlNumber = -1;  // the control's own number
    std::array<std::uint8_t, 64> reserved72{};

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& e) {
        layout.Text("symbolName", 0, kSymbolNameSize, e.symbolName);
        layout.Field("enabled", 32, e.enabled);
        layout.Field("inUse", 36, e.inUse);
        layout.Field("groupTextId", 40, e.groupTextId);
        layout.Field("captionTextId", 44, e.captionTextId);
        layout.Field("controlType", 48, e.controlType);
        layout.Field("controlId", 52, e.controlId);
        layout.Field("command", 56, e.command);
        layout.Field("delay", 60, e.delay);
        layout.Field("rowIndex", 64, e.rowIndex);
        layout.Field("controlNumber", 68, e.controlNumber);
        layout.Field("reserved72", 72, e.reserved72);
    }

    bool operator==(const EventEntry&) const = default;
};

// The automated event list with its run settings: owned by the plug-in object and stored as
// record kind 9 (key 1) of a panel file. A plain value. 4457 bytes, little-endian, no alignment
// padding, written in two pieces of 84 and 4373 bytes; DescribeLayout below is its layout.
// Member initialisers are the defaults. The run-time fields are stored as they happen to be.
struct EventSequence {
    static constexpr std::uint32_t kKind = 9;
    static constexpr std::size_t kSize = 4457;
    static constexpr const char* kName = "EventSequence";
    static constexpr std::array<std::size_t, 2> kPieces{84, 4373};
    static constexpr std::size_t kMaxEvents = 32;

    std::uint32_t enableOperation = 0;  // "Enable Operation" ticked
    std::uint64_t reserved4 = 0;
    std::uint32_t reserved12 = 1;
    std::uint32_t reserved16 = 0;
    std::array<std::uint8_t, 64> reserved20{};
    std::int32_t lastIndex = 0;        // number of events - 1
    std::int32_t currentIndex = 0;     // run time: the event the worker executes next
    std::int32_t passesLeft = 0;       // run time: remaining passes in Count mode
    std::uint32_t repeatInterval = 0;  // milliseconds between pass starts
    std::uint8_t countMode = 0;        // 0 "Continuous", 1 "Count:"
    std::uint32_t count = 0;           // the number typed after "Count:"
    std::array<EventEntry, kMaxEvents> events{};

    static EventSequence Defaults(std::uint32_t) { return {}; }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& s) {
        layout.Field("enableOperation", 0, s.enableOperation);
        layout.Field("reserved4", 4, s.reserved4);
        layout.Field("reserved12", 12, s.reserved12);
        layout.Field("reserved16", 16, s.reserved16);
        layout.Field("reserved20", 20, s.reserved20);
        layout.Field("lastIndex", 84, s.lastIndex);
        layout.Field("currentIndex", 88, s.currentIndex);
        layout.Field("passesLeft", 92, s.passesLeft);
        layout.Field("repeatInterval", 96, s.repeatInterval);
        layout.Field("countMode", 100, s.countMode);
        layout.Field("count", 101, s.count);
        layout.Array(
            "events", 105, EventEntry::kSize, s.events,
            [](auto& entryLayout, auto& entry) { EventEntry::DescribeLayout(entryLayout, entry); });
    }

    bool operator==(const EventSequence&) const = default;
};

// Registers the records this layer owns (kind 9) with the panel-file container's registry.
records::Status RegisterAutomationRecords(records::RecordRegistry& registry);

}  // namespace vimo::automation
