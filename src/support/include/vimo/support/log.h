#pragma once

#include <ctime>
#include <string>

#include "vimo/support/xlogged.h"

namespace vimo::support {

// The process-wide, append-only error log. Off until enabled; every function is thread-safe.
// The log file is opened and closed for each line, so it may be removed or rotated at any time.
struct LogSettings {
    bool enabled = false;
    std::string path;
    std::string header;  // first line of a new or empty log file
};

constexpr const char* kDefaultLogHeader = "VIMO - Vimolux error log";

void ConfigureLog(LogSettings settings);
LogSettings CurrentLogSettings();

// Enables the log when the environment variable VIMO_LOG names a file; VIMO_LOG_HEADER gives
// the header line (kDefaultLogHeader otherwise). Leaves the log off when VIMO_LOG is unset or
// empty.
void ConfigureLogFromEnvironment();

// The line written for an error at the given local time, with its trailing newline, at most
// 2048 characters. Exposed so the exact form can be checked.
std::string FormatLogLine(const XLogged& error, const std::tm& localTime);

// Appends one line for the error when the log is enabled; a file that cannot be opened drops it.
void WriteLog(const XLogged& error);

// The line written for a message the tool gave the user: time, "message", the caption and the
// text in double quotes (a newline in either written as \n, a quote as \", a backslash doubled),
// with its trailing newline, at most 2048 characters.
std::string FormatMessageLogLine(const std::string& caption, const std::string& text,
                                 const std::tm& localTime);

// Appends one line for a message box when the log is enabled, so that a log also tells what the
// user was told (and, in a program without a display, what nobody saw).
void WriteMessageLog(const std::string& caption, const std::string& text);

// The line written for something the program did not do and told nobody about (a help page it
// could not show): time, "notice" and the text in double quotes, with its trailing newline.
std::string FormatNoticeLogLine(const std::string& text, const std::tm& localTime);

// Appends one notice line when the log is enabled.
void WriteNoticeLog(const std::string& text);

}  // namespace vimo::support
