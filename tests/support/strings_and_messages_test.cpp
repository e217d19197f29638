/*
 * Checks the support layer: status codes, the text table, UTF-8 cutting, version numbers and
 * message boxes. The message tests run against a scripted service: answers are queued first, the
 * call under test runs, and the recorded messages are read back afterwards. No real window is
 * needed, since owner visibility is scripted too.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vimo/fakes/scripted_message_service.h"
#include "vimo/support/message_service.h"
#include "vimo/support/status.h"
#include "vimo/support/strings.h"
#include "vimo/support/version.h"

namespace vimo::support {
namespace {

TEST(StatusCodes, HaveTheirEstablishedBitPatterns) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
    EXPECT_EQ(static_cast<std::uint32_t>(CO_E_ALREADYINITIALIZED), 0x800401F1u);
    EXPECT_TRUE(Failed(E_FAIL));
    EXPECT_TRUE(Succeeded(S_FALSE));
}

TEST(StringTable, KnownAndMissingIds) {
    EXPECT_EQ(LoadText(1000), "VIMO - Vimolux");
    EXPECT_EQ(LoadText(2001), "File Import Error");
    EXPECT_EQ(LoadText(2002), "File Creation Error");
    EXPECT_EQ(LoadWideText(1000), "VIMO - Vimolux");
    EXPECT_EQ(LoadText(-7), "");
    EXPECT_FALSE(HasText(59999));
}

TEST(StringTable, CutsCountBytesOrCharactersAndNeverSplitACharacter) {
    const std::string umlauts(600, 'a');
    EXPECT_EQ(CutUtf8Bytes(umlauts, 511).size(), 511u);
    std::string wide;
    for (int i = 0; i < 1100; ++i) {
        wide += "\xC3\xA4";  // one two-byte character
    }
    EXPECT_EQ(CutUtf8Chars(wide, 1023).size(), 2046u);
    // Byte 511 would fall inside the 256th two-byte character, so the cut backs up to 255 whole
    // characters, 510 bytes.
    EXPECT_EQ(CutUtf8Bytes(wide, 511).size(), 510u);
    EXPECT_EQ(CutUtf8Chars("abc", 10), "abc");
}

TEST(StringTable, FormatTextReplacesFirstPlaceholder) {
    EXPECT_EQ(FormatText("Unable to create file:\n%s.", "/tmp/x.vimo"),
              "Unable to create file:\n/tmp/x.vimo.");
    EXPECT_EQ(FormatText("no placeholder", "x"), "no placeholder");
}

TEST(Version, TextAndNumber) {
    EXPECT_EQ(ProgramVersionText(), "V1.10.0.5");
    const struct {
        const char* text;
        unsigned number;
    } cases[] = {{"1.10.0.5", 2005}, {"V1.10.0.5", 2005}, {"V1.2.0.6", 1206},
                 {"1.2", 1200},      {"1.2.0.6.9", 1215}, {"", 0},
                 {"V", 0},           {"2", 2000}};
    for (const auto& c : cases) {
        EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
    }
}

TEST(MessageService, HiddenOwnerShowsNothingAndAnswersZero) {
    fakes::ScriptedMessageService messages;
    messages.SetOwnerVisible(false);
    // Queued so that a box shown by mistake would return IDYES instead of kNotShown.
    messages.QueueAnswer(IDYES);
    EXPECT_EQ(ShowMessage(messages, 1000, 1000, MB_YESNO), kNotShown);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(MessageService, ShowsTableTextsCutTo510AndReturnsTheAnswer) {
    fakes::ScriptedMessageService messages;
    messages.QueueAnswer(IDNO);
    EXPECT_EQ(messages.Show(std::string(700, 'x'), "VIMO - Vimolux", MB_YESNO), IDNO);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text.size(), 510u);
    EXPECT_EQ(messages.Messages()[0].style, MB_YESNO);
}

TEST(MessageService, FormattedMessageIsAStopBoxWithOk) {
    fakes::ScriptedMessageService messages;
    // Text 2002 becomes the caption. The call runs on a worker so that the recorded thread id can
    // be told from the test's own, and the join must come before the messages are read.
    std::thread worker([&] { ShowFormattedMessage(messages, 1000, 2002, "file.vimo"); });
    worker.join();
    ASSERT_EQ(messages.Messages().size(), 1u);
    const auto m = messages.Messages()[0];
    EXPECT_EQ(m.caption, "File Creation Error");
    EXPECT_EQ(m.style, MB_OK | MB_ICONSTOP);
    EXPECT_NE(m.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace vimo::support
