/*
 * Picks the help folder and maps context ids to page files inside it. LocateHelp chooses one
 * source by precedence, makes the path absolute and records whether it is a directory; HelpPages
 * then takes a folder, or none, and checks for the page file on each lookup. File system errors
 * come back as error codes and end as an empty path, a false flag or no page.
 */
#include "vimo/support/help.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

#include "vimo/support/log.h"

namespace vimo::support {
namespace {

constexpr std::array kTopics{
    HelpTopic{kHelpToolWindow, "tool-window.html"},
    HelpTopic{kHelpInputPane, "input-pane.html"},
    HelpTopic{kHelpViewPane, "view-pane.html"},
    HelpTopic{kHelpSliderProperties, "slider-properties.html"},
    HelpTopic{kHelpBooleanProperties, "boolean-properties.html"},
    HelpTopic{kHelpInputProperties, "input-properties.html"},
    HelpTopic{kHelpGraphProperties, "graph-properties.html"},
    HelpTopic{kHelpRemoteSettings, "remote-settings.html"},
    HelpTopic{kHelpMergeGraphs, "merge-graphs.html"},
    HelpTopic{kHelpAutomation, "automation.html"},
};

// The error_code overload does not throw; a missing or unreadable path simply counts as no
// directory.
bool IsDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::span<const HelpTopic> HelpTopics() {
    return kTopics;
}

HelpLocation LocateHelp(const std::optional<std::filesystem::path>& commandLine,
                        const char* environment, const std::filesystem::path& executable) {
    HelpLocation location;
    if (commandLine) {
        location.folder = *commandLine;
        location.source = HelpLocation::Source::kCommandLine;
    } else if (environment != nullptr && *environment != '\0') {
        location.folder = environment;
        location.source = HelpLocation::Source::kEnvironment;
    } else {
        // Drops the program's file name, then folds dot segments as text: with "../help" as the
        // relative part, /opt/vimo/bin/vimo would give /opt/vimo/help.
        location.folder = (executable.parent_path() / VIMO_HELP_RELATIVE_DIR).lexically_normal();
        location.source = HelpLocation::Source::kShipped;
    }
    std::error_code error;
    // A relative folder is tied to the current directory now, so a later change of directory
    // cannot redirect it. On error the folder stays as chosen.
    const std::filesystem::path absolute = std::filesystem::absolute(location.folder, error);
    if (!error) {
        location.folder = absolute.lexically_normal();
    }
    location.found = IsDirectory(location.folder);
    return location;
}

HelpLocation LocateHelp(const std::optional<std::filesystem::path>& commandLine) {
    return LocateHelp(commandLine, std::getenv(kHelpFolderVariable), RunningExecutable());
}

std::filesystem::path RunningExecutable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

HelpPages::HelpPages(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> HelpPages::PageOf(int contextId) const {
    const auto topic =
        std::find_if(kTopics.begin(), kTopics.end(),
                     [contextId](const HelpTopic& t) { return t.contextId == contextId; });
    const std::string id = std::to_string(contextId);
    // Tested before the folder, so an unknown id is logged as having no page even when there is no
    // folder either.
    if (topic == kTopics.end()) {
        WriteNoticeLog("help topic " + id + " has no page");
        return std::nullopt;
    }
    if (!folder_) {
        WriteNoticeLog("no help folder: help page " + std::string(topic->page) + " (topic " + id +
                       ") not shown");
        return std::nullopt;
    }
    std::filesystem::path path = *folder_ / topic->page;
    std::error_code error;
    // Asked of the disk at every call, so a page added or removed while the program runs is
    // noticed.
    if (!std::filesystem::is_regular_file(path, error)) {
        WriteNoticeLog("help page " + path.string() + " (topic " + id + ") not found");
        return std::nullopt;
    }
    return path;
}

}  // namespace vimo::support
