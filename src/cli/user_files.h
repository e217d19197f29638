#pragma once

#include <functional>
#include <optional>
#include <string>

// The files a command reads and writes for the user, and the messages about them. Every message
// names the file as the user typed it and gives the system's reason.
namespace vimo::cli {

// "cannot read 'PATH': REASON" when path is no regular file that can be opened for reading
// (missing, a directory, a device or FIFO, not permitted); nullopt when it can be read.
std::optional<std::string> CheckInputFile(const std::string& path);

// Reads all of the regular file path into text; the message (as CheckInputFile's) on failure.
std::optional<std::string> ReadInputFile(const std::string& path, std::string& text);

// "'PATH' already exists; use --force to replace it" when path is an existing regular file and
// force is off. Anything else at path is left to the write, which refuses it with its reason.
std::optional<std::string> RefuseExisting(const std::string& path, bool force);

// "cannot write 'PATH': " and the text of errorNumber ("the write failed" for 0).
std::string CannotWrite(const std::string& path, int errorNumber);

// The message WriteNewPanelFile would fail with before it writes anything (no folder to make
// the temporary file in, a file the user may not write, no regular file); nullopt when it could
// start. The trial leaves nothing behind.
std::optional<std::string> CheckOutputPanelFile(const std::string& path);

// Writes a whole new panel file at path as the program saves one: write fills a new temporary
// file beside path (given its name), which replaces path only once all of it was written, so a
// failure never leaves half a panel under the user's name. The message on failure, with the
// system's reason (write leaves it in errno).
std::optional<std::string> WriteNewPanelFile(
    const std::string& path, const std::function<bool(const std::string& temporary)>& write);

}  // namespace vimo::cli
