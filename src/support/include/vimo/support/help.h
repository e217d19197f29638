#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vimo::support {

// The context ids of the help topics the program opens.
constexpr int kHelpToolWindow = 1000;
constexpr int kHelpInputPane = 1001;
constexpr int kHelpViewPane = 1002;
constexpr int kHelpSliderProperties = 1003;
constexpr int kHelpBooleanProperties = 1004;
constexpr int kHelpInputProperties = 1005;
constexpr int kHelpGraphProperties = 1006;
constexpr int kHelpRemoteSettings = 1009;
constexpr int kHelpMergeGraphs = 1010;
constexpr int kHelpAutomation = 1011;

struct HelpTopic {
    int contextId;
    const char* page;  // file name in the help folder
};

// Every topic with its page.
std::span<const HelpTopic> HelpTopics();
// The contents page, the help window's home.
constexpr const char* kHelpContentsPage = "index.html";

// Where the help pages were looked for.
struct HelpLocation {
    enum class Source { kCommandLine, kEnvironment, kShipped };
    std::filesystem::path folder;
    Source source = Source::kShipped;
    bool found = false;  // folder is a directory
};

// The environment variable naming another help folder.
constexpr const char* kHelpFolderVariable = "VIMO_HELP_DIR";

// The help folder: the one given on the command line, else the one the environment names
// (empty counts as unset), else the pages shipped beside the executable. A folder given but
// missing is not replaced by the shipped one: the user asked for it.
HelpLocation LocateHelp(const std::optional<std::filesystem::path>& commandLine,
                        const char* environment, const std::filesystem::path& executable);
// LocateHelp with VIMO_HELP_DIR and the running executable.
HelpLocation LocateHelp(const std::optional<std::filesystem::path>& commandLine);

// The running program's file (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path RunningExecutable();

// The pages of one help folder. A missing folder, a topic without a page or a page missing from
// the folder gives no page; each is logged, since the user is shown nothing.
class HelpPages {
  public:
    explicit HelpPages(std::optional<std::filesystem::path> folder);

    std::optional<std::filesystem::path> PageOf(int contextId) const;
    const std::optional<std::filesystem::path>& Folder() const { return folder_; }

  private:
    std::optional<std::filesystem::path> folder_;
};

// Shows help topics. The user interface implements it; no implementation shows a message when a
// topic cannot be shown. GUI thread only.
class HelpService {
  public:
    virtual ~HelpService() = default;

    // Shows the topic's page; false when nothing was shown.
    virtual bool ShowHelp(int contextId) = 0;
};

}  // namespace vimo::support
