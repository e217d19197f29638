#include <cstdio>

#include "command.h"

namespace vimo::cli {
namespace {

constexpr Command kCommands[] = {
    {"new", "[--force] FILE", "write a panel file with every known record at its defaults", RunNew},
    {"dump", "FILE",
     "print a panel file's header, directory and records as JSON: all that can be read of it, "
     "with exit status 1 when the file is damaged",
     RunDump},
    {"pack", "FILE.json -o FILE.vimo", "build a panel file from such JSON", RunPack},
    {"sim",
     "symbols [--tree[=globals|scalars|arrays|registers]] | run --ms N [--set NAME=VALUE...] "
     "[--read NAME...] | session PANEL.vimo [--run-ms N] [--refresh] [--dump-controls] "
     "[--answer ok|yes|no|cancel] [--save OUT.vimo]",
     "list the simulated program's symbols (or the symbol tree with full names), or run it N "
     "simulated ms and print values",
     RunSim},
};

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

int Fail(std::string_view command, const std::string& message) {
    std::fprintf(stderr, "vimo-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(),
                 message.c_str());
    return 1;
}

int Usage(std::string_view command) {
    for (const Command& c : kCommands) {
        if (c.name == command) {
            std::fprintf(stderr, "Usage: vimo-cli %.*s %.*s\n", static_cast<int>(c.name.size()),
                         c.name.data(), static_cast<int>(c.arguments.size()), c.arguments.data());
        }
    }
    return 2;
}

}  // namespace vimo::cli
