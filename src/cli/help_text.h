#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vimo::cli {

// Every help text is wrapped to this many columns.
constexpr std::size_t kHelpWidth = 80;
// Where the explanation of a term (a command, an option) starts.
constexpr std::size_t kTermColumn = 26;

// text wrapped at spaces to kHelpWidth, every line indented by indent spaces and ended by '\n'.
// A '\n' in text starts a new line. A word longer than a line, and a text in double quotes,
// stay whole.
std::string Wrap(std::string_view text, std::size_t indent);

// "  TERM" and its explanation from kTermColumn on, wrapped; the explanation starts on the next
// line when the term reaches into its column.
std::string TermLine(std::string_view term, std::string_view explanation);

}  // namespace vimo::cli
