#include "vimo/core/workspace_block.h"

namespace vimo::core {

WorkspaceBlock WorkspaceBlock::Defaults(std::uint32_t) {
    WorkspaceBlock block;
    block.inConfigFile = 1;
    return block;
}

records::Status RegisterWorkspaceRecords(records::RecordRegistry& registry) {
    return registry.Register<WorkspaceBlock>();
}

}  // namespace vimo::core
