#pragma once

#include <string>

namespace vimo::support {

// Texts of the string table by id. A missing id gives an empty text; loading never fails.
// LoadText returns at most 511 bytes; LoadWideText at most 1023 characters (code points) of the
// same UTF-8 text. A cut never splits a character.
std::string LoadText(int id);
std::string LoadWideText(int id);

// Whether the table holds the id (for tests and tools that list the table).
bool HasText(int id);

// Cuts UTF-8 text to at most maxBytes bytes without splitting a character.
std::string CutUtf8Bytes(std::string text, std::size_t maxBytes);
// Cuts UTF-8 text to at most maxChars characters.
std::string CutUtf8Chars(std::string text, std::size_t maxChars);

// Replaces the first "%s" of text with argument (the text unchanged when it has none).
std::string FormatText(const std::string& text, const std::string& argument);

}  // namespace vimo::support
