/*
 * Runs the two modal sheets of a data view pane: one with a settings page for each enabled graph,
 * and one for merging graphs. Both work on models built from the pane's data and hand the result
 * back to the pane only after the sheet has closed, so a cancelled sheet leaves the pane's
 * settings alone. Both sheets carry the same object name, by which GraphSheetOpen() finds either
 * of them.
 */
#include "vimo/ui/graph_sheets.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vimo/graphs/graph_plot.h"
#include "vimo/graphs/graph_property_page_model.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/graphs/merge_page_model.h"
#include "vimo/ui/graph_property_page.h"
#include "vimo/ui/merge_property_page.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/qt_scheduler.h"

namespace vimo::ui {
namespace {

// The sheets carry this name, so that one is found among the pane's children while it runs.
const char* const kSheetName = "graphSheet";

}  // namespace

// Looks at direct children only, so it must be given the same widget that was passed as parent to
// the run function. The sheets are local variables there and are gone once that function returns.
bool GraphSheetOpen(const QWidget& parent) {
    return parent.findChild<PropertySheet*>(kSheetName, Qt::FindDirectChildrenOnly) != nullptr;
}

void RunGraphSheet(graphs::DataViewPane& pane, std::int32_t chartId,
                   const GraphSheetContext& context, QWidget* parent) {
    if (context.messages == nullptr || graphs::GraphNumberOfChart(chartId) == 0) {
        return;
    }
    const target::MemoryLimits limits =
        context.memoryLimits ? context.memoryLimits() : target::MemoryLimits{};
    // The schedulers outlive the models, whose destructors stop their timers.
    std::vector<std::unique_ptr<QtScheduler>> schedulers;
    std::vector<std::unique_ptr<graphs::GraphPropertyPageModel>> models;
    // Declared after the models, so it is destroyed before them together with its pages, which
    // refer to the models.
    PropertySheet sheet(Text(graphs::kTextDynamicDataView), support::kHelpGraphProperties,
                        context.help, parent);
    sheet.setObjectName(kSheetName);
    int shown = 0;
    for (graphs::GraphSettings& copy : pane.GraphSheetCopies()) {
        if (copy.enabled == 0) {
            continue;
        }
        schedulers.push_back(std::make_unique<QtScheduler>());
        graphs::GraphPageContext page;
        page.site = context.site;
        page.symbols = context.symbols;
        page.messages = context.messages;
        page.dataMemory = limits;
        page.scheduler = schedulers.back().get();
        const std::string caption = graphs::GraphCaption(copy.graphNumber);
        // Read before the copy is moved into its model below, as the caption is.
        const bool clicked = static_cast<std::int64_t>(copy.chartId) == chartId;
        models.push_back(std::make_unique<graphs::GraphPropertyPageModel>(std::move(copy), caption,
                                                                          std::move(page)));
        auto* shownPage = new GraphPropertyPage(*models.back(), &sheet);
        sheet.AddPage(shownPage, Q(caption), [shownPage] { return shownPage->Apply(); });
        if (clicked) {
            // Index among the pages, not the graph number: with graphs 1, 3 and 4 enabled and the
            // chart of graph 3 clicked, the second page opens, index 1. If no page matches, the
            // first one is shown.
            shown = static_cast<int>(models.size()) - 1;
        }
    }
    if (models.empty()) {
        return;
    }
    sheet.ShowPage(shown);
    // Called before exec(), which does not return until the sheet is closed.
    if (context.opened) {
        context.opened(&sheet);
    }
    sheet.exec();
    const std::size_t taken = sheet.PagesTaken(models.size());
    if (taken == 0) {
        return;
    }
    // Only the leading pages that were taken count: with three pages and taken at 2, the settings
    // of pages 0 and 1 go to the pane and those of page 2 are dropped.
    std::vector<graphs::GraphSettings> copies;
    for (std::size_t i = 0; i < taken; ++i) {
        copies.push_back(models[i]->Settings());
    }
    pane.ApplyGraphSheet(copies);
}

void RunMergeSheet(graphs::DataViewPane& pane, std::int32_t chartId,
                   const GraphSheetContext& context, QWidget* parent) {
    const std::uint32_t number = graphs::GraphNumberOfChart(chartId);
    if (number == 0) {
        return;
    }
    graphs::MergePageModel model(number, pane.MergeSheetOf(number));
    PropertySheet sheet(Q(graphs::MergePageModel::SheetTitle()), support::kHelpMergeGraphs,
                        context.help, parent);
    sheet.setObjectName(kSheetName);
    // This page has nothing to check on its own, so its apply step returns a default result. The
    // choices are read from the model after the sheet was accepted.
    sheet.AddPage(new MergePropertyPage(model, &sheet), Q(graphs::MergePageModel::PageTitle()),
                  [] { return target::PageApplyResult{}; });
    if (context.opened) {
        context.opened(&sheet);
    }
    sheet.exec();
    if (sheet.Result() == PropertySheet::Outcome::kAccepted) {
        pane.ApplyMergeSheet(number, model.MergeMask(), model.SeparateAxes());
    }
}

}  // namespace vimo::ui
