#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Runs vimo-cli as a shell would, stdin empty: `prefix` (shell text before the program, may be
// empty: assignments such as "VIMO_LOG=/tmp/x", commands ending in ";" such as a limit, or a
// wrapper such as setpriv), then the program and the arguments; in `directory` when one is
// given. Paths must need no quoting.
inline CliOutcome RunCli(const std::string& arguments, const std::string& prefix = {},
                         const std::string& directory = {}) {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vimo-cli-run-" + std::to_string(::getpid()));
    const std::string out = base.string() + ".out", err = base.string() + ".err";
    const std::string cd = directory.empty() ? std::string() : "cd " + directory + " &&";
    const std::string command = cd + " " + prefix + " " + std::string(VIMO_CLI) + " " + arguments +
                                " >" + out + " 2>" + err + " </dev/null";
    CliOutcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadWholeFile(out);
    o.err = ReadWholeFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

// The user a test that needs a refused write runs vimo-cli as: the tests may run as root, who may
// write every file, and then vimo-cli runs as the unprivileged user kUnprivilegedId.
constexpr unsigned kUnprivilegedId = 65534;
// The wrapper (a RunCli prefix) that runs vimo-cli as that user when the tests run as root;
// empty otherwise.
inline std::string UnprivilegedWrapper() {
    const std::string id = std::to_string(kUnprivilegedId);
    return ::geteuid() == 0 ? "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups" : "";
}

// A folder of its own for one test, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("vimo-cli-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name = {}) const {
        return name.empty() ? path_.string() : (path_ / name).string();
    }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace vimo::cli::testing
