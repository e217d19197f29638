/*
 * Converts the tool window's placement to and from the fixed-size bytes kept in a workspace block,
 * and registers that block with the record registry.
 */
#include "vimo/core/workspace_block.h"

namespace vimo::core {

// Of the host's flags only the floating one is kept, translated to the record's own value.
WindowInfo WindowInfo::FromPlacement(const host::WindowPlacement& placement) {
    WindowInfo info;
    info.marker = kMarker;
    info.showState = placement.showState;
    info.flags = (placement.flags & host::kPlacementFloating) != 0 ? kFloating : 0;
    info.normalLeft = placement.normalPosition.left;
    info.normalTop = placement.normalPosition.top;
    info.normalRight = placement.normalPosition.right;
    info.normalBottom = placement.normalPosition.bottom;
    info.minimisedX = placement.minPosition.x;
    info.minimisedY = placement.minPosition.y;
    info.maximisedX = placement.maxPosition.x;
    info.maximisedY = placement.maxPosition.y;
    return info;
}

// Does not judge the content: a caller has to ask Valid() before relying on the fields, as
// ToolWindowState::SetViewMode does.
WindowInfo WindowInfo::Decode(const std::array<std::uint8_t, kSize>& bytes) {
    WindowInfo info;
    records::DecodeLayout(bytes, info);
    return info;
}

std::array<std::uint8_t, WindowInfo::kSize> WindowInfo::Encode() const {
    // Starts from zeroed bytes, so no byte is ever left undefined.
    std::array<std::uint8_t, kSize> bytes{};
    records::EncodeLayout(*this, bytes);
    return bytes;
}

// The argument is ignored; apart from inConfigFile the block keeps its members' initial values.
WorkspaceBlock WorkspaceBlock::Defaults(std::uint32_t) {
    WorkspaceBlock block;
    block.inConfigFile = 1;
    return block;
}

records::Status RegisterWorkspaceRecords(records::RecordRegistry& registry) {
    return registry.Register<WorkspaceBlock>();
}

}  // namespace vimo::core
