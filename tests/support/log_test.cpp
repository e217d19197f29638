#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "vimo/support/log.h"

namespace vimo::support {
namespace {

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
    EXPECT_EQ(line.size(), 2048u);
    EXPECT_EQ(line.back(), '\n');
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("vimo_log_test_" + std::to_string(::getpid()) + ".log");
        std::filesystem::remove(path_);
    }
    void TearDown() override {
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
    ConfigureLogFromEnvironment();
    EXPECT_FALSE(CurrentLogSettings().enabled);

    ::setenv("VIMO_LOG", path_.c_str(), 1);
    ::unsetenv("VIMO_LOG_HEADER");
    ConfigureLogFromEnvironment();
    ::unsetenv("VIMO_LOG");
    WriteLog(XLogged(E_FAIL, "x.cpp", 1, ""));
    EXPECT_EQ(Contents().rfind(std::string(kDefaultLogHeader) + "\n", 0), 0u);
}

TEST_F(LogFile, UnopenableFileDropsTheLineSilently) {
    ConfigureLog({true, "/nonexistent-dir/vimo.log", "h"});
    WriteLog(XLogged(E_FAIL, "x.cpp", 1, ""));
    SUCCEED();
}

TEST(RaiseLogged, CarriesCodeFileLineAndSignature) {
    try {
        VIMO_RAISE_LOGGED(E_INVALIDARG);
        FAIL();
    } catch (const XLogged& e) {
        EXPECT_EQ(e.Code(), E_INVALIDARG);
        EXPECT_NE(e.SourceFile().find("log_test.cpp"), std::string::npos);
        EXPECT_GT(e.Line(), 0);
        EXPECT_NE(e.Signature().find("TestBody"), std::string::npos);
    }
}

}  // namespace
}  // namespace vimo::support
