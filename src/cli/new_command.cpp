/*
 * Writes a panel file from a store of default records. Run refuses an existing file unless --force
 * is given, then passes WriteNewPanelFile a function that saves the sections one after another
 * into the temporary file it is handed.
 */
#include <cerrno>

#include "command.h"
#include "panel_records.h"
#include "user_files.h"
#include "vimo/config/config_file.h"
#include "vimo/config/record_store.h"

namespace vimo::cli {
namespace {

constexpr OperandSpec kOperands[] = {
    {"FILE", "the panel file to write"},
};

constexpr OptionSpec kOptions[] = {
    Flag("force",
         "replace FILE if it exists (it keeps its permissions); without --force an existing FILE "
         "is refused")
        .Short('f'),
};

// Saves every section from a store of defaults, through the same path the tool takes to save a
// panel.
int Run(const Arguments& args) {
    const std::string& path = args.operands[0];
    if (const std::optional<std::string> refused = RefuseExisting(path, args.Has("force"))) {
        return Fail("new", *refused);
    }
    const std::optional<std::string> failed =
        WriteNewPanelFile(path, [&path](const std::string& temporary) {
            // Declared before panel, which is built with it, and so destroyed after it.
            ConsoleMessageService messages;
            config::ConfigFile panel(messages);
            // The sections go to a temporary name the user never typed, so the path they gave is
            // passed along as the one to show.
            panel.ShowPathAs(temporary, path);
            config::RecordStore store(PanelRecords());
            for (const int section : config::AllSectionCodes()) {
                errno = 0;  // only the failing section's reason is reported
                if (!panel.SaveSection(store, section, temporary)) {
                    // The first section that fails ends the saving, which leaves errno as that
                    // section set it.
                    return false;
                }
            }
            return true;
        });
    return failed ? Fail("new", *failed) : 0;
}

}  // namespace

const CommandSpec kNewCommand = {
    .name = "new",
    .synopsis = "[--force] FILE",
    .summary = "write a panel file with every record at its defaults",
    .description =
        "Write a panel file that holds every record the program knows, each at its defaults, "
        "as the program saves a panel: into a temporary file beside FILE, which replaces FILE "
        "only once all of it is written.",
    .operands = kOperands,
    .options = kOptions,
    .notes = {},
    .run = Run,
};

}  // namespace vimo::cli
