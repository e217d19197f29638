#include <sys/stat.h>

#include "command.h"
#include "panel_records.h"
#include "vimo/config/config_file.h"
#include "vimo/config/record_store.h"
#include "vimo/core/panel_file_save.h"

namespace vimo::cli {

// new [--force] FILE: saves every section from a store of defaults, through the same path the
// tool takes to save a panel: into a new temporary file beside FILE, which replaces FILE only
// when all of it was written.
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
    if (::stat(path.c_str(), &info) == 0 && !force) {
        return Fail("new", path + " already exists; use --force to replace it");
    }
    // Started empty, so the file is laid out anew whatever it held.
    core::FileReplacer replacer;
    auto save = core::PanelFileSave::Begin(path, replacer, core::PanelFileSave::Start::kEmpty);
    if (!save.ok()) {
        return Fail("new", save.error().message);
    }
    const std::string& temporary = save.value()->TemporaryPath();
    ConsoleMessageService messages;
    config::ConfigFile panel(messages);
    panel.ShowPathAs(temporary, path);
    config::RecordStore store(PanelRecords());
    for (const int section : config::AllSectionCodes()) {
        if (!panel.SaveSection(store, section, temporary)) {
            return Fail("new",
                        "writing section " + std::to_string(section) + " of " + path + " failed");
        }
    }
    if (!save.value()->Commit()) {
        return Fail("new", "cannot write " + path);
    }
    return 0;
}

}  // namespace vimo::cli
