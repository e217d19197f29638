#pragma once

#include <string>

#include "vimo/inputs/user_input_config.h"
#include "vimo/support/message_service.h"
#include "vimo/target/property_page.h"

namespace vimo::inputs {

// The "General" page of a group's property sheet without its widgets: the group box caption,
// the name field and OK with its question. The Qt page shows this state and forwards the typed
// name. Single thread (the user-interface thread); the message service must outlive the model.
class GroupPageModel {
  public:
    // group: the working copy of the group (the pane's GroupCopy).
    GroupPageModel(UserInputGroup group, support::MessageService& messages);

    void SetNameText(const std::string& text) { nameText_ = text; }
    // OK: the name (at most 259 bytes) into the copy. An empty name asks "Control group name is
    // blank. Continue?" (Yes/No): Yes accepts it; No, and a question that was not shown, keep
    // the sheet open on the name field.
    target::PageApplyResult Apply();

    // ---- state shown ----
    const UserInputGroup& Group() const { return group_; }
    const std::string& NameText() const { return nameText_; }
    // The group box caption: the default name of the group with this box id ("User Defined
    // Group 1" .. "7"), whatever the group is called now; empty for an unknown box id.
    std::string BoxCaption() const;

    // "General".
    static std::string PageTitle();

  private:
    UserInputGroup group_;
    support::MessageService& messages_;
    std::string nameText_;
};

}  // namespace vimo::inputs
