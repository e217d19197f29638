#include <sys/stat.h>

#include "command.h"
#include "panel_records.h"
#include "vimo/config/config_file.h"
#include "vimo/config/file_access.h"
#include "vimo/config/record_store.h"

namespace vimo::cli {

// new [--force] FILE: saves every section from a store of defaults, through the same path the
// tool takes to save a panel.
int RunNew(std::span<const std::string> args) {
    bool force = false;
    std::string path;
    for (const std::string& arg : args) {
        if (arg == "--force" || arg == "-f") {
            force = true;
        } else if (path.empty() && !arg.starts_with("-")) {
            path = arg;
        } else {
            return Usage("new");
        }
    }
    if (path.empty()) {
        return Usage("new");
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!force) {
            return Fail("new", path + " already exists; use --force to replace it");
        }
        // Emptied first, so the file is laid out anew whatever it held.
        auto file = config::OpenPanelFile(path, config::OpenMode::kReadWrite);
        if (!file.ok() || !file.value()->Resize(0)) {
            return Fail("new", file.ok() ? "cannot empty " + path : file.error().message);
        }
    }
    ConsoleMessageService messages;
    config::ConfigFile panel(messages);
    config::RecordStore store(PanelRecords());
    for (const int section : config::AllSectionCodes()) {
        if (!panel.SaveSection(store, section, path)) {
            return Fail("new",
                        "writing section " + std::to_string(section) + " of " + path + " failed");
        }
    }
    return 0;
}

}  // namespace vimo::cli
