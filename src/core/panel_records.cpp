/*
 * Passes one registry to six registration functions in turn, workspace first and inputs last, and
 * reports the first failure or success.
 */
#include "vimo/core/panel_records.h"

#include "vimo/automation/event_sequence.h"
#include "vimo/controls/control_records.h"
#include "vimo/core/workspace_block.h"
#include "vimo/graphs/graph_records.h"
#include "vimo/inputs/input_records.h"
#include "vimo/remote/remote_settings.h"

namespace vimo::core {

records::Status RegisterPanelRecords(records::RecordRegistry& registry) {
    for (auto* registration :
         {&RegisterWorkspaceRecords, &remote::RegisterRemoteRecords,
          &automation::RegisterAutomationRecords, &controls::RegisterControlRecords,
          &graphs::RegisterGraphRecords, &inputs::RegisterInputRecords}) {
        // A failure ends the loop at once; what the earlier functions did to the registry is not
        // undone here.
        if (auto status = registration(registry); !status.ok()) {
            return status;
        }
    }
    return {};
}

}  // namespace vimo::core
