/*
 * Checks how a help folder is chosen and how topic numbers turn into page files, then checks the
 * shipped HTML pages themselves. The fixture tests build a throwaway tree with a program folder, a
 * shipped help folder and a user's folder, and read the log back to see what was reported. The
 * later tests use the pages of the source tree, found through VIMO_TEST_DATA, and treat them as a
 * graph in which href and src values are the edges.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "vimo/support/help.h"
#include "vimo/support/log.h"

namespace vimo::support {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing log fails the searches in it
// instead of throwing.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vimo_help_test_" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart. Leftovers of an earlier run with the same id
        // are cleared first.
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "share/vimo/help");
        fs::create_directories(root_ / "mine");
        log_ = root_ / "log.txt";
        // The log goes into the test's own tree, and its settings outlive the fixture object.
        ConfigureLog({true, log_.string(), "h"});
    }
    void TearDown() override {
        // Logging is reset before the tree goes, so no later line is aimed at a deleted folder.
        ConfigureLog({});
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path log_;
};

TEST_F(HelpFolderTest, TheFolderGivenWinsAndAMissingOneIsNotReplacedByTheShippedPages) {
    const fs::path program = root_ / "bin/vimo";
    const std::string mine = (root_ / "mine").string();
    const std::string gone = (root_ / "gone").string();
    struct Case {
        std::optional<fs::path> commandLine;
        const char* environment;
        fs::path folder;
        HelpLocation::Source source;
        bool found;
    };
    // Precedence is command line, then environment, then the shipped folder beside the program's
    // bin. An empty environment value counts as unset. A folder that was named but does not exist
    // is still returned, with found false: with gone on the command line and mine in the
    // environment, the answer is gone.
    const Case cases[] = {
        {std::nullopt, nullptr, root_ / "share/vimo/help", HelpLocation::Source::kShipped, true},
        {std::nullopt, "", root_ / "share/vimo/help", HelpLocation::Source::kShipped, true},
        {std::nullopt, mine.c_str(), root_ / "mine", HelpLocation::Source::kEnvironment, true},
        {mine, gone.c_str(), root_ / "mine", HelpLocation::Source::kCommandLine, true},
        {gone, mine.c_str(), root_ / "gone", HelpLocation::Source::kCommandLine, false},
        {std::nullopt, gone.c_str(), root_ / "gone", HelpLocation::Source::kEnvironment, false},
    };
    for (const Case& c : cases) {
        const HelpLocation found = LocateHelp(c.commandLine, c.environment, program);
        EXPECT_EQ(found.folder, c.folder);
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.found, c.found) << c.folder;
    }
    // The shipped folder is checked for existence too.
    fs::remove_all(root_ / "share");
    EXPECT_FALSE(LocateHelp(std::nullopt, nullptr, program).found);
}

TEST_F(HelpFolderTest, WhatCannotBeShownGivesNoPageAndIsLogged) {
    // The temporary stream closes at the end of this statement, so the page is on disk before it
    // is looked up.
    std::ofstream(root_ / "mine/tool-window.html") << "<html></html>";
    const HelpPages pages(root_ / "mine");
    EXPECT_EQ(pages.PageOf(kHelpToolWindow), root_ / "mine/tool-window.html");
    // Three different failures follow: a known topic whose file is missing, a number that belongs
    // to no topic, and no folder at all. They have separate notices, which are checked below.
    EXPECT_FALSE(pages.PageOf(kHelpSliderProperties));
    EXPECT_FALSE(pages.PageOf(1007));
    EXPECT_FALSE(HelpPages(std::nullopt).PageOf(kHelpToolWindow));
    const std::string log = Read(log_);
    EXPECT_NE(log.find("notice \"help page " + (root_ / "mine/slider-properties.html").string() +
                       " (topic 1003) not found\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("notice \"help topic 1007 has no page\""), std::string::npos) << log;
    EXPECT_NE(log.find("notice \"no help folder: help page tool-window.html (topic 1000) not "
                       "shown\""),
              std::string::npos)
        << log;
}

// The pages as they ship, in the source tree.
fs::path ShippedPages() {
    // Without the variable the path is relative to the working directory.
    const char* data = std::getenv("VIMO_TEST_DATA");
    return fs::path(data != nullptr ? data : "") / "../../resources/help";
}

TEST(ShippedHelpPages, EveryTopicTheProgramOpensHasAPage) {
    const HelpPages pages(ShippedPages());
    // The numbers are written out so that a topic dropped from HelpTopics() is still noticed; the
    // loop over that table below could not see it.
    for (int id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1009, 1010, 1011}) {
        EXPECT_TRUE(pages.PageOf(id)) << "topic " << id;
    }
    EXPECT_TRUE(fs::is_regular_file(ShippedPages() / kHelpContentsPage));
    for (const HelpTopic& topic : HelpTopics()) {
        EXPECT_TRUE(pages.PageOf(topic.contextId)) << topic.page;
    }
}

// Every link and every referenced file of every page is there, anchors included, and every
// page can be reached from the contents.
TEST(ShippedHelpPages, NoLinkLeadsNowhereAndEveryPageIsReachable) {
    const fs::path folder = ShippedPages();
    // Group 1 is the text between double quotes; values in single quotes or without quotes are not
    // seen. The pattern contains a parenthesis followed by a quote, which would end a plain raw
    // string, hence the re delimiter.
    const std::regex reference(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    const std::regex anchor(R"re(\b(?:name|id)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::map<std::string, std::string> pages;
    // Images and other files go into the map as well, so that src targets can be checked. Keys are
    // bare file names.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        pages[entry.path().filename().string()] = Read(entry.path());
    }
    ASSERT_TRUE(pages.contains(kHelpContentsPage));
    std::map<std::string, std::set<std::string>> anchors;
    // Anchors of all pages are gathered before links are checked, because a link may point to a
    // page later in the map.
    for (const auto& [name, text] : pages) {
        for (std::sregex_iterator a(text.begin(), text.end(), anchor), end; a != end; ++a) {
            anchors[name].insert((*a)[1]);
        }
    }
    std::map<std::string, std::set<std::string>> links;
    for (const auto& [name, text] : pages) {
        for (std::sregex_iterator r(text.begin(), text.end(), reference), end; r != end; ++r) {
            const std::string target = (*r)[1];
            const std::size_t hash = target.find('#');
            // "a.html#x" gives file "a.html" and fragment "x"; "#x" gives an empty file, meaning
            // the page itself; without a hash the whole target is the file.
            const std::string file = target.substr(0, hash);
            const std::string fragment = hash == std::string::npos ? "" : target.substr(hash + 1);
            const std::string page = file.empty() ? name : file;
            // A web address is not in the map either, so it is reported too.
            if (!pages.contains(page)) {
                ADD_FAILURE() << name << " links to " << target << ", which is not a help file";
                continue;
            }
            if (!fragment.empty() && !anchors[page].contains(fragment)) {
                ADD_FAILURE() << name << " links to " << target << ", which has no such anchor";
            }
            links[name].insert(page);
        }
    }
    std::set<std::string> reached{kHelpContentsPage};
    std::vector<std::string> next{kHelpContentsPage};
    // Walks the links from the contents page. A page is queued only when it is first inserted into
    // reached, so pages that link to each other do not loop forever.
    while (!next.empty()) {
        const std::string page = next.back();
        next.pop_back();
        for (const std::string& target : links[page]) {
            if (reached.insert(target).second) {
                next.push_back(target);
            }
        }
    }
    for (const auto& [name, text] : pages) {
        // Only pages must be reachable; other files may lie unused.
        if (name.ends_with(".html")) {
            EXPECT_TRUE(reached.contains(name)) << name << " cannot be reached from the contents";
        }
    }
}

}  // namespace
}  // namespace vimo::support
