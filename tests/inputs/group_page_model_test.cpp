/*
 * Checks the page that edits the name of a user input group. The tests build the page from a
 * group, set the name text and call Apply, which may ask about a blank name through the scripted
 * message service. They then compare the outcome, the field to focus, the name in the group and
 * the questions asked.
 */
#include "vimo/inputs/group_page_model.h"

#include <gtest/gtest.h>

#include "vimo/fakes/scripted_message_service.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {
namespace {

using target::PageField;
using target::PageOutcome;

TEST(GroupPage, TheBoxShowsTheDefaultNameOfItsGroupWhateverItIsCalled) {
    fakes::ScriptedMessageService messages;
    UserInputGroup group = UserInputGroup::Defaults(3);
    group.name = "Motor";
    const GroupPageModel page(group, messages);
    EXPECT_EQ(page.BoxCaption(), "User Defined Group 3");
    EXPECT_EQ(page.NameText(), "Motor");
    EXPECT_EQ(GroupPageModel::PageTitle(), "General");
}

TEST(GroupPage, AnEmptyNameIsAcceptedOnlyWhenTheUserSaysYes) {
    struct Case {
        const char* name;
        support::MessageAnswer answer;  // kNotShown: the window hidden
        PageOutcome outcome;
        std::size_t asked;
    };
    for (const Case c : {Case{"", support::IDNO, PageOutcome::kStay, 1},
                         Case{"", support::IDYES, PageOutcome::kAccepted, 1},
                         Case{"", support::kNotShown, PageOutcome::kStay, 0},
                         Case{"Pumps", support::IDNO, PageOutcome::kAccepted, 0}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        fakes::ScriptedMessageService messages;
        if (c.answer == support::kNotShown) {
            // With the owner hidden the question cannot be shown, so no answer is queued; Apply
            // then has to treat the blank name as if the user had said no.
            messages.SetOwnerVisible(false);
        } else {
            // For "Pumps" the queued IDNO must stay unused: a question asked there would keep the
            // page open.
            messages.QueueAnswer(c.answer);
        }
        GroupPageModel page(UserInputGroup::Defaults(2), messages);
        page.SetNameText(c.name);
        const target::PageApplyResult result = page.Apply();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.focus,
                  c.outcome == PageOutcome::kStay ? PageField::kGroupName : PageField::kNone);
        // The name reaches the group even when the page stays open, so after a refusal the group
        // already holds the blank name.
        EXPECT_EQ(page.Group().name, c.name);
        ASSERT_EQ(messages.Messages().size(), c.asked);
        if (c.asked == 1) {
            const auto m = messages.Messages()[0];
            EXPECT_EQ(m.text, "Control group name is blank. Continue?");
            EXPECT_EQ(m.caption, "User Input Group Properties");
            EXPECT_EQ(m.style, support::MB_YESNO);
        }
    }
}

TEST(GroupPage, OkCutsTheNameToTheRecordsField) {
    fakes::ScriptedMessageService messages;
    GroupPageModel page(UserInputGroup::Defaults(1), messages);
    page.SetNameText(std::string(300, 'g'));
    // The cut happens silently: 300 characters are accepted like any other name, and no question
    // or error tells the user.
    EXPECT_EQ(page.Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page.Group().name, std::string(259, 'g'));
}

}  // namespace
}  // namespace vimo::inputs
