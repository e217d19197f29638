#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vimo/host/tool_window.h"
#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::core {

// The window information of the tool window's parent, as the workspace block keeps it in its two
// 60-byte fields: the placement the host reported when the layout was left or saved. 60 bytes,
// little-endian, the rest zero:
//
//   0  u32     marker, kMarker ("VWPL"); any other value: no window information
//   4  u32     show state (1 normal, 2 minimised, 3 maximised)
//   8  u32     flags: kFloating when the window floated in a frame of its own, clear when docked
//   12 4 x i32 normal geometry: left, top, right, bottom
//   28 2 x i32 minimised position: x, y (as the host reports it, 0 when it reports none)
//   36 2 x i32 maximised position: x, y (likewise)
//   44 16      zero
//
// Positions are what the host reports; a host that knows no positions (Wayland) reports zeros,
// and the record is valid all the same.
struct WindowInfo {
    static constexpr std::size_t kSize = 60;
    static constexpr std::uint32_t kMarker = 0x4C505756;  // "VWPL"
    static constexpr std::uint32_t kFloating = 0x1;

    std::uint32_t marker = 0;
    std::uint32_t showState = 0;
    std::uint32_t flags = 0;
    std::int32_t normalLeft = 0;
    std::int32_t normalTop = 0;
    std::int32_t normalRight = 0;
    std::int32_t normalBottom = 0;
    std::int32_t minimisedX = 0;
    std::int32_t minimisedY = 0;
    std::int32_t maximisedX = 0;
    std::int32_t maximisedY = 0;
    std::array<std::uint8_t, 16> reserved44{};

    // The record of a placement the host reported: marked valid.
    static WindowInfo FromPlacement(const host::WindowPlacement& placement);
    static WindowInfo Decode(const std::array<std::uint8_t, kSize>& bytes);
    std::array<std::uint8_t, kSize> Encode() const;
    bool Valid() const { return marker == kMarker; }

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("marker", 0, r.marker);
        layout.Field("showState", 4, r.showState);
        layout.Field("flags", 8, r.flags);
        layout.Field("normalLeft", 12, r.normalLeft);
        layout.Field("normalTop", 16, r.normalTop);
        layout.Field("normalRight", 20, r.normalRight);
        layout.Field("normalBottom", 24, r.normalBottom);
        layout.Field("minimisedX", 28, r.minimisedX);
        layout.Field("minimisedY", 32, r.minimisedY);
        layout.Field("maximisedX", 36, r.maximisedX);
        layout.Field("maximisedY", 40, r.maximisedY);
        layout.Field("reserved44", 44, r.reserved44);
    }

    bool operator==(const WindowInfo&) const = default;
};

// The window-layout block: kept in the host's workspace stream ("ZENDA_VIMOPLUGIN") and as record
// kind 6 (key 1) of a panel file. A plain value; the tool window owns the meaning of the layout
// values. 972 bytes, little-endian, no padding; DescribeLayout below is its layout.
struct WorkspaceBlock {
    static constexpr std::uint32_t kKind = 6;
    static constexpr std::size_t kSize = 972;
    static constexpr const char* kName = "WorkspaceBlock";
    static constexpr std::array<std::size_t, 1> kPieces{kSize};

    static constexpr std::uint32_t kValidMarker = 0x1000;
    static constexpr std::size_t kWindowInfoSize = WindowInfo::kSize;
    static constexpr std::size_t kPathFieldSize = 260;  // at most 259 bytes of path

    std::uint32_t marker = 0;        // kValidMarker when the block is valid
    std::uint32_t viewMode = 0;      // 1 tabbed, 2 tiled
    std::uint32_t inConfigFile = 0;  // 0 in the workspace stream, 1 in a panel file
    std::array<std::uint8_t, kWindowInfoSize> tabbedWindowInfo{};  // WindowInfo, tabbed layout
    std::uint32_t selectedTab = 0;                                 // 0, 1 or 2
    std::int32_t scrollHorizontal = 0;  // scroll position of the pane area
    std::int32_t scrollVertical = 0;
    std::uint32_t tabbedSaved = 0;  // 1 when the tabbed layout was saved
    std::array<std::uint8_t, kWindowInfoSize> tiledWindowInfo{};  // WindowInfo, tiled layout
    std::int32_t splitterPosition1 = -1;                          // -1: default position
    std::array<std::uint8_t, 12> reserved152{};
    std::int32_t splitterPosition2 = -1;
    std::array<std::uint8_t, 12> reserved168{};
    std::uint32_t showState = 0;  // of the tool window: 1 normal, 2 minimised, 3 maximised
    std::string configPath;       // the last panel file loaded or saved
    std::array<std::uint8_t, 16> reserved444{};
    std::uint8_t scaleGraphs = 0;        // "Scale Graphs (Tiled View)" on
    std::uint8_t forceTopWindowOff = 0;  // "Force Top Window After Halt" off (0: on)
    std::array<std::uint8_t, 510> reserved462{};

    // The block as a new panel file holds it: zero, default splitter positions, inConfigFile 1.
    static WorkspaceBlock Defaults(std::uint32_t key);

    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& r) {
        layout.Field("marker", 0, r.marker);
        layout.Field("viewMode", 4, r.viewMode);
        layout.Field("inConfigFile", 8, r.inConfigFile);
        layout.Field("tabbedWindowInfo", 12, r.tabbedWindowInfo);
        layout.Field("selectedTab", 72, r.selectedTab);
        layout.Field("scrollHorizontal", 76, r.scrollHorizontal);
        layout.Field("scrollVertical", 80, r.scrollVertical);
        layout.Field("tabbedSaved", 84, r.tabbedSaved);
        layout.Field("tiledWindowInfo", 88, r.tiledWindowInfo);
        layout.Field("splitterPosition1", 148, r.splitterPosition1);
        layout.Field("reserved152", 152, r.reserved152);
        layout.Field("splitterPosition2", 164, r.splitterPosition2);
        layout.Field("reserved168", 168, r.reserved168);
        layout.Field("showState", 180, r.showState);
        layout.Text("configPath", 184, kPathFieldSize, r.configPath);
        layout.Field("reserved444", 444, r.reserved444);
        layout.Field("scaleGraphs", 460, r.scaleGraphs);
        layout.Field("forceTopWindowOff", 461, r.forceTopWindowOff);
        layout.Field("reserved462", 462, r.reserved462);
    }

    bool operator==(const WorkspaceBlock&) const = default;
};

// Registers the records this layer owns (kind 6) with the panel-file container's registry.
records::Status RegisterWorkspaceRecords(records::RecordRegistry& registry);

}  // namespace vimo::core
