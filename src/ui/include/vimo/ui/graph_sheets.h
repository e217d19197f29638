#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "vimo/graphs/data_view_pane.h"
#include "vimo/host/host_site.h"
#include "vimo/support/help.h"
#include "vimo/support/message_service.h"
#include "vimo/target/binding_settings.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::ui {

// What the view pane's sheets need besides the pane. The objects behind the pointers outlive
// the sheet; messages is required (no sheet opens without it), the others may be absent.
struct GraphSheetContext {
    support::MessageService* messages = nullptr;
    support::HelpService* help = nullptr;
    target::PageSymbolSource* symbols = nullptr;
    std::shared_ptr<host::IHostSite> site;
    // The data memory's limits for the pages' address checks.
    std::function<target::MemoryLimits()> memoryLimits;
    // Called with the sheet just before it runs (modal), for tests to press its buttons.
    std::function<void(PropertySheet*)> opened;
};

// The "Dynamic Data View" sheet: one GraphPropertyPage per enabled graph of pane's copies
// ("Graph 1" ..), opened at the page of chartId, each page with a scheduler of its own for its
// delayed warnings. Runs modally over parent; OK hands every page's settings to
// pane.ApplyGraphSheet, a close after a failed check the pages up to that one, Cancel nothing.
// GUI thread only.
void RunGraphSheet(graphs::DataViewPane& pane, std::int32_t chartId,
                   const GraphSheetContext& context, QWidget* parent);

// The "Dynamic Data View Merge" sheet of the chart's graph with its one page "Merge Sibling
// Plots"; OK hands the merge mask and the separate-axes flag to pane.ApplyMergeSheet. Runs
// modally over parent. GUI thread only.
void RunMergeSheet(graphs::DataViewPane& pane, std::int32_t chartId,
                   const GraphSheetContext& context, QWidget* parent);

// A graph sheet or merge sheet open now among parent's children.
bool GraphSheetOpen(const QWidget& parent);

}  // namespace vimo::ui
