/*
 * Formats errors, message boxes and notices as one-line entries and appends them to the log file.
 * The Write functions hand AppendLine a callback that builds the entry; AppendLine runs it once
 * the settings allow logging and the file is open. One mutex guards both the settings and the
 * file, so a change of settings waits for the entry being written. The Format functions use no
 * shared state and take the time as a parameter, so the same input gives the same text.
 */
#include "vimo/support/log.h"

#include "vimo/support/strings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vimo::support {
namespace {

// Counted in bytes, with the newline included.
constexpr std::size_t kMaxLineLength = 2048;

// The mutex is not recursive: a callback given to AppendLine runs under it and must not log or
// touch the settings.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller holds LogMutex() for as long as it uses the reference.
LogSettings& Settings() {
    static LogSettings settings;
    return settings;
}

std::string FileNameOf(const std::string& path) {
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// A line cut at the cap still ends the line, so the next entry starts on its own.
std::string CapLine(const std::string& line) {
    if (line.size() <= kMaxLineLength) {
        return line;
    }
    // At most 2047 bytes of text and the newline; the closing quote of a long entry is lost with
    // the rest.
    return CutUtf8Bytes(line, kMaxLineLength - 1) + "\n";
}

// Escaping line breaks keeps a multi-line message on one log line, and escaping quotes and
// backslashes keeps the end of the text recognizable.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

std::string TimeText(const std::tm& localTime) {
    char time[64];
    std::strftime(time, sizeof time, "%Y-%m-%d/%H:%M:%S", &localTime);
    return time;
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Appends the line made for the current local time, after the header when the file is empty.
template <class MakeLine>
void AppendLine(MakeLine&& makeLine) {
    std::lock_guard lock(LogMutex());
    const LogSettings& settings = Settings();
    if (!settings.enabled || settings.path.empty()) {
        return;
    }
    std::FILE* file = std::fopen(settings.path.c_str(), "a");
    if (!file) {
        return;
    }
    // Where an append stream stands before the first write depends on the C library, so the seek
    // is needed for ftell to give the file's size.
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0 && !settings.header.empty()) {
        std::fprintf(file, "%s\n", settings.header.c_str());
    }
    // The time is read under the lock, so entries are stamped in the order they are written.
    const std::string line = makeLine(LocalNow());
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

}  // namespace

void ConfigureLog(LogSettings settings) {
    std::lock_guard lock(LogMutex());
    Settings() = std::move(settings);
}

LogSettings CurrentLogSettings() {
    std::lock_guard lock(LogMutex());
    return Settings();
}

void ConfigureLogFromEnvironment() {
    const char* path = std::getenv("VIMO_LOG");
    const char* header = std::getenv("VIMO_LOG_HEADER");
    LogSettings settings;
    settings.enabled = path && *path;
    // A null path must not reach the std::string assignment.
    settings.path = settings.enabled ? path : "";
    settings.header = header && *header ? header : kDefaultLogHeader;
    ConfigureLog(std::move(settings));
}

std::string FormatLogLine(const XLogged& error, const std::tm& localTime) {
    char code[16];
    // The cast shows a negative code as its bit pattern: E_FAIL becomes 0x80004005.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.Code()));
    std::string line = TimeText(localTime) + " " + code + " \"" + FileNameOf(error.SourceFile()) +
                       "\":" + std::to_string(error.Line());
    if (!error.Signature().empty()) {
        line += " \"" + error.Signature() + "\"";
    }
    return CapLine(line + "\n");
}

std::string FormatMessageLogLine(const std::string& caption, const std::string& text,
                                 const std::tm& localTime) {
    return CapLine(TimeText(localTime) + " message " + Quoted(caption) + " " + Quoted(text) + "\n");
}

std::string FormatNoticeLogLine(const std::string& text, const std::tm& localTime) {
    return CapLine(TimeText(localTime) + " notice " + Quoted(text) + "\n");
}

void WriteLog(const XLogged& error) {
    AppendLine([&](const std::tm& local) { return FormatLogLine(error, local); });
}

void WriteMessageLog(const std::string& caption, const std::string& text) {
    AppendLine([&](const std::tm& local) { return FormatMessageLogLine(caption, text, local); });
}

void WriteNoticeLog(const std::string& text) {
    AppendLine([&](const std::tm& local) { return FormatNoticeLogLine(text, local); });
}

}  // namespace vimo::support
