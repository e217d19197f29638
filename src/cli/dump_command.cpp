/*
 * Prints a panel file as JSON on stdout and names its damage on stderr. Run checks the path, opens
 * the file for reading, builds one JSON document from it and hands that document to
 * WarnAboutDamage before printing it. The test for an intact file comes last, so a damaged file
 * gives its JSON and its warnings first and a failure status after them.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "panel_records.h"
#include "user_files.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_index.h"
#include "vimo/config/panel_json.h"

namespace vimo::cli {
namespace {

// Damage the dump shows but that does not stop it: said once more on stderr, where a user
// comparing dumps will see it.
void WarnAboutDamage(const records::Json& dump, const std::string& path) {
    // The presence of the key is the signal: a dump without it gets no directory warning, and the
    // records are looked at in either case.
    if (dump.contains("directoryProblem")) {
        std::fprintf(stderr, "vimo-cli dump: %s: warning: directory not usable: %s\n", path.c_str(),
                     dump["directoryProblem"].get<std::string>().c_str());
    }
    // The position in the array, counted from 0, is the entry number the warnings show.
    for (std::size_t i = 0; i < dump["records"].size(); ++i) {
        const records::Json& r = dump["records"][i];
        // dump() on a single value turns it into JSON text, so numbers can be joined to the
        // message without knowing their type.
        const std::string where = "entry " + std::to_string(i) + " (kind " + r["kind"].dump() +
                                  ", key " + r["key"].dump() + ") at offset " + r["offset"].dump();
        if (r.contains("bytesInFile")) {
            std::fprintf(stderr,
                         "vimo-cli dump: %s: warning: %s: only %s of its %s bytes are in the "
                         "file\n",
                         path.c_str(), where.c_str(), r["bytesInFile"].dump().c_str(),
                         r["size"].dump().c_str());
        }
        // Independent of the test above: a record that is both cut short and overlapping gets two
        // warnings.
        if (r.contains("overlaps")) {
            std::fprintf(stderr, "vimo-cli dump: %s: warning: %s overlaps entry %s\n", path.c_str(),
                         where.c_str(), r["overlaps"].dump().c_str());
        }
    }
}

constexpr OperandSpec kOperands[] = {
    {"FILE", "the panel file to read"},
};

int Run(const Arguments& args) {
    const std::string& path = args.operands[0];
    if (const std::optional<std::string> refused = CheckInputFile(path)) {
        return Fail("dump", *refused);
    }
    auto file = config::OpenPanelFile(path, config::OpenMode::kRead);
    if (!file.ok()) {
        return Fail("dump", file.error().message);
    }
    auto dump = config::DumpPanel(*file.value(), PanelRecords());
    if (!dump.ok()) {
        return Fail("dump", path + ": " + dump.error().message);
    }
    WarnAboutDamage(dump.value(), path);
    const std::string text = dump.value().dump(2) + "\n";
    // fwrite may only fill the stdio buffer, so a full disk can show up as late as the flush. Both
    // are tested before errno is read for the reason.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        return Fail("dump", std::string("cannot write the dump: ") + std::strerror(errno));
    }
    // What could be read is printed; a damaged file still ends in failure, as the program
    // refuses to load it, so that scripts notice.
    if (const records::Status intact = config::CheckPanelIntact(*file.value()); !intact.ok()) {
        return Fail("dump", path + ": the file is damaged: " + intact.error().message);
    }
    return 0;
}

}  // namespace

const CommandSpec kDumpCommand = {
    .name = "dump",
    .synopsis = "FILE",
    .summary =
        "print a panel file's header, directory and records as JSON; exit status 1 when "
        "the file is damaged",
    .description =
        "Print a panel file's header, directory and records as JSON on standard output. Each "
        "record shows its fields as the program reads them, "
        "or its bytes in hexadecimal where its kind has no known layout. 'vimo-cli pack' builds "
        "the same file again from the dump.",
    .operands = kOperands,
    .options = {},
    .notes =
        "A damaged file (cut short, with an unusable directory or overlapping records) is "
        "printed as far as it can be read and its damage is named on standard error; then "
        "the exit status is 1, as the program refuses to load such a file.",
    .run = Run,
};

}  // namespace vimo::cli
