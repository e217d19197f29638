#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vimo::cli::testing {

// What a run of vimo-cli printed and how it ended.
struct CliOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs vimo-cli as a shell would: `environment` (assignments such as "VIMO_LOG=/tmp/x", may be
// empty) before the program, then the arguments. Paths must need no quoting.
inline CliOutcome RunCli(const std::string& arguments, const std::string& environment = {}) {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vimo-cli-run-" + std::to_string(::getpid()));
    const std::string out = base.string() + ".out", err = base.string() + ".err";
    const std::string command = environment + " " + std::string(VIMO_CLI) + " " + arguments + " >" +
                                out + " 2>" + err + " </dev/null";
    CliOutcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadWholeFile(out);
    o.err = ReadWholeFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

}  // namespace vimo::cli::testing
