#include "vimo/inputs/group_page_model.h"

#include "vimo/inputs/input_page_texts.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {

namespace {

constexpr std::size_t kMaxNameBytes = 259;  // the record's 260 bytes with the terminator

}  // namespace

GroupPageModel::GroupPageModel(UserInputGroup group, support::MessageService& messages)
    : group_(std::move(group)), messages_(messages), nameText_(group_.name) {}

std::string GroupPageModel::PageTitle() {
    return support::LoadText(input_page_text::kGeneral);
}

std::string GroupPageModel::BoxCaption() const {
    for (std::uint32_t number = 1; number <= kGroupCount; ++number) {
        if (UserInputGroup::Defaults(number).boxId == group_.boxId) {
            return support::LoadText(kTextUserDefinedGroup1 + static_cast<int>(number) - 1);
        }
    }
    return {};
}

target::PageApplyResult GroupPageModel::Apply() {
    group_.name = support::CutUtf8Bytes(nameText_, kMaxNameBytes);
    if (group_.name.empty() &&
        support::ShowMessage(messages_, kTextGroupNameBlank, kTextGroupProperties,
                             support::MB_YESNO) != support::IDYES) {
        return {target::PageOutcome::kStay, target::PageField::kGroupName};
    }
    return {target::PageOutcome::kAccepted, target::PageField::kNone};
}

}  // namespace vimo::inputs
