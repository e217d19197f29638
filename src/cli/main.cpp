#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "vimo/support/log.h"
#include "vimo/support/version.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "Usage: vimo-cli [--help] [--version] COMMAND [ARGS...]\n"
        "\n"
        "Inspect, convert and build VIMO panel files, and drive a target without a display.\n"
        "\n"
        "Commands:\n",
        out);
    for (const vimo::cli::Command& c : vimo::cli::Commands()) {
        const std::string usage = std::string(c.name) + " " + std::string(c.arguments);
        std::fprintf(out, "  %-30s %.*s\n", usage.c_str(), static_cast<int>(c.summary.size()),
                     c.summary.data());
    }
    std::fputs(
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -V, --version  print the program version and exit\n"
        "\n"
        "Environment:\n"
        "  VIMO_LOG          append the tool's errors and every message it gives to this file\n"
        "  VIMO_LOG_HEADER   first line of a new log file (default: \"VIMO - Vimolux error "
        "log\")\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    vimo::support::ConfigureLogFromEnvironment();
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("%s\n", vimo::support::ProgramVersionText().c_str());
        return 0;
    }
    for (const vimo::cli::Command& c : vimo::cli::Commands()) {
        if (c.name == command) {
            const std::vector<std::string> args(argv + 2, argv + argc);
            return c.run(args);
        }
    }
    std::fprintf(stderr, "vimo-cli: unknown command '%s'\nTry 'vimo-cli --help'.\n",
                 command.c_str());
    return 2;
}
