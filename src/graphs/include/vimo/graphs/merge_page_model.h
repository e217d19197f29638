#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vimo/graphs/data_view_pane.h"

namespace vimo::graphs {

// One sibling box of the merge page.
struct MergeBox {
    std::uint32_t number = 0;  // the sibling graph, 1..4
    std::string caption;       // "Graph 1" .. "Graph 4"
    bool enabled = false;      // the sibling is a valid merge source
    bool checked = false;
};

// The "Merge Sibling Plots" page of the "Dynamic Data View Merge" sheet without its widgets: the
// three sibling boxes, "Separate Axes" and what OK hands to DataViewPane::ApplyMergeSheet.
// Single thread (the user-interface thread); a plain value.
class MergePageModel {
  public:
    // number: the graph whose sheet it is; page: DataViewPane::MergeSheetOf(number).
    MergePageModel(std::uint32_t number, const MergePage& page);

    // A sibling box (0..2) toggled; a disabled box does not change. "Separate Axes" stays
    // enabled only while a sibling is checked, and is unchecked when none is.
    void SetSiblingChecked(std::size_t box, bool checked);
    void SetSeparateAxes(bool checked);

    const std::array<MergeBox, 3>& Boxes() const { return boxes_; }
    bool SeparateAxesEnabled() const { return separateEnabled_; }
    bool SeparateAxesChecked() const { return separateChecked_; }
    std::uint32_t Number() const { return number_; }
    // OK: bit n-1 for each checked sibling n, and the flag (set only with a sibling checked).
    std::uint8_t MergeMask() const;
    bool SeparateAxes() const { return separateChecked_ && MergeMask() != 0; }

    static std::string SheetTitle();        // "Dynamic Data View Merge"
    static std::string PageTitle();         // "Merge Sibling Plots"
    static std::string RestrictionsText();  // the restrictions beside the boxes

  private:
    void RefreshSeparateAxes();

    std::uint32_t number_;
    std::array<MergeBox, 3> boxes_;
    bool separateEnabled_ = false;
    bool separateChecked_ = false;
};

// String-table ids of the merge page's texts (resources/strings/graphs.inc).
namespace merge_page_text {
constexpr int kSheetTitle = 65250;
constexpr int kPageTitle = 65251;
constexpr int kMergeGroup = 65252;   // "Merge Plot Data"
constexpr int kSourceGroup = 65253;  // "Data Source"
constexpr int kSeparateAxes = 65254;
constexpr int kRestrictions = 65255;
}  // namespace merge_page_text

}  // namespace vimo::graphs
