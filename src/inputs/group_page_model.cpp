/*
 * Edits a group's name beside a working copy of the group, which changes only when Apply stores
 * the name and decides whether the page may close.
 */
#include "vimo/inputs/group_page_model.h"

#include "vimo/inputs/input_ids.h"
#include "vimo/inputs/input_page_texts.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {

namespace {

constexpr std::size_t kMaxNameBytes = 259;  // the record's 260 bytes with the terminator

}  // namespace

// nameText_ reads group_, not the moved-from parameter, so group_ must stay declared before it.
GroupPageModel::GroupPageModel(UserInputGroup group, support::MessageService& messages)
    : group_(std::move(group)), messages_(messages), nameText_(group_.name) {}

std::string GroupPageModel::PageTitle() {
    return support::LoadText(input_page_text::kGeneral);
}

std::string GroupPageModel::BoxCaption() const {
    // Box id 396 gives group 2; an unknown id gives group 0 and so text id 0.
    const int id = GroupNameTextIdOf(GroupOfBoxId(group_.boxId));
    return id == 0 ? std::string() : support::LoadText(id);
}

target::PageApplyResult GroupPageModel::Apply() {
    group_.name = support::CutUtf8Bytes(nameText_, kMaxNameBytes);
    // The copy already holds the empty name here, and refusing does not restore the old one.
    if (group_.name.empty() &&
        support::ShowMessage(messages_, kTextGroupNameBlank, kTextGroupProperties,
                             support::MB_YESNO) != support::IDYES) {
        return {target::PageOutcome::kStay, target::PageField::kGroupName};
    }
    return {target::PageOutcome::kAccepted, target::PageField::kNone};
}

}  // namespace vimo::inputs
