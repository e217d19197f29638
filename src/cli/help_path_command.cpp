/*
 * Prints a single path: the help folder, or with --topic the page of that topic. Run looks up the
 * topic before it locates the folder, so an unknown ID is a usage error even where no help pages
 * are found. Nothing goes to stdout until the path to print is settled.
 */
#include <cstdio>
#include <string>

#include "command.h"
#include "vimo/support/help.h"

namespace vimo::cli {
namespace {

// Puts the separator before each ID but the first, so topics 1 and 2 give "1, 2".
std::string TopicList() {
    std::string list;
    for (const support::HelpTopic& topic : support::HelpTopics()) {
        list += (list.empty() ? "" : ", ") + std::to_string(topic.contextId);
    }
    return list;
}

// Compares as text, so an ID matches only as std::to_string writes it: for a topic 5, "05" is
// unknown, and so is text that is no number. The pointer refers to an element of HelpTopics(),
// which has to stay alive while Run uses it.
const support::HelpTopic* FindTopic(const std::string& text) {
    for (const support::HelpTopic& topic : support::HelpTopics()) {
        if (std::to_string(topic.contextId) == text) {
            return &topic;
        }
    }
    return nullptr;
}

int Run(const Arguments& args) {
    const std::optional<std::string> topicText = args.Value("topic");
    const support::HelpTopic* topic = nullptr;
    if (topicText) {
        topic = FindTopic(*topicText);
        if (topic == nullptr) {
            return UsageError(
                "help-path",
                "--topic: '" + *topicText + "' is not a help topic; the topics are " + TopicList());
        }
    }
    const support::HelpLocation help = support::LocateHelp(std::nullopt);
    if (!help.found) {
        // The hint depends on where the folder came from: for the shipped one it tells how to
        // choose another, otherwise it says which variable named it.
        return Fail("help-path", "no help pages found in " + help.folder.string() +
                                     (help.source == support::HelpLocation::Source::kShipped
                                          ? " (set VIMO_HELP_DIR to another folder)"
                                          : " (named by VIMO_HELP_DIR)"));
    }
    std::filesystem::path shown = help.folder;
    if (topic != nullptr) {
        const std::optional<std::filesystem::path> page =
            support::HelpPages(help.folder).PageOf(topic->contextId);
        // The topic is known but its page was not found; the message builds the expected path from
        // the topic's own entry.
        if (!page) {
            return Fail("help-path", "topic " + *topicText + ": " +
                                         (help.folder / topic->page).string() + " is missing");
        }
        shown = *page;
    }
    std::printf("%s\n", shown.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

constexpr OptionSpec kOptions[] = {
    Valued("topic", Takes::kValue, "ID", "print the page of this help topic instead"),
};

}  // namespace

const CommandSpec kHelpPathCommand = {
    .name = "help-path",
    .synopsis = "[--topic ID]",
    .summary = "print the folder of the help pages the programs show",
    .description =
        "Print the folder of the help pages that vimo's Help opens: the one VIMO_HELP_DIR "
        "names, else the pages installed with the programs (share/vimo/help beside the "
        "folder of vimo-cli). Exit status 1 when the folder is missing.",
    .operands = {},
    .options = kOptions,
    .notes = {},
    .run = Run,
};

}  // namespace vimo::cli
