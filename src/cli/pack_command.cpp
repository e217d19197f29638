#include <fstream>
#include <iterator>

#include "command.h"
#include "panel_records.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_json.h"
#include "vimo/core/panel_file_save.h"
#include "vimo/support/version.h"

namespace vimo::cli {

int RunPack(std::span<const std::string> args) {
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size() && output.empty()) {
            output = args[++i];
        } else if (input.empty() && !args[i].starts_with("-")) {
            input = args[i];
        } else {
            return Usage("pack");
        }
    }
    if (input.empty() || output.empty()) {
        return Usage("pack");
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        return Fail("pack", "cannot open " + input);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    records::Json panel;
    try {
        panel = records::Json::parse(text);
    } catch (const records::Json::parse_error& error) {
        return Fail("pack", input + ": not valid JSON: " + error.what());
    }
    auto bytes = config::PackPanel(panel, PanelRecords(), support::ProgramVersionText());
    if (!bytes.ok()) {
        return Fail("pack", input + ": " + bytes.error().message);
    }
    // Written into a new temporary file beside the target, which replaces it only when all of
    // it was written, so a failed write never leaves half a panel under its name.
    core::FileReplacer replacer;
    auto save = core::PanelFileSave::Begin(output, replacer, core::PanelFileSave::Start::kEmpty);
    if (!save.ok()) {
        return Fail("pack", save.error().message);
    }
    {
        auto out =
            config::OpenPanelFile(save.value()->TemporaryPath(), config::OpenMode::kReadWrite);
        if (!out.ok() || out.value()->WriteAt(0, bytes.value()) != bytes.value().size()) {
            return Fail("pack", "cannot write " + output);
        }
    }
    if (!save.value()->Commit()) {
        return Fail("pack", "cannot write " + output);
    }
    return 0;
}

}  // namespace vimo::cli
