/*
 * Builds a panel file from JSON text. Run reads the input, checks that the output may be written,
 * parses the text and packs it into bytes in memory, and only then starts on the output. Bad JSON
 * is therefore reported before a file is created or replaced.
 */
#include "command.h"
#include "panel_records.h"
#include "user_files.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_json.h"
#include "vimo/support/version.h"

namespace vimo::cli {
namespace {

constexpr OperandSpec kOperands[] = {
    {"FILE.json", "the JSON to read, in the form 'vimo-cli dump' prints"},
};

constexpr OptionSpec kOptions[] = {
    Valued("output", Takes::kValue, "FILE.vimo", "the panel file to write (required)")
        .Short('o')
        .Required(),
    Flag("force",
         "replace FILE.vimo if it exists (it keeps its permissions); without --force an "
         "existing FILE.vimo is refused")
        .Short('f'),
};

int Run(const Arguments& args) {
    const std::string& input = args.operands[0];
    // Can be dereferenced because the option is marked as required in kOptions.
    const std::string output = *args.Value("output");
    std::string text;
    if (const std::optional<std::string> refused = ReadInputFile(input, text)) {
        return Fail("pack", *refused);
    }
    // Asked before parsing, so an existing output is refused whatever the JSON holds.
    if (const std::optional<std::string> refused = RefuseExisting(output, args.Has("force"))) {
        return Fail("pack", *refused);
    }
    const auto panel = config::ParsePanelJson(text);
    if (!panel.ok()) {
        return Fail("pack", input + ": " + panel.error().message);
    }
    // The program's version text goes in beside the panel and the record definitions.
    auto bytes = config::PackPanel(panel.value(), PanelRecords(), support::ProgramVersionText());
    if (!bytes.ok()) {
        return Fail("pack", input + ": " + bytes.error().message);
    }
    // The function captures bytes by reference, so bytes has to stay alive until the call returns.
    // An empty result means success, otherwise it holds the message.
    const std::optional<std::string> failed =
        WriteNewPanelFile(output, [&bytes](const std::string& temporary) {
            auto out = config::OpenPanelFile(temporary, config::OpenMode::kReadWrite);
            // A short write counts as a failure: 90 of 100 bytes written gives false.
            return out.ok() && out.value()->WriteAt(0, bytes.value()) == bytes.value().size();
        });
    return failed ? Fail("pack", *failed) : 0;
}

}  // namespace

const CommandSpec kPackCommand = {
    .name = "pack",
    .synopsis = "[--force] FILE.json -o FILE.vimo",
    .summary = "build a panel file from JSON as 'dump' prints it",
    .description =
        "Build a panel file from JSON as 'vimo-cli dump' prints it. Every part is optional: a "
        "record the JSON leaves out, and a field a record leaves out, keeps its defaults. "
        "FILE.vimo is written into a temporary file beside it, which replaces it only once all "
        "of it is written.",
    .operands = kOperands,
    .options = kOptions,
    .notes = {},
    .run = Run,
};

}  // namespace vimo::cli
