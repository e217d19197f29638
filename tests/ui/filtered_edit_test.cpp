/*
 * Drives a line edit with simulated keys, inserts and program-set texts, and compares what it then
 * holds. The filter mode decides per keystroke which characters get in, while setText bypasses it.
 * The number given to the constructor comes back as the first argument of the KeyReported signal,
 * the key code as the second.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "vimo/ui/filtered_edit.h"

namespace vimo::ui {
namespace {

struct TypingCase {
    FilterMode mode;
    const char* typed;
    const char* shown;
};

TEST(FilteredEdit, LetsOnlyTheCharactersOfItsFormatBeTyped) {
    // A refused key is dropped and typing goes on: in decimal mode "-12a.3x" loses a, the point
    // and x, yet the 3 after them still lands, giving "-123". The enum list takes no typed
    // character at all.
    const TypingCase cases[] = {
        {FilterMode::kDecimal, "-12a.3x", "-123"},
        {FilterMode::kHex, "0x7fFg-Z.", "0x7fF-"},
        {FilterMode::kHex, "XABCDEF", "XABCDEF"},
        {FilterMode::kFractional, "-0.5e1", "-0.51"},
        {FilterMode::kEnumList, "12ab", ""},
        {FilterMode::kDigits, "-1x2.3a", "123"},
        {FilterMode::kDigitsPoint, "-1.5e2", "1.52"},
        {FilterMode::kAny, "Mode -A.x_9 #%", "Mode -A.x_9 #%"},
    };
    for (const TypingCase& c : cases) {
        FilteredEdit edit(309);
        edit.SetFilterMode(c.mode);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
    }
}

TEST(FilteredEdit, BackspaceAlwaysWorksAndProgramTextsAreNotFiltered) {
    FilteredEdit edit(1);
    edit.SetFilterMode(FilterMode::kEnumList);
    edit.setText("Mode A");
    EXPECT_EQ(edit.text(), "Mode A");
    edit.SetFilterMode(FilterMode::kDecimal);
    edit.setText("12");
    // Puts the cursor behind the text without selecting it, so Backspace removes just the 2.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1");
}

TEST(FilteredEdit, AProgramTextWithForeignCharactersStillTakesOnlyTheModesCharacters) {
    FilteredEdit edit(1);
    edit.SetFilterMode(FilterMode::kHex);
    edit.setText("300*");
    edit.end(false);
    QTest::keyClicks(&edit, "z1.");
    EXPECT_EQ(edit.text(), "300*1");
}

TEST(FilteredEdit, PasteOfForeignCharactersIsRefused) {
    FilteredEdit edit(1);
    edit.SetFilterMode(FilterMode::kDecimal);
    // An insert is taken whole or not at all: "12z" leaves the edit empty, not "12".
    edit.insert("12z");
    EXPECT_EQ(edit.text(), "");
    edit.insert("-42");
    EXPECT_EQ(edit.text(), "-42");
    edit.SetFilterMode(FilterMode::kAny);
    edit.insert(QString::fromUtf8(" Gr\u00fc\u00dfe"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("-42 Gr\u00fc\u00dfe"));
}

TEST(FilteredEdit, ReportsTabAndEnterWithItsIdAndTabMovesTheFocus) {
    QWidget page;
    auto* first = new FilteredEdit(309, &page);
    auto* second = new FilteredEdit(310, &page);
    page.show();
    first->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page) || first->hasFocus());
    QSignalSpy spy(first, &FilteredEdit::KeyReported);

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(first->hasFocus()) << "Enter leaves the focus to the owner";
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Backtab);
    EXPECT_TRUE(first->hasFocus());

    // Return and Tab went to the first edit; Backtab went to the second, which this spy does not
    // watch.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 309);
    EXPECT_EQ(spy.at(0).at(1).toInt(), static_cast<int>(Qt::Key_Return));
    EXPECT_EQ(spy.at(1).at(1).toInt(), static_cast<int>(Qt::Key_Tab));
}

}  // namespace
}  // namespace vimo::ui
