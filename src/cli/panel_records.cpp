#include "panel_records.h"

#include <cstdio>
#include <cstdlib>

#include "vimo/automation/event_sequence.h"
#include "vimo/core/workspace_block.h"
#include "vimo/remote/remote_settings.h"

namespace vimo::cli {
namespace {

void MustRegister(const records::Status& status) {
    if (!status.ok()) {
        std::fprintf(stderr, "vimo-cli: %s\n", status.error().message.c_str());
        std::abort();
    }
}

records::RecordRegistry MakeRegistry() {
    records::RecordRegistry registry;
    MustRegister(core::RegisterWorkspaceRecords(registry));
    MustRegister(remote::RegisterRemoteRecords(registry));
    MustRegister(automation::RegisterAutomationRecords(registry));
    return registry;
}

}  // namespace

const records::RecordRegistry& PanelRecords() {
    static const records::RecordRegistry registry = MakeRegistry();
    return registry;
}

support::MessageAnswer ConsoleMessageService::Present(const std::string& text,
                                                      const std::string& caption,
                                                      support::MessageStyle style) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    switch (style & support::kButtonMask) {
        case support::MB_YESNO:
        case support::MB_YESNOCANCEL:
            return support::IDNO;
        default:
            return support::IDOK;
    }
}

}  // namespace vimo::cli
