/*
 * Runs a session that stops at an unanswered question and checks that the log file named by
 * VIMO_LOG holds the header and that one message. The help must then list both log variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

namespace fs = std::filesystem;

TEST(CliLog, VimoLogNamesTheFileThatReceivesEveryMessageAndIsDocumented) {
    const TempFolder folder;
    const fs::path panel = folder.Path("empty.vimo"), log = folder.Path("vimo.log");
    ASSERT_EQ(RunCli("new " + panel.string()).status, 0);

    // Nothing configured: the run question is asked, and nobody answers it.
    const CliOutcome run = RunCli("sim session " + panel.string() + " --run-ms 10",
                                  "VIMO_LOG=" + log.string() + " VIMO_LOG_HEADER='session log'");
    EXPECT_NE(run.status, 0);
    // The match covers the whole file, so a second message would fail it. The four backslashes
    // before the n match a literal backslash: the message's line break is logged as the two
    // characters \n.
    const std::regex expected(
        "session log\n"
        "\\d{4}-\\d\\d-\\d\\d/\\d\\d:\\d\\d:\\d\\d message \"VIMO - Vimolux\" \"Warning: There are "
        "currenty no controls configured to modify variables in data memory\\. \\\\nDo you wish to "
        "run anyway\\?\"\n");
    const std::string written = ReadWholeFile(log);
    EXPECT_TRUE(std::regex_match(written, expected)) << written;

    const CliOutcome help = RunCli("--help");
    // The trailing space keeps VIMO_LOG_HEADER from passing for VIMO_LOG.
    EXPECT_NE(help.out.find("VIMO_LOG "), std::string::npos);
    EXPECT_NE(help.out.find("VIMO_LOG_HEADER "), std::string::npos);
}

}  // namespace
}  // namespace vimo::cli::testing
