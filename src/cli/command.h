#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vimo::cli {

// One vimo-cli command. run gets the arguments after the command's name and returns the exit
// status: 0 success, 1 failure (reported on stderr), 2 wrong usage.
struct Command {
    std::string_view name;
    std::string_view arguments;  // for the usage line, e.g. "FILE"
    std::string_view summary;
    int (*run)(std::span<const std::string> args);
};

// Every command, in the order the help lists them.
std::span<const Command> Commands();

// Prints "vimo-cli NAME: message" to stderr; returns 1 for `return Fail(...)`.
int Fail(std::string_view command, const std::string& message);
// Prints the command's usage line to stderr; returns 2.
int Usage(std::string_view command);

int RunNew(std::span<const std::string> args);
int RunDump(std::span<const std::string> args);
int RunPack(std::span<const std::string> args);
int RunSim(std::span<const std::string> args);
// vimo-cli sim session (session_command.cpp).
int RunSimSession(std::span<const std::string> args);

}  // namespace vimo::cli
