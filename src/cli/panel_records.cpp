/*
 * Builds the command line's table of record kinds on first use and answers messages without a
 * user: the text goes to stderr and the reply follows from the buttons offered.
 */
#include "panel_records.h"

#include <cstdio>
#include <cstdlib>

#include "vimo/core/panel_records.h"

namespace vimo::cli {
namespace {

records::RecordRegistry MakeRegistry() {
    records::RecordRegistry registry;
    // A failed registration ends the process, so no caller of PanelRecords gets a half-filled
    // registry.
    if (auto status = core::RegisterPanelRecords(registry); !status.ok()) {
        std::fprintf(stderr, "vimo-cli: %s\n", status.error().message.c_str());
        std::abort();
    }
    return registry;
}

}  // namespace

const records::RecordRegistry& PanelRecords() {
    // The function-local static is built once, on the first call, even when threads race to it.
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
