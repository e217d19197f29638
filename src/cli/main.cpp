#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "vimo/support/log.h"
#include "vimo/support/version.h"

namespace {

namespace cli = vimo::cli;

int Main(const std::vector<std::string>& args) {
    vimo::support::ConfigureLogFromEnvironment();
    std::size_t first = 0;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        cli::PrintProgramHelp(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
        std::printf("%s\n", vimo::support::ProgramVersionText().c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!args.empty() && args[0] == "--") {
        first = 1;
    }
    if (first >= args.size()) {
        return cli::UsageError({}, "missing command");
    }
    return cli::Dispatch(std::span(args).subspan(first));
}

}  // namespace

int main(int argc, char** argv) {
    // Every failure a command foresees has its own message and status; this is the backstop
    // for what none foresaw, so that nothing ends the program with an abort.
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vimo-cli: internal error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "vimo-cli: internal error: an unknown exception\n");
    }
    return 1;
}
