/*
 * Pins the text of the log: how an error or a message becomes one line, and how lines reach the
 * file. The formatting tests pass a fixed time and can compare whole strings; the file tests go
 * through ConfigureLog and the writing functions, which stamp the current time, so they match it
 * with a pattern. Log settings are shared by the process, so the fixture switches the log off
 * again after a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "vimo/fakes/scripted_message_service.h"
#include "vimo/support/log.h"
#include "vimo/support/message_service.h"

namespace vimo::support {
namespace {

// std::tm counts years from 1900 and months from 0, so month 11 prints as 12. The one-digit day,
// hour, minute and second show the padding with zeros.
std::tm SampleTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// The folder is dropped from the source path with either kind of slash, the code has eight hex
// digits, and an empty signature leaves out its field together with the space before it. A
// negative line number is printed as it is.
TEST(LogLine, FormsWithAndWithoutSignature) {
    const struct {
        XLogged error;
        const char* line;
    } cases[] = {
        {XLogged(E_INVALIDARG, "/build/src/core/QUORIXUI.cpp", 412,
                 "long CQUORIXUI::AddMenuItems(IMenu*)"),
         "2026-12-03/09:05:07 0x80070057 \"QUORIXUI.cpp\":412 \"long "
         "CQUORIXUI::AddMenuItems(IMenu*)\"\n"},
        {XLogged(E_FAIL, "C:\\src\\VIMOMenuItem.cpp", 7, ""),
         "2026-12-03/09:05:07 0x80004005 \"VIMOMenuItem.cpp\":7\n"},
        {XLogged(S_FALSE, "plain", -1, ""), "2026-12-03/09:05:07 0x00000001 \"plain\":-1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLogLine(c.error, SampleTime()), c.line);
    }
}

TEST(LogLine, IsCutAt2048CharactersAndStillEndsTheLine) {
    const XLogged error(E_FAIL, "f.cpp", 1, std::string(5000, 's'));
    const std::string line = FormatLogLine(error, SampleTime());
    // The cap includes the line end, which leaves 2047 characters of text.
    EXPECT_EQ(line.size(), 2048u);
    EXPECT_EQ(line.back(), '\n');
}

// Line breaks, quotes and backslashes are escaped. Because the backslash is escaped as well, a
// real line break stays distinct from a typed backslash and n.
TEST(LogLine, MessageFormKeepsEachMessageOnOneLine) {
    const struct {
        const char* caption;
        const char* text;
        const char* line;
    } cases[] = {
        {"VIMO - Vimolux", "Saved.", "2026-12-03/09:05:07 message \"VIMO - Vimolux\" \"Saved.\"\n"},
        {"File Import Error", "Unable to import file:\n/tmp/a \"b\".",
         "2026-12-03/09:05:07 message \"File Import Error\" \"Unable to import file:\\n/tmp/a "
         "\\\"b\\\".\"\n"},
        {"c", "back\\slash\r", "2026-12-03/09:05:07 message \"c\" \"back\\\\slash\\r\"\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMessageLogLine(c.caption, c.text, SampleTime()), c.line);
    }
    // Cut at the cap without splitting a character, and still a line of its own.
    std::string umlauts;
    // Each letter is two bytes in UTF-8, so 1200 of them make 2400 bytes, past the cap.
    for (int i = 0; i < 1200; ++i) {
        umlauts += "\xC3\xA4";
    }
    const std::string line = FormatMessageLogLine("c", umlauts, SampleTime());
    EXPECT_LE(line.size(), 2048u);
    EXPECT_EQ(line.back(), '\n');
    // The prefix is 33 bytes and the line end 1. Up to 2048 that leaves 2014 bytes, or 1007
    // letters; an even rest fits whole letters with no closing quote after them.
    EXPECT_EQ((line.size() - 1 - std::string("2026-12-03/09:05:07 message \"c\" \"").size()) % 2,
              0u);
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("vimo_log_test_" + std::to_string(::getpid()) + ".log");
        // The log appends, so a file left by an earlier run would show up in Contents().
        std::filesystem::remove(path_);
    }
    void TearDown() override {
        // Switched off first, so that nothing written later creates the file again.
        ConfigureLog({});
        std::filesystem::remove(path_);
    }
    std::string Contents() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path path_;
};

TEST_F(LogFile, HeaderPrecedesFirstLineOnlyAndLinesAppend) {
    ConfigureLog({true, path_.string(), "VIMO test log"});
    WriteLog(XLogged(E_FAIL, "a/b.cpp", 3, ""));
    WriteLog(XLogged(E_OUTOFMEMORY, "c.cpp", 4, "void f()"));
    // The whole file must match, so a second header or an extra line fails the test.
    const std::regex expected(
        "VIMO test log\n"
        "\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d 0x80004005 \"b.cpp\":3\n"
        "\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d 0x8007000E \"c.cpp\":4 \"void f\\(\\)\"\n");
    EXPECT_TRUE(std::regex_match(Contents(), expected)) << Contents();
}

TEST_F(LogFile, OffByDefaultAndSwitchedOnByEnvironment) {
    ConfigureLog({});
    WriteLog(XLogged(E_FAIL, "x.cpp", 1, ""));
    EXPECT_FALSE(std::filesystem::exists(path_));

    ::unsetenv("VIMO_LOG");
    // The variable is removed first because the surrounding environment may have set it.
    ConfigureLogFromEnvironment();
    EXPECT_FALSE(CurrentLogSettings().enabled);

    ::setenv("VIMO_LOG", path_.c_str(), 1);
    ::unsetenv("VIMO_LOG_HEADER");
    ConfigureLogFromEnvironment();
    ::unsetenv("VIMO_LOG");
    // VIMO_LOG is already unset here and the line still arrives: the environment counts when the
    // log is configured, not when a line is written.
    WriteLog(XLogged(E_FAIL, "x.cpp", 1, ""));
    // Searching backwards from position 0 can match only there, so this tests how the file begins.
    EXPECT_EQ(Contents().rfind(std::string(kDefaultLogHeader) + "\n", 0), 0u);
}

TEST_F(LogFile, EveryMessageTheToolGivesIsLoggedShownOrNot) {
    fakes::ScriptedMessageService messages;
    ShowMessage(messages, 1000, 1000, MB_OK);  // before the log is on: not written
    ConfigureLog({true, path_.string(), "h"});
    messages.Show("first", "VIMO - Vimolux", MB_OK);
    messages.SetOwnerVisible(false);
    messages.Show("second\nline", "VIMO - Vimolux", MB_OK);
    // Four backslashes in this literal match one in the file, so the break inside the second
    // message must appear as a backslash and n.
    const std::regex expected(
        "h\n"
        "\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d message \"VIMO - Vimolux\" \"first\"\n"
        "\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d message \"VIMO - Vimolux\" "
        "\"second\\\\nline\"\n");
    EXPECT_TRUE(std::regex_match(Contents(), expected)) << Contents();
}

// A log that cannot be opened (a missing folder, a folder in place of the file) loses the line:
// nothing is thrown, nothing is printed, nothing is created, and the line is not kept for later.
TEST_F(LogFile, UnopenableFileDropsTheLineSilently) {
    // This folder lies beside path_, where TearDown does not remove it; the test does so itself.
    const std::filesystem::path folder = path_.string() + ".d";
    std::filesystem::create_directory(folder);
    for (const std::string& unopenable : {folder.string() + "/missing/vimo.log", folder.string()}) {
        SCOPED_TRACE(unopenable);
        ConfigureLog({true, unopenable, "h"});
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_NO_THROW(WriteLog(XLogged(E_FAIL, "lost.cpp", 1, "")));
        EXPECT_NO_THROW(WriteMessageLog("c", "lost"));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Removes only an empty folder and throws otherwise, so the checks above come first.
    std::filesystem::remove(folder);

    // The same process can log again once the path is usable, and the match shows that no lost
    // line turns up late.
    ConfigureLog({true, path_.string(), "h"});
    WriteLog(XLogged(E_FAIL, "kept.cpp", 2, ""));
    const std::regex expected(
        "h\n\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d 0x80004005 \"kept.cpp\":2\n");
    EXPECT_TRUE(std::regex_match(Contents(), expected)) << Contents();
}

TEST(RaiseLogged, CarriesCodeFileLineAndSignature) {
    try {
        VIMO_RAISE_LOGGED(E_INVALIDARG);
        // Reached only if the macro did not throw.
        FAIL();
    } catch (const XLogged& e) {
        EXPECT_EQ(e.Code(), E_INVALIDARG);
        EXPECT_NE(e.SourceFile().find("log_test.cpp"), std::string::npos);
        EXPECT_GT(e.Line(), 0);
        // GoogleTest puts the body of a test into a method named TestBody, which the recorded
        // signature must name.
        EXPECT_NE(e.Signature().find("TestBody"), std::string::npos);
    }
}

}  // namespace
}  // namespace vimo::support
