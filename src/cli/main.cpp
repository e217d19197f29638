#include <cstdio>
#include <cstring>
#include <string>

#include "vimo/support/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: vimo-cli [--help] [--version] COMMAND [ARGS...]\n"
    "\n"
    "Inspect, convert and build VIMO panel files, and drive a target without a display.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  print the program version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("%s\n", vimo::support::ProgramVersionText().c_str());
        return 0;
    }
    std::fprintf(stderr, "vimo-cli: unknown command '%s'\nTry 'vimo-cli --help'.\n",
                 command.c_str());
    return 2;
}
