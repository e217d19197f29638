/*
 * Holds the choices of a page of sibling boxes plus one separate-axes option. The constructor
 * copies them from a MergePage; each accepted box change then works out anew whether the option is
 * available, and MergeMask turns the ticked boxes into bits.
 */
#include "vimo/graphs/merge_page_model.h"

#include <algorithm>

#include "vimo/graphs/graph_codes.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {

MergePageModel::MergePageModel(std::uint32_t number, const MergePage& page) : number_(number) {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        MergeBox& box = boxes_[i];
        box.number = page.siblings[i];
        // Caption ids are consecutive: box number 1 takes kFirstCaptionTextId itself, number 2 the
        // id after it.
        box.caption = support::LoadText(static_cast<int>(kFirstCaptionTextId + box.number - 1));
        box.enabled = page.valid[i];
        box.checked = page.checked[i];
    }
    separateChecked_ = page.separateAxesChecked;
    separateEnabled_ = page.separateAxesEnabled;
}

void MergePageModel::SetSiblingChecked(std::size_t box, bool checked) {
    if (box >= boxes_.size() || !boxes_[box].enabled) {
        return;
    }
    boxes_[box].checked = checked;
    RefreshSeparateAxes();
}

void MergePageModel::SetSeparateAxes(bool checked) {
    if (separateEnabled_) {
        separateChecked_ = checked;
    }
}

// Clearing the last ticked box also clears the option, so ticking a box again enables it but
// leaves it unticked.
void MergePageModel::RefreshSeparateAxes() {
    separateEnabled_ =
        std::any_of(boxes_.begin(), boxes_.end(), [](const MergeBox& b) { return b.checked; });
    if (!separateEnabled_) {
        separateChecked_ = false;
    }
}

std::uint8_t MergePageModel::MergeMask() const {
    std::uint8_t mask = 0;
    for (const MergeBox& box : boxes_) {
        // The range test keeps number 0 out of the shift. Numbers 1 and 3 ticked, both within
        // kGraphCount, give 1 | 4 = 5.
        if (box.checked && box.number >= 1 && box.number <= kGraphCount) {
            mask = static_cast<std::uint8_t>(mask | (1u << (box.number - 1)));
        }
    }
    return mask;
}

std::string MergePageModel::SheetTitle() {
    return support::LoadText(merge_page_text::kSheetTitle);
}

std::string MergePageModel::PageTitle() {
    return support::LoadText(merge_page_text::kPageTitle);
}

std::string MergePageModel::RestrictionsText() {
    return support::LoadText(merge_page_text::kRestrictions);
}

}  // namespace vimo::graphs
