#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace vimo::app {
namespace {

TEST(CommandLine, HelpExplainsTheLogVariables) {
    const CommandLine line = ParseCommandLine({"--help"});
    EXPECT_EQ(line.action, CommandLine::Action::kHelp);
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("\n  VIMO_LOG "), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  VIMO_LOG_HEADER "), std::string::npos) << usage;
}

TEST(CommandLine, HelpDirNamesTheHelpFolder) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLine::Action action;
        std::optional<std::filesystem::path> folder;
        std::optional<std::string> panel;
    };
    const Case cases[] = {
        {{"--help-dir", "/opt/help", "p.vimo"}, CommandLine::Action::kStart, "/opt/help", "p.vimo"},
        {{"--help-dir=/opt/help"}, CommandLine::Action::kStart, "/opt/help", std::nullopt},
        {{"p.vimo"}, CommandLine::Action::kStart, std::nullopt, "p.vimo"},
        {{"--help-dir"}, CommandLine::Action::kError, std::nullopt, std::nullopt},
        {{"--help-dir="}, CommandLine::Action::kError, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments[0];
        EXPECT_EQ(line.helpFolder, c.folder) << c.arguments[0];
        EXPECT_EQ(line.panelPath, c.panel) << c.arguments[0];
    }
    EXPECT_NE(UsageText().find("\n  --help-dir DIR "), std::string::npos);
    EXPECT_NE(UsageText().find("\n  VIMO_HELP_DIR "), std::string::npos);
}

// A folder the user named but that is not there is worth a warning at start; missing shipped
// pages are only logged.
TEST(CommandLine, AMissingHelpFolderTheUserNamedIsWarnedAbout) {
    using Source = support::HelpLocation::Source;
    EXPECT_EQ(MissingHelpText({"/x", Source::kCommandLine, false}),
              "vimo: the help folder /x (--help-dir) is not there; Help shows nothing");
    EXPECT_EQ(MissingHelpText({"/x", Source::kEnvironment, false}),
              "vimo: the help folder /x (VIMO_HELP_DIR) is not there; Help shows nothing");
    EXPECT_EQ(MissingHelpText({"/x", Source::kCommandLine, true}), "");
    EXPECT_EQ(MissingHelpText({"/x", Source::kShipped, false}), "");
}

const char* NoEnvironment(const char*) {
    return nullptr;
}

const char* OnlyEmptyDisplay(const char* name) {
    return std::string_view(name) == "DISPLAY" ? "" : nullptr;
}

const char* X11Display(const char* name) {
    return std::string_view(name) == "DISPLAY" ? ":0" : nullptr;
}

const char* WaylandDisplay(const char* name) {
    return std::string_view(name) == "WAYLAND_DISPLAY" ? "wayland-0" : nullptr;
}

const char* OffscreenPlatform(const char* name) {
    return std::string_view(name) == "QT_QPA_PLATFORM" ? "offscreen" : nullptr;
}

TEST(CommandLine, ADisplayIsNeededUnlessAPlatformIsChosen) {
    struct Case {
        const char* (*environment)(const char*);
        std::vector<std::string> arguments;
        bool missing;
    };
    const Case cases[] = {
        {NoEnvironment, {}, true},      {OnlyEmptyDisplay, {}, true},
        {X11Display, {}, false},        {WaylandDisplay, {}, false},
        {OffscreenPlatform, {}, false}, {NoEnvironment, {"-platform", "offscreen"}, false},
    };
    for (const Case& c : cases) {
        const std::string text = MissingDisplayText(ParseCommandLine(c.arguments), c.environment);
        EXPECT_EQ(!text.empty(), c.missing) << text;
        if (c.missing) {
            EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
            EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
            EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << text;
        }
    }
}

TEST(CommandLine, TheProgramWithoutADisplaySaysSoAndExits) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + VIMO_PROGRAM +
        " 2>&1 </dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_EQ(output, MissingDisplayText({}, NoEnvironment) + "\n");
}

}  // namespace
}  // namespace vimo::app
