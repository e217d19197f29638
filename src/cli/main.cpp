#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "help_text.h"
#include "vimo/support/log.h"
#include "vimo/support/version.h"

namespace {

namespace cli = vimo::cli;

void PrintHelp(std::FILE* out) {
    std::string text = "Usage: vimo-cli ";
    text.append(cli::kProgramSynopsis).append("\n\n");
    text.append(
        cli::Wrap("Inspect, convert and build VIMO panel files, and drive a simulated "
                  "target without a display.",
                  0));
    text.append("\nCommands:\n");
    for (const cli::CommandSpec* c : cli::Commands()) {
        std::string term(c->name);
        term.append(" ").append(c->synopsis);
        text.append(cli::TermLine(term, c->summary));
    }
    text.append("\nOptions:\n")
        .append(cli::TermLine("-h, --help", "show this help and exit"))
        .append(cli::TermLine("-V, --version", "print the program version and exit"))
        .append("\n")
        .append(cli::Wrap("Run 'vimo-cli COMMAND --help' for a command's arguments and every "
                          "option it takes; '--' ends the options, so that a file whose name "
                          "starts with '-' can follow.",
                          0))
        .append("\nEnvironment:\n")
        .append(cli::TermLine("VIMO_LOG",
                              "append the tool's errors and every message it gives to this file"))
        .append(cli::TermLine("VIMO_LOG_HEADER",
                              "the first line of a new log file (default: \"VIMO - Vimolux error "
                              "log\")"))
        .append("\n")
        .append(cli::Wrap("Exit status: 0 on success, 1 on failure, 2 on wrong usage.", 0));
    std::fputs(text.c_str(), out);
}

int Main(const std::vector<std::string>& args) {
    vimo::support::ConfigureLogFromEnvironment();
    std::size_t first = 0;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintHelp(stdout);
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
