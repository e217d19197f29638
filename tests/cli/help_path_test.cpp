/*
 * Checks how help-path chooses its folder and what it prints, the folder alone or the page of one
 * topic. The first test gives VIMO_HELP_DIR an empty value and expects a folder derived from the
 * program's own path; the second points it at a temporary folder holding a single page, so one
 * topic is found and another is not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

// Without VIMO_HELP_DIR the pages are found beside the program, as the build puts them.
TEST(CliHelpPath, FindsThePagesBesideTheProgram) {
    // Normalizing works on the text alone, which the exact comparison needs: a program at
    // /b/bin/vimo-cli gives /b/share/vimo/help, with no ".." left in it.
    const std::filesystem::path shipped =
        (std::filesystem::path(VIMO_CLI).parent_path() / "../share/vimo/help").lexically_normal();
    const CliOutcome found = RunCli("help-path", "VIMO_HELP_DIR=");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, shipped.string() + "\n");
    const CliOutcome page = RunCli("help-path --topic 1003", "VIMO_HELP_DIR=");
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out, (shipped / "slider-properties.html").string() + "\n");
}

TEST(CliHelpPath, TheEnvironmentNamesAnotherFolderAndAMissingOneFails) {
    TempFolder folder;
    std::ofstream(folder.Path("tool-window.html")) << "<html></html>";
    const CliOutcome found = RunCli("help-path --topic=1000", "VIMO_HELP_DIR=" + folder.Path());
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, folder.Path("tool-window.html") + "\n");

    struct Case {
        const char* arguments;
        std::string environment;
        int status;
        const char* says;
    };
    // An absent page or folder exits with 1, a number that is no topic with 2. The topic list
    // skips 1007 and 1008.
    const Case cases[] = {
        {"help-path --topic 1003", folder.Path(), 1, "slider-properties.html is missing"},
        {"help-path", folder.Path("gone"), 1, "no help pages found in"},
        {"help-path --topic 1007", folder.Path(), 2,
         "'1007' is not a help topic; the topics are "
         "1000, 1001, 1002, 1003, 1004, 1005, 1006, "
         "1009, 1010, 1011"},
    };
    for (const Case& c : cases) {
        const CliOutcome failed = RunCli(c.arguments, "VIMO_HELP_DIR=" + c.environment);
        EXPECT_EQ(failed.status, c.status) << c.arguments;
        EXPECT_EQ(failed.out, "");
        EXPECT_NE(failed.err.find(c.says), std::string::npos) << failed.err;
    }
}

}  // namespace
}  // namespace vimo::cli::testing
